// Package loops holds functions built around loops.
package loops

// Factorial returns n! for n up to 20, or -1.
func Factorial(n int64) int64 {
	if n < 0 || n > 20 {
		return -1
	}
	r := int64(1)
	for i := int64(2); i <= n; i++ {
		r *= i
	}
	return r
}

// Fibonacci returns the n-th Fibonacci number for n up to 40, or -1.
func Fibonacci(n int) int {
	if n < 0 || n > 40 {
		return -1
	}
	a, b := 0, 1
	for i := 0; i < n; i++ {
		a, b = b, a+b
	}
	return a
}

// DigitSum adds the decimal digits of a non-negative n.
func DigitSum(n int) int {
	if n < 0 {
		n = -n
	}
	s := 0
	for n > 0 {
		s += n % 10
		n /= 10
	}
	return s
}

// Collatz counts the steps until n reaches 1, at most limit steps.
func Collatz(n int, limit int) int {
	steps := 0
	for n > 1 && steps < limit {
		if n%2 == 0 {
			n /= 2
		} else {
			n = 3*n + 1
		}
		steps++
	}
	return steps
}

// Power returns base to the exponent exp for small non-negative exp.
func Power(base int32, exp uint8) int32 {
	r := int32(1)
	for i := uint8(0); i < exp; i++ {
		r *= base
	}
	return r
}

// CountDown returns how many times n can be halved before it reaches zero.
func CountDown(n uint32) int {
	c := 0
	for n != 0 {
		n >>= 1
		c++
	}
	return c
}

// SumTo adds 1 to n.
func SumTo(n int) int {
	s := 0
	for i := 1; i <= n; i++ {
		s += i
	}
	return s
}

// FirstMultiple returns the first multiple of k at or above from, up to 1000.
func FirstMultiple(from, k int) int {
	if k <= 0 {
		return -1
	}
	for i := from; i <= 1000; i++ {
		if i%k == 0 {
			return i
		}
	}
	return -1
}
