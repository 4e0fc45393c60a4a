package broken

func Broken() int {
	return 1 +
}
