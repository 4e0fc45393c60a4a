// Load mode: parse and type-check groups of files, one JSON line per package.
package main

import (
	"errors"
	"fmt"
	"go/ast"
	"go/build"
	"go/importer"
	"go/parser"
	"go/scanner"
	"go/token"
	"go/types"
	"io"
	"os"
	"path/filepath"
	"runtime"
	"sync"
)

type loadRequest struct {
	GOROOT   bytesString    `json:"goroot"`
	GOPATH   bytesString    `json:"gopath"`
	Types    bool           `json:"types"` // false: parse only
	Packages []groupRequest `json:"packages"`
}

type groupRequest struct {
	Path  bytesString   `json:"path"`
	Files []bytesString `json:"files"`
}

type loadError struct {
	kind   string // "parse", "type" or "other"
	msg    string
	file   string
	line   int
	column int
	soft   bool
}

type pkgState struct {
	req        groupRequest
	files      []*ast.File // parsed files, in request order (nil for unreadable files)
	errsByFile [][]loadError
	errs       []loadError
	pkg        *types.Package
	info       *types.Info
	checking   bool
	checked    bool
}

// loader type-checks the requested groups. An import of a requested import
// path resolves to that group's own package; a standard package whose
// compiled export data the Go root holds is read from it (fast); any other
// package is found through go/build and type-checked from its source without
// function bodies. Every import goes through the loader, so each import path
// has one package object.
type loader struct {
	fset     *token.FileSet
	groups   map[string]*pkgState
	gc       types.ImporterFrom
	imported map[string]*imported // by resolved import path
}

type imported struct {
	pkg      *types.Package
	err      error
	checking bool
}

func runLoad(req loadRequest, out io.Writer) error {
	if req.GOROOT != "" {
		build.Default.GOROOT = string(req.GOROOT)
	}
	build.Default.GOPATH = absGOPATH(string(req.GOPATH))
	build.Default.CgoEnabled = false
	build.Default.OpenFile = openSource
	fset := token.NewFileSet()
	l := &loader{fset: fset, groups: map[string]*pkgState{}, imported: map[string]*imported{}}
	l.gc = importer.ForCompiler(fset, "gc", nil).(types.ImporterFrom)
	states := make([]*pkgState, len(req.Packages))
	for i, g := range req.Packages {
		g.Files = buildableFiles(g.Files)
		states[i] = &pkgState{req: g}
		if _, dup := l.groups[string(g.Path)]; !dup {
			l.groups[string(g.Path)] = states[i]
		}
	}
	l.parseAll(states)
	if req.Types {
		for _, st := range states {
			l.check(st)
		}
	}
	for _, st := range states {
		w := &writer{}
		writePackage(w, fset, st, req.Types)
		w.buf.WriteByte('\n')
		if _, err := out.Write(w.buf.Bytes()); err != nil {
			return err
		}
	}
	return nil
}

// buildableFiles keeps the files that go build would compile on this machine
// (cgo off): build constraint lines and _GOOS/_GOARCH name suffixes are
// honoured. A file whose constraints cannot be read is kept, so that its
// error is reported when it is parsed.
func buildableFiles(files []bytesString) []bytesString {
	kept := files[:0:0]
	for _, f := range files {
		name := string(f)
		// The workspace takes ".go" in any letter case; the constraints are
		// read as for a ".go" file of that name.
		base := filepath.Base(name)
		base = base[:len(base)-len(filepath.Ext(base))] + ".go"
		ctxt := build.Default
		ctxt.OpenFile = func(string) (io.ReadCloser, error) { return os.Open(name) }
		match, err := ctxt.MatchFile(filepath.Dir(name), base)
		if match || err != nil {
			kept = append(kept, f)
		}
	}
	return kept
}

// parseAll parses every file of every group on several threads; the file set
// is safe for concurrent use.
func (l *loader) parseAll(states []*pkgState) {
	type job struct {
		st *pkgState
		i  int
	}
	jobs := make(chan job)
	var wg sync.WaitGroup
	var mu sync.Mutex
	for n := 0; n < runtime.GOMAXPROCS(0); n++ {
		wg.Add(1)
		go func() {
			defer wg.Done()
			for j := range jobs {
				name := string(j.st.req.Files[j.i])
				f, errs := parseFile(l.fset, name, nil)
				mu.Lock()
				j.st.files[j.i] = f
				j.st.errsByFile[j.i] = errs
				mu.Unlock()
			}
		}()
	}
	for _, st := range states {
		st.files = make([]*ast.File, len(st.req.Files))
		st.errsByFile = make([][]loadError, len(st.req.Files))
		for i := range st.req.Files {
			jobs <- job{st, i}
		}
	}
	close(jobs)
	wg.Wait()
	for _, st := range states {
		for _, errs := range st.errsByFile {
			st.errs = append(st.errs, errs...)
		}
		st.errsByFile = nil
	}
}

