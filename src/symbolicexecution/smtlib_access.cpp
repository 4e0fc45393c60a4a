// The expression encoder's collections and texts: composite literals,
// indexing, make, append, array stores, and the text operations (position
// search, character replace, substring).
//
// Slices and maps held by variables are pointers to their Any values, while
// composite literals of slices and maps are those values themselves; the
// encoders below read through "*" unless the operand is such a literal.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/strconv.h"
#include "model/ast/builders.h"
#include "model/ast/engine_kinds.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/path.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace errors = model::errors;
using PK = ast::TypePrimitiveKind;

namespace {

EncodedTerm fail(base::ErrorPtr err) { return EncodedTerm{nullptr, "", std::move(err)}; }
EncodedTerm fail(base::ErrorPtr err, const ast::NodePtr& n) { return fail(internalError(std::move(err), n)); }
EncodedTerm ok(smt::TermPtr t, std::string additional = "") {
  return EncodedTerm{std::move(t), std::move(additional), nullptr};
}

// The composite literal's declared type as written, when it is one of kind.
bool isCompositeOfKind(const ast::ExpressionPtr& e, ast::NodeKind kind) {
  auto c = std::dynamic_pointer_cast<ast::LiteralComposite>(e);
  return c != nullptr && c->Type != nullptr && c->Type->KindId() == kind;
}

// The type of e with references and aliases followed, then every reference
// inside it resolved.
base::Result<ast::TypePtr> fullyResolvedType(Path& path, const ast::ExpressionPtr& e) {
  auto t = ast::ResolveExpressionType(path.scope, e);
  if (t.err || t.value == nullptr) return t;
  return ast::resolveAllReferences(path.scope, t.value, true);
}

// The width of the positions of the text type typ (a resolved primitive).
base::Result<int64_t> textPositionWidth(const ast::TypePrimitive& typ) {
  auto size = typ.StringSize();
  if (size.err) return size.err;
  return static_cast<int64_t>(size.value->Size);
}

// ---- Composite literals ----

EncodedTerm encodeMapLiteral(Path& path, const std::shared_ptr<ast::TypeMap>& m,
                             const std::shared_ptr<ast::LiteralComposite>& literal) {
  const auto& c = *literal;
  auto length = smtLibv2BitVectorLiteral(*ast::TypeIntegerUnsigned8, std::to_string(c.Values.size()));
  auto empty = smtLibv2MapConstant(path, *m);
  if (empty.err) return fail(empty.err);
  smt::TermPtr entries = empty.entries;
  smt::TermPtr keys = empty.keys;
  std::string additional = empty.additional;
  for (size_t j = 0; j < c.Values.size(); ++j) {
    auto kv = std::dynamic_pointer_cast<ast::ExpressionKeyValue>(c.Values[j]);
    if (kv == nullptr) {
      ast::NodePtr data = c.Values[j];
      if (c.Values[j] != nullptr) {
        if (auto t = c.Values[j]->ExpressionType(path.scope); t.err == nullptr && t.value != nullptr) data = t.value;
      }
      return fail(errors::ErrNotAKeyValueExpression, data);
    }
    auto k = smtLibv2Expression(path, kv->Key);
    if (k.err) return k;
    auto v = smtLibv2Expression(path, kv->Value);
    if (v.err) return v;
    additional += k.additional + v.additional;
    entries = smt::ArrayStore(entries, k.term, smt::List(smtLibv2ConstructorMapValueDefined, v.term));
    keys = smt::ArrayStore(keys, smtLibv2BitVectorLiteral(*ast::TypeIntegerUnsigned8, std::to_string(j)), k.term);
  }
  if (auto err = path.AddType(m)) return fail(err);
  return ok(smtLibv2ConstructMap(*m, length, entries, keys), additional);
}

// The most elements a dynamic array with this index type holds in the
// solver's model: what its size-validity function allows.
int64_t dynamicArrayLengthMaximum(const ast::TypePrimitive& index) {
  const int64_t bits = index.Unsigned ? index.Size : index.Size - 1;
  if (bits >= 10) return arraySizeMaximum;
  return std::min<int64_t>(arraySizeMaximum, bits <= 0 ? 0 : (int64_t{1} << bits) - 1);
}

// Whether the literal holds number or boolean literals only.
bool isTableOfNumbers(Path& path, const ast::TypeArray& a, const ast::LiteralComposite& c) {
  auto element = ast::ResolveReferencesAndAliases(path.scope, a.Type);
  if (element.err) return false;
  auto primitive = std::dynamic_pointer_cast<ast::TypePrimitive>(element.value);
  if (primitive == nullptr || primitive->Kind == ast::TypePrimitiveKind::String) return false;
  return std::all_of(c.Values.begin(), c.Values.end(),
                     [](const ast::ExpressionPtr& v) { return v != nullptr && v->KindId() == ast::NodeKind::Literal; });
}

EncodedTerm encodeArrayLiteral(Path& path, const std::shared_ptr<ast::TypeArray>& a,
                               const std::shared_ptr<ast::LiteralComposite>& literal) {
  const auto& c = *literal;
  if (a->IndexType == nullptr) return fail(errors::ErrMissingIndexType, a);
  // A longer literal contradicts the size bound of its own type, which would
  // leave every path through it infeasible without a word. A table of number
  // literals (a CRC table of 2048 ints) is exempt: its declaration is not
  // checked against its type (it meets it by construction), and a global the
  // class's initializers set is no input of a test, so it is never decoded.
  if (const int64_t maximum = dynamicArrayLengthMaximum(*a->IndexType);
      !a->IsStatic() && static_cast<int64_t>(c.Values.size()) > maximum && !isTableOfNumbers(path, *a, c)) {
    const std::string what = base::Format("an array literal of %d elements", c.Values.size());
    return EncodedTerm{nullptr, "",
                       std::make_shared<errors::Problem>(
                           internalError(errors::ErrUnsupportedNode, base::MakeData(what)),
                           base::Format("arrays of more than %d elements are not supported: %s", maximum, what),
                           errors::ProblemSeverityUnsupported)};
  }
  auto start = smtLibv2ArrayConstant(path, a->IndexType, a->Type);
  if (start.err) return start;
  smt::TermPtr s = start.term;
  std::string additional = start.additional;
  for (size_t i = 0; i < c.Values.size(); ++i) {
    const auto& value = c.Values[i];
    if (value == nullptr) return fail(errors::ErrMissingValue, literal);
    auto index = smtLibv2BitVectorLiteral(*a->IndexType, std::to_string(i));
    auto t = value->ExpressionType(path.scope);
    if (t.err) return fail(t.err);
    auto adjusted = addOrRemovePointerTypesForSMTEncoding(a->Type, value, t.value);
    auto v = smtLibv2ExpressionOrNil(path, adjusted, a->Type);
    if (v.err) return v;
    additional += v.additional;
    s = smt::ArrayStore(s, index, v.term);
  }
  if (a->IsStatic()) return ok(s, additional);
  auto n = std::make_shared<ast::Literal>();
  n->Type = a->IndexType;
  n->Value = std::to_string(c.Values.size());
  auto length = smtLibv2Expression(path, n);
  if (length.err) return length;
  additional += length.additional;
  if (auto err = path.AddType(a)) return fail(err);
  return ok(smtLibv2ConstructSlice(*a, s, length.term), additional);
}

EncodedTerm encodeStructLiteral(Path& path, const ast::TypePtr& typ,
                                const std::shared_ptr<ast::LiteralComposite>& literal) {
  const auto& c = *literal;
  if (auto s = std::dynamic_pointer_cast<ast::TypeStruct>(typ); s != nullptr && s->IsInterface()) {
    return fail(errors::ErrUnsupportedType, s);
  }
  std::shared_ptr<ast::TypeGenericInstance> instance = std::dynamic_pointer_cast<ast::TypeGenericInstance>(typ);
  if (instance != nullptr) {
    if (auto err = instance->ScopeVisit(path.scope)) return fail(err);
  }
  struct Exit {
    std::shared_ptr<ast::TypeGenericInstance> instance;
    ast::Scope& scope;
    ~Exit() {
      if (instance != nullptr) instance->ScopeExit(scope);
    }
  } exit{instance, path.scope};

  if (std::dynamic_pointer_cast<ast::TypeNamed>(typ) == nullptr) return fail(errors::ErrNotATypeNamed, typ);
  auto id = smtLibv2TypeID(typ);
  auto fields = ast::Fields(path.scope, typ);
  if (fields.err) return fail(fields.err);
  if (fields.value.empty()) return ok(id);
  if (c.Values.empty()) {
    // An empty literal of a struct with fields would apply the constructor
    // to nothing; the translation spells out every field.
    return fail(errors::ErrMissingValue, literal);
  }
  std::vector<ast::TypePtr> fieldTypes;
  std::map<std::string, size_t> position;
  for (size_t i = 0; i < fields.value.size(); ++i) {
    auto ft = ast::ResolveWithReferencesAndAliases(path.scope, fields.value[i]->Type);
    if (ft.err) return fail(ft.err);
    fieldTypes.push_back(ft.value);
    position[fields.value[i]->Name] = i;
  }
  std::vector<smt::TermPtr> slots(fields.value.size());
  std::string additional;
  for (size_t k = 0; k < c.Values.size(); ++k) {
    const auto& value = c.Values[k];
    if (value == nullptr) return fail(errors::ErrMissingValue, literal);
    if (auto fv = std::dynamic_pointer_cast<ast::ExpressionFieldValue>(value)) {
      auto at = position.find(fv->Field);
      if (at == position.end()) return fail(errors::ErrElementIsNotDefined, value);
      if (fv->Value == nullptr) return fail(errors::ErrMissingValue, value);
      if (auto t = fv->Value->ExpressionType(path.scope); t.err) return fail(t.err);
      auto v = smtLibv2ExpressionOrNil(path, fv->Value, fieldTypes[at->second]);
      if (v.err) return v;
      additional += v.additional;
      slots[at->second] = v.term;
      continue;
    }
    if (k >= slots.size()) return fail(errors::ErrElementIsNotDefined, value);
    if (value->KindId() == ast::NodeKind::Nil) {
      slots[k] = smtLibv2NilPointer;
      continue;
    }
    auto t = value->ExpressionType(path.scope);
    if (t.err) return fail(t.err);
    auto rt = ast::ResolveReferencesAndAliases(path.scope, t.value);
    if (rt.err) return fail(rt.err);
    auto v = smtLibv2Expression(path, addOrRemovePointerTypesForSMTEncoding(fieldTypes[k], value, rt.value));
    if (v.err) return v;
    additional += v.additional;
    slots[k] = v.term;
  }
  smt::Terms terms{id};
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i] == nullptr) return fail(errors::ErrMissingField, fields.value[i]);
    terms.push_back(slots[i]);
  }
  return ok(smt::List(terms), additional);
}

