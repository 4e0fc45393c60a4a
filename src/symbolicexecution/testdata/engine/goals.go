package p

// The smallest inputs that take each branch are 17 and 0.
func Above(x int) int {
	if x > 16 {
		return 1
	}
	return 0
}

// ... and -4 and 0.
func Below(x int) int {
	if x < -3 {
		return 1
	}
	return 0
}
