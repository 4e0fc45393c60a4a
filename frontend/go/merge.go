// Merge mode: a freshly rendered generated test file merged into the
// generated file already on disk, so that a run that explored only some
// functions (a filter, a time-out) keeps the tests of the others.
package main

import (
	"go/ast"
	"go/format"
	"go/token"
	"sort"
	"strconv"
	"strings"
)

type mergeRequest struct {
	Existing bytesString  `json:"existing"` // the file on disk
	Fresh    bytesString  `json:"fresh"`    // the new rendering; may be empty
	Owners   []mergeOwner `json:"owners"`
	// Test functions of no listed owner stay (the run cannot tell whether
	// their function still exists); otherwise they go.
	KeepUnowned bool `json:"keepUnowned"`
}

// mergeOwner names the test functions of one tested function: the basic
// style's prefix (followed by the test's number) and the table style's name.
type mergeOwner struct {
	Basic string `json:"basic"`
	Table string `json:"table"`
	// "replace": the fresh tests replace the old ones; "keep": the old ones
	// stay; "more": whichever file holds more tests of it wins.
	Action string `json:"action"`
}

type mergeResult struct {
	src      string
	replaced int // old test functions that went
	kept     int // old test functions that stayed
	dropped  int // fresh test functions not taken
}

func runMerge(req mergeRequest, w *writer) {
	res, err := merge(req)
	writeAnswer(w, err, func() {
		w.key("source")
		w.str(res.src)
		w.key("replaced")
		w.int(int64(res.replaced))
		w.key("kept")
		w.int(int64(res.kept))
		w.key("dropped")
		w.int(int64(res.dropped))
	})
}

// ownerOf gives the index of the owner of a test function, or -1.
func ownerOf(owners []mergeOwner, name string) int {
	best, bestLen := -1, -1
	for i, o := range owners {
		if o.Table != "" && name == o.Table && len(o.Table) > bestLen {
			best, bestLen = i, len(o.Table)
		}
		if o.Basic != "" && strings.HasPrefix(name, o.Basic) && len(o.Basic) > bestLen {
			if _, err := strconv.ParseUint(name[len(o.Basic):], 10, 64); err == nil {
				best, bestLen = i, len(o.Basic)
			}
		}
	}
	return best
}

// testCount is how many tests a function holds: the top-level validate
// calls of a table-style function, else one.
func testCount(fn *ast.FuncDecl) int {
	n := 0
	if fn.Body != nil {
		for _, s := range fn.Body.List {
			if es, ok := s.(*ast.ExprStmt); ok {
				if c, ok := es.X.(*ast.CallExpr); ok {
					if id, ok := c.Fun.(*ast.Ident); ok && id.Name == "validate" {
						n++
					}
				}
			}
		}
	}
	if n == 0 {
		return 1
	}
	return n
}

func topFuncs(f *ast.File) []*ast.FuncDecl {
	var out []*ast.FuncDecl
	for _, d := range f.Decls {
		if fn, ok := d.(*ast.FuncDecl); ok && fn.Recv == nil {
			out = append(out, fn)
		}
	}
	return out
}

// declRange is the text of a declaration with its doc comment.
func declRange(fset *token.FileSet, d ast.Decl) (int, int) {
	start := d.Pos()
	switch x := d.(type) {
	case *ast.FuncDecl:
		if x.Doc != nil {
			start = x.Doc.Pos()
		}
	case *ast.GenDecl:
		if x.Doc != nil {
			start = x.Doc.Pos()
		}
	}
	return fset.Position(start).Offset, fset.Position(d.End()).Offset
}

