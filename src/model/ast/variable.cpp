// Identifiers and variables: expression types, inference, verification and
// the visibility of members.
#include "base/format.h"
#include "model/ast/kinds.h"
#include "model/ast/names.h"
#include "model/ast/predicates.h"
#include "model/ast/scope.h"
#include "model/ast/unify.h"
#include "model/ast/verify_rules.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

// Looks the name up in the scope and derives the type from the node bound to it. A type stands for
// itself, and an expression, such as another identifier, is asked in turn, so aliases are
// followed.
base::Result<TypePtr> Identifier::ExpressionType(Scope& scope) {
  NodePtr n = scope.Get(Name);
  if (n == nullptr) return NewInternal(errors::ErrUnknownIdentifier, base::MakeData(Name));
  if (auto t = std::dynamic_pointer_cast<ast::Type>(n)) return t;
  // Has to come before the Expression case, because a variable is an expression as well and its
  // own ExpressionType would strip the variadic wrapper that is kept here.
  if (auto v = std::dynamic_pointer_cast<Variable>(n)) return v->Type;
  if (auto e = std::dynamic_pointer_cast<Expression>(n)) return e->ExpressionType(scope);
  return NewInternal(errors::ErrUnknownNodeType, n);
}

base::Result<TypePtr> Variable::ExpressionType(Scope& /*scope*/) {
  if (auto v = std::dynamic_pointer_cast<TypeVariadicParameter>(Type)) return v->Type;
  return Type;
}

ErrorPtr Variable::AddRedundantType(Scope& /*scope*/, const TypePtr& /*t*/) {
  return NewInternal(errors::ErrUnsupportedNode, shared_from_this());
}

ErrorPtr Variable::RemoveRedundantType(Scope& /*scope*/, const TypePtr& /*t*/) {
  return NewInternal(errors::ErrUnsupportedNode, shared_from_this());
}

// Settles the declared type and the default value against each other. Without a default value
// nothing happens, even when Type is null; Verify reports that later.
ErrorPtr Variable::InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) {
  if (DefaultValue == nullptr) return nullptr;
  if (auto call = std::dynamic_pointer_cast<ast::Call>(DefaultValue)) {
    // A declared type is kept without looking the function up. Whether the call fits it is checked
    // by Verify through VerifyAssignment.
    if (Type != nullptr) return nullptr;
    FunctionLookup found = scope.GetFunctionWithEffectiveReceiver(call->Function);
    if (found.err) return found.err;
    if (found.function == nullptr) {
      return NewInternal(errors::ErrUnknownFunction, call->Function);
    }
    // A single variable can take exactly one result, so none or two is an error and Type stays
    // null.
    if (found.function->Returns.size() != 1 || found.function->Returns[0] == nullptr) {
      return NewInternal(errors::ErrNamesAndValuesHaveDifferentLength, shared_from_this());
    }
    Type = found.function->Returns[0]->Type;
    return nullptr;
  }
  auto valueType = DefaultValue->ExpressionType(scope);
  if (valueType.err) return valueType.err;
  if (Type == nullptr) Type = valueType.value;
  TypePtr zeroType;
  if (infer) {
    auto returned = infer(scope, shared_from_this(), Type, valueType.value);
    if (returned.err) return returned.err;
    zeroType = returned.value;
    // Just a primitive is replaced by the settled type: int of width 0 with a float 64 value
    // becomes float 64. A reference to an alias keeps its name, while zeroType still goes to the
    // value.
    if (returned.value != nullptr && Type != nullptr && Type->KindId() == NodeKind::TypePrimitive) {
      Type = returned.value;
    }
  }
  return SetValueTypes(scope, Type, DefaultValue, valueType.value, zeroType);
}

ErrorPtr Identifier::Verify(Scope& /*scope*/) {
  if (auto err = VerifyIdentifierName(Name)) return err;
  return VerifyExpressionIsNotVariable(std::dynamic_pointer_cast<Expression>(shared_from_this()));
}

// The null check comes first because VerifyTypeIsConcrete accepts a null type. A default value is
// then checked as an assignment to the variable itself.
ErrorPtr Variable::Verify(Scope& scope) {
  auto self = shared_from_this();
  if (Type == nullptr) return NewInternal(errors::ErrMissingType, self);
  if (auto err = VerifyTypeIsConcrete(scope, Type)) return err;
  auto zero = HasZeroPrimitive(scope, Type);
  if (zero.err) return NewInternal(zero.err, self);
  if (zero.value) return NewInternal(errors::ErrTypeHasPrimitiveWithSizeZero, self);
  if (DefaultValue != nullptr) {
    auto asVariable = std::dynamic_pointer_cast<Variable>(self);
    return VerifyAssignment(scope, self, asVariable, DefaultValue);
  }
  return nullptr;
}

base::Result<bool> Variable::IsVisible(Scope& scope, const TypeNamed& parent) const {
  // Answered before the call stack is consulted, so a public member is visible even with an empty
  // stack, where the other modifiers give an error.
  if (Modifier.IsPublic()) return true;
  auto top = scope.Function();
  if (top.err) return {false, top.err};
  // Private members are refused even to a method of the same type.
  if (Modifier.IsPrivate() || top.value == nullptr) return false;
  return SymbolPackage(top.value->Name) == SymbolPackage(parent.TypeName()) && Modifier.IsPackagePrivate();
}

}  // namespace quillmark::model::ast
