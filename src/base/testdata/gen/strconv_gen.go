// Prints the expected outputs of Go's strconv for the C++ table tests:
//
//	GO111MODULE=off go run strconv_gen.go > ../strconv.json
package main

import (
	"encoding/hex"
	"encoding/json"
	"math"
	"os"
	"reflect"
	"sort"
	"strconv"
)

type obj = map[string]interface{}

func errText(err error) string {
	if err == nil {
		return ""
	}
	return err.Error()
}

func main() {
	out := obj{}

	quoteInputs := []string{
		"", "abc", "a\"b\n\xff", "\x00\x01\x1f\x7f", "\a\b\f\r\t\v\\", "it's",
		"h\u00e9llo w\u00f6rld", "\u00a0\u00ad", "\U0001F600", "\u2028\u2029", "\ufeff",
		"\xed\xa0\x80", "\xc0\xaf", "\xf4\x90\x80\x80", "\xe2\x82", "\ufffd", "\xef\xbf\xbd\xff",
		"\U000E0001", "\u0378", "\u061d", "\U0001FAE0", "\u4e16\u754c", "\U00010000",
		"\u0301", "\u200b", "\u3000",
	}
	var quotes []obj
	for _, s := range quoteInputs {
		quotes = append(quotes, obj{"in_hex": hex.EncodeToString([]byte(s)), "quote": strconv.Quote(s),
			"ascii": strconv.QuoteToASCII(s)})
	}
	out["quote"] = quotes

	var runes []obj
	for _, r := range []rune{'a', '\'', '"', '\\', '\n', 0, 0x7f, 0xad, 0xe9, 0x1F600, 0xD800, 0x110000, -1, 0xFFFD, 0x61d, 0xE0001} {
		runes = append(runes, obj{"rune": r, "quote": strconv.QuoteRune(r), "ascii": strconv.QuoteRuneToASCII(r)})
	}
	out["quote_rune"] = runes

	unquoteInputs := []string{
		`"abc"`, `"a\"b\n\xff"`, `'a'`, `'\''`, `'ab'`, `''`, "`raw\\n`", "`a\rb`", "`a`b`", `"a`, `"`, `a`,
		`"\u00e9\U0001F600"`, `"\ud800"`, `"\400"`, `"\377"`, `"\q"`, `"a"b"`, "\"a\nb\"", `'\"'`, `"\'"`,
		`"\x4"`, `'\xff'`, "'\xff'", `"héllo"`, "\"\xff\"", `'é'`, `"\u12"`, `"\U00110000"`, `'\u00e9'`,
	}
	var unquotes []obj
	for _, s := range unquoteInputs {
		v, err := strconv.Unquote(s)
		unquotes = append(unquotes, obj{"in_hex": hex.EncodeToString([]byte(s)), "out_hex": hex.EncodeToString([]byte(v)), "ok": err == nil})
	}
	out["unquote"] = unquotes

	var fints []obj
	for _, c := range []struct {
		v    int64
		base int
	}{{0, 10}, {-1, 2}, {255, 16}, {math.MinInt64, 10}, {math.MinInt64, 2}, {math.MaxInt64, 36}, {-35, 36}, {8, 8}} {
		fints = append(fints, obj{"v": strconv.FormatInt(c.v, 10), "base": c.base, "out": strconv.FormatInt(c.v, c.base)})
	}
	fints = append(fints, obj{"uv": "18446744073709551615", "base": 16, "out": strconv.FormatUint(math.MaxUint64, 16)})
	out["format_int"] = fints

	var pints []obj
	for _, c := range []struct {
		s             string
		base, bitSize int
	}{
		{"0", 10, 64}, {"-42", 10, 64}, {"+42", 10, 64}, {"", 10, 64}, {"x", 10, 64}, {"12a", 10, 64},
		{"0x1F", 0, 64}, {"0X1f", 0, 64}, {"0o17", 0, 64}, {"017", 0, 64}, {"0b101", 0, 64}, {"1_000", 0, 64},
		{"1_000", 10, 64}, {"_1", 0, 64}, {"1__0", 0, 64}, {"0x_1", 0, 64}, {"1_", 0, 64}, {"0x", 0, 64},
		{"9223372036854775807", 10, 64}, {"9223372036854775808", 10, 64}, {"-9223372036854775808", 10, 64},
		{"-9223372036854775809", 10, 64}, {"128", 10, 8}, {"-128", 10, 8}, {"-129", 10, 8}, {"zz", 36, 64},
		{"10", 1, 64}, {"10", 37, 64}, {"10", 10, 65}, {"99999999999999999999999", 10, 64}, {"-", 10, 64},
		{"0", 0, 64}, {"08", 0, 64}, {"1", 10, 0},
	} {
		iv, ierr := strconv.ParseInt(c.s, c.base, c.bitSize)
		uv, uerr := strconv.ParseUint(c.s, c.base, c.bitSize)
		pints = append(pints, obj{"s": c.s, "base": c.base, "bits": c.bitSize,
			"int": strconv.FormatInt(iv, 10), "int_err": errText(ierr),
			"uint": strconv.FormatUint(uv, 10), "uint_err": errText(uerr)})
	}
	out["parse_int"] = pints

	values := []float64{0, math.Copysign(0, -1), 1, -1, 0.1, 0.5, 1.5, 2.5, 1.0 / 3, 100, 123456, 1e6, 1234567,
		123456789, 1e20, 1e21, 1.5e21, 1e23, 1e-4, 1e-5, 1e-6, 1e-7, 0.000123456, 123.456e-10,
		5e-324, 2.2250738585072014e-308, math.MaxFloat64, math.MaxFloat32, 3.4e38, 1e-40, 16777217,
		math.Inf(1), math.Inf(-1), math.NaN(), 9.999999e5, 0.9999999, 1e100, 1.25, 0.125}
	var floats []obj
	for _, v := range values {
		for _, bits := range []int{64, 32} {
			for _, c := range []struct {
				fmt   byte
				precs []int
			}{{'e', []int{-1, 0, 1, 3, 17}}, {'f', []int{-1, 0, 1, 3, 17}}, {'g', []int{-1, 0, 1, 3, 17}},
				{'E', []int{-1}}, {'G', []int{-1}}, {'b', []int{-1}}, {'X', []int{-1}}, {'x', []int{-1, 2}}} {
				for _, prec := range c.precs {
					floats = append(floats, obj{"bits": strconv.FormatUint(math.Float64bits(v), 16), "fmt": string(c.fmt),
						"prec": prec, "size": bits, "out": strconv.FormatFloat(v, c.fmt, prec, bits)})
				}
			}
		}
	}
	out["format_float"] = floats

	floatInputs := []string{"0", "-0", "1", "+1.5", "1e10", "1E-10", ".5", "5.", ".", "", "e1", "1e", "1e+", "1x",
		"1_000.5", "1__0", "_1", "1_", "0x1p-2", "0x1.8p3", "0X_1p0", "0x1", "0x1.8", "0xp1", "inf", "+Inf", "-INFINITY",
		"infinity", "infin", "nan", "NaN", "+nan", "-nan", "1e309", "-1e309", "1e-400", "3.5e38", "3.4028235e38",
		"1.7976931348623159e308", "0.1", "123456789012345678901234567890", "4.9e-324", "2.5e-324", "1.0e-45",
		"0x1.fffffffffffff8p1023", "1e1_0", "1_e10", "0.000_1", "00012", "1.2.3", " 1", "1 "}
	var pfloats []obj
	for _, s := range floatInputs {
		for _, bits := range []int{64, 32} {
			v, err := strconv.ParseFloat(s, bits)
			pfloats = append(pfloats, obj{"s": s, "size": bits, "bits": strconv.FormatUint(math.Float64bits(v), 16),
				"err": errText(err)})
		}
	}
	out["parse_float"] = pfloats

	var bools []obj
	for _, s := range []string{"1", "t", "T", "TRUE", "true", "True", "0", "f", "F", "FALSE", "false", "False", "tRuE", "yes", ""} {
		v, err := strconv.ParseBool(s)
		bools = append(bools, obj{"s": s, "v": v, "err": errText(err)})
	}
	out["parse_bool"] = bools

	writeTables(out)
}

// Writes {"name": [row, ...], ...} with one compact row per line.
func writeTables(tables obj) {
	names := make([]string, 0, len(tables))
	for name := range tables {
		names = append(names, name)
	}
	sort.Strings(names)
	os.Stdout.WriteString("{\n")
	for i, name := range names {
		os.Stdout.WriteString(strconv.Quote(name) + ": [\n")
		rows := reflect.ValueOf(tables[name])
		for j := 0; j < rows.Len(); j++ {
			b, _ := json.Marshal(rows.Index(j).Interface())
			os.Stdout.Write(b)
			if j+1 < rows.Len() {
				os.Stdout.WriteString(",")
			}
			os.Stdout.WriteString("\n")
		}
		os.Stdout.WriteString("]")
		if i+1 < len(names) {
			os.Stdout.WriteString(",")
		}
		os.Stdout.WriteString("\n")
	}
	os.Stdout.WriteString("}\n")
}
