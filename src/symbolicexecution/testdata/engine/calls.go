package p

func h(x int) int { return x + 1 }

func g(x int) int { return h(x) * 2 }

// Chain: F -> g -> h, the results flow back into the branch.
func Chain(x int) int {
	if x > -100 && x < 100 && g(x) > 10 {
		return 1
	}
	return 0
}

// Recursion without an end: only the recursion limit stops it.
func Forever(n int) int {
	return Forever(n)
}

func limit() int { return 10 }

type Box struct{ n int }

func (b Box) size() int { return b.n }

// Calls without arguments, of a function and of a method.
func Fits(x int) int {
	b := Box{n: x}
	if b.size() > limit() {
		return 1
	}
	return 0
}
