package slow

// Count0 explores many paths.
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

// Count1 explores many paths.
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

// Count2 explores many paths.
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

// Count3 explores many paths.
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

// Count4 explores many paths.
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

// Count5 explores many paths.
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

// Count6 explores many paths.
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

// Count7 explores many paths.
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

// Count8 explores many paths.
func Count8(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%11 == 2 {
			c += xs[i] / (xs[i] - 9)
		} else if xs[i]*10 > c {
			c -= 9
		}
	}
	return c
}

// Count9 explores many paths.
func Count9(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%12 == 0 {
			c += xs[i] / (xs[i] - 10)
		} else if xs[i]*11 > c {
			c -= 10
		}
	}
	return c
}

// Count10 explores many paths.
func Count10(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%13 == 1 {
			c += xs[i] / (xs[i] - 11)
		} else if xs[i]*12 > c {
			c -= 11
		}
	}
	return c
}

// Count11 explores many paths.
func Count11(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%14 == 2 {
			c += xs[i] / (xs[i] - 12)
		} else if xs[i]*13 > c {
			c -= 12
		}
	}
	return c
}

// Count12 explores many paths.
func Count12(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%15 == 0 {
			c += xs[i] / (xs[i] - 13)
		} else if xs[i]*14 > c {
			c -= 13
		}
	}
	return c
}

// Count13 explores many paths.
func Count13(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%16 == 1 {
			c += xs[i] / (xs[i] - 14)
		} else if xs[i]*15 > c {
			c -= 14
		}
	}
	return c
}

// Count14 explores many paths.
func Count14(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%17 == 2 {
			c += xs[i] / (xs[i] - 15)
		} else if xs[i]*16 > c {
			c -= 15
		}
	}
	return c
}

// Count15 explores many paths.
func Count15(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%18 == 0 {
			c += xs[i] / (xs[i] - 16)
		} else if xs[i]*17 > c {
			c -= 16
		}
	}
	return c
}

// Count16 explores many paths.
func Count16(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%19 == 1 {
			c += xs[i] / (xs[i] - 17)
		} else if xs[i]*18 > c {
			c -= 17
		}
	}
	return c
}

// Count17 explores many paths.
func Count17(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%20 == 2 {
			c += xs[i] / (xs[i] - 18)
		} else if xs[i]*19 > c {
			c -= 18
		}
	}
	return c
}

// Count18 explores many paths.
func Count18(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%21 == 0 {
			c += xs[i] / (xs[i] - 19)
		} else if xs[i]*20 > c {
			c -= 19
		}
	}
	return c
}

// Count19 explores many paths.
func Count19(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%22 == 1 {
			c += xs[i] / (xs[i] - 20)
		} else if xs[i]*21 > c {
			c -= 20
		}
	}
	return c
}

// Count20 explores many paths.
func Count20(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%23 == 2 {
			c += xs[i] / (xs[i] - 21)
		} else if xs[i]*22 > c {
			c -= 21
		}
	}
	return c
}

// Count21 explores many paths.
func Count21(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%24 == 0 {
			c += xs[i] / (xs[i] - 22)
		} else if xs[i]*23 > c {
			c -= 22
		}
	}
	return c
}

// Count22 explores many paths.
func Count22(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%25 == 1 {
			c += xs[i] / (xs[i] - 23)
		} else if xs[i]*24 > c {
			c -= 23
		}
	}
	return c
}

// Count23 explores many paths.
func Count23(xs []int, n int) int {
	c := 0
	for i := 0; i < n && i < len(xs); i++ {
		if xs[i]%26 == 2 {
			c += xs[i] / (xs[i] - 24)
		} else if xs[i]*25 > c {
			c -= 24
		}
	}
	return c
}
