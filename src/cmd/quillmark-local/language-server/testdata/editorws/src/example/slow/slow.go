package slow

// Count0 has more paths than a save explores in half a minute.
func Count0(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%3 == 0 {
			c += xs[i] / (xs[i] - 1)
		} else if xs[i]*2 > c {
			c -= 1
		}
	}
	return c
}

// Count1 has more paths than a save explores in half a minute.
func Count1(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%4 == 1 {
			c += xs[i] / (xs[i] - 2)
		} else if xs[i]*3 > c {
			c -= 2
		}
	}
	return c
}

// Count2 has more paths than a save explores in half a minute.
func Count2(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%5 == 2 {
			c += xs[i] / (xs[i] - 3)
		} else if xs[i]*4 > c {
			c -= 3
		}
	}
	return c
}

// Count3 has more paths than a save explores in half a minute.
func Count3(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%6 == 0 {
			c += xs[i] / (xs[i] - 4)
		} else if xs[i]*5 > c {
			c -= 4
		}
	}
	return c
}

// Count4 has more paths than a save explores in half a minute.
func Count4(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%7 == 1 {
			c += xs[i] / (xs[i] - 5)
		} else if xs[i]*6 > c {
			c -= 5
		}
	}
	return c
}

// Count5 has more paths than a save explores in half a minute.
func Count5(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%8 == 2 {
			c += xs[i] / (xs[i] - 6)
		} else if xs[i]*7 > c {
			c -= 6
		}
	}
	return c
}

// Count6 has more paths than a save explores in half a minute.
func Count6(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%9 == 0 {
			c += xs[i] / (xs[i] - 7)
		} else if xs[i]*8 > c {
			c -= 7
		}
	}
	return c
}

// Count7 has more paths than a save explores in half a minute.
func Count7(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%10 == 1 {
			c += xs[i] / (xs[i] - 8)
		} else if xs[i]*9 > c {
			c -= 8
		}
	}
	return c
}
