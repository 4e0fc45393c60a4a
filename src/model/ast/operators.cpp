// The binary and unary operator expressions: the two operator vocabularies,
// the types the operators give, operand inference and the operand types that
// verification accepts per operator.
#include "model/ast/operators.h"

#include <algorithm>
#include <string_view>

#include "model/ast/exprs_util.h"
#include "model/ast/kinds.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/ast/unify.h"
#include "model/ast/verify_rules.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

using exprs::Self;

namespace {

using Binary = ExpressionBinaryOperatorKind;
using Unary = ExpressionUnaryOperatorKind;

template <class E>
bool In(E op, std::initializer_list<E> set) {
  return std::find(set.begin(), set.end(), op) != set.end();
}
// Classifies the operator first, so an operator added to a class is picked up by the callers that
// name that class, while callers of In must list it themselves.
bool InClass(Binary op, std::initializer_list<OperatorClass> classes) { return In(ClassOf(op), classes); }
bool InClass(Unary op, std::initializer_list<OperatorClass> classes) { return In(ClassOf(op), classes); }

// These classes yield a boolean whatever their operands are, so ExpressionType can answer for them
// without typing either side.
bool IsBooleanResult(Binary op) {
  return InClass(op, {OperatorClass::Comparison, OperatorClass::Boolean, OperatorClass::Predicate,
                      OperatorClass::OverflowPredicate});
}

}  // namespace

// --- Vocabularies and constructors ---------------------------------------------

ExpressionBinaryOperatorKind ExpressionBinaryOperatorKindFromString(std::string_view in) {
  auto op = ParseBinaryOperator(in);
  // An unknown spelling raises instead of returning an error, with the text attached as data. The
  // dereference below relies on Raise not returning.
  if (!op) base::Raise(NewInternal(errors::ErrUnknownOperator, base::MakeData(std::string(in))));
  return *op;
}

ExpressionUnaryOperatorKind ExpressionUnaryOperatorKindFromString(std::string_view in) {
  auto op = ParseUnaryOperator(in);
  if (!op) base::Raise(NewInternal(errors::ErrUnknownOperator, base::MakeData(std::string(in))));
  return *op;
}

// --- ExpressionBinary -----------------------------------------------------------

bool ExpressionBinary::IsShift() const { return ClassOf(Operator) == OperatorClass::Shift; }
bool ExpressionBinary::IsArithmetic() const { return ClassOf(Operator) == OperatorClass::Arithmetic; }
bool ExpressionBinary::IsComparison() const { return ClassOf(Operator) == OperatorClass::Comparison; }
// Logical here covers the Bitwise and Shift classes; operators of the Boolean class are not
// included.
bool ExpressionBinary::IsLogical() const { return InClass(Operator, {OperatorClass::Bitwise, OperatorClass::Shift}); }

base::Result<TypePtr> ExpressionBinary::ExpressionType(Scope& scope) {
  // This comes before the null check, so a comparison has a type even while an operand is missing.
  // Verify is where the missing operand is reported.
  if (IsBooleanResult(Operator)) return TypePtr(TypeBoolean);
  if (X == nullptr || Y == nullptr) return NewInternal(errors::ErrMissingExpression, Self(this));
  auto xt = X->ExpressionType(scope);
  if (xt.err != nullptr) return xt.err;
  auto yt = Y->ExpressionType(scope);
  if (yt.err != nullptr) return yt.err;
  // A shift takes the type of its left operand, as the count does not shape the result: a 64-bit
  // value shifted by an 8-bit count stays 64-bit. Otherwise a primitive on the right yields to the
  // left type, so a reference to a named type plus a plain int keeps the reference. With the sides
  // swapped, the last line returns the reference from Y.
  if (IsShift() || dynamic_cast<TypePrimitive*>(yt.value.get()) != nullptr) return xt.value;
  return yt.value;
}