// ---- Text helpers ----

// The type of e, followed through references and aliases, as a primitive.
base::Result<ast::TypePrimitivePtr> primitiveType(Path& path, const ast::ExpressionPtr& e) {
  auto t = ast::ResolveExpressionType(path.scope, e);
  if (t.err) return t.err;
  return std::dynamic_pointer_cast<ast::TypePrimitive>(t.value);
}

}  // namespace

EncodedTerm smtLibv2LiteralComposite(Path& path, const std::shared_ptr<ast::LiteralComposite>& c) {
  if (c->Type == nullptr) return fail(errors::ErrMissingType, c);
  auto declared = c->Type;
  auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(declared);
  if (pointer != nullptr) declared = pointer->Type;
  auto resolved = ast::ResolveWithReferencesAndAliases(path.scope, declared);
  if (resolved.err) return fail(resolved.err, c);
  if (resolved.value == nullptr) return fail(errors::ErrMissingType, c);
  auto enumValue = [&](const ast::TypeEnum& e) -> base::Result<std::string> {
    auto first = c->Values.empty() ? nullptr : std::dynamic_pointer_cast<ast::Literal>(c->Values[0]);
    if (first == nullptr) return internalError(errors::ErrMissingValue, c);
    (void)e;
    return first->Value;
  };
  if (pointer != nullptr) {
    auto to = ast::ResolveReferences(path.scope, pointer->Type);
    if (to.err) return fail(to.err);
    if (auto e = std::dynamic_pointer_cast<ast::TypeEnum>(to.value)) {
      auto name = enumValue(*e);
      if (name.err) return fail(name.err);
      return ok(smtLibv2ConstructPointer(path, smtLibv2ConstructEnum(*e, name.value)));
    }
  }
  const auto& typ = resolved.value;
  switch (typ->KindId()) {
    case ast::NodeKind::TypeEnum: {
      const auto& e = dynamic_cast<const ast::TypeEnum&>(*typ);
      auto name = enumValue(e);
      if (name.err) return fail(name.err);
      return ok(smtLibv2ConstructEnum(e, name.value));
    }
    case ast::NodeKind::TypeMap:
      return encodeMapLiteral(path, std::static_pointer_cast<ast::TypeMap>(typ), c);
    case ast::NodeKind::TypeArray:
      return encodeArrayLiteral(path, std::static_pointer_cast<ast::TypeArray>(typ), c);
    case ast::NodeKind::TypeStruct:
    case ast::NodeKind::TypeGenericInstance:
      return encodeStructLiteral(path, typ, c);
    default:
      return fail(errors::ErrUnsupportedTypeKind, c);
  }
}

