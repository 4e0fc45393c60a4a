package lib // the root package

func Root() int {
	return 1
}
