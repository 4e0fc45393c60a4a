// Package slices holds everyday slice helpers.
package slices

// Sum adds the elements of xs.
func Sum(xs []int) int {
	total := 0
	for _, x := range xs {
		total += x
	}
	return total
}

// Max returns the largest element, or 0 and false for an empty slice.
func Max(xs []int) (int, bool) {
	if len(xs) == 0 {
		return 0, false
	}
	m := xs[0]
	for _, x := range xs[1:] {
		if x > m {
			m = x
		}
	}
	return m, true
}

// Contains reports whether xs holds v.
func Contains(xs []string, v string) bool {
	for _, x := range xs {
		if x == v {
			return true
		}
	}
	return false
}

// Index returns the position of v in xs, or -1.
func Index(xs []int, v int) int {
	for i, x := range xs {
		if x == v {
			return i
		}
	}
	return -1
}

// Last returns the last element; it panics for an empty slice.
func Last(xs []int) int {
	return xs[len(xs)-1]
}

// At returns xs[i] or def when i is out of range.
func At(xs []int, i int, def int) int {
	if i < 0 || i >= len(xs) {
		return def
	}
	return xs[i]
}

// IsSorted reports whether xs is in non-decreasing order.
func IsSorted(xs []int) bool {
	for i := 1; i < len(xs); i++ {
		if xs[i-1] > xs[i] {
			return false
		}
	}
	return true
}

// CountPositive counts the elements above zero.
func CountPositive(xs []int) int {
	n := 0
	for _, x := range xs {
		if x > 0 {
			n++
		}
	}
	return n
}
