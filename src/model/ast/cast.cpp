// Cast and convert expressions: the casts the model allows, operand
// inference, and the folding of casts and conversions of literals.
#include "mathutil/mathutil.h"
#include "model/ast/exprs_util.h"
#include "model/ast/fold_internal.h"
#include "model/ast/kinds.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/unify.h"
#include "model/ast/verify_rules.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

using exprs::Self;

namespace {

// The decision table of casts, applied to resolved types.
base::Result<ExpressionCast::CastTypes> DecideCast(Scope& scope, const std::shared_ptr<ExpressionCast>& cast,
                                                   const TypePtr& from, const TypePtr& into) {
  using CastTypes = ExpressionCast::CastTypes;
  // The rules run from top to bottom and the first that applies decides, so their order matters.
  // Success returns the two types exactly as they came in.
  const CastTypes allowed{from, into};
  // The error carries the cast expression, which the recursion below passes on unchanged, so a
  // failure deep inside pointers still points at the whole cast.
  auto rejected = [&]() { return NewInternal(errors::ErrUnsupportedTypeCast, cast); };
  // Enum and generic instance targets accept every source type; nothing about the source is looked
  // at.
  if (dynamic_cast<TypeEnum*>(into.get()) != nullptr || dynamic_cast<TypeGenericInstance*>(into.get()) != nullptr) {
    return allowed;
  }
  // A reference cast to a type parameter ((B) this in a generic class): the
  // parameter's binding decides where the cast is run.
  if (dynamic_cast<TypeGenericParameter*>(into.get()) != nullptr && dynamic_cast<TypePointer*>(from.get()) != nullptr) {
    return allowed;
  }
  // A value of a type parameter read as a reference of its bound: where the
  // cast runs, the parameter is bound and the cast is one between pointers.
  if (dynamic_cast<TypeGenericParameter*>(from.get()) != nullptr && dynamic_cast<TypePointer*>(into.get()) != nullptr) {
    return allowed;
  }
  // A class target accepts every source. As pointers are decided by their elements further down,
  // this rule also lets casts between class pointers go up or down the hierarchy. An interface
  // target asks for the same interface or a source that implements it.
  if (auto* s = dynamic_cast<TypeStruct*>(into.get()); s != nullptr) {
    if (!s->IsInterface()) return allowed;
    if (CompareNodes(into, from) == 0) return allowed;
    auto impl = Implements(scope, from, into);
    if (impl.err != nullptr) return impl.err;
    if (impl.value) return allowed;
    return rejected();
  }
  // Among primitives only numeric to numeric passes. A source that is no primitive at all leaves f
  // null and is rejected too.
  if (auto* p = dynamic_cast<TypePrimitive*>(into.get()); p != nullptr) {
    auto* f = dynamic_cast<TypePrimitive*>(from.get());
    if (f != nullptr && f->IsNumeric() && p->IsNumeric()) return allowed;
    return rejected();
  }
  // An array held as an Object and taken back: Object is the only class
  // above an array.
  auto isRootPointer = [&](const TypePtr& t) -> base::Result<bool> {
    // Anything but a pointer to the class java/lang/Object gives false rather than an error. The
    // pointee is resolved first, because the pointer usually holds a reference to the class and
    // not the struct itself.
    auto* p = dynamic_cast<TypePointer*>(t.get());
    if (p == nullptr) return false;
    auto pointee = ResolveReferencesAndAliases(scope, p->Type);
    if (pointee.err != nullptr) return pointee.err;
    auto* s = dynamic_cast<TypeStruct*>(pointee.value.get());
    return s != nullptr && !s->IsInterface() && s->Name == "java/lang/Object";
  };
  auto* intoArray = dynamic_cast<TypeArray*>(into.get());
  auto* fromArray = dynamic_cast<TypeArray*>(from.get());
  if ((intoArray != nullptr && !intoArray->IsStatic()) || (fromArray != nullptr && !fromArray->IsStatic())) {
    // The side opposite the array is tested, starting from the target. If both sides are arrays,
    // the source is tested, is no pointer, and the cast falls through to the final error.
    auto root = isRootPointer(intoArray != nullptr ? from : into);
    if (root.err != nullptr) return root.err;
    if (root.value) return allowed;
  }
  // A cast to a pointer is decided by what both sides point to, so the branches below first find
  // the source's element type.
  if (auto* p = dynamic_cast<TypePointer*>(into.get()); p != nullptr) {
    TypePtr fromElement;
    if (auto* fp = dynamic_cast<TypePointer*>(from.get()); fp != nullptr) {
      fromElement = fp->Type;
    } else if (auto* w = dynamic_cast<TypeWildcard*>(from.get()); w != nullptr) {
      // A wildcard counts as its upper bound. If that bound is a pointer, one level is taken off,
      // so that it is compared with the target's element and not with the target.
      fromElement = w->DescendantOf;
      if (auto* bp = dynamic_cast<TypePointer*>(fromElement.get()); bp != nullptr) fromElement = bp->Type;
    } else if (exprs::IsInterfaceStruct(from)) {
      // An interface value is held without a pointer and stands for its own element.
      fromElement = from;
    } else {
      return rejected();
    }
    auto rf = ResolveReferencesAndAliases(scope, fromElement);
    if (rf.err != nullptr) return rf.err;
    auto ri = ResolveReferencesAndAliases(scope, p->Type);
    if (ri.err != nullptr) return ri.err;
    // Runs the same table on the elements, one pointer level per call. The inner pair is dropped:
    // for a pointer to A cast to a pointer to class B, the inner call allows A into B, and the
    // result still names the two pointer types.
    auto inner = DecideCast(scope, cast, rf.value, ri.value);
    if (inner.err != nullptr) return inner.err;
    return allowed;
  }
  return NewInternal(errors::ErrUnsupportedTypeCast, exprs::MakeList({cast, into}));
}

}  // namespace

