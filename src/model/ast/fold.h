// Constant folding of expression trees: operator expressions over literals
// become literals, and the runtime faults that constants make certain
// (division by zero, overflow, an index out of range) are reported as
// problems about the analysed code.
#pragma once

#include "model/ast/kinds.h"

namespace quillmark::model::ast {

class Scope;

// Folds expr from the leaves up and then expr itself, through the one
// folding driver Optimize (walk.h), whose contract it has: the value is the
// replacement of expr (a folded literal, or a new copy of expr when only
// nodes below it folded) or null when nothing folded; expr and everything
// below it stay unchanged. Problems are gathered bottom-up whether or not
// anything folded. An error ends the run at once and comes with no value and
// the problems gathered so far.
[[nodiscard]] Evaluation Evaluate(Scope& scope, const ExpressionPtr& expr);

}  // namespace quillmark::model::ast
