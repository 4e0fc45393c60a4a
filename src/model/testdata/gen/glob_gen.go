// Prints what Go's path.Match answers for the glob table test of the file
// filters: hand-picked cases, then seeded random patterns over class syntax,
// multi-byte and invalid UTF-8. Strings are Go-quoted (%q) so that invalid
// bytes survive the JSON. No case puts "/" inside a class or uses "**"
// across segments, where the filters' glob deliberately differs from
// path.Match.
//
//	GO111MODULE=off go run glob_gen.go > ../glob.json
package main

import (
	"encoding/json"
	"math/rand"
	"os"
	"path"
	"strconv"
)

type result struct {
	Pattern string `json:"pattern"`
	Name    string `json:"name"`
	Match   bool   `json:"match"`
	Bad     bool   `json:"bad"`
}

func main() {
	cases := [][2]string{
		{"*.go", "a.go"}, {"*.go", "pkg/a.go"}, {"pkg/*.go", "pkg/a.go"}, {"a?.go", "a/.go"}, {"a*b", "a/b"},
		{"?", "é"}, {"??", "é"}, {"?", "\xff"}, {"a?c", "a日c"}, {"[é]", "é"}, {"[^é]", "é"}, {"[^é]", "e"},
		{"[^a]", "é"}, {"[a-z]", "é"}, {"[à-ê]", "é"}, {"[^a]", "\xff"}, {"[\ufffd]", "\xff"}, {"*x", "é"},
		{"[!a]", "!"}, {"[a-c]x", "bx"}, {"[^a-c]x", "bx"}, {"*", "a["}, {"a]", "a]"},
		// Malformed classes: Go reports them whether or not the match reaches them.
		{"[ab", "a"}, {"a[", "b"}, {"b*[", "a"}, {"a*[", "abc"}, {"*[", ""}, {"ab[", "ab"},
		{"[]a]", "]"}, {"[]", "a"}, {"[^]", "a"}, {"[-a]", "a"}, {"[a-]", "a"}, {"[x-]", "x"},
		{"[a-b-c]", "a"}, {"a[^]b", "a]b"}, {"[\xff]", "a"}, {"a[\xff]", "b"}, {"x*[z", "abc"},
		{"a/[", "b/c"}, {"[a]b/x[", "xb/x"},
	}
	rng := rand.New(rand.NewSource(1))
	patternAtoms := []string{"a", "b", "é", "\xff", "[", "]", "^", "-", "*", "?", "!"}
	nameAtoms := []string{"a", "b", "é", "\xff", "]", "-", "!", "^"}
	pick := func(atoms []string, max int) string {
		s := ""
		for n := rng.Intn(max + 1); n > 0; n-- {
			s += atoms[rng.Intn(len(atoms))]
		}
		return s
	}
	for i := 0; i < 400; i++ {
		cases = append(cases, [2]string{pick(patternAtoms, 6), pick(nameAtoms, 4)})
	}
	var out []result
	for _, c := range cases {
		m, err := path.Match(c[0], c[1])
		if err != nil && err != path.ErrBadPattern {
			panic(err)
		}
		out = append(out, result{strconv.Quote(c[0]), strconv.Quote(c[1]), m, err != nil})
	}
	os.Stdout.WriteString("[\n")
	for i, r := range out {
		line, err := json.Marshal(r)
		if err != nil {
			panic(err)
		}
		if i > 0 {
			os.Stdout.WriteString(",\n")
		}
		os.Stdout.Write(line)
	}
	os.Stdout.WriteString("\n]\n")
}
