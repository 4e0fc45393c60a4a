package p

// A loop over the bytes of a string with a case of several values.
func CountVowels(s string) int {
	n := 0
	for i := 0; i < len(s); i++ {
		switch s[i] {
		case 'a', 'e':
			n++
		}
	}
	return n
}

// The outer loop reaches the iteration limit; the inner one ends each round.
func Nested() int {
	s := 0
	for i := 0; i < 40; i++ {
		for j := 0; j < 1; j++ {
			s++
		}
	}
	return s
}

// A simple loop over a slice.
func Find(a []int, x int) int {
	for i := 0; i < len(a); i++ {
		if a[i] == x {
			return i
		}
	}
	return -1
}

// The default clause before the last cases, with fallthroughs into and out of it.
func Classify(x int) int {
	r := 0
	switch x {
	case 1:
		r = 10
		fallthrough
	default:
		r = r + 100
		fallthrough
	case 3:
		r = r + 1
	case 2:
		r = 20
	}
	return r
}

// Labelled break and continue.
func Outer(n int) int {
	c := 0
loop:
	for i := 0; i < n; i++ {
		for j := 0; j < n; j++ {
			if j == 1 {
				continue loop
			}
			if i == 2 {
				break loop
			}
			c++
		}
	}
	return c
}

func divmod(a, b int) (int, int) {
	return a / 3, a % 3
}

// Multiple assignment: a swap, and the results of a call spread.
func Swap(a, b int) (int, int, int, int) {
	a, b = b, a
	q, m := 0, 0
	q, m = divmod(a, b)
	return a, b, q, m
}

type P struct {
	X int
	Y int
}

// Stores into a field of a struct value and into an element of a slice.
func Stores(s P, x int) (int, int, int, int) {
	if x > 100 || x < -100 {
		return 0, 0, 0, 0
	}
	s.X = x + 2
	a := []int{0, 0}
	a[1] = x + 3
	return x + 1, s.X, a[1], a[0]
}

// A switch of many cases over a value a condition narrowed: the case below
// the bound cannot be taken.
func Grade(x int) int {
	if x < 2 {
		return -1
	}
	switch x {
	case 1, 2, 3:
		return 10
	case 4:
		return 20
	case 5:
		return 30
	case 6:
		return 40
	case 7:
		return 50
	default:
		return 0
	}
}
