// Index, index-of, replace, select and slice expressions: access into
// strings, arrays, maps and struct values, and the folding of constant index
// and slice expressions over string literals.
#include <optional>
#include <string>

#include "base/strconv.h"
#include "mathutil/mathutil.h"
#include "model/ast/exprs_util.h"
#include "model/ast/fold_internal.h"
#include "model/ast/kinds.h"
#include "model/ast/names.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/ast/unify.h"
#include "model/ast/verify_rules.h"
#include "model/ast/walk.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

using exprs::Self;

namespace {

// The type of the positions or keys of an indexable type.
base::Result<TypePtr> GetIndexType(const TypePtr& t) {
  // Maps answer with their key type and arrays with their own index type. For a primitive,
  // StringSize decides, and its error is passed on unchanged.
  if (auto* m = dynamic_cast<TypeMap*>(t.get()); m != nullptr) return m->KeyType;
  if (auto* a = dynamic_cast<TypeArray*>(t.get()); a != nullptr) return TypePtr(a->IndexType);
  if (auto* p = dynamic_cast<TypePrimitive*>(t.get()); p != nullptr) {
    auto s = p->StringSize();
    if (s.err != nullptr) return s.err;
    return TypePtr(s.value);
  }
  return NewInternal(errors::ErrUnsupportedIndexOperator, t);
}

// The string literal e, or null.
std::shared_ptr<Literal> StringLiteral(const ExpressionPtr& e) {
  // A literal without a type also gives null, so callers treat it like any value that is not
  // constant.
  auto l = std::dynamic_pointer_cast<Literal>(e);
  if (l == nullptr || l->Type == nullptr || l->Type->Kind != TypePrimitiveKind::String) return nullptr;
  return l;
}

// Unify the expected type with the type of the slot's expression and type the
// literals in the slot accordingly.
ErrorPtr InferSlot(Scope& scope, const NodePtr& n, const TypePtr& expected, ExpressionPtr& slot,
                   const InferZeroSizeTypeFunction& infer) {
  // A slot whose type is still unknown, or a unification that yields no type, leaves the literals
  // untouched and counts as success. Only real failures are returned.
  auto st = slot->ExpressionType(scope);
  if (st.err != nullptr) return st.err;
  if (st.value == nullptr) return nullptr;
  auto r = infer(scope, n, expected, st.value);
  if (r.err != nullptr) return r.err;
  if (r.value == nullptr) return nullptr;
  return SetLiteralTypes(scope, slot, r.value);
}

}  // namespace

// --- ExpressionIndex -------------------------------------------------------------

base::Result<TypePtr> ExpressionIndex::ExpressionType(Scope& scope) {
  auto self = Self(this);
  if (Element == nullptr) return NewInternal(errors::ErrMissingExpression, self);
  auto r = ResolveExpressionType(scope, Element);
  if (r.err != nullptr) return NewInternal(r.err, self);
  if (auto* a = dynamic_cast<TypeArray*>(r.value.get()); a != nullptr) return a->Type;
  if (auto* m = dynamic_cast<TypeMap*>(r.value.get()); m != nullptr) return m->ValueType;
  // A string yields the unsigned 8-bit character type whatever its encoding. Evaluate depends on
  // this when it declines units above 0xFF.
  if (auto* p = dynamic_cast<TypePrimitive*>(r.value.get()); p != nullptr && p->Kind == TypePrimitiveKind::String) {
    return TypePtr(TypeCharacterUnsigned8);
  }
  return NewInternal(errors::ErrUnsupportedIndexOperator, r.value);
}

