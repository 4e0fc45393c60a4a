// Prints the expected outputs of the "%# v" pretty printer for the C++ table
// tests. The Go types hold only the fields the C++ fixtures set to non-zero
// values; the C++ fixtures add zero fields, which the lazy form leaves out.
//
//	GOPATH=/usr/share/gocode GO111MODULE=off go run pretty_gen.go > ../pretty.json
package main

import (
	"encoding/json"
	"fmt"
	"os"

	"github.com/kr/pretty"
)

type Pos struct {
	Line int
	Col  int
}

type Ident struct {
	Name string
	Pos  *Pos
	Tags []string
}

type Ref struct {
	Name string
}

type LineOnly struct {
	Line int
}

type ColOnly struct {
	Col int
}

type Expr interface{}

type Lit struct {
	Value Expr
	Kind  uint8
}

type Call struct {
	Fun      *Ref
	Args     []Expr
	Variadic bool
}

type Scalars struct {
	Flags    uint8
	Ratio    float64
	Big      float64
	Negative int
	Text     string
}

type Aligned struct {
	A          int
	LongerName string
	Inner      LineOnly
	B          int
	Ptr        *ColOnly
	Last       string
}

type Node struct {
	Next *Node
	V    int
}

func chain(n int) *Node {
	var head *Node
	for i := 0; i < n; i++ {
		head = &Node{Next: head, V: i + 1}
	}
	return head
}

func main() {
	cases := []struct {
		name  string
		value interface{}
	}{
		{"nil", nil},
		{"pos", Pos{Line: 3, Col: 14}},
		{"ident", &Ident{Name: "x", Pos: &Pos{1, 2}, Tags: []string{"a", "b"}}},
		{"call", &Call{Fun: &Ref{Name: "f"}, Args: []Expr{&Lit{Value: int64(5), Kind: 5}, &Ref{Name: "y"}}, Variadic: true}},
		{"pos_list", []Pos{{1, 2}, {3, 4}}},
		{"any_list", []interface{}{1, "a", true}},
		{"map", map[string]int{"a": 1, "b": 2}},
		{"map_ptr", map[string]*Pos{"k": {5, 6}}},
		{"scalars", Scalars{Flags: 5, Ratio: 0.5, Big: 1e21, Negative: -7, Text: "a\"b\n€"}},
		{"aligned", &Aligned{A: 1, LongerName: "héllo", Inner: LineOnly{Line: 1}, B: 22, Ptr: &ColOnly{Col: 3}, Last: "z"}},
		{"deep", chain(13)},
		{"empty_record", Pos{}},
		{"empty_ptr_list", []*Pos{}},
		{"int", 5},
		{"string", "q\"uote"},
	}
	out := map[string]string{}
	for _, c := range cases {
		out[c.name] = fmt.Sprintf("%# v", pretty.Formatter(c.value))
	}
	enc := json.NewEncoder(os.Stdout)
	enc.SetIndent("", " ")
	enc.SetEscapeHTML(false)
	enc.Encode(out)
}
