package p

type Shape interface {
	Area() int
}

// A mocked interface input decides the branch.
func Big(s Shape) int {
	if s.Area() > 10 {
		return 1
	}
	return 0
}

// A mocked call inside a loop: every call answers on its own.
func Count(s Shape) int {
	c := 0
	for i := 0; i < 3; i++ {
		if s.Area() > i {
			c++
		}
	}
	return c
}
