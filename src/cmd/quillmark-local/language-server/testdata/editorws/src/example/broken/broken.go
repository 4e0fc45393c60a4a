package broken

func Name() int {
	return "not a number"
}
