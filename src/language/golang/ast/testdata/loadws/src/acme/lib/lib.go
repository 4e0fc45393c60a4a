package lib

// Add is what the root package imports.
func Add(a, b int) int {
	return a + b
}
