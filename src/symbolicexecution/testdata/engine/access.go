package p

type Cell struct {
	V int
}

// A field of a pointer that may be nil.
func FieldOf(t *Cell) int {
	return t.V
}

// A dereference of a pointer to an integer that may be nil.
func Deref(p *int) int {
	return *p + 1
}

// A byte of a string at an index that may be out of range.
func ByteAt(s string, i int) byte {
	return s[i]
}

// An element of a slice at an index that may be out of range.
func ElementAt(a []int, i int) int {
	return a[i]
}

// A substring with bounds that may be out of range.
func Substring(s string, i int, j int) string {
	return s[i:j]
}

// Go's comma-ok lookup in a map keyed by int.
func HasIntKey(m map[int]bool, k int) bool {
	_, ok := m[k]
	return ok
}
