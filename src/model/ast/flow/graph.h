// The control-flow graph of one function body with per-node path counts, used
// to find unreachable code after translation (static mode) and to track which
// code is still reachable while symbolic execution rules out branches
// (dynamic mode).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "model/ast/kinds.h"

namespace quillmark::model::ast {
class Scope;
}

namespace quillmark::model::ast::flow {

// false: static mode, true: dynamic mode.
using ControlFlowAnalysisMode = bool;
inline constexpr ControlFlowAnalysisMode isStatic = false;
inline constexpr ControlFlowAnalysisMode isDynamic = true;

// A graph node. It holds no model node itself; the graph's mapping does.
struct ControlNode {
  std::vector<ControlNode*> In;   // predecessors, in the order edges were added
  std::vector<ControlNode*> Out;  // successors, in the order edges were added
  // Distinct paths from the entry (dynamic mode). Counts saturate at INT64_MAX
  // instead of overflowing; a saturated count is never lowered.
  int64_t DistinctPaths = 0;
  int64_t ReachablePaths = 0;  // those paths not yet ruled out
};

// The two-way link between model nodes (by identity) and graph nodes.
struct nodeMapping {
  std::unordered_map<const Node*, ControlNode*> fromAST;
  std::unordered_map<const ControlNode*, std::vector<NodePtr>> toAST;
};

// The outcome of lowering a reachability count.
struct Decrement {
  bool unreachable = false;    // the lowered node has no remaining path
  std::vector<NodePtr> nodes;  // model nodes that no remaining path reaches
  ErrorPtr err;
};

class ControlFlowGraph : public nodeMapping {
 public:
  ControlFlowGraph(const FunctionPtr& function, ControlFlowAnalysisMode mode);
  ControlFlowGraph(const ControlFlowGraph&) = delete;
  ControlFlowGraph& operator=(const ControlFlowGraph&) = delete;

  // Rules out one path to the graph node that holds n. Fails with
  // ErrInvalidOperation on a static graph and ErrMalformedData when n is not
  // attached; a failure changes no counter.
  [[nodiscard]] Decrement DecrementReachability(const NodePtr& n);
  // n is an if statement without else: rules out the path on which its
  // condition is false. Failures as DecrementReachability, and
  // ErrMalformedData when the statement has no branch-after entry.
  [[nodiscard]] Decrement DecrementReachabilityAfterStatement(const NodePtr& n);

  [[nodiscard]] ControlFlowAnalysisMode Mode() const { return analysisMode; }
  // The entry node of the root body (null before construction).
  [[nodiscard]] ControlNode* Entry() const { return entry_; }
  // The graph node a model node is attached to, or null.
  [[nodiscard]] ControlNode* NodeOf(const Node* n) const;
  // The model nodes attached to c, in attachment order.
  [[nodiscard]] const std::vector<NodePtr>& ASTNodesOf(const ControlNode* c) const;

  // --- Construction internals (exposed for ContractLinearFlow and tests) ---
  [[nodiscard]] ControlNode* newControlNode();
  void connectControlNodes(ControlNode* from, ControlNode* to);
  void attachASTNodeToControlNode(ControlNode* c, const NodePtr& n);
  void attachASTTreeToControlNode(ControlNode* c, const NodePtr& n);
  void pushReturns();
  void popReturns();
  [[nodiscard]] std::vector<ControlNode*>& currentReturns();

  // If statements without else: decision node -> node after the statement.
  std::unordered_map<const ControlNode*, ControlNode*> branchAfterStatements;
  // One set of return points per body being built; the root set stays.
  // Sets keep insertion order so that the graph is built deterministically.
  std::vector<std::vector<ControlNode*>> scopedReturns;
  std::unordered_map<const Function*, FunctionPtr> analyzedFunctions;
  FunctionPtr rootFunction;
  ControlFlowAnalysisMode analysisMode;

 private:
  friend struct GraphBuilder;
  friend struct ControlFlowGraphResult ConstructControlFlowGraph(Scope& scope, const NodePtr& root,
                                                                 const FunctionPtr& function,
                                                                 ControlFlowAnalysisMode mode);
  [[nodiscard]] Decrement decrementReachability(ControlNode* c);
  [[nodiscard]] bool insideRootFunction(const Node* n);

  std::vector<std::unique_ptr<ControlNode>> nodes_;
  ControlNode* entry_ = nullptr;
  // Every node inside the root function's body, made on first use.
  std::unique_ptr<std::unordered_map<const Node*, bool>> rootBody_;
};

// The outcome of ConstructControlFlowGraph: on failure only err is set.
struct ControlFlowGraphResult {
  std::shared_ptr<ControlFlowGraph> graph;
  std::vector<NodePtr> unreachableNodes;  // in pre-order of the root's tree
  ErrorPtr err;
};

// Builds the graph of root (a function body) in the given mode; in static
// mode function may be null. Unsupported constructs fail with an internal
// error wrapping ErrUnsupportedASTNode; callee lookup failures are returned
// unchanged, and a callee that the scope does not find fails with
// ErrUnknownFunction.
[[nodiscard]] ControlFlowGraphResult ConstructControlFlowGraph(Scope& scope, const NodePtr& root,
                                                               const FunctionPtr& function,
                                                               ControlFlowAnalysisMode mode);

// Merges chains of single-successor, single-predecessor nodes reachable from
// root into their first node.
void ContractLinearFlow(ControlFlowGraph& graph, ControlNode* root);

// Breadth-first from root, each reachable node visited once.
void breadthFirstWalk(ControlNode* root, const std::function<void(ControlNode*)>& visit);
// Depth-first from root, successors in Out order; visit before (preOrder) or
// after the successors. Iterative, so deep graphs cannot exhaust the stack.
void depthFirstWalk(ControlNode* root, bool preOrder, const std::function<void(ControlNode*)>& visit);
// The post-order of depthFirstWalk from root: root last; read backwards it is
// a topological order of everything reachable from root.
[[nodiscard]] std::vector<ControlNode*> computeTopologicalOrdering(ControlNode* root);

// Pre-order Walk of n without scope; a false answer skips the node's
// children.
void walkTree(const NodePtr& n, const std::function<bool(const NodePtr&)>& visit);

}  // namespace quillmark::model::ast::flow
