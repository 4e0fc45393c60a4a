// Encoding of syntax trees, type information, objects and types as JSON.
// Positions are byte offsets in the node's own file (-1 when absent).
package main

import (
	"go/ast"
	"go/constant"
	"go/token"
	"go/types"
	"reflect"
	"strconv"
)

// encoder writes the syntax trees of one package and collects the objects
// and types they refer to into two tables whose indexes are their ids.
type encoder struct {
	// Set while the operands of a constant string concatenation are written:
	// a nested concatenation leaves out its value, which is a prefix of its
	// parent's. Written at every level, a long chain of "+" (as in generated
	// data tables) would take space quadratic in its length.
	inConcat bool
	w        *writer
	fset     *token.FileSet
	info     *types.Info // nil in parse-only mode
	base     int         // base of the file being written
	typeIDs  map[types.Type]int
	typeTab  []types.Type
	objIDs   map[types.Object]int
	objTab   []types.Object
}

func newEncoder(w *writer, fset *token.FileSet, info *types.Info) *encoder {
	return &encoder{w: w, fset: fset, info: info,
		typeIDs: map[types.Type]int{}, objIDs: map[types.Object]int{}}
}

func (e *encoder) typeID(t types.Type) int64 {
	if t == nil {
		return -1
	}
	if id, ok := e.typeIDs[t]; ok {
		return int64(id)
	}
	id := len(e.typeTab)
	e.typeIDs[t] = id
	e.typeTab = append(e.typeTab, t)
	return int64(id)
}

func (e *encoder) objID(o types.Object) int64 {
	if o == nil {
		return -1
	}
	if id, ok := e.objIDs[o]; ok {
		return int64(id)
	}
	id := len(e.objTab)
	e.objIDs[o] = id
	e.objTab = append(e.objTab, o)
	return int64(id)
}

func (e *encoder) off(p token.Pos) int64 {
	if !p.IsValid() {
		return -1
	}
	return int64(int(p) - e.base)
}

var (
	posType    = reflect.TypeOf(token.NoPos)
	tokenType  = reflect.TypeOf(token.ILLEGAL)
	chanType   = reflect.TypeOf(ast.ChanDir(0))
	nodeType   = reflect.TypeOf((*ast.Node)(nil)).Elem()
	objectType = reflect.TypeOf((*ast.Object)(nil))
	scopeType  = reflect.TypeOf((*ast.Scope)(nil))
)

// file writes one parsed file: its name, line starts, size and tree.
func (e *encoder) file(name string, f *ast.File) {
	w := e.w
	tf := e.fset.File(f.Package)
	w.beginObj()
	w.key("name")
	w.str(name)
	if tf != nil {
		e.base = tf.Base()
		w.key("size")
		w.int(int64(tf.Size()))
		w.key("lines")
		w.beginArr()
		for i := 1; i <= tf.LineCount(); i++ {
			w.int(int64(tf.Offset(tf.LineStart(i))))
		}
		w.endArr()
	}
	w.key("tree")
	e.node(reflect.ValueOf(f))
	w.endObj()
}

