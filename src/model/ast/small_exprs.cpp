// Field-value, key-value, conditional and instance-of expressions.
#include "model/ast/builders.h"
#include "model/ast/exprs_util.h"
#include "model/ast/kinds.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/ast/verify_rules.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

using exprs::Self;

// --- ExpressionFieldValue ------------------------------------------------------------

base::Result<TypePtr> ExpressionFieldValue::ExpressionType(Scope& scope) {
  // The pair has no type of its own and takes that of its value, so a missing value leaves nothing
  // to report.
  if (Value == nullptr) return NewInternal(errors::ErrMissingExpression, Self(this));
  return Value->ExpressionType(scope);
}
ErrorPtr ExpressionFieldValue::InferType(Scope&, const InferZeroSizeTypeFunction&) { return nullptr; }
// An empty field name is reported before a missing value, so one error comes back when both are
// absent.
ErrorPtr ExpressionFieldValue::Verify(Scope&) {
  auto self = Self(this);
  if (Field.empty()) return NewInternal(errors::ErrMissingKey, self);
  if (Value == nullptr) return NewInternal(errors::ErrMissingExpression, self);
  return VerifyExpressionIsNotVariable(self);
}
// Refuses whatever the arguments are, as its counterpart below does. Callers must not route these
// nodes here, unlike instance-of expressions, which accept both calls and do nothing.
ErrorPtr ExpressionFieldValue::AddRedundantType(Scope&, const TypePtr&) {
  return NewInternal(errors::ErrUnsupportedNode, Self(this));
}
ErrorPtr ExpressionFieldValue::RemoveRedundantType(Scope&, const TypePtr&) {
  return NewInternal(errors::ErrUnsupportedNode, Self(this));
}

// --- ExpressionKeyValue --------------------------------------------------------------

base::Result<TypePtr> ExpressionKeyValue::ExpressionType(Scope& scope) {
  // The key plays no part in the type. A missing value has its own error here, ErrMissingValue,
  // where a field value reports ErrMissingExpression.
  if (Value == nullptr) return NewInternal(errors::ErrMissingValue, Self(this));
  return Value->ExpressionType(scope);
}
ErrorPtr ExpressionKeyValue::InferType(Scope&, const InferZeroSizeTypeFunction&) { return nullptr; }
// The key is an expression and is tested for null, not for an empty name as in the field value.
ErrorPtr ExpressionKeyValue::Verify(Scope&) {
  auto self = Self(this);
  if (Key == nullptr) return NewInternal(errors::ErrMissingKey, self);
  if (Value == nullptr) return NewInternal(errors::ErrMissingValue, self);
  return VerifyExpressionIsNotVariable(self);
}
ErrorPtr ExpressionKeyValue::AddRedundantType(Scope&, const TypePtr&) {
  return NewInternal(errors::ErrUnsupportedNode, Self(this));
}
ErrorPtr ExpressionKeyValue::RemoveRedundantType(Scope&, const TypePtr&) {
  return NewInternal(errors::ErrUnsupportedNode, Self(this));
}

// --- ExpressionConditional -------------------------------------------------------------

base::Result<TypePtr> ExpressionConditional::ExpressionType(Scope& scope) {
  // Either branch may have no type, as a nil literal would. Two typed branches must agree, one
  // typed branch must be nilable to stand beside an untyped one, and the condition is not looked
  // at here.
  auto self = Self(this);
  if (Then == nullptr || Else == nullptr) return NewInternal(errors::ErrMissingExpression, self);
  auto tt = Then->ExpressionType(scope);
  if (tt.err != nullptr) return tt.err;
  auto et = Else->ExpressionType(scope);
  if (et.err != nullptr) return et.err;
  if (tt.value != nullptr && et.value != nullptr) {
    // Comparing the types as written first avoids resolving them in the common case. On success
    // the type of Then is returned in its written form, also when the match needed resolving.
    if (CompareNodes(et.value, tt.value) == 0) return tt.value;
    // Two spellings of one type (a type parameter and a reference to it).
    auto rt = Resolve(scope, tt.value);
    if (rt.err != nullptr) return rt.err;
    auto re = Resolve(scope, et.value);
    if (re.err != nullptr) return re.err;
    if (CompareNodes(re.value, rt.value) != 0) return NewInternal(errors::ErrNotTheSameType, self);
    return tt.value;
  }
  // Else has no type here, so the result is the type of Then, provided that type can hold nil.
  if (tt.value != nullptr) {
    auto nilable = IsNilable(scope, tt.value);
    if (nilable.err != nullptr) return nilable.err;
    if (!nilable.value) return NewInternal(errors::ErrNotTheSameType, self);
    return tt.value;
  }
  // Both branches are untyped. That is a success with a null type, so callers must test the value
  // as well as the error.
  if (et.value == nullptr) return TypePtr{};
  // The mirror image of the case above, with Else giving the type.
  auto nilable = IsNilable(scope, et.value);
  if (nilable.err != nullptr) return nilable.err;
  if (!nilable.value) return NewInternal(errors::ErrNotTheSameType, self);
  return et.value;
}
ErrorPtr ExpressionConditional::InferType(Scope&, const InferZeroSizeTypeFunction&) { return nullptr; }
// The null tests come first because the later steps dereference all three parts. The branches'
// agreement is checked through ExpressionType, so both methods share one rule.
ErrorPtr ExpressionConditional::Verify(Scope& scope) {
  auto self = Self(this);
  if (Condition == nullptr || Then == nullptr || Else == nullptr) {
    return NewInternal(errors::ErrMissingExpression, self);
  }
  if (auto err = VerifyExpressionIsNotVariable(self); err != nullptr) return err;
  auto ct = Condition->ExpressionType(scope);
  if (ct.err != nullptr) return ct.err;
  if (!exprs::IsPrimitiveKind(ct.value, TypePrimitiveKind::Bool)) return NewInternal(errors::ErrNotABooleanType, self);
  // Called for its error alone; a null type without an error passes.
  if (auto t = ExpressionType(scope); t.err != nullptr) return t.err;
  // The error is wrapped so that it names the whole conditional and not just the branch.
  if (auto err = VerifyCallForExpression(scope, Then); err != nullptr) return NewInternal(err, self);
  if (auto err = VerifyCallForExpression(scope, Else); err != nullptr) return NewInternal(err, self);
  return nullptr;
}
ErrorPtr ExpressionConditional::AddRedundantType(Scope&, const TypePtr&) {
  return NewInternal(errors::ErrUnsupportedNode, Self(this));
}
ErrorPtr ExpressionConditional::RemoveRedundantType(Scope&, const TypePtr&) {
  return NewInternal(errors::ErrUnsupportedNode, Self(this));
}