// --- ExpressionCast --------------------------------------------------------------

base::Result<TypePtr> ExpressionCast::ExpressionType(Scope&) { return Type; }

// Returns the resolved source and target types of an allowed cast. Verify tests X and Type for
// null before it comes here.
base::Result<ExpressionCast::CastTypes> ExpressionCast::VerifyCast(Scope& scope) {
  auto self = Self(this);
  auto target = ResolveReferencesAndAliases(scope, Type);
  if (target.err != nullptr) return NewInternal(target.err, self);
  // Nil is handled before the operand's type is asked for. The target alone decides, and a null
  // source type in the result marks this case.
  if (dynamic_cast<Nil*>(X.get()) != nullptr) {
    auto nilable = IsNilable(scope, target.value);
    if (nilable.err != nullptr) return nilable.err;
    if (nilable.value) return CastTypes{nullptr, target.value};
    return NewInternal(errors::ErrUnsupportedTypeCast, self);
  }
  auto from = ResolveExpressionType(scope, X);
  if (from.err != nullptr) return NewInternal(from.err, self);
  return DecideCast(scope, self, from.value, target.value);
}

// Passes the target type down to an operand that is still unsized, so that its literals take the
// type they are cast to. In every other case the operand is left alone.
ErrorPtr ExpressionCast::InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) {
  auto self = Self(this);
  if (X == nullptr) return nullptr;
  auto xt = ExpressionPrimitiveType(scope, X);
  if (xt.err != nullptr) return NewInternal(xt.err, self);
  // Size 0 marks an integral type whose width is still to be inferred; an operand that already has
  // a size keeps it.
  if (xt.value == nullptr || !xt.value->IsIntegral() || xt.value->Size != 0) return nullptr;
  auto target = ResolveReferencesAndAliases(scope, Type);
  if (target.err != nullptr) return NewInternal(target.err, xt.value);
  auto* tp = exprs::AsPrimitive(target.value);
  // The kinds must match. The target's type would otherwise be written onto literals of another
  // kind, and the conversion that the cast stands for would be lost.
  if (tp == nullptr || tp->Kind != xt.value->Kind) return nullptr;
  // Type is passed as written; the resolved target served for the kind test.
  auto r = infer(scope, self, Type, xt.value);
  if (r.err != nullptr) return NewInternal(r.err, xt.value);
  if (r.value == nullptr) return nullptr;
  if (auto err = SetLiteralTypes(scope, X, r.value); err != nullptr) return NewInternal(err, xt.value);
  return nullptr;
}

// The null checks come first because the later calls read both members. Of VerifyCast only the
// error is kept.
ErrorPtr ExpressionCast::Verify(Scope& scope) {
  auto self = Self(this);
  if (X == nullptr) return NewInternal(errors::ErrMissingExpression, self);
  if (Type == nullptr) return NewInternal(errors::ErrMissingType, self);
  if (auto err = VerifyExpressionIsNotVariable(self); err != nullptr) return err;
  if (auto err = VerifyTypeIsConcrete(scope, Type); err != nullptr) return err;
  return VerifyCast(scope).err;
}