// node writes a syntax node generically: its kind (the Go type name), its
// position range, every field, and the type information recorded for it.
func (e *encoder) node(v reflect.Value) {
	w := e.w
	if v.Kind() == reflect.Interface {
		v = v.Elem()
	}
	if !v.IsValid() || v.IsNil() {
		w.null()
		return
	}
	n := v.Interface().(ast.Node)
	s := v.Elem()
	t := s.Type()
	outerConcat := e.inConcat
	e.inConcat = e.isConstConcat(n)
	defer func() { e.inConcat = outerConcat }()
	w.beginObj()
	w.key("k")
	w.str(t.Name())
	w.key("pos")
	w.int(e.off(n.Pos()))
	w.key("end")
	w.int(e.off(n.End()))
	for i := 0; i < t.NumField(); i++ {
		f := t.Field(i)
		fv := s.Field(i)
		if f.Type == objectType || f.Type == scopeType {
			continue
		}
		if _, isFile := n.(*ast.File); isFile && (f.Name == "Imports" || f.Name == "Unresolved") {
			continue // repeats of nodes that Decls already holds
		}
		switch {
		case f.Type == posType:
			w.key(f.Name)
			w.int(e.off(fv.Interface().(token.Pos)))
		case f.Type == tokenType:
			w.key(f.Name)
			w.str(fv.Interface().(token.Token).String())
		case f.Type == chanType:
			w.key(f.Name)
			w.int(int64(fv.Int()))
		case f.Type.Kind() == reflect.String:
			w.key(f.Name)
			w.str(fv.String())
		case f.Type.Kind() == reflect.Bool:
			w.key(f.Name)
			w.bool(fv.Bool())
		case f.Type.Kind() == reflect.Slice && f.Type.Elem().Implements(nodeType):
			w.key(f.Name)
			if fv.IsNil() {
				w.null()
				break
			}
			w.beginArr()
			for j := 0; j < fv.Len(); j++ {
				e.node(fv.Index(j))
			}
			w.endArr()
		case f.Type.Implements(nodeType):
			w.key(f.Name)
			e.node(fv)
		}
	}
	if e.info != nil {
		_, isBinary := n.(*ast.BinaryExpr)
		e.typeInfo(n, outerConcat && isBinary)
	}
	w.endObj()
}

// isConstConcat tells a string concatenation with a constant value.
func (e *encoder) isConstConcat(n ast.Node) bool {
	b, ok := n.(*ast.BinaryExpr)
	if !ok || e.info == nil || b.Op != token.ADD {
		return false
	}
	tv, ok := e.info.Types[b]
	return ok && tv.Value != nil && tv.Value.Kind() == constant.String
}

// typeInfo writes what the type checker recorded for a node; noValue leaves
// out a constant's value.
func (e *encoder) typeInfo(n ast.Node, noValue bool) {
	w := e.w
	info := e.info
	if x, ok := n.(ast.Expr); ok {
		if tv, ok := info.Types[x]; ok {
			w.key("type")
			w.int(e.typeID(tv.Type))
			w.key("mode")
			w.str(modeOf(tv))
			if tv.Value != nil && !noValue {
				w.key("value")
				e.constValue(tv.Value)
			}
		}
	}
	switch x := n.(type) {
	case *ast.Ident:
		if o, ok := info.Defs[x]; ok && o != nil {
			w.key("obj")
			w.int(e.objID(o))
			w.key("def")
			w.bool(true)
		} else if o, ok := info.Uses[x]; ok {
			w.key("obj")
			w.int(e.objID(o))
		}
		if inst, ok := info.Instances[x]; ok {
			w.key("instance")
			w.beginObj()
			w.key("targs")
			e.typeList(inst.TypeArgs)
			w.key("type")
			w.int(e.typeID(inst.Type))
			w.endObj()
		}
	case *ast.SelectorExpr:
		if sel, ok := info.Selections[x]; ok {
			w.key("selection")
			w.beginObj()
			w.key("kind")
			w.str([...]string{"field", "method", "methodexpr"}[sel.Kind()])
			w.key("recv")
			w.int(e.typeID(sel.Recv()))
			w.key("obj")
			w.int(e.objID(sel.Obj()))
			w.key("type")
			w.int(e.typeID(sel.Type()))
			w.key("index")
			w.beginArr()
			for _, i := range sel.Index() {
				w.int(int64(i))
			}
			w.endArr()
			w.key("indirect")
			w.bool(sel.Indirect())
			w.endObj()
		}
	}
	if o, ok := info.Implicits[n]; ok {
		w.key("implicit")
		w.int(e.objID(o))
	}
}

// modeOf names what an expression denotes, from the most to the least specific.
func modeOf(tv types.TypeAndValue) string {
	switch {
	case tv.IsVoid():
		return "novalue"
	case tv.IsType():
		return "type"
	case tv.IsBuiltin():
		return "builtin"
	case tv.IsNil():
		return "nil"
	case tv.Value != nil:
		return "constant"
	case tv.HasOk():
		return "commaok"
	case tv.Addressable():
		return "variable"
	case tv.Assignable():
		return "mapindex"
	}
	return "value"
}

