package lib

// Test files are left out of the load; this one would not even parse.
func TestAdd( {
