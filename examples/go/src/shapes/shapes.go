// Package shapes holds a rectangle type with methods.
package shapes

// Rect is an axis-aligned rectangle.
type Rect struct {
	Width  int
	Height int
}

// Area returns the area, or -1 for a rectangle with a negative side.
func (r Rect) Area() int {
	if r.Width < 0 || r.Height < 0 {
		return -1
	}
	return r.Width * r.Height
}

// IsSquare reports whether both sides are equal.
func (r Rect) IsSquare() bool {
	return r.Width == r.Height
}
