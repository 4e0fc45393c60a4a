package p

// Both signs of the input; -x wraps around for the smallest int.
func Abs(x int) int {
	if x < 0 {
		return -x
	}
	return x
}

// Two independent branches on the running maximum.
func Max(a, b, c int) int {
	m := a
	if b > m {
		m = b
	}
	if c > m {
		m = c
	}
	return m
}

// A loop whose iteration count is the input: large inputs reach the loop limit.
func Sum(n int) int {
	s := 0
	for i := 1; i <= n; i++ {
		s += i
	}
	return s
}

type Gauge struct {
	N int
}

// A value receiver whose field decides the branch.
func (c Gauge) Above(limit int) bool {
	if c.N > limit {
		return true
	}
	return false
}

type Counter struct {
	N     int
	Limit int
}

// A pointer receiver: nil, and a new object whose fields decide the branch.
func (c *Counter) Inc() bool {
	if c.N >= c.Limit {
		return false
	}
	c.N++
	return true
}
