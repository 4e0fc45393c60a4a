package divide

// Quotient divides a by b.
func Quotient(a, b int) int {
	return a / b
}