SliceOrMapValue smtLibv2DereferenceUnlessSliceConstant(const ast::ExpressionPtr& e, const smt::TermPtr& term) {
  if (isCompositeOfKind(e, ast::NodeKind::TypeArray)) return {term, true};
  return {smt::List(smtLibv2FieldPointerContents, term), false};
}

SliceOrMapValue smtLibv2DereferenceUnlessMapConstant(const ast::ExpressionPtr& e, const smt::TermPtr& term) {
  if (isCompositeOfKind(e, ast::NodeKind::TypeMap)) return {term, true};
  return {smt::List(smtLibv2FieldPointerContents, term), false};
}

// ---- Index, make, append, array store ----

namespace {

// Tables of at most this many elements between an index's bounds are read
// as a choice among them.
constexpr __int128 kTableChoiceMaximum = 1024;

std::string decimalText(__int128 v) {
  return v < 0 ? std::to_string(static_cast<int64_t>(v)) : std::to_string(static_cast<uint64_t>(v));
}

// A read of an array whose elements the path fixed (a static table of
// numbers) at an index that Path::boundedVersions bounds: the elements
// between the bounds, chosen by comparing the index, as a balanced tree.
// The solver instantiated the array's store chain for every read instead,
// and reads whose index came from an earlier read (a checksum or hash
// round) took it seconds. Null where this does not apply.
smt::TermPtr tableChoice(Path& path, const std::shared_ptr<ast::ExpressionIndex>& n, const ast::TypeArray& a,
                         const smt::TermPtr& index, std::string& additional) {
  if (n->Index == nullptr || n->Index->KindId() != ast::NodeKind::Variable || a.IndexType == nullptr) return nullptr;
  const auto* bounds = path.boundedVersions.Find(static_cast<const ast::Variable&>(*n->Index).Name);
  if (bounds == nullptr || bounds->lowest < 0 || bounds->highest - bounds->lowest >= kTableChoiceMaximum) {
    return nullptr;
  }
  auto element = ast::ResolveReferencesAndAliases(path.scope, a.Type);
  if (element.err) return nullptr;
  auto type = std::dynamic_pointer_cast<ast::TypePrimitive>(element.value);
  if (type == nullptr || !type->IsIntegral() || type->Kind == PK::Char || type->Size == 0 || type->Size > 64) {
    return nullptr;
  }
  auto contents = path.ConstantContentsOf(n->Element);
  if (contents == nullptr || bounds->highest >= static_cast<__int128>(contents->elements.size())) return nullptr;
  for (__int128 k = bounds->lowest; k <= bounds->highest; k++) {
    if (!contents->elements[static_cast<size_t>(k)]) return nullptr;
  }
  std::string extra;
  bool failed = false;
  auto literal = [&](const __int128 v, const ast::TypePrimitivePtr& t) -> smt::TermPtr {
    auto e = smtLibv2Expression(path, ast::NewLiteral(decimalText(v), t));
    if (e.err) failed = true;
    extra += e.additional;
    return e.term;
  };
  auto choose = [&](auto& self, __int128 lowest, __int128 highest) -> smt::TermPtr {
    if (failed) return nullptr;
    if (lowest == highest) return literal(*contents->elements[static_cast<size_t>(lowest)], type);
    const __int128 middle = lowest + (highest - lowest + 1) / 2;
    auto below = self(self, lowest, middle - 1);
    auto above = self(self, middle, highest);
    auto split = literal(middle, a.IndexType);
    if (failed) return nullptr;
    return smt::If(smt::BitVectorSignedLess(index, split), below, above);
  };
  auto term = choose(choose, bounds->lowest, bounds->highest);
  if (failed || term == nullptr) return nullptr;
  additional += extra;
  return term;
}

}  // namespace

