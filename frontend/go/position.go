// Positions of objects that come from compiled export data.
package main

import (
	"go/ast"
	"go/build"
	"go/token"
	"os"
	"strings"
	"sync"
)

// parsedFiles holds the files this program parsed itself: their positions
// carry true byte offsets. Positions read from export data live in made-up
// files of one position per line, named with an unexpanded "$GOROOT".
var parsedFiles sync.Map // *token.File -> true

func markParsed(fset *token.FileSet, f *ast.File) {
	if f == nil {
		return
	}
	pos := f.Package
	if !pos.IsValid() && f.Name != nil {
		pos = f.Name.Pos()
	}
	if tf := fset.File(pos); tf != nil {
		parsedFiles.Store(tf, true)
	}
}

var (
	lineStartsMu sync.Mutex
	lineStarts   = map[string][]int{} // by file name; nil: unreadable
)

// sourcePosition gives the real file name and the byte offset of a position
// (-1 when the offset cannot be known).
func sourcePosition(fset *token.FileSet, p token.Pos) (string, int) {
	pos := fset.Position(p)
	name := pos.Filename
	if rest, ok := cutPrefix(name, "$GOROOT"); ok {
		name = build.Default.GOROOT + rest
	}
	if tf := fset.File(p); tf != nil {
		if _, ok := parsedFiles.Load(tf); ok {
			return name, pos.Offset
		}
	}
	starts := fileLineStarts(name)
	if pos.Line < 1 || pos.Line > len(starts) {
		return name, -1
	}
	offset := starts[pos.Line-1]
	if pos.Column > 1 {
		offset += pos.Column - 1
	}
	return name, offset
}

func fileLineStarts(name string) []int {
	lineStartsMu.Lock()
	defer lineStartsMu.Unlock()
	if starts, ok := lineStarts[name]; ok {
		return starts
	}
	var starts []int
	if data, err := os.ReadFile(name); err == nil {
		starts = append(starts, 0)
		for i, b := range data {
			if b == '\n' {
				starts = append(starts, i+1)
			}
		}
	}
	lineStarts[name] = starts
	return starts
}

func cutPrefix(s, prefix string) (string, bool) {
	if !strings.HasPrefix(s, prefix) {
		return s, false
	}
	return s[len(prefix):], true
}
