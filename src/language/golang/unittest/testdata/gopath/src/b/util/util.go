package util

// B is a type of the second of two packages named util.
type B struct {
	M int
}
