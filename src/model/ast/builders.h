// The one set of builders for the small expressions that the translations,
// the engine and the tests make: new nodes without a source range. Binary
// builders take the operator first, then the operands in source order.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "model/ast/kinds.h"

namespace quillmark::model::ast {

// op(x, y).
[[nodiscard]] inline std::shared_ptr<ExpressionBinary> NewBinary(ExpressionBinaryOperatorKind op, ExpressionPtr x,
                                                                 ExpressionPtr y) {
  auto n = std::make_shared<ExpressionBinary>();
  n->Operator = op;
  n->X = std::move(x);
  n->Y = std::move(y);
  return n;
}

// op(x).
[[nodiscard]] inline std::shared_ptr<ExpressionUnary> NewUnary(ExpressionUnaryOperatorKind op, ExpressionPtr x) {
  auto n = std::make_shared<ExpressionUnary>();
  n->Operator = op;
  n->X = std::move(x);
  return n;
}

// "!"(x): the negation of a condition.
[[nodiscard]] inline std::shared_ptr<ExpressionUnary> NewNot(ExpressionPtr x) {
  return NewUnary(ExpressionUnaryOperatorKind::Not, std::move(x));
}

// "is_nil"(x).
[[nodiscard]] inline std::shared_ptr<ExpressionUnary> NewIsNil(ExpressionPtr x) {
  return NewUnary(ExpressionUnaryOperatorKind::IsNil, std::move(x));
}

// "=="(x, y).
[[nodiscard]] inline std::shared_ptr<ExpressionBinary> NewEqual(ExpressionPtr x, ExpressionPtr y) {
  return NewBinary(ExpressionBinaryOperatorKind::Equal, std::move(x), std::move(y));
}

// The assignment "="(x, y) of y to the target x.
[[nodiscard]] inline std::shared_ptr<ExpressionBinary> NewAssignment(ExpressionPtr x, ExpressionPtr y) {
  return NewBinary(ExpressionBinaryOperatorKind::Assign, std::move(x), std::move(y));
}

[[nodiscard]] inline std::shared_ptr<Identifier> NewIdentifier(std::string name) {
  auto n = std::make_shared<Identifier>();
  n->Name = std::move(name);
  return n;
}

// The literal value of the primitive type.
[[nodiscard]] inline std::shared_ptr<Literal> NewLiteral(std::string value, TypePrimitivePtr type) {
  auto n = std::make_shared<Literal>();
  n->Type = std::move(type);
  n->Value = std::move(value);
  return n;
}

}  // namespace quillmark::model::ast