// constValue writes a constant as its kind and exact text; a string constant
// gives its bytes unchanged.
func (e *encoder) constValue(v constant.Value) {
	w := e.w
	w.beginObj()
	w.key("kind")
	switch v.Kind() {
	case constant.Bool:
		w.str("bool")
		w.key("text")
		w.str(v.ExactString())
	case constant.String:
		w.str("string")
		w.key("text")
		w.str(constant.StringVal(v))
	case constant.Int:
		w.str("int")
		w.key("text")
		w.str(v.ExactString())
	case constant.Float:
		w.str("float")
		w.key("text")
		w.str(v.ExactString())
		if f, _ := constant.Float64Val(v); true {
			// The shortest text that reads back as the same float64: a
			// constant's String is cut to 6 significant digits.
			w.key("float64")
			w.str(strconv.FormatFloat(f, 'g', -1, 64))
		}
	case constant.Complex:
		w.str("complex")
		w.key("text")
		w.str(v.ExactString())
	default:
		w.str("unknown")
	}
	w.endObj()
}

func (e *encoder) typeList(l *types.TypeList) {
	e.w.beginArr()
	for i := 0; l != nil && i < l.Len(); i++ {
		e.w.int(e.typeID(l.At(i)))
	}
	e.w.endArr()
}

// tables writes the objects and the types tables. Writing an entry may add
// entries to either table, so both are written into their own buffers until
// neither grows.
func (e *encoder) tables() {
	objs, typs := &writer{}, &writer{}
	objs.beginArr()
	typs.beginArr()
	outer := e.w
	for oi, ti := 0, 0; oi < len(e.objTab) || ti < len(e.typeTab); {
		for ; oi < len(e.objTab); oi++ {
			e.w = objs
			e.object(e.objTab[oi])
		}
		for ; ti < len(e.typeTab); ti++ {
			e.w = typs
			e.typ(e.typeTab[ti])
		}
	}
	objs.endArr()
	typs.endArr()
	e.w = outer
	e.w.key("objects")
	e.w.value()
	e.w.buf.Write(objs.buf.Bytes())
	e.w.key("types")
	e.w.value()
	e.w.buf.Write(typs.buf.Bytes())
}

func (e *encoder) pkgRef(p *types.Package) {
	if p == nil {
		return
	}
	e.w.key("pkg")
	e.w.str(p.Path())
	e.w.key("pkgname")
	e.w.str(p.Name())
}

func (e *encoder) object(o types.Object) {
	w := e.w
	w.beginObj()
	w.key("kind")
	switch x := o.(type) {
	case *types.Var:
		w.str("var")
		if x.IsField() {
			w.key("field")
			w.bool(true)
		}
		if x.Embedded() {
			w.key("embedded")
			w.bool(true)
		}
	case *types.Const:
		w.str("const")
		w.key("value")
		e.constValue(x.Val())
	case *types.TypeName:
		w.str("typename")
		if x.IsAlias() {
			w.key("alias")
			w.bool(true)
		}
	case *types.Func:
		w.str("func")
	case *types.PkgName:
		w.str("pkgname")
		w.key("imported")
		w.str(x.Imported().Path())
	case *types.Label:
		w.str("label")
	case *types.Builtin:
		w.str("builtin")
	case *types.Nil:
		w.str("nil")
	default:
		w.str("unknown")
	}
	w.key("name")
	w.str(o.Name())
	e.pkgRef(o.Pkg())
	if o.Type() != nil {
		w.key("type")
		w.int(e.typeID(o.Type()))
	}
	if p := o.Pos(); p.IsValid() {
		file, offset := sourcePosition(e.fset, p)
		w.key("file")
		w.str(file)
		if offset >= 0 {
			w.key("offset")
			w.int(int64(offset))
		}
	}
	w.endObj()
}

func (e *encoder) tuple(key string, t *types.Tuple) {
	w := e.w
	w.key(key)
	w.beginArr()
	for i := 0; t != nil && i < t.Len(); i++ {
		w.int(e.objID(t.At(i)))
	}
	w.endArr()
}

