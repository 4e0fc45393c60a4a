// The engine record, its default scheduler and the callback that follows
// the static initializers.
#include "symbolicexecution/execution.h"

#include <map>
#include <memory>
#include <string>

#include "symbolicexecution/errors.h"

namespace quillmark::symbolicexecution {

// An error from FormulaVariableName returns before the stash is touched, so the running mark then
// stays set and no partial map is stored.
base::ErrorPtr recordInitializedGlobals(quillmarkExecution& /*ex*/, Path& path) {
  auto initialized = std::make_shared<std::map<std::string, std::string>>();
  for (const auto& [name, type] : path.parameters.Globals) {
    auto f = path.FormulaVariableName(name);
    if (f.err) return f.err;
    // Index 0 is the version a global starts with, so it is left out; a global at index 1 was
    // assigned once and is recorded.
    if (indexOfSSAVariableName(f.value) > 0) (*initialized)[name] = f.value;
  }
  path.stash["initializedGlobals"] = std::shared_ptr<const std::map<std::string, std::string>>(initialized);
  path.stash.erase(StashRunningStaticInitializers);
  return nullptr;
}

std::unique_ptr<Scheduler> defaultScheduler(quillmarkExecution& ex, model::ast::Scope& /*scope*/,
                                            const model::ast::FunctionPtr& /*symbol*/) {
  // The lambda keeps this pointer into ex, so the scheduler must not outlive the record; each call
  // reads the coverage as it then stands.
  const CoverageTracker* tracker = &ex.coverage;
  auto open = [tracker](const model::ast::NodePtr& n) -> NodeCoverage {
    // Being a key is what counts, the stored bool is not read. A node in neither map scores as
    // covered even if nodeCoverages still holds outcomes for it.
    if (!tracker->nodeCoveragePending.contains(n) && !tracker->nodeCoverageOfHelpers.contains(n)) {
      return NodeCoverageFullyCovered;
    }
    auto it = tracker->nodeCoverages.find(n);
    return it != tracker->nodeCoverages.end() ? it->second : NodeCoverageFullyCovered;
  };
  return NewPriorityQueue(std::make_shared<FitnessHeuristic>(&ex, open));
}

std::shared_ptr<model::ast::Callback> newInitializedGlobalsCallback() {
  auto c = std::make_shared<model::ast::Callback>();
  c->Function = recordInitializedGlobals;
  return c;
}

}  // namespace quillmark::symbolicexecution
