// The engine record and the callback that follows the static initializers.
#include "symbolicexecution/execution.h"

#include <map>
#include <string>

#include "symbolicexecution/errors.h"

namespace quillmark::symbolicexecution {

base::ErrorPtr recordInitializedGlobals(quillmarkExecution& /*ex*/, Path& path) {
  auto initialized = std::make_shared<std::map<std::string, std::string>>();
  for (const auto& [name, type] : path.parameters.Globals) {
    auto f = path.FormulaVariableName(name);
    if (f.err) return f.err;
    if (indexOfSSAVariableName(f.value) > 0) (*initialized)[name] = f.value;
  }
  path.stash["initializedGlobals"] = std::shared_ptr<const std::map<std::string, std::string>>(initialized);
  path.stash.erase(StashRunningStaticInitializers);
  return nullptr;
}

std::shared_ptr<model::ast::Callback> newInitializedGlobalsCallback() {
  auto c = std::make_shared<model::ast::Callback>();
  c->Function = recordInitializedGlobals;
  return c;
}

}  // namespace quillmark::symbolicexecution