// Type information flows from the container to the index: the key or position type of Element is
// unified with the type of Index, and only literals inside Index are retyped. Pointers are
// followed on both sides before the unification.
ErrorPtr ExpressionIndex::InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) {
  auto self = Self(this);
  if (Element == nullptr || Index == nullptr) return NewInternal(errors::ErrMissingExpression, self);
  auto et = ResolveReferencesAndPointersExpressionType(scope, Element);
  if (et.err != nullptr) return et.err;
  auto idx = GetIndexType(et.value);
  if (idx.err != nullptr) return idx.err;
  auto it = ResolveReferencesAndPointersExpressionType(scope, Index);
  if (it.err != nullptr) return it.err;
  auto r = infer(scope, self, idx.value, it.value);
  if (r.err != nullptr) return r.err;
  if (r.value == nullptr) return nullptr;
  return SetLiteralTypes(scope, Index, r.value);
}

// Checks run from structure to types to values: operands present, index type equal to the
// container's, then bounds. Bounds can be judged only for a literal index; for the rest it is
// merely checked that evaluating the index cannot modify the element.
ErrorPtr ExpressionIndex::Verify(Scope& scope) {
  auto self = Self(this);
  if (Element == nullptr || Index == nullptr) return NewInternal(errors::ErrMissingExpression, self);
  if (auto err = VerifyExpressionIsNotVariable(self); err != nullptr) return err;
  if (auto err = VerifyCallForExpression(scope, Element); err != nullptr) return NewInternal(err, self);
  auto et = ResolveReferencesAndPointersExpressionType(scope, Element);
  if (et.err != nullptr) return et.err;
  auto idx = GetIndexType(et.value);
  if (idx.err != nullptr) return idx.err;
  auto it = ResolveExpressionType(scope, Index);
  if (it.err != nullptr) return NewInternal(it.err, self);
  // The index's type is resolved, so a key type that names an alias (Go's
  // int) is resolved too before the two are compared.
  auto want = ResolveReferencesAndAliases(scope, idx.value);
  if (want.err != nullptr) return NewInternal(want.err, self);
  if (CompareNodes(it.value, want.value) != 0) return NewInternal(errors::ErrNotTheSameIndexType, self);

  // A raw pointer into et.value, which has to stay alive until the bounds check below.
  auto* array = dynamic_cast<TypeArray*>(et.value.get());
  const bool positional = array != nullptr || dynamic_cast<TypePrimitive*>(et.value.get()) != nullptr;
  // Map keys have no range, so the literal checks below do not apply to them.
  if (dynamic_cast<TypeMap*>(et.value.get()) != nullptr) return VerifyExpressionCannotModifyElement(scope, Index);
  if (!positional) return NewInternal(errors::ErrUnsupportedIndexOperator, self);
  auto lit = std::dynamic_pointer_cast<Literal>(Index);
  if (lit == nullptr) return VerifyExpressionCannotModifyElement(scope, Index);
  if (lit->Type == nullptr || lit->Type->Kind != TypePrimitiveKind::Int) {
    return NewInternal(errors::ErrNotAnIntegerValue, self);
  }
  // Text that is not a digit string becomes a parsing error without reaching the parser. Both ways
  // of failing end as an invalid encoding reported on the index.
  auto v = mathutil::IsDigitString(lit->Value) ? mathutil::ParseBigInt(lit->Value, 10)
                                               : base::Result<mpz_class>(mathutil::ErrParsing);
  if (v.err != nullptr) return NewInternal(errors::ErrInvalidEncodingForData, Index);
  bool outOfRange = sgn(v.value) < 0;
  // A size of 0 skips the upper bound. With a size of 3, index 2 passes and index 3 is out of
  // range. The decimal text carries the size into mpz_class whatever its integer width.
  if (array != nullptr && array->Size != 0 && cmp(v.value, mpz_class(std::to_string(array->Size))) >= 0) {
    outOfRange = true;
  }
  // A string literal has a known length even though its type has none, so its bound is checked
  // here: with 3 units, position 3 is already outside.
  if (auto s = StringLiteral(Element); s != nullptr) {
    if (cmp(v.value, mpz_class(std::to_string(StringLength(s->Type.get(), s->Value)))) >= 0) outOfRange = true;
  }
  if (outOfRange) return NewIndexOutOfRangeProblem();
  return VerifyExpressionCannotModifyElement(scope, Index);
}

