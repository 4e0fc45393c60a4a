// Ordered traversal of program-model trees with the scope kept in step, the
// two whole-tree passes built on it (verification and type inference), child
// replacement by copying the changed path, and constant folding over whole
// trees.
//
// The child order of every kind is its field order (FieldsOf); the kinds
// that open names add a small scope rule of their own (walk.cpp).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "model/ast/depth.h"
#include "model/ast/node.h"

namespace quillmark::model::ast {

// Called for each node of a walk with the walk's scope (null when the walk
// has none). Returns whether to descend below the node (pre-order only; the
// flag is ignored in post-order) and an error, which ends the walk.
using Visitor = std::function<std::pair<bool, ErrorPtr>(Scope* scope, const NodePtr& node)>;

// Called for each child offered by Swap; returns the replacement (null: keep
// the child) and an error, which ends the swap.
using SwapFunction = std::function<base::Result<NodePtr>(Scope* scope, const NodePtr& node)>;

// Visits n and every node below it in the fixed order of n's kind, calling f
// before (postOrder false) or after the children. With a scope, the levels of
// functions, blocks, loops, catch clauses, generic types, calls with type
// arguments and composite literals of inline struct types are opened and
// closed around their children, and a declaration statement binds its names
// once it has been passed; on success the scope is back at its depth. The
// first error (visitor, scope operation) is returned unchanged; levels opened
// on the way down then stay open. Absent children are skipped. A null n does
// nothing. A node kMaxNodeDepth levels below n ends the walk with an internal
// error of ErrMaxNodeDepthExceeded (before it is visited). On reaching an
// engine-only node the walk follows the kind's WalkRule: a Callback is
// visited itself, an SMTComment is skipped, any other raises.
[[nodiscard]] ErrorPtr Walk(const NodePtr& n, Scope* scope, bool postOrder, const Visitor& f);

// Verifies every node of the tree in pre-order; a node object met a second
// time is neither verified nor descended into again. The first error.
[[nodiscard]] ErrorPtr WalkVerify(Scope& scope, const NodePtr& n);

// Infers the types of every node of the tree in post-order (children before
// their parent), each node object once. The first error.
[[nodiscard]] ErrorPtr WalkInferTypes(Scope& scope, const NodePtr& n, const InferZeroSizeTypeFunction& inferZeroSizeType);

// Offers every node below n (never n itself) to f, bottom-up in the order of
// Walk, with the scope kept in step, and returns the root of the result: n
// itself when nothing below it changed, otherwise a new root.
//
// Nothing handed in is changed, since any node may be shared with other
// trees: a replacement is written into a shallow copy of its parent, which is
// written into a copy of the grandparent, and so on up to the root (each node
// on the changed path is copied once). f is offered a child after its own
// subtree was swapped, so it may see such a copy. A replacement that does not
// fit the slot gives an internal error of ErrUnsupportedASTNode with the
// replacement as data. The first error ends the swap and is returned alone;
// the scope then keeps the levels opened on the way down, as in Walk. The
// path is kept on the heap: a tree nested deeper than kMaxNodeDepth levels
// gives an internal error of ErrInvalidAST, never a stack overflow.
[[nodiscard]] base::Result<NodePtr> Swap(const ConstNodePtr& n, Scope* scope, const SwapFunction& f);

// The outcome of folding: the new node (null: nothing changed), the problems
// reported on the way, and an error.
struct OptimizeResult {
  NodePtr node;
  std::vector<ErrorPtr> problems;
  ErrorPtr err;
};

// Folds one node without looking at its children: null for an absent or
// unfoldable node; a folded expression that comes with an error is dropped.
[[nodiscard]] OptimizeResult OptimizeNode(Scope& scope, const NodePtr& node);

// The one constant-folding driver over trees (the expression driver Evaluate
// of fold.h is this one): folds every node below node bottom-up through Swap,
// then node itself. Returns the folded root, a new root when only nodes below
// it folded, or null when nothing folded; the tree handed in is never changed.
// Problems are gathered in evaluation order whether or not anything folded.
// An error (of a node's Evaluate, a scope operation or the depth limit) ends
// the run at once and comes with no node and the problems gathered so far.
[[nodiscard]] OptimizeResult Optimize(Scope& scope, const ConstNodePtr& node);

}  // namespace quillmark::model::ast
