// Small builders shared by the expression handlers: new model nodes for the
// values and constraints a handler makes, and new frames.
#pragma once

#include <memory>
#include <utility>

#include "model/ast/kinds.h"
#include "symbolicexecution/path.h"

namespace quillmark::symbolicexecution::exprnodes {

[[nodiscard]] inline model::ast::ExpressionPtr binary(model::ast::ExpressionBinaryOperatorKind op,
                                                      model::ast::ExpressionPtr x, model::ast::ExpressionPtr y) {
  auto b = std::make_shared<model::ast::ExpressionBinary>();
  b->Operator = op;
  b->X = std::move(x);
  b->Y = std::move(y);
  return b;
}

[[nodiscard]] inline model::ast::ExpressionPtr unary(model::ast::ExpressionUnaryOperatorKind op,
                                                     model::ast::ExpressionPtr x) {
  auto u = std::make_shared<model::ast::ExpressionUnary>();
  u->Operator = op;
  u->X = std::move(x);
  return u;
}

[[nodiscard]] inline model::ast::ExpressionPtr negated(model::ast::ExpressionPtr x) {
  return unary(model::ast::ExpressionUnaryOperatorKind::Not, std::move(x));
}

// A frame for node below parent, in phase 0.
[[nodiscard]] inline PathItemPtr newItem(model::ast::NodePtr node, PathItemPtr parent) {
  auto item = std::make_shared<PathItem>();
  item->Node = std::move(node);
  item->Parent = std::move(parent);
  return item;
}

}  // namespace quillmark::symbolicexecution::exprnodes
