package p

func two(x int) (int, bool) { return x, true }

func Assign(a, b int) int {
	a = 1
	a, b = b, a
	return a + b
}

func OperatorAssign(x, y int, u uint) (int, uint) {
	x += y
	x -= y
	x *= y
	x /= y
	x %= y
	x &= y
	x |= y
	x ^= y
	x &^= y
	x <<= 2
	x >>= 1
	u >>= 1
	return x, u
}

func IncDec(x int) int {
	x++
	x--
	return x
}

func DefineFromCall(n int) int {
	a, ok := two(1)
	if !ok {
		return 0
	}
	return a
}

func CommaOk(m map[string]int, k string) (int, bool) {
	v, ok := m[k]
	var w int
	var found bool
	w, found = m[k]
	return v + w, ok && found
}

func Redeclare(n int) int {
	x, ok := two(1)
	y, ok := two(1)
	if !ok {
		return 0
	}
	a := 1
	a, b := 2, a
	return x + y + a + b
}

func Var(n int) int {
	var a int
	var b, c = 1, 2
	var d, e = two(1)
	var ()
	if !e {
		return 0
	}
	return a + b + c + d
}

func Loops(n int) int {
	s := 0
	for i := 0; i < n; i++ {
		s += i
	}
	for s < 100 {
		s *= 2
	}
	for {
		break
	}
	for i, j := 0, n; i < j; i, j = i+1, j-1 {
		continue
	}
	return s
}

func RangeSlice(xs []int) int {
	s := 0
	for i, v := range xs {
		s += i * v
	}
	for i := range xs {
		i = 5
		s += i
	}
	for range xs {
		s++
	}
	for _, v := range xs {
		s += v
	}
	return s
}

func RangeAssign(xs []int) int {
	k, v := 7, 0
	for k, v = range xs {
	}
	return k + v
}

func RangeMap(m map[string]int) int {
	s := 0
	for k, v := range m {
		if k != "" {
			s += v
		}
	}
	for range m {
		s++
	}
	return s
}

func RangeString(s string) int {
	n := 0
	for i, r := range s {
		if r > 127 {
			n += i
		}
	}
	var k int
	for k = range s {
	}
	return n + k
}

func Switch(x int) int {
	switch y := x * 2; y + 1 {
	case 1, 2:
		return 1
	case 3:
		fallthrough
	case 4:
		x++
	default:
	}
	switch x {
	case 0:
		return 0
	}
	return x
}

func ElseIf(x int) int {
	if x < 0 {
		return -1
	} else if x == 0 {
		return 0
	} else {
		return 1
	}
}

func IfInit(x int) int {
	if v := x * 2; v > 10 {
		return v
	}
	return x
}

func Named(x int) (r int, ok bool) {
	if x > 0 {
		r = x
		return
	}
	return
}

func Blank(x int) (_ int, ok bool) {
	ok = x > 0
	return
}

func Literal(x int) (n int) {
	f := func() (m int) {
		m = 2
		return
	}
	n = 1
	f()
	return
}

func Nested(x int) int {
	{
		y := x
		x = y + 1
	}
	two(1)
	return x
}

func Blanks(x int) int {
	a, _ := two(x)
	_, ok := two(a)
	_ = ok
	var b int
	var c, _ = two(b)
	b, _ = two(c)
	return b
}

func RangeArrayPointer(p *[3]int) int {
	s := 0
	for i, v := range p {
		s += i * v
	}
	return s
}

func RangeNested(rows [][]int, names map[string]string) int {
	s := 0
	for _, row := range rows {
		for j := range row {
			s += row[j]
		}
	}
	for k, v := range names {
		for i := range v {
			s += i
		}
		if k == "" {
			break
		}
	}
	return s
}
