package util

// A is a type of the first of two packages named util.
type A struct {
	N int
}
