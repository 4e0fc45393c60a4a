package faults

type Version struct {
	Meta string
}

// A method that dereferences its receiver: the nil receiver panics, and the
// package's other tests still run.
func (v *Version) Metadata() string {
	return v.Meta
}

func Div(a, b int) int {
	return a / b
}

// A linked node read through its pointer fields: a next node that is not nil
// is a node of its type, whatever the solver picks for it.
type Link struct {
	N    uint64
	Next *Link
}

func (p *Link) NextN() uint64 {
	return p.Next.N
}

func (p *Link) Third(x uint64) int {
	if p.Next.Next.N == x+5 {
		return 1
	}
	return 0
}

func (p *Link) Guarded(x uint64) uint64 {
	if p == nil || p.Next == nil {
		return 0
	}
	if x > 3 {
		return x << 2
	}
	return p.Next.N + p.N
}