// parseFile parses one file with comments; a file that cannot be read gives
// no tree and an error of kind "other".
func parseFile(fset *token.FileSet, name string, src []byte) (*ast.File, []loadError) {
	if src == nil {
		data, err := readSource(name)
		if err != nil {
			return nil, []loadError{{kind: "other", msg: err.Error(), file: name}}
		}
		src = data
	}
	f, err := parser.ParseFile(fset, name, src, parser.ParseComments)
	markParsed(fset, f)
	var errs []loadError
	var list scanner.ErrorList
	if errors.As(err, &list) {
		for _, e := range list {
			errs = append(errs, loadError{kind: "parse", msg: e.Msg, file: e.Pos.Filename,
				line: e.Pos.Line, column: e.Pos.Column})
		}
	} else if err != nil {
		errs = append(errs, loadError{kind: "other", msg: err.Error(), file: name})
	}
	return f, errs
}

func (l *loader) Import(path string) (*types.Package, error) {
	return l.ImportFrom(path, "", 0)
}

func (l *loader) ImportFrom(path, dir string, mode types.ImportMode) (*types.Package, error) {
	// The type checker knows unsafe's members only as its own package object;
	// a requested group of that name (the Go root loaded as a workspace) is
	// loaded on its own but never stands in for it.
	if path == "unsafe" {
		return types.Unsafe, nil
	}
	if st, ok := l.groups[path]; ok {
		if st.checking {
			return nil, errors.New("import cycle not allowed")
		}
		l.check(st)
		return st.pkg, nil
	}
	bp, err := build.Import(path, dir, build.AllowBinary)
	if err != nil {
		return nil, err
	}
	if _, ok := l.groups[bp.ImportPath]; ok && bp.ImportPath != path {
		return l.ImportFrom(bp.ImportPath, dir, mode) // a vendored copy that was requested
	}
	im := l.imported[bp.ImportPath]
	if im != nil {
		if im.checking {
			return nil, fmt.Errorf("import cycle through %s", bp.ImportPath)
		}
		return im.pkg, im.err
	}
	im = &imported{checking: true}
	l.imported[bp.ImportPath] = im
	if bp.Goroot && bp.PkgObj != "" && fileExists(bp.PkgObj) {
		im.pkg, im.err = l.gc.ImportFrom(path, dir, mode)
	} else {
		im.pkg, im.err = l.checkSource(bp)
	}
	im.checking = false
	return im.pkg, im.err
}

// checkSource type-checks an imported package from its source files without
// function bodies. A package with errors fails the import with its first error.
func (l *loader) checkSource(bp *build.Package) (*types.Package, error) {
	names := append([]string(nil), bp.GoFiles...)
	files := make([]*ast.File, len(names))
	errs := make([]error, len(names))
	var wg sync.WaitGroup
	for i, name := range names {
		wg.Add(1)
		go func(i int, name string) {
			defer wg.Done()
			path := filepath.Join(bp.Dir, name)
			src, err := readSource(path)
			if err != nil {
				errs[i] = err
				return
			}
			files[i], errs[i] = parser.ParseFile(l.fset, path, src, 0)
			markParsed(l.fset, files[i])
		}(i, name)
	}
	wg.Wait()
	for _, err := range errs {
		if err != nil {
			return nil, fmt.Errorf("parsing package %q failed (%v)", bp.ImportPath, err)
		}
	}
	var first error
	conf := types.Config{
		Importer:         l,
		FakeImportC:      true,
		IgnoreFuncBodies: true,
		Error: func(err error) {
			if te, ok := err.(types.Error); first == nil && (!ok || !te.Soft) {
				first = err
			}
		},
	}
	pkg, _ := conf.Check(bp.ImportPath, l.fset, files, nil)
	if first != nil {
		return pkg, fmt.Errorf("type-checking package %q failed (%v)", bp.ImportPath, first)
	}
	return pkg, nil
}

