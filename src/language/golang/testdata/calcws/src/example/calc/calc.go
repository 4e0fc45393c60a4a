package calc

// Max returns the greater of a and b.
func Max(a int, b int) int {
	if a > b {
		return a
	}
	return b
}

func At(s []int, i int) int {
	return s[i]
}

// Cut is not translated (slice expressions are not supported); its tests
// use a symbol made by hand.
func Cut(s []int, i int) int {
	return len(s[i:])
}

func Spin(n int) int {
	for n > 0 {
		n++
	}
	return n
}