EncodedTerm smtLibv2ExpressionIndex(Path& path, const std::shared_ptr<ast::ExpressionIndex>& n) {
  auto e = smtLibv2Expression(path, n->Element);
  if (e.err) return e;
  auto i = smtLibv2Expression(path, n->Index);
  if (i.err) return i;
  std::string additional = e.additional + i.additional;
  auto t = fullyResolvedType(path, n->Element);
  if (t.err) return fail(t.err);
  const auto& typ = t.value;
  if (auto a = std::dynamic_pointer_cast<ast::TypeArray>(typ)) {
    if (a->IsStatic()) return ok(smt::ArraySelect(e.term, i.term), additional);
    if (auto choice = tableChoice(path, n, *a, i.term, additional)) return ok(choice, additional);
    auto values = smtLibv2SliceArray(*a, smtLibv2DereferenceUnlessSliceConstant(n->Element, e.term).value);
    auto term = smt::ArraySelect(values, i.term);
    // An element of an input is bounded where the input is declared; one the
    // code stored has the lengths the code gave it.
    auto constraints = smtLibv2TypeConstraints(path, term, a->Type, ArrayLengths::AsMade);
    if (constraints.err) return fail(constraints.err);
    return ok(term, additional + constraints.value);
  }
  if (auto p = std::dynamic_pointer_cast<ast::TypePrimitive>(typ)) {
    auto w = textPositionWidth(*p);
    if (w.err) return fail(w.err);
    auto position = smt::ConvertBitVectorToInt(w.value, i.term);
    smt::TermPtr number;
    if (auto conversion = path.TextConversionOf(n->Element)) {
      // A character of a converted text is the converted character of the
      // text converted, at the same position (none past the end: -1 stays
      // -1). Read through the whole text's conversion, each read made the
      // solver unfold its recursive function up to the position.
      auto source = smtLibv2Expression(path, conversion->source);
      if (source.err) return source;
      additional += source.additional;
      path.hasTextCaseConstraint = true;
      number = smt::List(smtLibv2FunctionCharacterCase(conversion->upper),
                         smt::StringToCode(smt::StringAt(source.term, position)));
    } else {
      number = smt::StringToCode(smt::StringAt(e.term, position));
    }
    auto code = smtLibv2IntegerAsBitVector(path, 8, number);
    return ok(code.term, additional + code.additional);
  }
  if (auto m = std::dynamic_pointer_cast<ast::TypeMap>(typ)) {
    auto valueSort = smtLibv2Type(path, m->ValueType);
    if (valueSort.err) return fail(valueSort.err);
    auto entries = smtLibv2MapEntries(*m, smtLibv2DereferenceUnlessMapConstant(n->Element, e.term).value);
    auto entry = smt::List(smtLibv2FieldMapValueValue, smt::ArraySelect(entries, i.term));
    auto defined = smt::As(smtLibv2ConstructorMapValueDefined, smt::List(smtLibv2TypeNameMapValue, valueSort.value));
    return ok(smt::List(smtLibv2FieldMapValueValue, smt::List(defined, entry)), additional);
  }
  return fail(errors::ErrUnsupportedType, n);
}

