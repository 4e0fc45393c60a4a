// Prints the ranges of runes that Go's strconv.IsPrint accepts, as
// [first, last] pairs, for the C++ test of IsPrint:
//
//	GO111MODULE=off go run isprint_gen.go > ../isprint.json
package main

import (
	"fmt"
	"strconv"
	"strings"
	"unicode/utf8"
)

func main() {
	var ranges []string
	start := rune(-1)
	for r := rune(0); r <= utf8.MaxRune+1; r++ {
		p := r <= utf8.MaxRune && strconv.IsPrint(r)
		if p && start < 0 {
			start = r
		} else if !p && start >= 0 {
			ranges = append(ranges, fmt.Sprintf("[%d,%d]", start, r-1))
			start = -1
		}
	}
	fmt.Printf("[\n%s\n]\n", strings.Join(ranges, ",\n"))
}
