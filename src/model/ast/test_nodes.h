// Small builders of model nodes for the tests of this folder.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "model/ast/builders.h"
#include "model/ast/kinds.h"
#include "model/errors/errors.h"

namespace quillmark::model::ast::testing {

inline std::shared_ptr<Identifier> Ident(std::string name) { return NewIdentifier(std::move(name)); }

// Only the name is set; nothing is resolved here, so a test may refer to a type that no scope
// binds.
inline std::shared_ptr<TypeReference> Ref(std::string name) {
  auto n = std::make_shared<TypeReference>();
  n->Name = std::move(name);
  return n;
}

// Operators and kinds by their texts; a text outside the table (the empty
// one included) gives None, so tests can build nodes that readers refuse.
inline ExpressionBinaryOperatorKind BinOp(std::string_view text) {
  return ParseBinaryOperator(text).value_or(ExpressionBinaryOperatorKind::None);
}
inline ExpressionUnaryOperatorKind UnOp(std::string_view text) {
  return ParseUnaryOperator(text).value_or(ExpressionUnaryOperatorKind::None);
}

// An unknown kind text gives TypePrimitiveKind::None, and the size is stored unchecked, so odd
// types such as a 7-bit int can be built on purpose.
inline std::shared_ptr<TypePrimitive> Prim(std::string_view kind, uint8_t size, bool isUnsigned = false) {
  auto n = std::make_shared<TypePrimitive>();
  n->Kind = ParsePrimitiveKind(kind).value_or(TypePrimitiveKind::None);
  n->Size = size;
  n->Unsigned = isUnsigned;
  return n;
}
// Every call makes a new node. Two results are equal in value but differ as pointers, so a test
// that checks identity must keep one result and reuse it.
inline std::shared_ptr<TypePrimitive> Int32() { return Prim("int", 32); }

// The type may be null, which leaves the variable untyped.
inline std::shared_ptr<Variable> Var(std::string name, TypePtr type, Modifier modifier = {}) {
  auto n = std::make_shared<Variable>();
  n->Name = std::move(name);
  n->Type = std::move(type);
  n->Modifier = modifier;
  return n;
}

// The default type is evaluated again at each call, so literals built without a type do not share
// one type node.
inline std::shared_ptr<Literal> Lit(std::string value, TypePrimitivePtr type = Int32()) {
  return NewLiteral(std::move(value), std::move(type));
}

// Binary and unary expressions by their operator texts (BinOp, UnOp).
inline std::shared_ptr<ExpressionBinary> Bin(std::string_view op, ExpressionPtr x, ExpressionPtr y) {
  // An operator text that is not in the table still yields a node, with the operator None, instead
  // of failing the test at this point.
  return NewBinary(BinOp(op), std::move(x), std::move(y));
}
inline std::shared_ptr<ExpressionUnary> Un(std::string_view op, ExpressionPtr x) {
  return NewUnary(UnOp(op), std::move(x));
}

inline std::shared_ptr<TypePointer> Pointer(TypePtr to) {
  auto n = std::make_shared<TypePointer>();
  n->Type = std::move(to);
  return n;
}

// The index type is a 32-bit int unless the test passes another one, so most tests need to name
// only the element type.
inline std::shared_ptr<TypeArray> Array(TypePtr element, TypePrimitivePtr index = Int32()) {
  auto n = std::make_shared<TypeArray>();
  n->Type = std::move(element);
  n->IndexType = std::move(index);
  return n;
}

inline std::shared_ptr<TypeMap> Map(TypePtr key, TypePtr value) {
  auto n = std::make_shared<TypeMap>();
  n->KeyType = std::move(key);
  n->ValueType = std::move(value);
  return n;
}

// Values of composite literals.
inline std::shared_ptr<LiteralComposite> Composite(TypePtr type, Expressions values) {
  auto n = std::make_shared<LiteralComposite>();
  n->Type = std::move(type);
  n->Values = std::move(values);
  return n;
}
// Returned as ExpressionPtr, like FV below, so that both can stand directly in the value list
// given to Composite.
inline ExpressionPtr KV(ExpressionPtr key, ExpressionPtr value) {
  auto n = std::make_shared<ExpressionKeyValue>();
  n->Key = std::move(key);
  n->Value = std::move(value);
  return n;
}
inline ExpressionPtr FV(std::string field, ExpressionPtr value) {
  auto n = std::make_shared<ExpressionFieldValue>();
  n->Field = std::move(field);
  n->Value = std::move(value);
  return n;
}
// &x
inline ExpressionPtr Addr(ExpressionPtr x) { return NewUnary(ExpressionUnaryOperatorKind::Reference, std::move(x)); }
// A real node for the nil value, which is different from a null ExpressionPtr, the sign of a
// missing expression.
inline ExpressionPtr NilValue() { return std::make_shared<model::ast::Nil>(); }

// A function; a method when receiverType is given (receiver named "this").
inline std::shared_ptr<Function> Func(std::string name, TypePtr receiverType = nullptr, Modifier modifier = {}) {
  // No body is set. Put into an abstract struct without the abstract modifier, such a function
  // makes TypeStruct::Verify report ErrMissingBodyOrAbstractModifer.
  auto n = std::make_shared<Function>();
  n->Name = std::move(name);
  n->Modifier = modifier;
  if (receiverType != nullptr) n->Receiver = Var("this", std::move(receiverType));
  return n;
}

// The member and ancestor lists are left as constructed; a test fills in those it needs.
inline std::shared_ptr<TypeStruct> Struct(std::string name, Modifier modifier = {}) {
  auto n = std::make_shared<TypeStruct>();
  n->Name = std::move(name);
  n->Modifier = modifier;
  return n;
}

inline std::shared_ptr<Package> Pkg(std::string path) {
  auto n = std::make_shared<Package>();
  n->Path = std::move(path);
  return n;
}

// Whether fn raises a broken invariant whose error holds cause.
inline bool RaisesWith(const std::function<void()>& fn, const base::ErrorPtr& cause) {
  try {
    fn();
  } catch (const base::InternalFailure& f) {
    // Only InternalFailure is caught. Any other exception passes through to the test, so a wrong
    // kind of failure is not mistaken for a plain false.
    return errors::ContainsError(f.error(), cause);
  }
  // Reached when fn returns normally, so a call that raises nothing counts as a mismatch.
  return false;
}

}  // namespace quillmark::model::ast::testing