EncodedTerm smtLibv2ExpressionMake(Path& path, const std::shared_ptr<ast::Make>& n) {
  auto t = ast::resolveAllReferences(path.scope, n->Type, true);
  if (t.err) return fail(t.err);
  auto a = std::dynamic_pointer_cast<ast::TypeArray>(t.value);
  if (a == nullptr) return fail(errors::ErrUnsupportedTypeKind, n);
  if (auto err = path.AddType(a)) return fail(err);
  auto zero = smtLibv2ArrayConstant(path, a->IndexType, a->Type);
  if (zero.err) return zero;
  if (a->IsStatic()) return zero;
  auto length = smtLibv2Expression(path, n->Length);
  if (length.err) return length;
  return ok(smtLibv2ConstructSlice(*a, zero.term, length.term), zero.additional + length.additional);
}

EncodedTerm smtLibv2ExpressionAppend(Path& path, const std::shared_ptr<ast::Append>& n) {
  std::string name;
  ast::TypePtr typ;
  if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(n->Collection)) {
    name = r->Reference;
    auto t = ast::resolveAllReferences(path.scope, r->Type, true);
    if (t.err) return fail(t.err);
    typ = t.value;
  } else if (auto v = std::dynamic_pointer_cast<ast::Variable>(n->Collection)) {
    name = v->Name;
    typ = v->Type;
  } else {
    return fail(errors::ErrUnsupportedNode, n);
  }
  auto resolved = ast::resolveAllReferences(path.scope, typ, true);
  if (resolved.err) return fail(resolved.err);
  auto a = std::dynamic_pointer_cast<ast::TypeArray>(resolved.value);
  if (a == nullptr || a->IsStatic()) return fail(errors::ErrUnsupportedNode, n);
  // Nothing to append would leave the result undefined; the translation
  // never makes such a node.
  if (n->Elements.empty()) return fail(errors::ErrMissingExpression, n);
  auto first = smtLibv2Expression(path, n->Elements[0]);
  if (first.err) return first;
  auto lengthOf = std::make_shared<ast::ExpressionUnary>();
  lengthOf->Operator = ast::ExpressionUnaryOperatorKind::Length;
  lengthOf->X = n->Collection;
  auto length = smtLibv2Expression(path, lengthOf);
  if (length.err) return length;
  auto zero = smtLibv2ArrayConstant(path, a->IndexType, a->Type);
  if (zero.err) return zero;
  std::string additional = first.additional + length.additional + zero.additional;
  auto N = smt::Symbol(name);
  // A nil slice starts from the zero-filled array.
  auto base = smt::If(smt::List(smtLibv2FieldPointerIsNil, N), zero.term,
                      smtLibv2SliceArray(*a, smt::List(smtLibv2FieldPointerContents, N)));
  auto out = smt::ArrayStore(base, length.term, first.term);
  for (size_t k = 1; k < n->Elements.size(); ++k) {
    auto ek = smtLibv2Expression(path, n->Elements[k]);
    if (ek.err) return ek;
    additional += ek.additional;
    auto offset = smtLibv2BitVectorLiteral(*a->IndexType, std::to_string(k));
    out = smt::ArrayStore(out, smt::BitVectorAdd(length.term, offset), ek.term);
  }
  auto added = smtLibv2BitVectorLiteral(*a->IndexType, std::to_string(n->Elements.size()));
  return ok(smtLibv2ConstructSlice(*a, out, smt::BitVectorAdd(length.term, added)), additional);
}