func fileExists(name string) bool {
	fi, err := os.Stat(name)
	return err == nil && fi.Mode().IsRegular()
}

// check type-checks one group once, with errors allowed: every error is
// recorded and the check goes on as far as it can.
func (l *loader) check(st *pkgState) {
	if st.checked || st.checking {
		return
	}
	st.checking = true
	defer func() { st.checking, st.checked = false, true }()
	var files []*ast.File
	for _, f := range st.files {
		if f != nil {
			files = append(files, f)
		}
	}
	st.info = &types.Info{
		Types:      map[ast.Expr]types.TypeAndValue{},
		Instances:  map[*ast.Ident]types.Instance{},
		Defs:       map[*ast.Ident]types.Object{},
		Uses:       map[*ast.Ident]types.Object{},
		Implicits:  map[ast.Node]types.Object{},
		Selections: map[*ast.SelectorExpr]*types.Selection{},
	}
	conf := types.Config{
		Importer:    l,
		FakeImportC: true,
		Error: func(err error) {
			var te types.Error
			if errors.As(err, &te) {
				p := te.Fset.Position(te.Pos)
				st.errs = append(st.errs, loadError{kind: "type", msg: te.Msg, file: p.Filename,
					line: p.Line, column: p.Column, soft: te.Soft})
				return
			}
			st.errs = append(st.errs, loadError{kind: "other", msg: err.Error()})
		},
	}
	// The package is still returned when errors were reported; they are in st.errs.
	st.pkg, _ = conf.Check(string(st.req.Path), l.fset, files, st.info)
}

func writePackage(w *writer, fset *token.FileSet, st *pkgState, typed bool) {
	w.beginObj()
	w.key("path")
	w.str(string(st.req.Path))
	w.key("name")
	switch {
	case st.pkg != nil:
		w.str(st.pkg.Name())
	default:
		name := ""
		for _, f := range st.files {
			if f != nil && f.Name != nil {
				name = f.Name.Name
				break
			}
		}
		w.str(name)
	}
	w.key("typed")
	w.bool(typed)
	w.key("files")
	w.beginArr()
	for _, name := range st.req.Files {
		w.str(string(name))
	}
	w.endArr()
	w.key("errors")
	w.beginArr()
	for _, e := range st.errs {
		w.beginObj()
		w.key("kind")
		w.str(e.kind)
		w.key("message")
		w.str(e.msg)
		w.key("file")
		w.str(e.file)
		w.key("line")
		w.int(int64(e.line))
		w.key("column")
		w.int(int64(e.column))
		if e.soft {
			w.key("soft")
			w.bool(true)
		}
		w.endObj()
	}
	w.endArr()
	var info *types.Info
	if typed {
		info = st.info
	}
	enc := newEncoder(w, fset, info)
	w.key("syntax")
	w.beginArr()
	for i, f := range st.files {
		if f != nil {
			enc.file(string(st.req.Files[i]), f)
		}
	}
	w.endArr()
	if typed {
		enc.tables()
	}
	w.endObj()
}

// absGOPATH is the workspace as an absolute, cleaned path.
func absGOPATH(p string) string {
	if p == "" {
		return p
	}
	if a, err := filepath.Abs(p); err == nil {
		return a
	}
	return p
}

// maxSourceSize bounds what is read of one Go file.
const maxSourceSize = 16 << 20

// openSource opens regular files only: a FIFO or a device named like a Go
// file (a link to /dev/zero) would block the load or fill the memory.
func openSource(path string) (io.ReadCloser, error) {
	// Looked at before it is opened: opening a FIFO blocks.
	st, err := os.Stat(path)
	if err != nil {
		return nil, err
	}
	if !st.Mode().IsRegular() {
		return nil, fmt.Errorf("%s: not a regular file", path)
	}
	f, err := os.Open(path)
	if err != nil {
		return nil, err
	}
	if st, err = f.Stat(); err == nil && !st.Mode().IsRegular() {
		err = fmt.Errorf("%s: not a regular file", path)
	}
	if err == nil && st.Size() > maxSourceSize {
		err = fmt.Errorf("%s: larger than %d bytes", path, maxSourceSize)
	}
	if err != nil {
		f.Close()
		return nil, err
	}
	return f, nil
}

func readSource(path string) ([]byte, error) {
	f, err := openSource(path)
	if err != nil {
		return nil, err
	}
	defer f.Close()
	return io.ReadAll(io.LimitReader(f, maxSourceSize+1))
}
