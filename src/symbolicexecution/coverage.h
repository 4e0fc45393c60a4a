// The coverage account of one explored function: which outcomes every node of
// its body still has to show, and striking off what solved paths showed.
#pragma once

#include <map>

#include "base/error.h"
#include "base/result.h"
#include "model/ast/scope.h"
#include "model/project.h"
#include "symbolicexecution/node_coverage.h"
#include "symbolicexecution/path.h"

namespace quillmark::symbolicexecution {

class CoverageTracker {
 public:
  // configuration must outlive the tracker (it is the record's own); its loop
  // coverage rule is read when a node's outcomes are registered.
  explicit CoverageTracker(const model::ProjectConfigurationTestGeneration& configuration)
      : configuration_(configuration) {}

  // Outcomes each node still has to show.
  std::map<model::ast::NodePtr, NodeCoverage> nodeCoverages;
  // Nodes of the function body whose coverage is still open.
  std::map<model::ast::NodePtr, bool> nodeCoveragePending;
  // Nodes of callees that are never explored on their own (private methods
  // and local functions of the explored function's class): they are not the
  // function's open coverage, but what of them no test has shown yet is new
  // code to the order of the search.
  std::map<model::ast::NodePtr, bool> nodeCoverageOfHelpers;
  // Nodes at which a problem was found on a path that goes on.
  std::map<model::ast::NodePtr, bool> nodeCoverageIntermediateProblem;
  // Selections that are the callee of a call (met while registering).
  std::map<model::ast::NodePtr, bool> selectOfCall;

  // The outcomes node n has to show.
  [[nodiscard]] base::Result<NodeCoverage> initialCoverageOfNode(model::ast::Scope& scope,
                                                                 const model::ast::NodePtr& n);
  // Registers the outcomes of n and of every node below it (once per node);
  // addToPending: they count as open coverage of the function.
  [[nodiscard]] base::ErrorPtr initNodeCoverages(model::ast::Scope& scope, const model::ast::NodePtr& n,
                                                 bool addToPending);
  // Registers the body of a callee reached only through its callers: its
  // nodes (those registered by this call) go to nodeCoverageOfHelpers.
  [[nodiscard]] base::ErrorPtr initHelperNodeCoverages(model::ast::Scope& scope, const model::ast::NodePtr& body);
  // Registers the default values of the fields of a struct type.
  [[nodiscard]] base::ErrorPtr initNodeCoverageOfType(model::ast::Scope& scope, const model::ast::TypePtr& typ);
  // Whether outcome u of n is still open, or path carries a problem whose
  // node still waits for it.
  [[nodiscard]] bool needsCoverage(Path& path, const model::ast::NodePtr& n, NodeCoverage u);
  // Strikes off what the solved path showed; whether anything changed.
  bool updateCoverage(Path& path);
  // Whether updateCoverage would strike anything off (nothing changes).
  [[nodiscard]] bool showsOpenOutcomes(const Path& path);
  bool updateCoverageForNode(const model::ast::NodePtr& n, NodeCoverage u);
  // The open outcomes of a registered node; an unknown node raises.
  [[nodiscard]] NodeCoverage nodeCoverage(const model::ast::NodePtr& n);
  void deleteCoverage(const model::ast::NodePtr& n);

  // Whether some pending node still has an outcome that is not an error, or
  // waits for a problem found on the way.
  [[nodiscard]] bool hasNonErrorCoverageLeft() const;
  // The union of the outcomes still open at the pending nodes.
  [[nodiscard]] NodeCoverage pendingCoverage() const;
  // Logs every pending node at debug level.
  void logLeftover() const;

 private:
  // Where a registered node is noted besides nodeCoverages.
  enum class Registration { Pending, Helper, Other };
  [[nodiscard]] base::ErrorPtr registerNodeCoverages(model::ast::Scope& scope, const model::ast::NodePtr& n,
                                                     Registration as);
  // registerNodeCoverages without its guard.
  [[nodiscard]] base::ErrorPtr walkNodeCoverages(model::ast::Scope& scope, const model::ast::NodePtr& n,
                                                 Registration as);
  const model::ProjectConfigurationTestGeneration& configuration_;
};

}  // namespace quillmark::symbolicexecution
