package p

// A zero divisor panics; the smallest int divided by -1 wraps around.
func Div(a, b int) int {
	return a / b
}

// Float division never panics.
func FDiv(a, b float32) float32 {
	return a / b
}

func Add(a, b int32) int32 {
	return a + b
}

// The addition can overflow only where b is true.
func Inc(a int32, b bool) int32 {
	c := int32(5)
	if b {
		c = a
	}
	return c + 1
}

func Cmp(a, b uint8) int {
	if a < b {
		return 1
	}
	if a > 200 {
		return 2
	}
	return 3
}

func And(a, b int) int {
	if a > 0 && b > 0 {
		return 1
	}
	return 0
}

func Or(a, b int) int {
	if a > 0 || b > 0 {
		return 1
	}
	return 0
}

func Narrow(x int32) int {
	if int8(x) < 0 {
		return 1
	}
	return 0
}

func WideProduct(a, b int32) int64 {
	return int64(a) * int64(b)
}

func MixedProduct(a int16, b int32) int32 {
	return int32(a) * b
}

func MaskedSum(a, b int32) int32 {
	return (a & 0xff) + ((b & 0xff) << 8) - (a >> 24)
}
