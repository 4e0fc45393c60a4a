// A package whose name is neither its folder's nor the part after the dash.
package other

func Twice(x int) int {
	return 2 * x
}

func Half(x int) int {
	return x / 2
}
