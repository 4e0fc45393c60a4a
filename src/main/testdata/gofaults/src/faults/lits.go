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