// An empty result means that nothing can be folded and the expression stays as it is. Otherwise
// the result carries a literal, a problem found in the analyzed code, or an error of the
// evaluation itself. Folding needs an int literal as index and a string literal as element.
Evaluation ExpressionIndex::Evaluate(Scope&) {
  auto idx = std::dynamic_pointer_cast<Literal>(Index);
  if (idx == nullptr || idx->Type == nullptr || idx->Type->Kind != TypePrimitiveKind::Int) return {};
  if (!mathutil::IsDigitString(idx->Value)) return {nullptr, {}, mathutil::ErrParsing};
  auto v = mathutil::ParseBigInt(idx->Value, 10);
  if (v.err != nullptr) return {nullptr, {}, v.err};
  // get_si would silently cut off a larger number and could land on a valid position, so the size
  // is checked first.
  if (!v.value.fits_slong_p()) return {nullptr, {}, mathutil::ErrOverflow};
  const int64_t i = v.value.get_si();
  auto s = StringLiteral(Element);
  if (s == nullptr) return {};
  // A constant position outside the string is a certain runtime fault, not
  // something to read.
  if (i < 0 || static_cast<uint64_t>(i) >= StringLength(s->Type.get(), s->Value)) {
    // Reported as a problem rather than an error, since the evaluation itself succeeded.
    return {nullptr, {NewIndexOutOfRangeProblem()}, nullptr};
  }
  auto unit = StringUnitAt(s->Type.get(), s->Value, static_cast<uint64_t>(i));
  // A UTF-16 unit that the 8-bit character type of the expression cannot hold
  // (beyond U+00FF, or half of a surrogate pair) is left to the engine.
  if (!unit || *unit > 0xFF) return {};
  // For the string abc and index 1 the unit is 0x62, and the new literal holds the quoted
  // character b. Its type matches what ExpressionType announces, so replacing the expression keeps
  // its type.
  auto lit = std::make_shared<Literal>();
  lit->Type = TypeCharacterUnsigned8;
  lit->Value = base::QuoteRune(static_cast<char32_t>(*unit));
  return {lit, {}, nullptr};
}

// The type of an index expression follows from its element, so there is no written type to add or
// remove. Both requests are refused with an error instead of being ignored.
ErrorPtr ExpressionIndex::AddRedundantType(Scope&, const TypePtr&) {
  return NewInternal(errors::ErrUnsupportedNode, Self(this));
}
ErrorPtr ExpressionIndex::RemoveRedundantType(Scope&, const TypePtr&) {
  return NewInternal(errors::ErrUnsupportedNode, Self(this));
}

// --- ExpressionIndexOf -----------------------------------------------------------

base::Result<TypePtr> ExpressionIndexOf::ExpressionType(Scope& scope) {
  auto self = Self(this);
  if (Element == nullptr) return NewInternal(errors::ErrMissingExpression, self);
  auto r = ResolveExpressionType(scope, Element);
  if (r.err != nullptr) return NewInternal(r.err, self);
  // The result is a position, so its type is the size type of the searched string and not the
  // string type itself.
  if (auto* p = dynamic_cast<TypePrimitive*>(r.value.get()); p != nullptr) {
    auto s = p->StringSize();
    if (s.err != nullptr) return s.err;
    return TypePtr(s.value);
  }
  return NewInternal(errors::ErrUnsupportedOperand, Element);
}

// Only Offset can need a type. A missing operand or an element that is not a string is passed over
// silently here, because Verify reports those cases.
ErrorPtr ExpressionIndexOf::InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) {
  if (Offset == nullptr || Element == nullptr) return nullptr;
  auto et = Element->ExpressionType(scope);
  if (et.err != nullptr) return et.err;
  auto* p = exprs::AsPrimitive(et.value);
  if (p == nullptr || p->Kind != TypePrimitiveKind::String) return nullptr;
  auto s = p->StringSize();
  if (s.err != nullptr) return s.err;
  return InferSlot(scope, Self(this), s.value, Offset, infer);
}