EncodedTerm smtLibv2ArrayStore(Path& path, const std::shared_ptr<ast::ArrayStore>& n) {
  smt::TermPtr A;
  ast::TypePtr typ;
  std::string additional;
  if (n->Array == nullptr) return fail(errors::ErrUnsupportedNode, n);
  if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(n->Array)) {
    A = smt::Symbol(r->Reference);
    auto t = ast::resolveAllReferences(path.scope, r->Type, true);
    if (t.err) return fail(t.err);
    typ = t.value;
  } else if (auto v = std::dynamic_pointer_cast<ast::Variable>(n->Array)) {
    A = smt::Symbol(v->Name);
    typ = v->Type;
  } else {
    auto encoded = smtLibv2Expression(path, n->Array);
    if (encoded.err) return fail(encoded.err, n);
    A = encoded.term;
    additional = encoded.additional;
    auto t = n->Array->ExpressionType(path.scope);
    if (t.err) return fail(t.err);
    typ = t.value;
  }
  auto resolved = ast::resolveAllReferences(path.scope, typ, true);
  if (resolved.err) return fail(resolved.err, n);
  auto I = smtLibv2Expression(path, n->Index);
  if (I.err) return fail(I.err, n);
  additional += I.additional;
  ast::TypePtr elementType;
  auto a = std::dynamic_pointer_cast<ast::TypeArray>(resolved.value);
  auto m = std::dynamic_pointer_cast<ast::TypeMap>(resolved.value);
  if (a != nullptr) elementType = a->Type;
  if (m != nullptr) elementType = m->ValueType;
  if (elementType == nullptr) return fail(errors::ErrUnsupportedNode, n);
  if (n->Value == nullptr) return fail(errors::ErrMissingValue, n);
  auto valueType = n->Value->ExpressionType(path.scope);
  if (valueType.err) return fail(valueType.err);
  auto D = smtLibv2Expression(path, addOrRemovePointerTypesForSMTEncoding(elementType, n->Value, valueType.value));
  if (D.err) return D;
  additional += D.additional;
  if (a != nullptr && a->IsStatic()) return ok(smt::ArrayStore(A, I.term, D.term), additional);
  if (a != nullptr) {
    auto V = smtLibv2DereferenceUnlessSliceConstant(n->Array, A).value;
    return ok(smtLibv2ConstructSlice(*a, smt::ArrayStore(smtLibv2SliceArray(*a, V), I.term, D.term),
                                     smtLibv2SliceLength(*a, V)),
              additional);
  }
  auto valueSort = smtLibv2Type(path, m->ValueType);
  if (valueSort.err) return fail(valueSort.err);
  auto M = smtLibv2DereferenceUnlessMapConstant(n->Array, A).value;
  auto length = smtLibv2MapLength(*m, M);
  auto entries = smtLibv2MapEntries(*m, M);
  auto keys = smtLibv2MapKeys(*m, M);
  auto absent = smt::Equals(smt::ArraySelect(entries, I.term),
                            smt::As(smtLibv2ConstructorMapValueUndefined,
                                    smt::List(smtLibv2TypeNameMapValue, valueSort.value)));
  auto newLength = smt::If(absent, smt::BitVectorAdd(length, smt::BitVectorLiteralHex("01")), length);
  auto newEntries = smt::ArrayStore(entries, I.term, smt::List(smtLibv2ConstructorMapValueDefined, D.term));
  auto newKeys = smt::If(absent, smt::ArrayStore(keys, length, I.term), keys);
  return ok(smtLibv2ConstructMap(*m, newLength, newEntries, newKeys), additional);
}

