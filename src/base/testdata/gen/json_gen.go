// Prints the expected outputs of Go's encoding/json for the C++ table tests:
//
//	GO111MODULE=off go run json_gen.go > ../json.json
package main

import (
	"encoding/hex"
	"encoding/json"
	"math"
	"os"
	"strconv"
)

type obj = map[string]interface{}

type Inner struct {
	A []interface{} `json:"a"`
	B string        `json:"b"`
}

type Doc struct {
	Name      string                 `json:"name"`
	List      []interface{}          `json:"list"`
	EmptyObj  map[string]int         `json:"empty_obj"`
	EmptyList []int                  `json:"empty_list"`
	NilList   []int                  `json:"nil_list"`
	Nested    Inner                  `json:"nested"`
	Sorted    map[string]interface{} `json:"sorted"`
	Big       uint64                 `json:"big"`
	Neg       int64                  `json:"neg"`
}

func main() {
	out := obj{}
	var strs []obj
	for _, s := range []string{"plain", "<a href=\"x\">&amp;</a>", "\u2028\u2029", "\xff\xfe ok", "\xed\xa0\x80",
		"\x00\x01\b\f\n\r\t\x1f\x7f", "back\\slash \"quote\"", "héllo 世界 😀", "\ufffd", "'single'", "/slash", "\u00ad"} {
		b, _ := json.Marshal(s)
		strs = append(strs, obj{"in_hex": hex.EncodeToString([]byte(s)), "out": string(b)})
	}
	out["strings"] = strs

	var floats []obj
	for _, f := range []float64{0, math.Copysign(0, -1), 1, -1.5, 0.1, 1e20, 1e21, 123456789012345680000, 1e-6, 1e-7,
		9.999999e-7, 1.5e-10, 5e-324, math.MaxFloat64, 1e100, 100, 3.14159, 16777217, 0.3} {
		for _, bits := range []int{64, 32} {
			var b []byte
			if bits == 32 {
				b, _ = json.Marshal(float32(f))
			} else {
				b, _ = json.Marshal(f)
			}
			floats = append(floats, obj{"bits": strconv.FormatUint(math.Float64bits(f), 16), "size": bits, "out": string(b)})
		}
	}
	out["floats"] = floats

	doc := Doc{
		Name:      "x<y>",
		List:      []interface{}{1, 2.5, nil, true, "s", []interface{}{}, map[string]int{}},
		EmptyObj:  map[string]int{},
		EmptyList: []int{},
		Nested:    Inner{A: []interface{}{map[string]int{"z": 1, "a": 2}, []int{3}}, B: "\u2028"},
		Sorted:    map[string]interface{}{"b": 1, "a": []int{}, "c": nil},
		Big:       math.MaxUint64,
		Neg:       math.MinInt64,
	}
	compact, _ := json.Marshal(doc)
	indented, _ := json.MarshalIndent(doc, "", "  ")
	prefixed, _ := json.MarshalIndent(doc, "> ", "\t")
	out["doc"] = obj{"compact": string(compact), "indent": string(indented), "prefixed": string(prefixed)}
	_, nanErr := json.Marshal(math.Inf(1))
	out["inf_error"] = nanErr.Error()

	enc := json.NewEncoder(os.Stdout)
	enc.SetIndent("", " ")
	enc.Encode(out)
}