ErrorPtr ExpressionIndexOf::Verify(Scope& scope) {
  auto self = Self(this);
  if (Element == nullptr || Search == nullptr) return NewInternal(errors::ErrMissingExpression, self);
  if (auto err = VerifyExpressionIsNotVariable(self); err != nullptr) return err;
  // Offset is optional and may be null in this list; Element and Search were checked above.
  for (const auto& e : {Element, Search, Offset}) {
    if (e == nullptr) continue;
    if (auto err = VerifyCallForExpression(scope, e); err != nullptr) return NewInternal(err, self);
  }
  auto et = Element->ExpressionType(scope);
  if (et.err != nullptr) return et.err;
  auto* ep = exprs::AsPrimitive(et.value);
  if (ep == nullptr || ep->Kind != TypePrimitiveKind::String) return NewInternal(errors::ErrUnsupportedOperand, self);
  auto st = ExpressionPrimitiveType(scope, Search);
  if (st.err != nullptr) return NewInternal(st.err, self);
  if (st.value == nullptr) return NewInternal(errors::ErrUnsupportedOperand, self);
  // A string to search for must have exactly the type of Element, while a character is accepted
  // whatever its size.
  if (st.value->Kind == TypePrimitiveKind::String) {
    if (CompareNodes(st.value, et.value) != 0) return NewInternal(errors::ErrNotTheSameType, self);
  } else if (st.value->Kind != TypePrimitiveKind::Char) {
    return NewInternal(errors::ErrUnsupportedOperand, self);
  }
  if (Offset != nullptr) {
    auto ot = Offset->ExpressionType(scope);
    if (ot.err != nullptr) return NewInternal(ot.err, self);
    auto size = ep->StringSize();
    if (size.err != nullptr) return size.err;
    // The offset needs precisely the string's size type; an integer of another width is refused.
    // Its value is not compared with the string's length.
    if (CompareNodes(ot.value, size.value) != 0) return NewInternal(errors::ErrNotTheSameIndexType, self);
  }
  return nullptr;
}

ErrorPtr ExpressionIndexOf::AddRedundantType(Scope&, const TypePtr&) {
  return NewInternal(errors::ErrUnsupportedNode, Self(this));
}
ErrorPtr ExpressionIndexOf::RemoveRedundantType(Scope&, const TypePtr&) {
  return NewInternal(errors::ErrUnsupportedNode, Self(this));
}

// --- ExpressionReplace -----------------------------------------------------------

base::Result<TypePtr> ExpressionReplace::ExpressionType(Scope& scope) {
  auto self = Self(this);
  if (Element == nullptr) return NewInternal(errors::ErrMissingExpression, self);
  // Replacing keeps the type, so the element's own type is returned without resolving it.
  auto r = Element->ExpressionType(scope);
  if (r.err != nullptr) return NewInternal(r.err, self);
  return r.value;
}

// Count is the one operand typed here, from the string's size type. Old and New keep the types
// they have.
ErrorPtr ExpressionReplace::InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) {
  if (Element == nullptr) return nullptr;
  auto et = Element->ExpressionType(scope);
  if (et.err != nullptr) return et.err;
  auto* p = exprs::AsPrimitive(et.value);
  if (p == nullptr || p->Kind != TypePrimitiveKind::String) return nullptr;
  auto s = p->StringSize();
  if (s.err != nullptr) return s.err;
  // Without a count there is nothing to type; verification reports it.
  if (Count == nullptr) return nullptr;
  return InferSlot(scope, Self(this), s.value, Count, infer);
}

