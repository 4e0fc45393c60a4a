class Lost {}