namespace {
// The shared step of binary inference: unify, then type the literals of the
// operands that the flags name.
ErrorPtr InferBinary(Scope& scope, ExpressionBinary& n, const TypePtr& xt, const TypePtr& yt, bool setTypeForX,
                     bool setTypeForY, const InferZeroSizeTypeFunction& infer) {
  // There are three outcomes: an error ends inference, a null type means there is nothing to
  // apply, and a type is passed on to the flagged operands. The function is called without a
  // check, so the caller has to supply one.
  auto r = infer(scope, Self(&n), xt, yt);
  if (r.err != nullptr) return r.err;
  if (r.value == nullptr) return nullptr;
  if (setTypeForX) {
    if (auto err = SetLiteralTypes(scope, n.X, r.value); err != nullptr) return err;
  }
  if (setTypeForY) {
    if (auto err = SetLiteralTypes(scope, n.Y, r.value); err != nullptr) return err;
  }
  return nullptr;
}
}  // namespace

ErrorPtr ExpressionBinary::InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) {
  if (X == nullptr || Y == nullptr) return NewInternal(errors::ErrMissingExpression, Self(this));
  auto xt = X->ExpressionType(scope);
  if (xt.err != nullptr) return xt.err;
  auto yt = Y->ExpressionType(scope);
  if (yt.err != nullptr) return yt.err;
  // X is the map and Y the key, so Y is unified with the map's key type and not with the map. The
  // flags leave X alone: with 64-bit keys, a literal key is given the unified key type while the
  // map expression is not touched. If X's type is not itself a TypeMap, nothing is inferred and no
  // error is given; judging the operands is left to Verify.
  if (Operator == Binary::ExistsKey) {
    if (auto* m = dynamic_cast<TypeMap*>(xt.value.get()); m != nullptr) {
      return InferBinary(scope, *this, m->KeyType, yt.value, false, true, infer);
    }
    return nullptr;
  }
  return InferBinary(scope, *this, xt.value, yt.value, true, true, infer);
}

