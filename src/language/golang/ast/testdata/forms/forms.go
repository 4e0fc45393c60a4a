// Package forms writes every node form of the syntax tree at least once, with
// function literals at every place that holds code.
package forms

import (
	"fmt"
	str "strings"
)

// Limit is documented.
const Limit = 1<<3 + 1 // trailing

var (
	counter int
	names   = []string{"a", `b`}
)

type (
	Pair[K comparable, V any] struct {
		Key   K `json:"key"`
		Value V
	}
	Alias   = Pair[string, int]
	Shape   interface{ Area() float64 }
	Handler func(int, ...string) (err error)
	Table   map[string][4]chan<- *int
)

// Use holds every statement form.
func (p *Pair[K, V]) Use(ch chan int, xs ...int) (total int) {
	var local = func() int { return 1 }()
	m := map[string]int{"x": func() int { return 2 }()}
	arr := [...]int{1, 2}
	s := arr[func() int { return 0 }():len(arr):2]
	_ = s[:]
	_ = arr[func() int { return 1 }()]
	_ = str.ToUpper(fmt.Sprint(-local, !true, &counter, 'c', 1.5, 2i))
	var iface any = p
	if v, ok := iface.(fmt.Stringer); ok && func() bool { return true }() {
		_ = v
	} else if x := func() int { return 3 }(); x > 0 {
		total++
	} else {
		total--
	}
	switch y := func() int { return 4 }(); y {
	case func() int { return 5 }(), 6:
		fallthrough
	default:
	}
	switch t := iface.(type) {
	case int, string:
		_ = t
	}
	select {
	case v := <-ch:
		_ = v
	case ch <- func() int { return 7 }():
	default:
	}
	for i := func() int { return 0 }(); i < func() int { return 8 }(); i += func() int { return 1 }() {
		if i > 2 {
			break
		}
		continue
	}
outer:
	for k, v := range func() map[string]int { return m }() {
		_, _ = k, v
		goto outer
	}
	for range xs {
	}
	func() {}()
	go func() {}()
	defer func() {}()
	ch <- *(&total)
	{
		goto done
	done:
	}
	var f Handler = func(n int, rest ...string) (err error) { return nil }
	_ = f
	_ = Pair[string, int]{Key: "k", Value: func() int { return 9 }()}
	_ = struct{ a, b int }{}
	_ = (func() int { return 10 })()
	return func() int { return total }()
}

func Generic[T any, U comparable](t T, u U) T { return t }

var _ = Generic[int, string]

func External() int