func merge(req mergeRequest) (mergeResult, error) {
	var res mergeResult
	oldSrc := string(req.Existing)
	ofset, of, err := parseSource(oldSrc)
	if err != nil {
		return res, err
	}
	of0 := of
	var nfset *token.FileSet
	var nf *ast.File
	if len(req.Fresh) > 0 {
		if nfset, nf, err = parseSource(string(req.Fresh)); err != nil {
			return res, err
		}
	}

	// The winner of each "more" owner.
	oldCount := make([]int, len(req.Owners))
	newCount := make([]int, len(req.Owners))
	for _, fn := range topFuncs(of) {
		if i := ownerOf(req.Owners, fn.Name.Name); i >= 0 {
			oldCount[i] += testCount(fn)
		}
	}
	freshNames := map[string]bool{}
	if nf != nil {
		for _, fn := range topFuncs(nf) {
			freshNames[fn.Name.Name] = true
			if i := ownerOf(req.Owners, fn.Name.Name); i >= 0 {
				newCount[i] += testCount(fn)
			}
		}
	}
	keepOld := make([]bool, len(req.Owners))
	for i, o := range req.Owners {
		switch o.Action {
		case "keep":
			keepOld[i] = true
		case "more":
			keepOld[i] = oldCount[i] > newCount[i]
		}
	}

	// The fresh declarations taken, and the names they bring.
	var added []string
	taken := map[string]bool{}
	if nf != nil {
		for _, d := range nf.Decls {
			if g, ok := d.(*ast.GenDecl); ok && g.Tok == token.IMPORT {
				continue
			}
			if fn, ok := d.(*ast.FuncDecl); ok && fn.Recv == nil {
				if i := ownerOf(req.Owners, fn.Name.Name); i >= 0 && keepOld[i] {
					res.dropped++
					continue
				}
				taken[fn.Name.Name] = true
			}
			s, e := declRange(nfset, d)
			added = append(added, string(req.Fresh)[s:e])
		}
	}

	// The old test functions that go.
	var cuts [][2]int
	for _, fn := range topFuncs(of) {
		if !strings.HasPrefix(fn.Name.Name, "Test") {
			continue
		}
		i := ownerOf(req.Owners, fn.Name.Name)
		goes := taken[fn.Name.Name]
		if !goes {
			if i >= 0 {
				goes = !keepOld[i]
			} else {
				goes = !req.KeepUnowned
			}
		}
		if goes {
			s, e := declRange(ofset, fn)
			cuts = append(cuts, [2]int{s, e})
			res.replaced++
		} else {
			res.kept++
		}
	}
	src := cutRanges(oldSrc, cuts)

	// The fresh imports, then the declarations at the end.
	if nf != nil {
		ofset, of, err = parseSource(src)
		if err != nil {
			return res, err
		}
		var paths []bytesString
		names := map[string]string{}
		for _, is := range nf.Imports {
			p, err := strconv.Unquote(is.Path.Value)
			if err != nil {
				continue
			}
			paths = append(paths, bytesString(p))
			if is.Name != nil && token.IsIdentifier(is.Name.Name) && is.Name.Name != "_" {
				names[p] = is.Name.Name
			}
		}
		if edits := importSplices(ofset, of, src, paths, names); len(edits) > 0 {
			src = applySplices(src, edits)
		}
		var b strings.Builder
		b.WriteString(src)
		for _, d := range added {
			b.WriteString("\n\n")
			b.WriteString(d)
			b.WriteString("\n")
		}
		src = b.String()
	}

	src, err = pruneImports(src, usedNames(of0))
	if err != nil {
		return res, err
	}
	out, err := format.Source([]byte(src))
	if err != nil {
		return res, err
	}
	res.src = string(out)
	return res, nil
}

// cutRanges removes the byte ranges (not overlapping) from src.
func cutRanges(src string, cuts [][2]int) string {
	sort.Slice(cuts, func(i, j int) bool { return cuts[i][0] > cuts[j][0] })
	for _, c := range cuts {
		src = src[:c[0]] + src[c[1]:]
	}
	return src
}

// usedNames is the set of unresolved identifiers that select something:
// the package names a file refers to.
func usedNames(f *ast.File) map[string]bool {
	used := map[string]bool{}
	ast.Inspect(f, func(n ast.Node) bool {
		if sel, ok := n.(*ast.SelectorExpr); ok {
			if id, ok := sel.X.(*ast.Ident); ok && id.Obj == nil {
				used[id.Name] = true
			}
		}
		return true
	})
	return used
}

// importName is the name an import is referred to by: its own name, else
// the last element of its path, or of that the part after its last "-" or
// before a ".v2"-like ending (go-lib declares package lib, yaml.v2 yaml).
func importName(is *ast.ImportSpec, p string, used map[string]bool) string {
	if is.Name != nil {
		return is.Name.Name
	}
	name := p[strings.LastIndex(p, "/")+1:]
	if used[name] {
		return name
	}
	if i := strings.LastIndex(name, "-"); i >= 0 && used[name[i+1:]] {
		return name[i+1:]
	}
	if i := strings.Index(name, "."); i > 0 && used[name[:i]] {
		return name[:i]
	}
	return name
}

// pruneImports removes the imports that the old file referred to and the
// merged one no longer does (blank, dot and cgo imports stay).
func pruneImports(src string, before map[string]bool) (string, error) {
	fset, f, err := parseSource(src)
	if err != nil {
		return "", err
	}
	after := usedNames(f)
	var cuts [][2]int
	for _, d := range f.Decls {
		g, ok := d.(*ast.GenDecl)
		if !ok || g.Tok != token.IMPORT {
			continue
		}
		gone := 0
		var specCuts [][2]int
		for _, s := range g.Specs {
			is := s.(*ast.ImportSpec)
			p, err := strconv.Unquote(is.Path.Value)
			if err != nil || p == "C" {
				continue
			}
			name := importName(is, p, before)
			if name == "_" || name == "." || !before[name] || after[name] {
				continue
			}
			gone++
			specCuts = append(specCuts, wholeLine(src, fset.Position(is.Pos()).Offset, fset.Position(is.End()).Offset))
		}
		if gone == len(g.Specs) {
			s, e := declRange(fset, g)
			cuts = append(cuts, [2]int{s, e})
		} else {
			cuts = append(cuts, specCuts...)
		}
	}
	return cutRanges(src, cuts), nil
}

// wholeLine widens [s, e) to its whole line when only blanks share it.
func wholeLine(src string, s, e int) [2]int {
	i := s
	for i > 0 && (src[i-1] == ' ' || src[i-1] == '\t') {
		i--
	}
	j := e
	for j < len(src) && (src[j] == ' ' || src[j] == '\t') {
		j++
	}
	if (i == 0 || src[i-1] == '\n') && j < len(src) && src[j] == '\n' {
		return [2]int{i, j + 1}
	}
	return [2]int{s, e}
}
