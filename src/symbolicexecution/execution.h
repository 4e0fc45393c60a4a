// The engine record of one analysed function, as far as the path layer needs
// it: the scheduler its paths wait in. The worker adds its configuration,
// solver, metrics and trace log here.
#pragma once

#include <memory>

#include "model/ast/engine_kinds.h"
#include "symbolicexecution/path.h"
#include "symbolicexecution/scheduler.h"

namespace quillmark::symbolicexecution {

class quillmarkExecution {
 public:
  // A first-in first-out queue until the analysis puts the scheduler of its
  // allocator in place.
  std::unique_ptr<symbolicexecution::Scheduler> Scheduler = NewFIFO();
};

// The callback placed after the static initializers relevant to a function:
// records in the path's stash ("initializedGlobals", a shared map from
// global name to SSA name) each input global whose current version is not its
// first, i.e. that the initializers assigned. A global without a version is
// the error of FormulaVariableName.
[[nodiscard]] base::ErrorPtr recordInitializedGlobals(quillmarkExecution& ex, Path& path);
[[nodiscard]] std::shared_ptr<model::ast::Callback> newInitializedGlobalsCallback();

}  // namespace quillmark::symbolicexecution
