// Package algo holds small classic algorithms.
package algo

// GCD returns the greatest common divisor of two non-negative numbers.
func GCD(a, b int) int {
	if a < 0 || b < 0 {
		return -1
	}
	for b != 0 {
		a, b = b, a%b
	}
	return a
}

// IsPrime reports whether n is prime.
func IsPrime(n int) bool {
	if n < 2 {
		return false
	}
	for d := 2; d*d <= n; d++ {
		if n%d == 0 {
			return false
		}
	}
	return true
}

// BinarySearch returns the index of v in the sorted xs, or -1.
func BinarySearch(xs []int, v int) int {
	lo, hi := 0, len(xs)-1
	for lo <= hi {
		mid := lo + (hi-lo)/2
		switch {
		case xs[mid] == v:
			return mid
		case xs[mid] < v:
			lo = mid + 1
		default:
			hi = mid - 1
		}
	}
	return -1
}

// Median3 returns the middle value of three.
func Median3(a, b, c int) int {
	if (a <= b && b <= c) || (c <= b && b <= a) {
		return b
	}
	if (b <= a && a <= c) || (c <= a && a <= b) {
		return a
	}
	return c
}

// LeapYear reports whether y is a leap year of the Gregorian calendar.
func LeapYear(y int) bool {
	if y%400 == 0 {
		return true
	}
	if y%100 == 0 {
		return false
	}
	return y%4 == 0
}

// Triangle names the kind of triangle with sides a, b and c.
func Triangle(a, b, c int) string {
	if a <= 0 || b <= 0 || c <= 0 || a+b <= c || a+c <= b || b+c <= a {
		return "invalid"
	}
	if a == b && b == c {
		return "equilateral"
	}
	if a == b || b == c || a == c {
		return "isosceles"
	}
	return "scalene"
}

// BubbleSortedCopy returns xs sorted (xs is left unchanged).
func BubbleSortedCopy(xs []int) []int {
	out := make([]int, len(xs))
	copy(out, xs)
	for i := 0; i < len(out); i++ {
		for j := 0; j+1 < len(out)-i; j++ {
			if out[j] > out[j+1] {
				out[j], out[j+1] = out[j+1], out[j]
			}
		}
	}
	return out
}

// Sign returns -1, 0 or 1.
func Sign(x int) int {
	if x < 0 {
		return -1
	}
	if x > 0 {
		return 1
	}
	return 0
}