ErrorPtr ExpressionReplace::Verify(Scope& scope) {
  auto self = Self(this);
  if (Element == nullptr || Old == nullptr || New == nullptr || Count == nullptr) {
    return NewInternal(errors::ErrMissingExpression, self);
  }
  if (auto err = VerifyExpressionIsNotVariable(self); err != nullptr) return err;
  for (const auto& e : {Element, Old, New, Count}) {
    if (auto err = VerifyCallForExpression(scope, e); err != nullptr) return NewInternal(err, self);
  }
  auto ot = ResolveExpressionType(scope, Old);
  if (ot.err != nullptr) return NewInternal(ot.err, self);
  auto nt = ResolveExpressionType(scope, New);
  if (nt.err != nullptr) return NewInternal(nt.err, self);
  // Runs before the kinds are examined, so a character paired with a string is reported as a type
  // mismatch. Two operands of the same wrong type get past this and fail the character check
  // further down.
  if (CompareNodes(ot.value, nt.value) != 0) return NewInternal(errors::ErrNotTheSameType, self);
  auto ct = ResolveExpressionType(scope, Count);
  if (ct.err != nullptr) return NewInternal(ct.err, self);
  // The kind is tested separately from the width: a count that is no integer gets this error, and
  // an integer of the wrong width gets the index type error at the end.
  if (!exprs::IsPrimitiveKind(ct.value, TypePrimitiveKind::Int)) return NewInternal(errors::ErrNotAnIntegerValue, self);
  auto et = Element->ExpressionType(scope);
  if (et.err != nullptr) return et.err;
  auto* ep = exprs::AsPrimitive(et.value);
  if (ep == nullptr || ep->Kind != TypePrimitiveKind::String) return NewInternal(errors::ErrUnsupportedType, self);
  if (!exprs::IsPrimitiveKind(ot.value, TypePrimitiveKind::Char) ||
      !exprs::IsPrimitiveKind(nt.value, TypePrimitiveKind::Char)) {
    return NewInternal(errors::ErrUnsupportedType, self);
  }
  auto size = ep->StringSize();
  if (size.err != nullptr) return size.err;
  if (CompareNodes(ct.value, size.value) != 0) return NewInternal(errors::ErrNotTheSameIndexType, self);
  return nullptr;
}

ErrorPtr ExpressionReplace::AddRedundantType(Scope&, const TypePtr&) {
  return NewInternal(errors::ErrUnsupportedNode, Self(this));
}
ErrorPtr ExpressionReplace::RemoveRedundantType(Scope&, const TypePtr&) {
  return NewInternal(errors::ErrUnsupportedNode, Self(this));
}

// --- ExpressionSlice ---------------------------------------------------------------

base::Result<TypePtr> ExpressionSlice::ExpressionType(Scope& scope) {
  // Slicing does not change the type, so the result is the resolved type of the element.
  if (Element == nullptr) return NewInternal(errors::ErrMissingExpression, Self(this));
  return ResolveExpressionType(scope, Element);
}

// Only slices of strings have their bounds typed here; for other elements the literals stay as
// they are. Each bound is unified on its own, and a failure at Begin leaves End untouched.
ErrorPtr ExpressionSlice::InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) {
  if (Element == nullptr) return nullptr;
  auto pt = ExpressionPrimitiveType(scope, Element);
  if (pt.err != nullptr) return pt.err;
  if (pt.value == nullptr || pt.value->Kind != TypePrimitiveKind::String) return nullptr;
  auto s = pt.value->StringSize();
  if (s.err != nullptr) return s.err;
  auto self = Self(this);
  if (Begin != nullptr) {
    if (auto err = InferSlot(scope, self, s.value, Begin, infer); err != nullptr) return err;
  }
  if (End != nullptr) {
    if (auto err = InferSlot(scope, self, s.value, End, infer); err != nullptr) return err;
  }
  return nullptr;
}

