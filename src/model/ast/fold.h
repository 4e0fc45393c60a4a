// Constant folding of expression trees: operator expressions over literals
// become literals, and the runtime faults that constants make certain
// (division by zero, overflow, an index out of range) are reported as
// problems about the analysed code.
#pragma once

#include "model/ast/kinds.h"

namespace quillmark::model::ast {

class Scope;

// Folds expr from the leaves up (in place) and then expr itself. The value is
// the replacement of expr, expr itself when only nodes below it changed, or
// null when nothing folded; problems are gathered bottom-up whether or not
// anything folded. An error ends the run at once (replacements already made
// stay) and comes with the problems gathered so far.
[[nodiscard]] Evaluation Evaluate(Scope& scope, const ExpressionPtr& expr);

}  // namespace quillmark::model::ast
