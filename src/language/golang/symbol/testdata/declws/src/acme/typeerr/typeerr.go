package typeerr

func Fine() {}

func Wrong() int {
	return "text"
}