// ---- Texts ----

namespace {

// For a search of a text the path fixed (a literal, a table's entry): where
// the text is found, its first character is found from the same offset. The
// solver knows it, but z3 4.8.12 did not find it by itself under a
// character-range constraint: a text without "W" that holds "WITZ" (after
// toUpperCase) took it past 20 s, and with this command 0.1 s. Always true,
// so it never changes an answer. The first character only: the same command
// for every character of "CZ" made a satisfiable query of the same method
// take 4.2 s instead of 0.5 s. And only for a first character the path
// searches on its own (Path::searchedCharacters), the one case where the
// command can refute anything.
std::string foundTextHoldsItsFirstCharacter(Path& path, const std::shared_ptr<ast::ExpressionIndexOf>& n,
                                            const smt::TermPtr& text, const smt::TermPtr& offset,
                                            const smt::TermPtr& position) {
  auto contents = path.ConstantContentsOf(n->Search);
  if (contents == nullptr || contents->length < 2 || contents->elements.empty()) return "";
  const auto& first = contents->elements.front();
  if (!first || *first < 0 || *first > 0xFFFF) return "";
  // Only where the path searches that character too: elsewhere the command
  // cannot help refute anything, and it slows down satisfiable queries
  // ("CZ" found, without any search for "C": 3.7 s instead of 0.3 s).
  if (!path.searchedCharacters.Contains(std::to_string(static_cast<int64_t>(*first)))) return "";
  auto character = smt::StringFromCode(smt::Integer(std::to_string(static_cast<int64_t>(*first))));
  return smt::Assert(smt::Implies(smt::GreaterOrEqual(position, smt::Integer("0")),
                                  smt::GreaterOrEqual(smt::StringIndexOf(text, character, offset), smt::Integer("0"))));
}

}  // namespace

EncodedTerm smtLibv2ExpressionIndexOf(Path& path, const std::shared_ptr<ast::ExpressionIndexOf>& n) {
  auto position = smtLibv2ExpressionIndexOfInteger(path, n);
  if (position.err) return position;
  auto elementType = primitiveType(path, n->Element);
  if (elementType.err) return fail(elementType.err);
  if (elementType.value == nullptr) return fail(errors::ErrUnsupportedType, n);
  auto w = textPositionWidth(*elementType.value);
  if (w.err) return fail(w.err);
  // -1 or an index of the text: a signed number of the position's width.
  auto bits = smtLibv2SignedIntegerAsBitVector(path, w.value, position.term);
  if (bits.err) return bits;
  return ok(bits.term, position.additional + bits.additional);
}

