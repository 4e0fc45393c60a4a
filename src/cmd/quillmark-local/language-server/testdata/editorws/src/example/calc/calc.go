package calc

// Abs is the distance of x from zero.
func Abs(x int) int {
	if x < 0 {
		return -x
	}
	return x
}
