// Package lib sits in a folder whose name is not the package's.
package lib

// Vec is a plain pair.
type Vec struct {
	X int
	Y int
}
