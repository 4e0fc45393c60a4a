// Soft goals for the solver on the inputs of a path: which value a term
// should preferably take, so that generated inputs stay small.
#pragma once

#include <string>

#include "model/ast/kinds.h"

namespace quillmark::symbolicexecution {

enum OptimizeKind : int {
  OptimizeKindUnknown = 0,
  OptimizeMinimize = 1,
  OptimizeMaximize = 2,
  OptimizeAssert = 3,
};

// One goal. Goals are shared between forked paths and never changed once
// added to a path.
struct OptimizationItem {
  model::ast::ExpressionPtr Expression;
  model::ast::TypePtr Type;
  OptimizeKind Optimize = OptimizeKindUnknown;
  // A literal value the term should preferably take; empty for every goal the
  // engine makes.
  std::string PreferredValue;
};

}  // namespace quillmark::symbolicexecution