// --- ExpressionInstanceOf -----------------------------------------------------------------

base::Result<TypePtr> ExpressionInstanceOf::ExpressionType(Scope&) { return TypePtr(TypeBoolean); }
ErrorPtr ExpressionInstanceOf::InferType(Scope&, const InferZeroSizeTypeFunction&) { return nullptr; }
// X is checked completely before Type is looked at, so with both at fault the error is about X.
ErrorPtr ExpressionInstanceOf::Verify(Scope& scope) {
  auto self = Self(this);
  if (X == nullptr) return NewInternal(errors::ErrMissingExpression, self);
  if (auto err = VerifyExpressionIsNotVariable(X); err != nullptr) return err;
  if (auto err = VerifyCallForExpression(scope, X); err != nullptr) return err;
  if (Type == nullptr) return NewInternal(errors::ErrMissingType, self);
  if (auto err = VerifyTypeIsConcrete(scope, Type); err != nullptr) return err;
  // The tested type must be able to hold nil, so a type without nil values is refused and is
  // itself the data of the error.
  auto nilable = IsNilable(scope, Type);
  if (nilable.err != nullptr) return nilable.err;
  if (!nilable.value) return NewInternal(errors::ErrTypeDoesNotSupportNilValues, Type);
  return nullptr;
}
// Accepts the call and changes nothing, since the result is boolean whatever type is expected.
ErrorPtr ExpressionInstanceOf::AddRedundantType(Scope&, const TypePtr&) { return nullptr; }
ErrorPtr ExpressionInstanceOf::RemoveRedundantType(Scope&, const TypePtr&) { return nullptr; }

// Decides the test from static types where possible. The outcome is false, true, a comparison of X
// with nil, or an empty evaluation when the types do not settle it.
Evaluation ExpressionInstanceOf::Evaluate(Scope& scope) {
  if (X == nullptr || Type == nullptr) return {};
  // Nil is an instance of nothing, so the answer is known before a type is resolved.
  if (dynamic_cast<Nil*>(X.get()) != nullptr) return {InSlot(defaultConstantFalse), {}, nullptr};
  auto xt = ResolveExpressionType(scope, X);
  if (xt.err != nullptr) return {nullptr, {}, xt.err};
  auto target = ResolveReferencesAndAliases(scope, Type);
  if (target.err != nullptr) return {nullptr, {}, target.err};
  // The static type says the value is of the tested type; only a nil value
  // is an instance of nothing, so a value that can be nil is tested for it.
  auto instance = [&]() -> Evaluation {
    // For a type without nil values the result is the constant true. For a nilable one the test
    // shrinks to X != nil, which still has to be decided later.
    auto nilable = IsNilable(scope, xt.value);
    if (nilable.err != nullptr) return {nullptr, {}, nilable.err};
    if (!nilable.value) return {InSlot(defaultConstantTrue), {}, nullptr};
    return {NewBinary(ExpressionBinaryOperatorKind::NotEqual, X, std::make_shared<Nil>()), {}, nullptr};
  };
  // Both sides were resolved, so an alias of the tested type also counts as equal.
  if (xt.value != nullptr && target.value != nullptr && CompareNodes(xt.value, target.value) == 0) return instance();
  // A value whose type is an instance of a generic also matches a test against the bare generic:
  // the arguments are left out and just the underlying type is compared.
  if (auto* g = dynamic_cast<TypeGenericInstance*>(xt.value.get()); g != nullptr) {
    auto generic = ResolveWithPointers(scope, g->Type);
    if (generic.err != nullptr) return {nullptr, {}, generic.err};
    if (CompareNodes(generic.value, target.value) == 0) return instance();
  }
  // A value of a derived or implementing type is an instance of the target as well, again apart
  // from nil.
  auto rel = InheritsOrImplements(scope, xt.value, target.value);
  if (rel.err != nullptr) return {nullptr, {}, rel.err};
  if (rel.value) return instance();
  // The static types do not prove the relation, but the value may still be of the tested type at
  // run time. False would be wrong here, so no value is given.
  return {};
}

}  // namespace quillmark::model::ast
