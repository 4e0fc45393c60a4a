package faults

var inited int

func init() {
	inited = 1
}

func F1(x int) int {
	if x > 0 {
		return 1
	}
	return 0
}
