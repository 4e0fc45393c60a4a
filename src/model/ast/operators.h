// The operator vocabularies of binary and unary expressions and the
// constructors of the expressions that the engine builds from them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "model/ast/kinds.h"

namespace quillmark::model::ast {

// in as a binary (34 texts) or unary (17 texts) operator; any other text,
// the empty one included, raises InternalError(ErrUnknownOperator, in).
// Readers of outside input use ParseBinaryOperator/ParseUnaryOperator
// (enums.h), which do not raise.
[[nodiscard]] ExpressionBinaryOperatorKind ExpressionBinaryOperatorKindFromString(std::string_view in);
[[nodiscard]] ExpressionUnaryOperatorKind ExpressionUnaryOperatorKindFromString(std::string_view in);

// New expressions without a source range: "!"(x), "is_nil"(x), "=="(x, y) and
// the assignment "="(x, y) of y to the target x.
[[nodiscard]] std::shared_ptr<ExpressionUnary> NewNot(ExpressionPtr x);
[[nodiscard]] std::shared_ptr<ExpressionUnary> NewIsNil(ExpressionPtr x);
[[nodiscard]] std::shared_ptr<ExpressionBinary> NewEqual(ExpressionPtr x, ExpressionPtr y);
[[nodiscard]] std::shared_ptr<ExpressionBinary> NewAssignment(ExpressionPtr x, ExpressionPtr y);

}  // namespace quillmark::model::ast
