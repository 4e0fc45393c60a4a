// Package maps holds everyday map helpers.
package maps

// Get returns m[k] or def when k is missing.
func Get(m map[string]int, k string, def int) int {
	if v, ok := m[k]; ok {
		return v
	}
	return def
}

// HasKey reports whether k is in m.
func HasKey(m map[int]bool, k int) bool {
	_, ok := m[k]
	return ok
}

// IsTrue reports whether m[k] is set and true.
func IsTrue(m map[int]bool, k int) bool {
	return m[k]
}

// Size returns the number of entries, with -1 for a nil map.
func Size(m map[string]string) int {
	if m == nil {
		return -1
	}
	return len(m)
}

// Grade maps a score to a letter through a table of lower bounds.
func Grade(score int) string {
	bounds := map[string]int{"A": 90, "B": 80, "C": 70}
	if score >= bounds["A"] {
		return "A"
	}
	if score >= bounds["B"] {
		return "B"
	}
	if score >= bounds["C"] {
		return "C"
	}
	return "F"
}

// Lookup returns the value of k in m when it is positive.
func Lookup(m map[string]int, k string) (int, bool) {
	v, ok := m[k]
	if !ok || v <= 0 {
		return 0, false
	}
	return v, true
}

// SameValue reports whether a and b map k to the same value.
func SameValue(a, b map[string]int, k string) bool {
	return a[k] == b[k]
}

// Count adds one to the count of k and returns the new count.
func Count(m map[string]int, k string) int {
	if m == nil {
		return 0
	}
	m[k]++
	return m[k]
}
