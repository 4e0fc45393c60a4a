// Package geometry holds small value types with methods.
package geometry

// Point is a position on an integer grid.
type Point struct {
	X int
	Y int
}

// Rect is an axis-aligned rectangle given by two corners.
type Rect struct {
	Min Point
	Max Point
}

// Counter counts up to a limit.
type Counter struct {
	N     int
	Limit int
}

// Quadrant returns 1 to 4, or 0 on an axis.
func (p Point) Quadrant() int {
	switch {
	case p.X > 0 && p.Y > 0:
		return 1
	case p.X < 0 && p.Y > 0:
		return 2
	case p.X < 0 && p.Y < 0:
		return 3
	case p.X > 0 && p.Y < 0:
		return 4
	}
	return 0
}

// Manhattan returns the grid distance to q.
func (p Point) Manhattan(q Point) int {
	dx := p.X - q.X
	if dx < 0 {
		dx = -dx
	}
	dy := p.Y - q.Y
	if dy < 0 {
		dy = -dy
	}
	return dx + dy
}

// Width returns the horizontal extent, never negative.
func (r Rect) Width() int {
	if r.Max.X < r.Min.X {
		return 0
	}
	return r.Max.X - r.Min.X
}

// ContainsPoint reports whether p lies inside r, borders included.
func (r Rect) ContainsPoint(p Point) bool {
	return p.X >= r.Min.X && p.X <= r.Max.X && p.Y >= r.Min.Y && p.Y <= r.Max.Y
}

// Empty reports whether r has no area.
func (r Rect) Empty() bool {
	return r.Min.X >= r.Max.X || r.Min.Y >= r.Max.Y
}

// Inc counts one up unless the limit is reached; it reports whether it did.
func (c *Counter) Inc() bool {
	if c.N >= c.Limit {
		return false
	}
	c.N++
	return true
}

// Reset sets the count to zero and returns the old count.
func (c *Counter) Reset() int {
	old := c.N
	c.N = 0
	return old
}

// Origin reports whether p is the origin; nil counts as the origin.
func Origin(p *Point) bool {
	if p == nil {
		return true
	}
	return p.X == 0 && p.Y == 0
}
