// Loops: the recognition of simple counting loops over an array or string,
// whose iterations are committed with one solver query instead of one
// feasibility question per iteration.
#pragma once

#include <memory>

#include "base/result.h"
#include "model/ast/kinds.h"
#include "symbolicexecution/path.h"

namespace quillmark::symbolicexecution {

class quillmarkExecution;

// `for i := 0; i < len(a); i++ { ... }` where the body changes neither i nor
// the loop's extent.
struct simpleLoop {
  std::shared_ptr<model::ast::Identifier> LoopVariable;
  // The operand of len in the condition.
  model::ast::ExpressionPtr Array;
  // The integer type that indexes Array.
  model::ast::TypePrimitivePtr ArrayIndexType;
};

// The loop's simple form, or null when it is not simple. A body with a node
// the recognition does not know (a switch, a catch clause) is the internal
// error ErrUnsupportedNode.
[[nodiscard]] base::Result<std::shared_ptr<simpleLoop>> simpleLoopAnalyze(
    Path& path, const std::shared_ptr<model::ast::StatementLoop>& n);

// The current value of the loop variable as the index type sees it, and the
// loop variable's own type.
struct simpleLoopVariableValue {
  model::ast::ExpressionPtr value;
  model::ast::TypePrimitivePtr type;
};
[[nodiscard]] base::Result<simpleLoopVariableValue> simpleLoopVariable(Path& path, const simpleLoop& loop);

// The phases in which a loop frame decides whether its body runs (again):
// with the condition before the body, and with the one after it.
inline constexpr PathItemPhase LoopPhaseConditionDecision = 4;
inline constexpr PathItemPhase LoopPhasePostConditionDecision = 8;

// Whether the path at frame is deciding whether a loop runs again: the
// innermost loop frame below it evaluates its condition (before or after the
// body), also through calls the condition makes.
[[nodiscard]] bool decidesLoopCondition(const PathItemPtr& frame);

}  // namespace quillmark::symbolicexecution