// Runs from cheap structural checks to type checks: operator and operands present, operands usable
// as expressions, then a lookup of the operator by operand type. The later steps dereference X and
// Y, so the null check has to stay ahead of them. Errors from helpers are mostly wrapped with this
// node so that the report names the whole expression.
ErrorPtr ExpressionBinary::Verify(Scope& scope) {
  auto self = Self(this);
  if (Operator == Binary::None) return NewInternal(errors::ErrUnknownOperator, self);
  if (X == nullptr || Y == nullptr) return NewInternal(errors::ErrMissingExpression, self);
  if (auto err = VerifyExpressionIsNotVariable(self); err != nullptr) return err;
  if (auto err = VerifyCallForExpression(scope, X); err != nullptr) return NewInternal(err, self);
  if (auto err = VerifyCallForExpression(scope, Y); err != nullptr) return NewInternal(err, self);
  // Assignment has its own compatibility rules and leaves here, so the operand table below never
  // sees it.
  if (Operator == Binary::Assign) return VerifyAssignment(scope, self, X, Y);
  auto xt = X->ExpressionType(scope);
  if (xt.err != nullptr) return xt.err;
  auto yt = Y->ExpressionType(scope);
  if (yt.err != nullptr) return yt.err;

  // The operand is the type the table is consulted with, and second is the type of the other side,
  // null when that side has none. The third, resolvedY, is filled only for ExistsKey, which
  // compares it with the map's key type.
  TypePtr operand;
  TypePtr second;
  TypePtr resolvedY;
  // A map and its key normally have different types, so the compatibility check of the other
  // branch would reject valid lookups. Each side is resolved on its own instead.
  if (Operator == Binary::ExistsKey) {
    auto rx = ResolveReferencesAndAliases(scope, xt.value);
    if (rx.err != nullptr) return NewInternal(rx.err, self);
    auto ry = ResolveReferencesAndAliases(scope, yt.value);
    if (ry.err != nullptr) return NewInternal(ry.err, self);
    operand = rx.value;
    second = ry.value;
    resolvedY = ry.value;
  } else {
    auto c = VerifyCompatibilityOfUnresolvedTypes(scope, xt.value, yt.value);
    if (c.err != nullptr) return NewInternal(c.err, self);
    operand = c.x;
    second = c.y;
    // Moves the typed side into operand when the left one has no type, so nil == p and p == nil
    // follow the same path below.
    if (operand == nullptr) {
      operand = c.y;
      second = nullptr;
    }
  }
  // Still null after the swap means neither side has a type; there is nothing to look up and the
  // expression passes.
  if (operand == nullptr) return nullptr;
  // The compatibility check hands back expanded types; peel any outer
  // reference or alias that remains so that the table sees the type itself.
  if (auto r = ResolveReferencesAndAliases(scope, operand); r.err == nullptr && r.value != nullptr) operand = r.value;
  // Has to be computed after the swap above; from here on it no longer matters on which side the
  // nil stood.
  const bool otherIsNil = second == nullptr;

  auto accept = [&](bool ok) -> ErrorPtr {
    return ok ? nullptr : NewInternal(errors::ErrUnsupportedOperator, self);
  };
  // Narrower than the Comparison class: numbers accept that whole class, while booleans, strings,
  // enums, pointers and interfaces accept just these two of it.
  const bool equality = In(Operator, {Binary::Equal, Binary::NotEqual});
  if (auto* p = dynamic_cast<TypePrimitive*>(operand.get()); p != nullptr) {
    switch (p->Kind) {
      case TypePrimitiveKind::Int:
      case TypePrimitiveKind::Char:
        return accept(InClass(Operator, {OperatorClass::Arithmetic, OperatorClass::Bitwise, OperatorClass::Shift,
                                         OperatorClass::Comparison}));
      case TypePrimitiveKind::Float:
        // Floats differ from integers in lacking the bitwise and shift classes.
        return accept(InClass(Operator, {OperatorClass::Arithmetic, OperatorClass::Comparison}));
      case TypePrimitiveKind::Bool:
        // The bitwise forms evaluate both operands (Java's non-short-circuit
        // & and | on booleans).
        return accept(
            equality ||
            In(Operator, {Binary::BitwiseAnd, Binary::BitwiseOr, Binary::BitwiseXor, Binary::And, Binary::Or}) ||
            ClassOf(Operator) == OperatorClass::OverflowPredicate);
      case TypePrimitiveKind::String:
        // Strings list their operators one by one, because accepting the whole Arithmetic class
        // for the sake of Add would let the other arithmetic operators through.
        return accept(equality || In(Operator, {Binary::Add, Binary::HasPrefix, Binary::HasSuffix,
                                                Binary::CharactersWithin, Binary::InRegularLanguage}));
      // Leaves the switch and ends in ErrUnsupportedType, as a primitive without a kind has no
      // operators.
      case TypePrimitiveKind::None: break;
    }
    return NewInternal(errors::ErrUnsupportedType, self);
  }
  if (dynamic_cast<TypeEnum*>(operand.get()) != nullptr || dynamic_cast<TypePointer*>(operand.get()) != nullptr) {
    return accept(equality);
  }
  // A type parameter bounded by a pointer type (a Java type variable) holds
  // references, compared by identity as its bound's values are.
  if (auto* g = dynamic_cast<TypeGenericParameter*>(operand.get());
      g != nullptr && dynamic_cast<TypePointer*>(g->Extends.get()) != nullptr) {
    return accept(equality);
  }
  if (auto* s = dynamic_cast<TypeStruct*>(operand.get()); s != nullptr) {
    // Interface values can be tested for equality, but a plain struct is refused for every
    // operator that gets this far, equality included.
    if (s->IsInterface()) return accept(equality);
    return NewInternal(errors::ErrUnsupportedNode, self);
  }
  if (auto* m = dynamic_cast<TypeMap*>(operand.get()); m != nullptr) {
    if (equality) {
      // A map can be compared with nil but not with another map: m == nil passes, m1 == m2 gives
      // ErrUnsupportedType.
      return otherIsNil ? nullptr : NewInternal(errors::ErrUnsupportedType, self);
    }
    if (Operator == Binary::ExistsKey) {
      // The key is resolved as the key's type is (Go's int names an alias).
      auto key = ResolveReferencesAndAliases(scope, m->KeyType);
      if (key.err != nullptr) return NewInternal(key.err, self);
      // Both types are fully resolved by now, so a result of 0 means the same type and not merely
      // a convertible one. Looking up a 64-bit key in a map with 32-bit keys gives
      // ErrNotTheSameType.
      return CompareNodes(resolvedY, key.value) == 0 ? nullptr : NewInternal(errors::ErrNotTheSameType, self);
    }
    return NewInternal(errors::ErrUnsupportedOperator, self);
  }
  if (auto* a = dynamic_cast<TypeArray*>(operand.get()); a != nullptr) {
    if (equality) {
      // Size 0 marks an array without a fixed length, the form that may be nil. An array of Size 4
      // is refused even against nil, and two arrays are never compared directly. The unary IsNil
      // follows the same split.
      return a->Size == 0 && otherIsNil ? nullptr : NewInternal(errors::ErrUnsupportedType, self);
    }
    return NewInternal(errors::ErrUnsupportedOperator, self);
  }
  return NewInternal(errors::ErrUnsupportedNode, self);
}

