package p

func nestedTail(x int) int {
	if x > 5 {
		{
			return x - 5
		}
	}
	return 0
}

// Returns from nested blocks, here and in the callee.
func NestedReturns(x int) int {
	if x < -3 {
		{
			return 1
		}
	}
	return nestedTail(x) + 2
}

// break ends the switch, continue the loop's round.
func BreakAndContinue(n int) int {
	s := 0
	for i := 0; i < 3; i++ {
		switch i {
		case n:
			continue
		case 2:
			break
		}
		s += 10 + i
	}
	return s
}

// fallthrough out of the first case and into the last one.
func FallthroughEnds(x int) int {
	r := 0
	switch x {
	case 1:
		r += 1
		fallthrough
	case 2:
		r += 10
	case 3:
		r += 100
		fallthrough
	default:
		r += 1000
	}
	return r
}

// No result: the function runs to its end.
func NoResult(x int) {
	if x > 1 {
		x = 2
	}
}

type Unnamed struct {
	A int
}

// A method whose receiver has no name.
func (Unnamed) M(x int) int {
	if x > 0 {
		return 1
	}
	return 0
}