// Folds a cast of an integral literal to an integral type. An empty Evaluation means that nothing
// is folded. Type must itself be a primitive: references and aliases are not resolved here, so a
// cast to an alias stays.
Evaluation ExpressionCast::Evaluate(Scope&) {
  auto x = std::dynamic_pointer_cast<Literal>(X);
  auto target = std::dynamic_pointer_cast<TypePrimitive>(Type);
  if (x == nullptr || x->Type == nullptr || target == nullptr || !target->IsIntegral() || !x->Type->IsIntegral()) {
    return {};
  }
  const TypePrimitive& source = *x->Type;
  if (source.Kind == target->Kind && source.Unsigned == target->Unsigned) {
    // A cast to the literal's own type returns the operand node itself, not a copy.
    if (source.Size == target->Size) return {x, {}, nullptr};
    // Widening within one kind and signedness cannot change the value, so the text is carried over
    // without parsing: a 32-bit 7 becomes a 64-bit 7.
    if (source.Size < target->Size) {
      auto lit = std::make_shared<Literal>();
      lit->Type = target;
      lit->Value = x->Value;
      return {lit, {}, nullptr};
    }
  }
  // There are three outcomes: an error, no value, which leaves the cast unfolded, and a number to
  // go on with.
  auto v = ExpressionToBigInt(x);
  if (v.err != nullptr) return {nullptr, {}, v.err};
  if (!v.value) return {};
  Evaluation out;
  mpz_class value = *v.value;
  // Wrapping is skipped when the target is at least as wide with the same signedness. Otherwise
  // the value is cut to the target: 300 into a signed 8-bit type gives 300 - 256 = 44. A change of
  // signedness goes through here at equal width too, as -1 has no unsigned form.
  if (!(target->Size >= source.Size && target->Unsigned == source.Unsigned)) {
    auto [wrapped, overflowed] = mathutil::SimulateOverflow(value, target->Size, target->Unsigned);
    value = wrapped;
    // Overflow does not stop the folding; the wrapped value is returned along with a warning.
    if (overflowed) {
      out.problems.push_back(NewFoldingProblem(errors::RuntimeExceptionOverflowCast, errors::ProblemSeverityWarning));
    }
  }
  auto lit = BigIntToLiteral(value, target);
  out.value = lit.value;
  out.err = lit.err;
  // On an error the value is cleared, so a caller never gets both.
  if (out.err != nullptr) out.value = nullptr;
  return out;
}

// Neither redundant-type operation is defined on a cast; both return an error and leave the node
// unchanged.
ErrorPtr ExpressionCast::AddRedundantType(Scope&, const TypePtr&) {
  return NewInternal(errors::ErrUnsupportedNode, Self(this));
}
ErrorPtr ExpressionCast::RemoveRedundantType(Scope&, const TypePtr&) {
  return NewInternal(errors::ErrUnsupportedNode, Self(this));
}

// --- ExpressionConvert -------------------------------------------------------------

base::Result<TypePtr> ExpressionConvert::ExpressionType(Scope&) { return Type; }

// The target is a string, so it implies no type for the integral or bool operand.
ErrorPtr ExpressionConvert::InferType(Scope&, const InferZeroSizeTypeFunction&) { return nullptr; }

ErrorPtr ExpressionConvert::Verify(Scope& scope) {
  auto self = Self(this);
  if (X == nullptr) return NewInternal(errors::ErrMissingExpression, self);
  if (Type == nullptr) return NewInternal(errors::ErrMissingType, self);
  if (auto err = VerifyExpressionIsNotVariable(self); err != nullptr) return err;
  if (auto err = VerifyTypeIsConcrete(scope, Type); err != nullptr) return err;
  auto xt = ResolveExpressionType(scope, X);
  if (xt.err != nullptr) return NewInternal(xt.err, self);
  auto* xp = exprs::AsPrimitive(xt.value);
  // A null xp means the operand is not primitive at all. Integral kinds and bool are the accepted
  // sources.
  if (xp == nullptr || !(xp->IsIntegral() || xp->Kind == TypePrimitiveKind::Bool)) {
    return NewInternal(errors::ErrUnsupportedTypeConversion, self);
  }
  auto target = ResolveReferencesAndAliases(scope, Type);
  if (target.err != nullptr) return NewInternal(target.err, self);
  // The target is tested after resolution, so an alias of the string type is accepted.
  if (!exprs::IsPrimitiveKind(target.value, TypePrimitiveKind::String)) {
    return NewInternal(errors::ErrUnsupportedTypeConversion, self);
  }
  return nullptr;
}

Evaluation ExpressionConvert::Evaluate(Scope& scope) {
  auto x = std::dynamic_pointer_cast<Literal>(X);
  if (x == nullptr) return {};
  auto self = Self(this);
  auto target = ResolveReferencesAndAliases(scope, Type);
  if (target.err != nullptr) return {nullptr, {}, NewInternal(target.err, self)};
  auto str = std::dynamic_pointer_cast<TypePrimitive>(target.value);
  // Not an error here: Evaluate leaves the node unfolded, and Verify is what reports a wrong
  // target.
  if (str == nullptr || str->Kind != TypePrimitiveKind::String) return {};
  auto xt = ResolveExpressionType(scope, X);
  if (xt.err != nullptr) return {nullptr, {}, NewInternal(xt.err, self)};
  // Narrower than Verify: a bool literal is a valid operand but is not folded.
  if (!exprs::IsPrimitiveKind(xt.value, TypePrimitiveKind::Int)) return {};
  auto lit = std::make_shared<Literal>();
  // The literal gets the resolved primitive, not Type, which may be a reference. Its text stays as
  // it was, so the int 42 becomes the string 42.
  lit->Type = str;
  lit->Value = x->Value;
  return {lit, {}, nullptr};
}

ErrorPtr ExpressionConvert::AddRedundantType(Scope&, const TypePtr&) {
  return NewInternal(errors::ErrUnsupportedNode, Self(this));
}
ErrorPtr ExpressionConvert::RemoveRedundantType(Scope&, const TypePtr&) {
  return NewInternal(errors::ErrUnsupportedNode, Self(this));
}

}  // namespace quillmark::model::ast
