package lib

import "strings"

// Package-level values are not translated.
var Default = 1

const Limit = 3

// Celsius is an alias of a predeclared type.
type Celsius = float64

type Base struct {
	ID   int
	name string
}

type Named struct{ Name string }

// Counter embeds a struct and a pointer to one.
type Counter struct {
	Base
	*Named
	x, y  int
	Tags  map[string][]int
	Raw   []byte
	Bytes []uint8
	Next  *Counter
	b     strings.Builder
}

type (
	Meters int
)

type (
	Grams  int
	Ounces int
)

type Reader interface{ Read() }

func Add(a, b int) int

func (c *Counter) Inc() {}

func (Counter) Value() int

func (b Base) Label() string

func Join(prefix string, values ...int) string

func pair() (int, error)

func unnamed(int)

func init() {}

func init() {}