// Refuses unconditionally, as does RemoveRedundantType below: neither looks at the operands or the
// type passed in.
ErrorPtr ExpressionBinary::AddRedundantType(Scope&, const TypePtr&) {
  return NewInternal(errors::ErrUnsupportedNode, Self(this));
}
ErrorPtr ExpressionBinary::RemoveRedundantType(Scope&, const TypePtr&) {
  return NewInternal(errors::ErrUnsupportedNode, Self(this));
}

// --- ExpressionUnary ------------------------------------------------------------

base::Result<TypePtr> ExpressionUnary::ExpressionType(Scope& scope) {
  auto self = Self(this);
  if (X == nullptr) return NewInternal(errors::ErrMissingExpression, self);
  auto xr = X->ExpressionType(scope);
  if (xr.err != nullptr) return xr.err;
  TypePtr xt = xr.value;
  if (Operator == Unary::Reference) {
    // Builds a new pointer node on each call, so two results for the same expression are equal in
    // content but not in address.
    auto p = std::make_shared<TypePointer>();
    p->Type = xt;
    return TypePtr(p);
  }
  if (Operator == Unary::Dereference) {
    if (auto* p = dynamic_cast<TypePointer*>(xt.get()); p != nullptr) return p->Type;
    return NewInternal(errors::ErrUnsupportedType, self);
  }
  if (Operator == Unary::Length) {
    // Unwraps a variadic parameter to the array it holds, so that its length is answered by the
    // array case below. Only the local variable changes, not the operand's type.
    if (auto* v = dynamic_cast<TypeVariadicParameter*>(xt.get()); v != nullptr) xt = v->Type;
    if (dynamic_cast<TypeMap*>(xt.get()) != nullptr) return TypePtr(TypeInteger32);
    if (auto* a = dynamic_cast<TypeArray*>(xt.get()); a != nullptr) return TypePtr(a->IndexType);
    // The length may also be taken through a pointer to an array. The pointee is resolved first,
    // so a pointer to a reference that names an array works; any other pointee gives
    // ErrNotATypeArray.
    if (auto* p = dynamic_cast<TypePointer*>(xt.get()); p != nullptr) {
      auto r = ResolveReferencesAndAliases(scope, p->Type);
      if (r.err != nullptr) return r.err;
      if (auto* a = dynamic_cast<TypeArray*>(r.value.get()); a != nullptr) return TypePtr(a->IndexType);
      return NewInternal(errors::ErrNotATypeArray, xt);
    }
    if (auto* p = dynamic_cast<TypePrimitive*>(xt.get()); p != nullptr) {
      auto s = p->StringSize();
      if (s.err != nullptr) return s.err;
      return TypePtr(s.value);
    }
    return NewInternal(errors::ErrUnsupportedType, self);
  }
  if (Operator == Unary::Keys) {
    if (auto* m = dynamic_cast<TypeMap*>(xt.get()); m != nullptr) {
      // The keys come back as a new array of the map's key type. Size 0 leaves its length open, so
      // a map keyed by strings gives an unsized array of strings.
      auto a = std::make_shared<TypeArray>();
      a->Type = m->KeyType;
      a->IndexType = TypeInteger8;
      a->Size = 0;
      return TypePtr(a);
    }
    return NewInternal(errors::ErrUnsupportedType, self);
  }
  // Both operators ask a question about X, so the answer is boolean whatever type X has.
  if (Operator == Unary::IsNil || Operator == Unary::NegateSignedNoOverflow) return TypePtr(TypeBoolean);
  if (Operator == Unary::AddressOf) return TypePtr(TypeInteger32);
  // The remaining operators keep the operand's type: Not on a boolean stays boolean, ToUpperCase
  // on a string stays a string.
  return xt;
}

