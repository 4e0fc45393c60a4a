package typeerr

func Wrong() int {
	return "text"
}