EncodedTerm smtLibv2ExpressionIndexOfInteger(Path& path, const std::shared_ptr<ast::ExpressionIndexOf>& n) {
  auto e = smtLibv2Expression(path, n->Element);
  if (e.err) return e;
  auto s = smtLibv2Expression(path, n->Search);
  if (s.err) return s;
  // Without an offset the string theory's third argument has no term; the
  // translation always gives one.
  if (n->Offset == nullptr) return fail(errors::ErrMissingExpression, n);
  auto o = smtLibv2Expression(path, n->Offset);
  if (o.err) return o;
  std::string additional = e.additional + s.additional + o.additional;
  auto searchType = primitiveType(path, n->Search);
  if (searchType.err) return fail(searchType.err);
  smt::TermPtr needle;
  if (searchType.value != nullptr && searchType.value->Kind == PK::Char) {
    needle = smt::StringFromCode(smt::ConvertBitVectorToInt(32, s.term));
  } else if (searchType.value != nullptr && searchType.value->Kind == PK::String) {
    needle = s.term;
  } else {
    return fail(errors::ErrUnsupportedType, n);
  }
  auto elementType = primitiveType(path, n->Element);
  if (elementType.err) return fail(elementType.err);
  if (elementType.value == nullptr) return fail(errors::ErrUnsupportedType, n);
  auto w = textPositionWidth(*elementType.value);
  if (w.err) return fail(w.err);
  auto offset = smt::ConvertBitVectorToInt(w.value, o.term);
  auto position = smt::StringIndexOf(e.term, needle, offset);
  if (searchType.value->Kind == PK::String)
    additional += foundTextHoldsItsFirstCharacter(path, n, e.term, offset, position);
  return ok(position, additional);
}

EncodedTerm smtLibv2ExpressionReplace(Path& path, const std::shared_ptr<ast::ExpressionReplace>& n) {
  path.hasReplaceConstraint = true;
  auto e = smtLibv2Expression(path, n->Element);
  if (e.err) return e;
  auto o = smtLibv2Expression(path, n->Old);
  if (o.err) return o;
  auto w = smtLibv2Expression(path, n->New);
  if (w.err) return w;
  auto count = std::dynamic_pointer_cast<ast::Literal>(n->Count);
  if (count == nullptr) return fail(errors::ErrUnsupportedOperand, n);
  auto c = base::ParseInt(count->Value, 10, 64);
  if (c.err) return fail(c.err);
  // Only "replace all" has an encoding.
  if (c.value >= 0) return fail(errors::ErrUnsupportedOperand, n);
  return ok(smt::List(smtLibv2FunctionReplaceAllCharactersInString, e.term, smt::BitVectorExtract(7, 0, o.term),
                      smt::BitVectorExtract(7, 0, w.term)),
            e.additional + o.additional + w.additional);
}

EncodedTerm smtLibv2ExpressionSlice(Path& path, const std::shared_ptr<ast::ExpressionSlice>& n) {
  auto e = smtLibv2Expression(path, n->Element);
  if (e.err) return e;
  auto b = smtLibv2Expression(path, n->Begin);
  if (b.err) return b;
  auto f = smtLibv2Expression(path, n->End);
  if (f.err) return f;
  auto t = ast::ResolveExpressionType(path.scope, n->Element);
  if (t.err) return fail(t.err);
  auto p = std::dynamic_pointer_cast<ast::TypePrimitive>(t.value);
  if (p == nullptr) return fail(errors::ErrUnsupportedType, n);
  auto w = textPositionWidth(*p);
  if (w.err) return fail(w.err);
  auto begin = smt::ConvertBitVectorToInt(w.value, b.term);
  auto count = smt::ConvertBitVectorToInt(w.value, smt::BitVectorSubtract(f.term, b.term));
  if (auto conversion = path.TextConversionOf(n->Element)) {
    // A part of a converted text is the conversion of the same part of the
    // text converted: the solver relates the part's characters only.
    auto source = smtLibv2Expression(path, conversion->source);
    if (source.err) return source;
    auto part = smtLibv2TextCaseConstant(path, conversion->upper, smt::StringSubstring(source.term, begin, count));
    return ok(part.term, e.additional + b.additional + f.additional + source.additional + part.additional);
  }
  return ok(smt::StringSubstring(e.term, begin, count), e.additional + b.additional + f.additional);
}

}  // namespace quillmark::symbolicexecution