ErrorPtr ExpressionUnary::InferType(Scope&, const InferZeroSizeTypeFunction&) { return nullptr; }

ErrorPtr ExpressionUnary::Verify(Scope& scope) {
  auto self = Self(this);
  if (Operator == Unary::None) return NewInternal(errors::ErrUnknownOperator, self);
  if (X == nullptr) return NewInternal(errors::ErrMissingExpression, self);
  if (auto err = VerifyExpressionIsNotVariable(self); err != nullptr) return err;
  auto xt = X->ExpressionType(scope);
  if (xt.err != nullptr) return xt.err;
  // A reference can be taken of a composite literal and of nothing else. It is settled here
  // because the type table below does not list this operator and would refuse it.
  if (Operator == Unary::Reference) {
    if (dynamic_cast<LiteralComposite*>(X.get()) != nullptr) return nullptr;
    return NewInternal(errors::ErrUnsupportedNode, self);
  }
  // Refuses a check that could not matter: on the nil literal, on expressions that always yield a
  // value (literals, composites and references to them), and on types that cannot be nil. What
  // survives still passes through the operator table, which accepts this operator for maps,
  // unsized arrays, pointers and interfaces.
  if (Operator == Unary::EnsureNotNil) {
    if (dynamic_cast<Nil*>(X.get()) != nullptr) return NewInternal(errors::ErrUnexpectedNil, self);
    auto* u = dynamic_cast<ExpressionUnary*>(X.get());
    if (dynamic_cast<Literal*>(X.get()) != nullptr || dynamic_cast<LiteralComposite*>(X.get()) != nullptr ||
        (u != nullptr && u->Operator == Unary::Reference)) {
      return NewInternal(errors::ErrEnsureNotNilOfNonNilableExpression, self);
    }
    auto nilable = IsNilable(scope, xt.value);
    if (nilable.err != nullptr) return nilable.err;
    if (!nilable.value) return NewInternal(errors::ErrEnsureNotNilOfNonNilableExpression, self);
  }
  if (auto err = VerifyCallForExpression(scope, X); err != nullptr) return NewInternal(err, self);
  return verifyOperatorForType(scope, xt.value);
}