namespace {
// A constant position: an int or char literal's value; nullopt otherwise.
base::Result<std::optional<mpz_class>> ConstantPosition(const ExpressionPtr& e) { return ExpressionToBigInt(e); }
}  // namespace

// The constant range check of a slice.
static ErrorPtr VerifySliceOutOfRange(const ExpressionSlice& n) {
  // A bound that is not constant has no value, and each check that needs it is skipped. For a
  // string literal of length 3, the range 1 to 3 passes, 1 to 4 exceeds the length and 2 to 1 is
  // reversed.
  auto b = ConstantPosition(n.Begin);
  if (b.err != nullptr) return b.err;
  auto e = ConstantPosition(n.End);
  if (e.err != nullptr) return e.err;
  if (b.value && sgn(*b.value) < 0) return NewIndexOutOfRangeProblem();
  if (e.value) {
    if (auto s = StringLiteral(n.Element); s != nullptr) {
      // The end is exclusive, so it may equal the length. This is why the comparison is strict,
      // while the index check already rejects a position equal to the length.
      if (cmp(*e.value, mpz_class(std::to_string(StringLength(s->Type.get(), s->Value)))) > 0) {
        return NewIndexOutOfRangeProblem();
      }
    }
  }
  // Equal bounds are allowed and select an empty part. Since a constant begin is not negative at
  // this point, this also rejects a negative constant end.
  if (b.value && e.value && cmp(*e.value, *b.value) < 0) return NewIndexOutOfRangeProblem();
  return nullptr;
}

ErrorPtr ExpressionSlice::Verify(Scope& scope) {
  auto self = Self(this);
  // Both bounds are required here, although InferType tolerates missing ones.
  if (Element == nullptr || Begin == nullptr || End == nullptr) return NewInternal(errors::ErrMissingExpression, self);
  if (auto err = VerifyExpressionIsNotVariable(self); err != nullptr) return err;
  for (const auto& e : {Element, Begin, End}) {
    if (auto err = VerifyCallForExpression(scope, e); err != nullptr) return NewInternal(err, self);
  }
  auto et = Element->ExpressionType(scope);
  if (et.err != nullptr) return et.err;
  auto idx = GetIndexType(et.value);
  if (idx.err != nullptr) return idx.err;
  auto bt = ResolveExpressionType(scope, Begin);
  if (bt.err != nullptr) return NewInternal(bt.err, self);
  auto ent = ResolveExpressionType(scope, End);
  if (ent.err != nullptr) return NewInternal(ent.err, self);
  // Both bounds must have the element's index type, so two bounds that merely agree with each
  // other are not enough.
  if (CompareNodes(bt.value, idx.value) != 0 || CompareNodes(ent.value, idx.value) != 0) {
    return NewInternal(errors::ErrNotTheSameIndexType, self);
  }
  return VerifySliceOutOfRange(*this);
}

// Folds a slice of a string literal with two constant bounds. Taking 1 to 3 from hello gives el.
Evaluation ExpressionSlice::Evaluate(Scope&) {
  auto s = StringLiteral(Element);
  if (s == nullptr) return {};
  auto b = ConstantPosition(Begin);
  if (b.err != nullptr) return {nullptr, {}, b.err};
  auto e = ConstantPosition(End);
  if (e.err != nullptr) return {nullptr, {}, e.err};
  // The presence tests come first because the others dereference the values. fits_ulong_p is false
  // for negative numbers, which covers a negative end, and without it get_ui would cut off large
  // ones. Such bounds leave the slice unfolded.
  if (!b.value || !e.value || sgn(*b.value) < 0 || !b.value->fits_ulong_p() || !e.value->fits_ulong_p()) return {};
  auto part = StringSlice(s->Type.get(), s->Value, b.value->get_ui(), e.value->get_ui());
  // When no part can be taken the slice stays unfolded without a problem; constant ranges are
  // reported by Verify.
  if (!part) return {};
  auto lit = std::make_shared<Literal>();
  // Keeps the type of the original literal, so the text is still read with the same encoding.
  lit->Type = s->Type;
  lit->Value = std::move(*part);
  return {lit, {}, nullptr};
}

