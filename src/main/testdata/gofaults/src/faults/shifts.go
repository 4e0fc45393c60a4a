package faults

func ShNeg(x int, n int) int {
	return x << n
}

func ShWide(x int8, n uint64) int8 {
	return x << n
}

func ShRight(x int16, n uint32) int16 {
	return x >> n
}
