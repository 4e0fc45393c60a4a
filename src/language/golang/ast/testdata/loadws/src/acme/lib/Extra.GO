package lib

// Two lives in a file whose extension is upper case: it is still Go.
const Two = 2
