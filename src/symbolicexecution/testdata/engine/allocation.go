package p

// make with a length from the input: negative lengths panic.
func Zeros(n int) []int {
	return make([]int, n)
}