ErrorPtr ExpressionSlice::AddRedundantType(Scope&, const TypePtr&) {
  return NewInternal(errors::ErrUnsupportedNode, Self(this));
}
ErrorPtr ExpressionSlice::RemoveRedundantType(Scope&, const TypePtr&) {
  return NewInternal(errors::ErrUnsupportedNode, Self(this));
}

// --- ExpressionSelect ----------------------------------------------------------------

base::Result<TypePtr> ExpressionSelect::ExpressionType(Scope& scope) {
  auto self = Self(this);
  if (Element == nullptr) return NewInternal(errors::ErrMissingExpression, self);
  // Pointers are followed first, so selecting through a pointer and selecting from the value find
  // the same field.
  auto r = ResolveReferencesAndPointersExpressionType(scope, Element);
  if (r.err != nullptr) return r.err;
  if (auto* s = dynamic_cast<TypeStruct*>(r.value.get()); s != nullptr) {
    auto f = s->Field(scope, Selector);
    if (f != nullptr) return f->Type;
    // The part of a farther ancestor, of an object whose class lies below
    // the class the selection was written for.
    if (IsInheritedFieldName(Selector)) {
      // Reached only after the direct field lookup failed. The struct supplies an access
      // expression leading to the inherited part, and the type of that expression is the answer. A
      // null one falls through to the unknown selector error.
      auto part = s->ExpressionInheritedPartAccess(scope, Element, Selector);
      if (part.err != nullptr) return part.err;
      if (part.value != nullptr) return part.value->ExpressionType(scope);
    }
    return NewInternal(errors::ErrUnknownSelector, self);
  }
  auto instance = std::dynamic_pointer_cast<TypeGenericInstance>(r.value);
  if (instance == nullptr) return NewInternal(errors::ErrUnsupportedSelectOperator, r.value);
  // Binds the type arguments of the instance in the scope. The field's type may mention the type
  // parameters, so it has to be resolved between this call and ScopeExit.
  if (auto err = instance->ScopeVisit(scope); err != nullptr) return err;
  // The lookup sits in a lambda so that each early return inside it still passes through
  // ScopeExit. Returning directly from the method would leave the bindings of this instance in the
  // scope for whatever is resolved next.
  auto result = [&]() -> base::Result<TypePtr> {
    auto g = ResolveReferencesAndPointers(scope, instance->Type);
    if (g.err != nullptr) return NewInternal(g.err, instance->Type);
    auto* s = dynamic_cast<TypeStruct*>(g.value.get());
    if (s == nullptr) return NewInternal(errors::ErrNotATypeStruct, instance);
    auto f = s->Field(scope, Selector);
    if (f == nullptr) return NewInternal(errors::ErrUnknownSelector, self);
    // With T bound to an integer type, a field declared as T resolves to that integer type.
    auto resolved = Resolve(scope, f->Type);
    if (resolved.err != nullptr) return resolved.err;
    // Parameters that stay unbound become references by name; the resolved
    // type itself is never replaced.
    auto swapped = Swap(resolved.value, nullptr, [](Scope*, const NodePtr& node) -> base::Result<NodePtr> {
      if (auto* p = dynamic_cast<TypeGenericParameter*>(node.get()); p != nullptr) {
        auto ref = std::make_shared<TypeReference>();
        ref->Name = p->Name;
        return NodePtr(ref);
      }
      return NodePtr{};
    });
    if (swapped.err != nullptr) return swapped.err;
    return std::dynamic_pointer_cast<Type>(swapped.value);
  }();
  instance->ScopeExit(scope);
  return result;
}

// A selector is a name and holds no literal, so there is nothing to type.
ErrorPtr ExpressionSelect::InferType(Scope&, const InferZeroSizeTypeFunction&) { return nullptr; }

