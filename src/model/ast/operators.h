// The operator vocabularies of binary and unary expressions. The builders of
// the expressions made from them are in builders.h.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "model/ast/builders.h"
#include "model/ast/kinds.h"

namespace quillmark::model::ast {

// in as a binary (34 texts) or unary (17 texts) operator; any other text,
// the empty one included, raises InternalError(ErrUnknownOperator, in).
// Readers of outside input use ParseBinaryOperator/ParseUnaryOperator
// (enums.h), which do not raise.
[[nodiscard]] ExpressionBinaryOperatorKind ExpressionBinaryOperatorKindFromString(std::string_view in);
[[nodiscard]] ExpressionUnaryOperatorKind ExpressionUnaryOperatorKindFromString(std::string_view in);

}  // namespace quillmark::model::ast
