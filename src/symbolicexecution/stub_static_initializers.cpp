// Placeholder until the collection of static initializers is built: no
// function depends on any.
#include "symbolicexecution/execution.h"

namespace quillmark::symbolicexecution {

base::Result<std::vector<model::ast::StatementPtr>> quillmarkExecution::relevantStaticInitializersForFunction(
    model::ast::Scope&, const model::ast::FunctionPtr&) {
  return {{}, nullptr};
}

}  // namespace quillmark::symbolicexecution
