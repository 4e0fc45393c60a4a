package p

import (
	"example/q"
	"fmt"
	"strings"
)

type Inner struct {
	F int
	G int
}

func (i Inner) M() int { return i.F }

type Outer struct {
	Inner
	G int
}

type Deep struct {
	Outer
	H int
}

type ByPointer struct {
	*Inner
}

type MyUint uint

type T struct {
	A int
	B string
}

type I interface {
	M() int
}

type Cyc1 struct {
	*Cyc2
}

type Cyc2 struct {
	*Cyc1
}

func add(a, b int) int { return a + b }

func vf(format string, xs ...int) int { return len(xs) }

func va(xs ...interface{}) int { return len(xs) }

func two() (int, int) { return 1, 2 }

func vi(a int, xs ...int) int { return a }

func Literals() {
	_ = 0x1F
	_ = 1_000_000
	_ = 0b101
	_ = 0o17
	_ = 017
	_ = 1e3
	_ = 0.5
	_ = 1_000.25
	_ = .5e-2
	_ = 0x1p0
	_ = 0x1p1
	_ = 0x1.8p-2
	_ = 0x_1p4
	_ = '\x41'
	_ = '\n'
	_ = 'ä'
	_ = '\xff'
	_ = '\u00e9'
	_ = "a\tb"
	_ = `raw\t`
	_ = "\u00e9\x41"
	_ = -5
	_ = - -5
	_ = -'a'
	_ = -1.5
	_ = +3
	_ = true
	_ = false
	var p *int = nil
	_ = p
	const (
		c0 = iota
	)
}

func Operators(x, y int, u uint64, b uint8, i32 int32, m MyUint, ok bool) {
	_ = -x
	_ = ^x
	_ = !ok
	_ = &x
	_ = *(&x)
	_ = x &^ y
	_ = x % y
	_ = x + y*2 - y/3
	_ = x<<2 | y&3 ^ x
	_ = u >> 3
	_ = b >> 3
	_ = i32 >> 3
	_ = 16 >> 3
	_ = x == y && x != y || x < y
	_ = (x)
	_ = m >> 1
	var ch chan int
	_ = <-ch
}

func Selectors(o Outer, d Deep, bp ByPointer, po *Outer, c Cyc1) {
	_ = o.F
	_ = o.G
	_ = o.Inner.G
	_ = d.F
	_ = d.H
	_ = bp.F
	_ = po.F
	_ = po.G
	_ = o.M()
	_ = d.M()
}

func Calls(s string, xs []int, f func(n int) int, t T) {
	_ = add(1, 2)
	_ = f(3)
	_ = strings.ToUpper(s)
	_ = fmt.Sprintf("%d %s", 1, "x")
	_ = fmt.Sprint()
	_ = fmt.Sprint(s)
	_ = vf("a")
	_ = vf("a", 1, 2)
	_ = vf("a", xs...)
	_ = va(1, "x")
	_ = int64(s[0])
	_ = byte(1)
	_ = MyUint(3)
	_ = q.Q(3)
	_ = strings.Builder{}
	_ = len(s)
	_ = len(xs)
	_ = make([]int, 3)
	_ = append(xs, 1, 2)
	_ = append(xs, []int{4, 5}...)
	_ = append(xs, xs...)
	_ = make(map[string]int)
	_ = make([]int, 1, 2)
	_ = cap(xs)
	_ = new(int)
	_ = func(a int, b []int) {}
	func(a int) {}(1)
	_ = vi(two())
	_ = s[1:]
	_ = s[:2]
	_ = s[1:2]
	_ = xs[1:]
	_ = xs[0]
	_ = interface{}(s).(string)
	_ = T.String
	_ = complex(1, 2)
	_ = 2i
	_ = error(nil)
	_ = f
	_ = (add)(1, 2)
	_ = []byte(s)
}

func (t T) String() string { return t.B }

func Composites() {
	_ = T{A: 1, B: "b"}
	_ = T{1, "b"}
	_ = Outer{Inner: Inner{F: 1}, G: 2}
	_ = &T{A: 1}
	_ = []T{{A: 1}, {2, "c"}}
	_ = []*T{{A: 1}}
	_ = [3]int{}
	_ = [2]int{1, 2}
	_ = []int{}
	_ = []int{1, 2, 3}
	_ = map[string]int{"a": 1, "b": 2}
	_ = map[string]T{"a": {A: 1}}
	_ = [3]int{2: 5}
	_ = struct{ X int }{X: 1}
}

func Interfaces(i I) {
	_ = i.M()
}

func Exists(m map[string]int) {
	_, _ = m["k"]
}
