// Format and edit modes: standard formatting of a source text, and splicing
// of imports, declarations and statements into an existing file as text, so
// that its comments and blank lines stay where they are.
package main

import (
	"fmt"
	"go/ast"
	"go/format"
	"go/parser"
	"go/token"
	"sort"
	"strconv"
	"strings"
)

type formatRequest struct {
	Source bytesString `json:"source"`
}

type editRequest struct {
	Source  bytesString   `json:"source"`
	Imports []bytesString `json:"imports"` // import paths added unless already imported
	// Names written into the specs of added imports, by path: a package that
	// must be imported under another name than its own (two packages named
	// alike in one file).
	ImportNames map[string]string `json:"importNames"`
	Decls       []bytesString     `json:"decls"` // declarations appended at the end of the file
	Stmts       []stmtEdit        `json:"stmts"` // statements added before a function's closing brace
}

type stmtEdit struct {
	Func string      `json:"func"` // the last function declaration of this name (no receiver)
	Text bytesString `json:"text"`
}

// splice is one text insertion at a byte offset of the current text.
type splice struct {
	off  int
	text string
}

func applySplices(src string, edits []splice) string {
	// Later offsets first; insertions at one offset keep their given order.
	sort.SliceStable(edits, func(i, j int) bool { return edits[i].off > edits[j].off })
	for i := 0; i < len(edits); {
		j := i
		var b strings.Builder
		for ; j < len(edits) && edits[j].off == edits[i].off; j++ {
			b.WriteString(edits[j].text)
		}
		off := edits[i].off
		src = src[:off] + b.String() + src[off:]
		i = j
	}
	return src
}

func parseSource(src string) (*token.FileSet, *ast.File, error) {
	fset := token.NewFileSet()
	f, err := parser.ParseFile(fset, "", src, parser.ParseComments)
	return fset, f, err
}

// writeAnswer writes {"error": …} for a failure, else the members body writes.
func writeAnswer(w *writer, err error, body func()) {
	w.beginObj()
	if err != nil {
		w.key("error")
		w.str(err.Error())
	} else {
		body()
	}
	w.endObj()
}

func runFormat(req formatRequest, w *writer) {
	out, err := format.Source([]byte(req.Source))
	writeAnswer(w, err, func() {
		w.key("source")
		w.str(string(out))
	})
}

func runEdit(req editRequest, w *writer) {
	src, fset, f, err := edit(req)
	writeAnswer(w, err, func() {
		w.key("source")
		w.str(src)
		w.key("file")
		newEncoder(w, fset, nil).file("", f)
	})
}

// edit applies the request and returns the formatted text and its tree.
func edit(req editRequest) (string, *token.FileSet, *ast.File, error) {
	src := string(req.Source)
	fset, f, err := parseSource(src)
	if err != nil {
		return "", nil, nil, err
	}
	for path, name := range req.ImportNames {
		if !token.IsIdentifier(name) || name == "_" {
			return "", nil, nil, fmt.Errorf("import name %q of %q is no identifier", name, path)
		}
	}
	if edits := importSplices(fset, f, src, req.Imports, req.ImportNames); len(edits) > 0 {
		src = applySplices(src, edits)
	}
	if len(req.Decls) > 0 {
		var b strings.Builder
		b.WriteString(src)
		for _, d := range req.Decls {
			b.WriteString("\n\n")
			b.WriteString(string(d))
			b.WriteString("\n")
		}
		src = b.String()
	}
	if len(req.Stmts) > 0 {
		fset, f, err = parseSource(src)
		if err != nil {
			return "", nil, nil, fmt.Errorf("after adding imports and declarations: %w", err)
		}
		var edits []splice
		started := map[int]bool{}
		for _, s := range req.Stmts {
			fn := lastFunc(f, s.Func)
			if fn == nil || fn.Body == nil {
				return "", nil, nil, fmt.Errorf("function %s not found", s.Func)
			}
			off := fset.Position(fn.Body.Rbrace).Offset
			text := string(s.Text) + "\n"
			// Every statement gets a line of its own: the first one at a brace
			// starts a new line unless the brace already begins one.
			if !started[off] && !atLineStart(src, off) {
				text = "\n" + text
			}
			started[off] = true
			edits = append(edits, splice{off, text})
		}
		src = applySplices(src, edits)
	}
	out, err := format.Source([]byte(src))
	if err != nil {
		return "", nil, nil, err
	}
	fset, f, err = parseSource(string(out))
	if err != nil {
		return "", nil, nil, err
	}
	return string(out), fset, f, nil
}

// lastFunc finds the last function declaration without receiver named name.
func lastFunc(f *ast.File, name string) *ast.FuncDecl {
	for i := len(f.Decls) - 1; i >= 0; i-- {
		if fn, ok := f.Decls[i].(*ast.FuncDecl); ok && fn.Recv == nil && fn.Name.Name == name {
			return fn
		}
	}
	return nil
}

// importSplices adds the paths that no import spec names yet (compared as the
// quoted literal text, whatever name the import spec gives) to the last import
// declaration, or as a new parenthesised declaration after the package clause.
func importSplices(fset *token.FileSet, f *ast.File, src string, paths []bytesString, names map[string]string) []splice {
	have := map[string]bool{}
	var last *ast.GenDecl
	for _, d := range f.Decls {
		if g, ok := d.(*ast.GenDecl); ok && g.Tok == token.IMPORT {
			last = g
			for _, s := range g.Specs {
				if is := s.(*ast.ImportSpec); is.Path != nil {
					have[is.Path.Value] = true
				}
			}
		}
	}
	var specs []string
	for _, p := range paths {
		q := strconv.Quote(string(p))
		if !have[q] {
			have[q] = true
			if name := names[string(p)]; name != "" {
				q = name + " " + q
			}
			specs = append(specs, q)
		}
	}
	if len(specs) == 0 {
		return nil
	}
	lines := "\n" + strings.Join(specs, "\n") + "\n"
	off := func(p token.Pos) int { return fset.Position(p).Offset }
	switch {
	case last != nil && last.Lparen.IsValid():
		at := off(last.Rparen)
		if atLineStart(src, at) {
			lines = lines[1:] // no blank line inside the group
		}
		return []splice{{at, lines}}
	case last != nil:
		// The group closes after the line of the single spec, so that a
		// comment behind the import spec stays with it.
		return []splice{
			{off(last.TokPos) + len("import"), " ("},
			{lineEnd(fset, f, src, off(last.Specs[len(last.Specs)-1].End())), lines + ")"},
		}
	default:
		return []splice{{lineEnd(fset, f, src, off(f.Name.End())), "\n\nimport (" + lines + ")"}}
	}
}

// lineEnd is the offset of the end of off's line, or of the line where a
// comment ends that spans that line's end.
func lineEnd(fset *token.FileSet, f *ast.File, src string, off int) int {
	at := endOfLine(src, off)
	for _, c := range f.Comments {
		if start, end := fset.Position(c.Pos()).Offset, fset.Position(c.End()).Offset; start < at && end > at {
			at = endOfLine(src, end)
		}
	}
	return at
}

// atLineStart tells whether only blanks stand between the line's start and off.
func atLineStart(src string, off int) bool {
	i := off
	for i > 0 && (src[i-1] == ' ' || src[i-1] == '\t') {
		i--
	}
	return i == 0 || src[i-1] == '\n'
}

func endOfLine(src string, off int) int {
	if i := strings.IndexByte(src[off:], '\n'); i >= 0 {
		return off + i
	}
	return len(src)
}
