// Package main uses the workspace library and the standard library.
package main

import (
	"acme/lib"
	"strings"
)

func greet(name string) bool {
	return strings.HasPrefix(name, lib.Greeting)
}

func run() int {
	s := &lib.Stack{}
	s.Push(3)
	var b byte = 'x'
	var u uint8 = b
	_ = u
	total := lib.Sum(1, 2, 3)
	m := map[string][]int{"a": {1}}
	return total + len(m) + len(s.Items) + lib.Map([]int{1}, func(x int) int { return x })[0]
}

func main() {
	_ = greet("hi")
	_ = run()
}
