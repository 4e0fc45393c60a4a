package faults

func Low(x uint32) uint32 {
	return x & 0xFFFF
}

func Oct(x int) int {
	if x == 0o17 {
		return 017 + 1_000 + 0b101
	}
	return 0
}

func IsZero(x float64) bool {
	return x == 0
}

func Digit(s string) int {
	if len(s) == 0 {
		return -1
	}
	return int(s[0] - '0')
}

func Sh(s uint) int8 {
	var x int8 = 1 << s
	return x
}

func HexByte(b byte) bool {
	return b == 0x7f
}

func Pick(a [4]int, b uint32) int {
	return a[b&3]
}

// Float constants that need more than 6 significant digits, a subnormal,
// and float32 constants (rounded to float32 by the type checker).
func Scale(x float64) float64 {
	return 0.925583310193438 * x
}

func IsThird(x float64) bool {
	return x == 0.3333333
}

func IsNextAfterTenth(x float64) bool {
	return x == 0.10000000000000002
}

func IsTiny(x float64) bool {
	return x == 5e-324
}

func IsThird32(x float32) bool {
	return x == 0.33333334
}

func Tenth32(x float32) float32 {
	return x * 0.1
}
