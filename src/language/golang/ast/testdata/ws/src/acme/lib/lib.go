// Package lib is the workspace library that main imports.
package lib

// Greeting holds two bytes that are not valid UTF-8.
const Greeting = "hi\xff\xfe"

// Stack is a stack of ints.
type Stack struct {
	Items []int
	Label
}

// Label is embedded in Stack.
type Label struct{ Name string }

// Push adds x on top.
func (s *Stack) Push(x int) { s.Items = append(s.Items, x) }

// Sum adds its arguments.
func Sum(xs ...int) int {
	t := 0
	for _, x := range xs {
		t += x
	}
	return t
}

// Map applies f to every element.
func Map[T any](xs []T, f func(T) T) []T {
	var r []T
	for _, x := range xs {
		r = append(r, f(x))
	}
	return r
}

var Chan chan<- int
var Arr [4]uint16
var Fn func(a, b string) (int, error)