// The selector may name a field or a method. A field of a struct that is not an interface settles
// it at once; otherwise a function with a fitting receiver is looked up, and the kind of the
// resolved element decides how closely that receiver must match.
ErrorPtr ExpressionSelect::Verify(Scope& scope) {
  auto self = Self(this);
  if (Element == nullptr) return NewInternal(errors::ErrMissingExpression, self);
  if (Selector.empty()) return NewInternal(errors::ErrUnsupportedSelectOperator, self);
  if (auto err = VerifyExpressionIsNotVariable(self); err != nullptr) return err;
  auto et = Element->ExpressionType(scope);
  if (et.err != nullptr) return et.err;
  auto rt = ResolveReferencesAndPointers(scope, et.value);
  if (rt.err != nullptr) return NewInternal(rt.err, self);
  // The unresolved type is kept for the receiver comparisons, because resolving has already
  // removed pointers that a receiver type may contain. The resolved type only selects the branch.
  const TypePtr& elementType = et.value;

  if (auto* s = dynamic_cast<TypeStruct*>(rt.value.get()); s != nullptr) {
    // The fields of an interface do not settle the selection, so an interface goes on to the
    // function lookup.
    if (!s->IsInterface() && s->Field(scope, Selector) != nullptr) return nullptr;
    auto lookup = scope.GetFunctionWithEffectiveReceiver(self);
    if (lookup.err != nullptr) return NewInternal(lookup.err, self);
    if (lookup.function == nullptr || lookup.function->Receiver == nullptr) {
      return NewInternal(errors::ErrUnknownFunction, self);
    }
    const TypePtr& receiverType = lookup.function->Receiver->Type;
    // Receivers are tried from strict to loose: the same type, then an inherited one, then an
    // implemented interface. An error in any step ends the check.
    if (CompareNodes(receiverType, elementType) == 0) return nullptr;
    auto inherits = Inherits(scope, elementType, receiverType);
    if (inherits.err != nullptr) return inherits.err;
    if (inherits.value) return nullptr;
    // An interface element stops here, so for it only an equal or inherited receiver counts.
    if (s->IsInterface()) return NewInternal(errors::ErrUnknownFunction, self);
    auto implements = Implements(scope, elementType, receiverType);
    if (implements.err != nullptr) return implements.err;
    if (implements.value) return nullptr;
    return NewInternal(errors::ErrUnknownFunction, self);
  }
  if (dynamic_cast<TypeAlias*>(rt.value.get()) != nullptr) {
    auto lookup = scope.GetFunctionWithEffectiveReceiver(self);
    if (lookup.err != nullptr) return NewInternal(lookup.err, self);
    if (lookup.function == nullptr) return NewInternal(errors::ErrUnknownFunction, self);
    // For an alias the receiver must be exactly the element's type; inheritance and implementation
    // are not tried.
    if (lookup.function->Receiver != nullptr && CompareNodes(lookup.function->Receiver->Type, elementType) == 0) {
      return nullptr;
    }
    return NewInternal(errors::ErrUnknownFunction, self);
  }
  // A generic instance is accepted without looking at the selector. An unknown name there surfaces
  // in ExpressionType, which searches the fields with the type arguments bound.
  if (dynamic_cast<TypeGenericInstance*>(rt.value.get()) != nullptr) return nullptr;
  return NewInternal(errors::ErrUnsupportedSelectOperator, rt.value);
}

// The type comes from the selected field, so as with the other access expressions there is none to
// write out or strip.
ErrorPtr ExpressionSelect::AddRedundantType(Scope&, const TypePtr&) {
  return NewInternal(errors::ErrUnsupportedNode, Self(this));
}
ErrorPtr ExpressionSelect::RemoveRedundantType(Scope&, const TypePtr&) {
  return NewInternal(errors::ErrUnsupportedNode, Self(this));
}

}  // namespace quillmark::model::ast
