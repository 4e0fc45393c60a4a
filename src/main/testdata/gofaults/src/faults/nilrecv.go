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
