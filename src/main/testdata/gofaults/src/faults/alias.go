package faults

type Rows struct {
	Items []int
}

// A write through a second name of a field's slice.
func (r *Rows) SetFirst(v int) int {
	if len(r.Items) == 0 {
		return -1
	}
	row := r.Items
	row[0] = v
	return r.Items[0]
}

// A write into the field after a second name was taken.
func (r *Rows) ReadOld(v int) int {
	if len(r.Items) == 0 {
		return -1
	}
	row := r.Items
	r.Items[0] = v
	return row[0]
}

// A row of a slice of slices, read only.
func FirstOfRow(g [][]int, i int) int {
	if i < 0 || i >= len(g) || len(g[i]) == 0 {
		return -1
	}
	row := g[i]
	return row[0]
}

// Two names of one slice variable.
func SharedLocal(s []int, v int) int {
	if len(s) == 0 {
		return -1
	}
	t := s
	t[0] = v + 1
	return s[0] - v
}

// Arrays are values: the copy is independent.
func ArrayCopy(b [3]int) int {
	a := b
	a[0] = 1
	if b[0] == 1 {
		return 0
	}
	return a[0] + 1
}

// A struct value copied: the copy's slice field shares the elements.
func (r *Rows) CopyOfValue(v int) int {
	if len(r.Items) == 0 {
		return -1
	}
	t := *r
	t.Items[0] = v
	return r.Items[0]
}

// A slice stored into a field, then written through its first name.
func (r *Rows) StoreThenWrite(s []int, v int) int {
	if len(s) == 0 {
		return -1
	}
	r.Items = s
	s[0] = v
	return r.Items[0]
}

type Bytes struct {
	s []byte
}

// A slice the method makes itself, filled while it ranges over a field.
func (v *Bytes) Ints() []int {
	out := make([]int, len(v.s))
	for i, x := range v.s {
		out[i] = int(x)
	}
	return out
}

// A slice the function makes, stored into a field, then written: the field
// shares its elements.
func (r *Rows) MakeStoreWrite(v int) int {
	s := make([]int, 1)
	r.Items = s
	s[0] = v
	return r.Items[0]
}
