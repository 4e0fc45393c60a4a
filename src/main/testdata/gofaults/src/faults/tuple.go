package faults

type P struct {
	A int
	B uint8
}

func Tup(i int) [3]int {
	var a [3]int
	i, a[i] = 1, 7
	return a
}

func TupP(p, q *P) int {
	p, p.A = q, 7
	return p.A
}

func StoreDiv(p *P, a, b int) {
	p.A = a / b
}

func StoreIdx(p *P, s string) {
	p.B = uint8(s[2])
}

func Nan(x float64) float64 {
	return x - x
}

type R struct {
	F float64
}

func NanS(x float64) R {
	return R{F: x * 0}
}