func (e *encoder) typ(t types.Type) {
	w := e.w
	w.beginObj()
	w.key("kind")
	switch x := t.(type) {
	case *types.Basic:
		w.str("basic")
		w.key("name")
		w.str(x.Name())
	case *types.Named:
		w.str("named")
		w.key("name")
		w.str(x.Obj().Name())
		e.pkgRef(x.Obj().Pkg())
		w.key("obj")
		w.int(e.objID(x.Obj()))
		w.key("underlying")
		w.int(e.typeID(x.Underlying()))
		if x.TypeArgs().Len() > 0 {
			w.key("targs")
			e.typeList(x.TypeArgs())
		}
		if x.TypeParams().Len() > 0 {
			w.key("tparams")
			w.beginArr()
			for i := 0; i < x.TypeParams().Len(); i++ {
				w.int(e.typeID(x.TypeParams().At(i)))
			}
			w.endArr()
		}
		w.key("methods")
		w.beginArr()
		for i := 0; i < x.NumMethods(); i++ {
			w.int(e.objID(x.Method(i)))
		}
		w.endArr()
	case *types.Pointer:
		w.str("pointer")
		w.key("elem")
		w.int(e.typeID(x.Elem()))
	case *types.Slice:
		w.str("slice")
		w.key("elem")
		w.int(e.typeID(x.Elem()))
	case *types.Array:
		w.str("array")
		w.key("elem")
		w.int(e.typeID(x.Elem()))
		w.key("len")
		w.int(x.Len())
	case *types.Map:
		w.str("map")
		w.key("key")
		w.int(e.typeID(x.Key()))
		w.key("elem")
		w.int(e.typeID(x.Elem()))
	case *types.Chan:
		w.str("chan")
		w.key("elem")
		w.int(e.typeID(x.Elem()))
		w.key("dir")
		w.str([...]string{"both", "send", "recv"}[x.Dir()])
	case *types.Signature:
		w.str("signature")
		if r := x.Recv(); r != nil {
			w.key("recv")
			w.int(e.objID(r))
		}
		if x.TypeParams().Len() > 0 {
			w.key("tparams")
			w.beginArr()
			for i := 0; i < x.TypeParams().Len(); i++ {
				w.int(e.typeID(x.TypeParams().At(i)))
			}
			w.endArr()
		}
		e.tuple("params", x.Params())
		e.tuple("results", x.Results())
		w.key("variadic")
		w.bool(x.Variadic())
	case *types.Struct:
		w.str("struct")
		w.key("fields")
		w.beginArr()
		for i := 0; i < x.NumFields(); i++ {
			w.int(e.objID(x.Field(i)))
		}
		w.endArr()
		w.key("tags")
		w.beginArr()
		for i := 0; i < x.NumFields(); i++ {
			w.str(x.Tag(i))
		}
		w.endArr()
	case *types.Interface:
		w.str("interface")
		w.key("methods")
		w.beginArr()
		for i := 0; i < x.NumExplicitMethods(); i++ {
			w.int(e.objID(x.ExplicitMethod(i)))
		}
		w.endArr()
		w.key("embeddeds")
		w.beginArr()
		for i := 0; i < x.NumEmbeddeds(); i++ {
			w.int(e.typeID(x.EmbeddedType(i)))
		}
		w.endArr()
	case *types.Tuple:
		w.str("tuple")
		e.tuple("vars", x)
	case *types.TypeParam:
		w.str("typeparam")
		w.key("name")
		w.str(x.Obj().Name())
		w.key("index")
		w.int(int64(x.Index()))
		w.key("constraint")
		w.int(e.typeID(x.Constraint()))
	case *types.Union:
		w.str("union")
		w.key("terms")
		w.beginArr()
		for i := 0; i < x.Len(); i++ {
			w.beginObj()
			w.key("tilde")
			w.bool(x.Term(i).Tilde())
			w.key("type")
			w.int(e.typeID(x.Term(i).Type()))
			w.endObj()
		}
		w.endArr()
	default:
		w.str("unknown")
		w.key("name")
		w.str(t.String())
	}
	w.endObj()
}
