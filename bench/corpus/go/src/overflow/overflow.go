// Package overflow holds arithmetic whose edge cases are overflows and
// divisions.
package overflow

// AddInt8 adds two 8-bit numbers, wrapping around.
func AddInt8(a, b int8) int8 {
	return a + b
}

// MulInt32 multiplies two 32-bit numbers, wrapping around.
func MulInt32(a, b int32) int32 {
	return a * b
}

// Average returns the mean of a and b rounded down; the sum may overflow.
func Average(a, b int32) int32 {
	return (a + b) / 2
}

// SafeAverage returns the mean of a and b without overflowing.
func SafeAverage(a, b int32) int32 {
	return a/2 + b/2 + (a%2+b%2)/2
}

// Div divides a by b; it panics for b == 0.
func Div(a, b int64) int64 {
	return a / b
}

// Negate returns -x; the negation of the smallest value overflows.
func Negate(x int16) int16 {
	return -x
}

// CheckedAdd adds a and b and reports whether the sum overflowed.
func CheckedAdd(a, b int32) (int32, bool) {
	s := a + b
	if (a > 0 && b > 0 && s < 0) || (a < 0 && b < 0 && s >= 0) {
		return 0, false
	}
	return s, true
}

// Percent returns part as a percentage of whole.
func Percent(part, whole uint16) uint16 {
	if whole == 0 {
		return 0
	}
	return part * 100 / whole
}

// Remainder returns a mod b with the sign of b.
func Remainder(a, b int) int {
	if b == 0 {
		return 0
	}
	r := a % b
	if r != 0 && (r < 0) != (b < 0) {
		r += b
	}
	return r
}