// Looks the operator up by resolved type. It is separate from Verify so that it can call itself on
// the type inside a generic instance without repeating the checks on X.
ErrorPtr ExpressionUnary::verifyOperatorForType(Scope& scope, const TypePtr& t) {
  auto self = Self(this);
  auto r = ResolveReferencesAndAliases(scope, t);
  if (r.err != nullptr) return r.err;
  // Refers into r, which therefore has to stay alive and unchanged for the rest of the method.
  const TypePtr& rt = r.value;
  auto accepts = [&](std::initializer_list<Unary> ops) -> ErrorPtr {
    if (In(Operator, ops)) return nullptr;
    return NewInternal(errors::ErrUnsupportedOperator, self);
  };
  auto acceptsClasses = [&](std::initializer_list<OperatorClass> classes) -> ErrorPtr {
    if (InClass(Operator, classes)) return nullptr;
    return NewInternal(errors::ErrUnsupportedOperator, self);
  };
  if (auto* p = dynamic_cast<TypePrimitive*>(rt.get()); p != nullptr) {
    switch (p->Kind) {
      case TypePrimitiveKind::Int:
      case TypePrimitiveKind::Char:
        return acceptsClasses({OperatorClass::Arithmetic, OperatorClass::Bitwise, OperatorClass::Increment,
                               OperatorClass::OverflowPredicate});
      case TypePrimitiveKind::Float:
        return acceptsClasses({OperatorClass::Arithmetic, OperatorClass::Increment, OperatorClass::OverflowPredicate});
      case TypePrimitiveKind::Bool: return accepts({Unary::Not});
      case TypePrimitiveKind::String:
        return accepts({Unary::Length, Unary::ToUpperCase, Unary::ToLowerCase});
      case TypePrimitiveKind::None: break;
    }
    return NewInternal(errors::ErrUnsupportedType, self);
  }
  if (dynamic_cast<TypeMap*>(rt.get()) != nullptr) {
    return accepts({Unary::Length, Unary::Keys, Unary::IsNil, Unary::NeverNil, Unary::EnsureNotNil});
  }
  if (auto* a = dynamic_cast<TypeArray*>(rt.get()); a != nullptr) {
    // An array without a fixed length accepts the nil-related operators; one of Size 3 accepts
    // Length alone.
    if (a->Size == 0) return accepts({Unary::Length, Unary::IsNil, Unary::NeverNil, Unary::EnsureNotNil});
    return accepts({Unary::Length});
  }
  if (dynamic_cast<TypePointer*>(rt.get()) != nullptr) {
    // IsNil is not accepted for pointers; testing one against nil goes through the binary Equal
    // and NotEqual instead.
    return accepts({Unary::Dereference, Unary::AddressOf, Unary::NeverNil, Unary::EnsureNotNil});
  }
  if (exprs::IsInterfaceStruct(rt)) return accepts({Unary::NeverNil, Unary::EnsureNotNil});
  if (auto* g = dynamic_cast<TypeGenericInstance*>(rt.get()); g != nullptr) {
    // A generic instance accepts what the type it wraps accepts; the recursion resolves that type
    // again before looking it up.
    return verifyOperatorForType(scope, g->Type);
  }
  return NewInternal(errors::ErrUnsupportedNode, exprs::MakeList({self, rt}));
}

ErrorPtr ExpressionUnary::AddRedundantType(Scope& scope, const TypePtr& t) {
  // Operators other than Reference have nothing to add, and that counts as success.
  // RemoveRedundantType is stricter and returns an error in the same case, so callers cannot treat
  // the two alike.
  if (Operator != Unary::Reference) return nullptr;
  if (X == nullptr) return NewInternal(errors::ErrMissingExpression, Self(this));
  // Here t describes the whole expression, and taking a reference adds one pointer level. One
  // level is therefore stripped before the type is passed to X: for a pointer to S, the composite
  // literal is handled with S.
  auto r = ResolveReferencesAndOnePointer(scope, t);
  if (r.err != nullptr) return r.err;
  return AddRedundantTypeInSlot(scope, X, r.value);
}

ErrorPtr ExpressionUnary::RemoveRedundantType(Scope& scope, const TypePtr& t) {
  if (Operator != Unary::Reference) return NewInternal(errors::ErrUnknownOperator, Self(this));
  if (X == nullptr) return NewInternal(errors::ErrMissingExpression, Self(this));
  // Strips the same single pointer level as AddRedundantType; the two have to agree so that X is
  // judged against the same type in both directions.
  auto r = ResolveReferencesAndOnePointer(scope, t);
  if (r.err != nullptr) return r.err;
  return RemoveRedundantTypeInSlot(scope, X, r.value);
}

}  // namespace quillmark::model::ast
