// Prints the expected outputs of Go's fmt.Sprintf for the C++ table tests:
//
//	GO111MODULE=off go run fmt_gen.go > ../fmt.json
package main

import (
	"encoding/hex"
	"encoding/json"
	"errors"
	"fmt"
	"math"
	"os"
	"strconv"
	"time"
	"unicode/utf8"
)

type obj = map[string]interface{}

// Fixtures rebuilt by name on the C++ side.
type Pos struct {
	Line int
	Col  int
}

type Ident struct {
	Name  string
	Tags  []string
	Flags uint8
	Ok    bool
	Ratio float64
	Any   interface{}
}

var fixtures = map[string]interface{}{
	"pos":   &Pos{Line: 3, Col: 14},
	"ident": &Ident{Name: "x\ty", Tags: []string{"a", "b c"}, Flags: 5, Ok: true, Ratio: 0.5},
	"tags":  []string{"p", "q"},
}

func text(s string) obj {
	if utf8.ValidString(s) {
		return obj{"text": s}
	}
	return obj{"hex": hex.EncodeToString([]byte(s))}
}

func describe(a interface{}) obj {
	switch v := a.(type) {
	case nil:
		return obj{"t": "nil"}
	case int:
		return obj{"t": "int", "v": strconv.Itoa(v)}
	case uint:
		return obj{"t": "uint", "v": strconv.FormatUint(uint64(v), 10)}
	case float64:
		return obj{"t": "float", "v": strconv.FormatUint(math.Float64bits(v), 16)}
	case bool:
		return obj{"t": "bool", "v": v}
	case string:
		o := text(v)
		o["t"] = "string"
		return o
	case error:
		return obj{"t": "error", "v": v.Error()}
	case time.Duration:
		return obj{"t": "duration", "v": strconv.FormatInt(int64(v), 10)}
	case fixture:
		return obj{"t": "fixture", "v": string(v)}
	}
	panic(fmt.Sprintf("unknown %T", a))
}

type fixture string

func main() {
	cases := []struct {
		format string
		args   []interface{}
	}{
		{"plain", nil},
		{"%d|%5d|%-5d|%05d|%+d|% d|%x|%X|%#x|%o|%#o|%O|%b|%#b", []interface{}{42, 42, 42, -42, 42, 42, 255, 255, 255, 8, 8, 8, 5, 5}},
		{"%.3d|%8.3d|%.0d|%5.0d|%c|%q|%U|%#U|%#U|%c", []interface{}{7, -7, 0, 0, 0x1F600, int('x'), 0x1F600, int('a'), 0x7, -1}},
		{"%d %x %v %#v", []interface{}{uint(18446744073709551615), uint(255), uint(7), uint(255)}},
		{"%v %d %x", []interface{}{math.MinInt64, math.MinInt64, -255}},
		{"%s|%q|%v|%#v|%x|%X|% x|%# x|%10s|%-10s|%.2s|%5.1q|%#q|%#q|%+q", []interface{}{"héllo", "a\"b\n\xff", "v", "v", "hi", "hi", "abc", "abc", "pad", "pad", "héllo", "héllo", "back`tick", "raw", "é"}},
		{"%05s|%x|%.1x", []interface{}{"ab", "", "abc"}},
		{"%v|%g|%f|%.2f|%e|%E|%G|%8.3f|%-8.2f|%+.1e|%08.3f|% f|%#g|%#.3g|%#v", []interface{}{1.0, 1e21, 3.14159, 2.675, 123456.789, 1e-7, 1e-7, math.Pi, 2.5, 12345.0, -3.5, 1.0, 1.0, 2.0, 1e6}},
		{"%v %v %v %v %v %v %v", []interface{}{1e20, 1e21, 1e-5, 0.1, 100000.0, 1234567.0, math.Copysign(0, -1)}},
		{"%v %f %5.1f %+v %05v %v %+v % v", []interface{}{math.Inf(1), math.Inf(-1), math.NaN(), math.NaN(), math.Inf(-1), math.NaN(), math.Inf(1), math.NaN()}},
		{"%b %x|%X|%.2x|%#x|%x", []interface{}{1.0, 3, 1.0, -3.7, 1.5, 2.0, 0.0}},
		{"%t %v %5t %-6t|", []interface{}{true, false, true, false}},
		{"%v|%s|%q|%d|%#v", []interface{}{errors.New("boom"), errors.New("boom"), errors.New("boom"), errors.New("boom"), errors.New("boom")}},
		{"%v|%s|%d|%q|%t|%10v|%#v", []interface{}{90 * time.Minute, 1500 * time.Microsecond, time.Second, time.Millisecond, time.Second, 2 * time.Second, time.Second}},
		{"%v %s %d", []interface{}{nil, nil, nil}},
		{"%d %s", []interface{}{"str", 5}},
		{"%z %!", []interface{}{1, 2}},
		{"%d %d", []interface{}{1}},
		{"%d", []interface{}{1, "extra", nil, 2.5, time.Second}},
		{"%% %5% %-d %", []interface{}{3}},
		{"%.", []interface{}{3}},
		{"%3.", []interface{}{3}},
		{"%ä", []interface{}{3}},
		{"%v|%+v|%#v|%d|%s", []interface{}{fixture("pos"), fixture("pos"), fixture("pos"), fixture("pos"), fixture("pos")}},
		{"%v|%+v|%#v", []interface{}{fixture("ident"), fixture("ident"), fixture("ident")}},
		{"%v|%#v|%q|%x", []interface{}{fixture("tags"), fixture("tags"), fixture("tags"), fixture("tags")}},
		{"%5v|%-4d|%05d", []interface{}{fixture("pos"), fixture("pos"), fixture("pos")}},
		{"%t", []interface{}{fixture("pos")}},
	}
	var out []obj
	for _, c := range cases {
		var real []interface{}
		var desc []obj
		for _, a := range c.args {
			desc = append(desc, describe(a))
			if f, ok := a.(fixture); ok {
				real = append(real, fixtures[string(f)])
			} else {
				real = append(real, a)
			}
		}
		if desc == nil {
			desc = []obj{}
		}
		o := text(fmt.Sprintf(c.format, real...))
		o["format"] = c.format
		o["args"] = desc
		out = append(out, o)
	}
	enc := json.NewEncoder(os.Stdout)
	enc.SetIndent("", " ")
	enc.Encode(out)
}
