package cache;

class Hidden {}
