// Construction, contraction, path counting and reachability decrements of the
// control-flow graph.
#include "model/ast/flow/graph.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <unordered_set>
#include <utility>

#include "model/ast/scope.h"
#include "model/ast/walk.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast::flow {

namespace {

// Stands for "too many to count". Each two-way split doubles the count, so starting from 1 path,
// 63 splits in a row reach it.
constexpr int64_t kSaturated = std::numeric_limits<int64_t>::max();

// Sum that stops at kSaturated instead of overflowing (counts are never
// negative).
int64_t saturatingAdd(int64_t a, int64_t b) {
  int64_t out = 0;
  // Once saturated, a sum stays so: kSaturated plus 1 overflows and gives kSaturated again, and
  // kSaturated plus 0 is unchanged.
  if (__builtin_add_overflow(a, b, &out)) return kSaturated;
  return out;
}

// Adds up one of the two counters over the incoming edges, which gives 0 for a node without
// predecessors. An edge is stored once at most, so no predecessor is counted twice.
int64_t sumOfPredecessors(const ControlNode* n, bool reachable) {
  int64_t sum = 0;
  for (const ControlNode* p : n->In) sum = saturatingAdd(sum, reachable ? p->ReachablePaths : p->DistinctPaths);
  return sum;
}

// Replaces in place, which keeps the edge order. Changing the first match is enough because these
// lists hold no duplicates, and nothing happens when old is absent.
void replaceFirst(std::vector<ControlNode*>& nodes, ControlNode* old, ControlNode* with) {
  auto it = std::find(nodes.begin(), nodes.end(), old);
  if (it != nodes.end()) *it = with;
}

ErrorPtr unsupported(const NodePtr& n) { return NewInternal(errors::ErrUnsupportedASTNode, n); }

base::DataPtr modeAndNode(ControlFlowAnalysisMode mode, const NodePtr& n) {
  std::vector<base::PrettyValue> items;
  items.push_back(base::PrettyValue::Bool(mode, "flow.ControlFlowAnalysisMode"));
  items.push_back(n != nullptr ? n->ToPretty() : base::PrettyValue::Nil());
  return base::MakeData(base::PrettyValue::List("[]interface {}", std::move(items)));
}

// Lets ASTNodesOf return a reference even for a graph node that has no model nodes.
const std::vector<NodePtr>& emptyNodes() {
  static const std::vector<NodePtr> empty;
  return empty;
}

}  // namespace

// ---------------------------------------------------------------------------
// Tree walk without scope.

void walkTree(const NodePtr& n, const std::function<bool(const NodePtr&)>& visit) {
  ErrorPtr err = Walk(n, nullptr, false, [&](Scope* /*scope*/, const NodePtr& x) -> std::pair<bool, ErrorPtr> {
    return {visit(x), nullptr};
  });
  // Without a scope and with a visitor that never fails, a walk cannot fail.
  if (err != nullptr) base::Raise(err);
}

// ---------------------------------------------------------------------------
// Graph walks.

void breadthFirstWalk(ControlNode* root, const std::function<void(ControlNode*)>& visit) {
  std::unordered_set<ControlNode*> visited;
  std::deque<ControlNode*> queue{root};
  while (!queue.empty()) {
    ControlNode* n = queue.front();
    queue.pop_front();
    // A node may wait in the queue several times, once per edge leading to it; this test lets only
    // the first one through.
    if (!visited.insert(n).second) continue;
    visit(n);
    // Out is read after visit, so a visitor may rewrite the edges of n, as ContractLinearFlow
    // does, and the walk follows the new ones.
    for (ControlNode* s : n->Out) queue.push_back(s);
  }
}

void depthFirstWalk(ControlNode* root, bool preOrder, const std::function<void(ControlNode*)>& visit) {
  std::unordered_set<ControlNode*> visited;
  // Each entry is a node and the index of its next successor to try, which takes the place of a
  // recursive call's frame.
  std::vector<std::pair<ControlNode*, size_t>> stack;
  visited.insert(root);
  if (preOrder) visit(root);
  stack.emplace_back(root, 0);
  while (!stack.empty()) {
    // These are references into the stack: emplace_back below may invalidate them, so nothing uses
    // them after it in the same round.
    auto& [n, next] = stack.back();
    if (next < n->Out.size()) {
      ControlNode* s = n->Out[next++];
      if (visited.insert(s).second) {
        if (preOrder) visit(s);
        stack.emplace_back(s, 0);
      }
      continue;
    }
    // Copied out because pop_back ends the life of the entry that n refers to.
    ControlNode* done = n;
    stack.pop_back();
    if (!preOrder) visit(done);
  }
}

// For a diamond with edges a to b, a to c, b to d and c to d, the result is d, b, c, a. Reading it
// backwards puts predecessors first only while the graph has no cycles, and the builder creates
// none.
std::vector<ControlNode*> computeTopologicalOrdering(ControlNode* root) {
  std::vector<ControlNode*> out;
  depthFirstWalk(root, false, [&](ControlNode* n) { out.push_back(n); });
  return out;
}

// ---------------------------------------------------------------------------
// The graph.

ControlFlowGraph::ControlFlowGraph(const FunctionPtr& function, ControlFlowAnalysisMode mode)
    : rootFunction(function), analysisMode(mode) {
  // The root level. popReturns refuses to remove it, so currentReturns has a list to hand out at
  // all times.
  scopedReturns.emplace_back();
}

// Nodes are allocated one by one, so the raw pointers in edges and maps stay valid while nodes_
// grows. A node merged away by contraction stays owned here until the graph is destroyed.
ControlNode* ControlFlowGraph::newControlNode() {
  nodes_.push_back(std::make_unique<ControlNode>());
  return nodes_.back().get();
}

void ControlFlowGraph::connectControlNodes(ControlNode* from, ControlNode* to) {
  // A repeated edge would make sumOfPredecessors count the same paths twice.
  if (std::find(from->Out.begin(), from->Out.end(), to) != from->Out.end()) return;
  from->Out.push_back(to);
  to->In.push_back(from);
}

// A model node belongs to one graph node at a time: attaching it to another moves it, and
// attaching it to the same one again does nothing.
void ControlFlowGraph::attachASTNodeToControlNode(ControlNode* c, const NodePtr& n) {
  auto it = fromAST.find(n.get());
  if (it != fromAST.end()) {
    if (it->second == c) return;
    auto& list = toAST[it->second];
    auto pos = std::find(list.begin(), list.end(), n);
    // The last entry fills the gap, so the remaining entries may change order.
    if (pos != list.end()) {
      *pos = list.back();
      list.pop_back();
    }
  }
  fromAST[n.get()] = c;
  // The key in fromAST is a bare address; the shared pointer stored here keeps the model node
  // alive, so that address cannot be reused while it is mapped.
  toAST[c].push_back(n);
}

void ControlFlowGraph::attachASTTreeToControlNode(ControlNode* c, const NodePtr& n) {
  walkTree(n, [&](const NodePtr& x) {
    attachASTNodeToControlNode(c, x);
    return true;
  });
}

// A level of its own keeps a callee's return points apart from those of its caller.
void ControlFlowGraph::pushReturns() { scopedReturns.emplace_back(); }

void ControlFlowGraph::popReturns() {
  if (scopedReturns.size() <= 1) base::Raise("cannot remove last scope level");
  scopedReturns.pop_back();
}

// The reference points into scopedReturns, so it must not be kept across pushReturns or
// popReturns.
std::vector<ControlNode*>& ControlFlowGraph::currentReturns() { return scopedReturns.back(); }

ControlNode* ControlFlowGraph::NodeOf(const Node* n) const {
  auto it = fromAST.find(n);
  return it == fromAST.end() ? nullptr : it->second;
}

const std::vector<NodePtr>& ControlFlowGraph::ASTNodesOf(const ControlNode* c) const {
  auto it = toAST.find(c);
  return it == toAST.end() ? emptyNodes() : it->second;
}

bool ControlFlowGraph::insideRootFunction(const Node* n) {
  // The map is created even when there is no body to walk, so the walk happens once at most.
  // ConstructControlFlowGraph leaves rootFunction null in static mode, where the answer is
  // therefore false for every node; callers test the mode first.
  if (rootBody_ == nullptr) {
    rootBody_ = std::make_unique<std::unordered_map<const Node*, bool>>();
    if (rootFunction != nullptr && rootFunction->Body != nullptr) {
      walkTree(rootFunction->Body, [&](const NodePtr& x) {
        (*rootBody_)[x.get()] = true;
        return true;
      });
    }
  }
  return rootBody_->count(n) != 0;
}

// ---------------------------------------------------------------------------
// Construction.

struct Subgraph {
  ControlNode* entry = nullptr;
  ControlNode* exit = nullptr;  // null when control never leaves normally
};

// Builds the graph by recursive descent. Each method creates the nodes of one construct and
// returns its entry and exit, and the caller adds the edges between constructs. An error returns
// at once and leaves a half-built graph, which ConstructControlFlowGraph drops.
struct GraphBuilder {
  Scope& scope;
  ControlFlowGraph& g;

  bool dynamic() const { return g.analysisMode == isDynamic; }

  // X then Y: an edge from the current exit to next's entry.
  void chain(Subgraph& acc, const Subgraph& next) {
    if (acc.entry == nullptr) {
      acc = next;
      return;
    }
    // Only expressions are chained, and a successful expression has an exit: even a call whose
    // body returns on every path ends in a fresh node.
    g.connectControlNodes(acc.exit, next.entry);
    acc.exit = next.exit;
  }

  base::Result<Subgraph> node(const NodePtr& n) {
    if (n != nullptr) {
      if (n->KindId() == NodeKind::StatementIf) return statementIf(std::dynamic_pointer_cast<StatementIf>(n));
      if (n->KindId() == NodeKind::StatementBlock) return block(std::dynamic_pointer_cast<StatementBlock>(n));
      if (auto e = std::dynamic_pointer_cast<Expression>(n)) return expression(e);
    }
    return unsupported(n);
  }

  // tail is the graph node where control stands after the statements handled so far. An empty
  // block is a single node that is both entry and exit.
  base::Result<Subgraph> block(const std::shared_ptr<StatementBlock>& b) {
    ControlNode* entry = g.newControlNode();
    g.attachASTNodeToControlNode(entry, b);
    ControlNode* tail = entry;
    for (const StatementPtr& s : b->List) {
      if (s == nullptr) return unsupported(b);
      switch (s->KindId()) {
        case NodeKind::StatementDeclaration: {
          auto d = std::dynamic_pointer_cast<StatementDeclaration>(s);
          g.attachASTNodeToControlNode(tail, d);
          // The type trees go to the same graph node as the declaration; a null entry is skipped.
          for (const TypePtr& t : d->Type) {
            if (t == nullptr) continue;
            if (t->KindId() == NodeKind::TypeMap) return unsupported(t);
            g.attachASTTreeToControlNode(tail, t);
          }
          ControlNode* last = tail;
          for (const ExpressionPtr& v : d->Value) {
            auto sub = expression(v);
            if (sub.err) return sub.err;
            g.connectControlNodes(last, sub.value.entry);
            last = sub.value.exit;
          }
          // A declaration without values adds no graph node, so several in a row share tail.
          if (!d->Value.empty()) {
            ControlNode* next = g.newControlNode();
            g.connectControlNodes(last, next);
            tail = next;
          }
          break;
        }
        case NodeKind::StatementIf: {
          auto sub = statementIf(std::dynamic_pointer_cast<StatementIf>(s));
          if (sub.err) return sub.err;
          g.connectControlNodes(tail, sub.value.entry);
          // Neither branch comes out of the if. The rest of the list is not visited and stays
          // unattached, which is how the final walk in ConstructControlFlowGraph recognizes
          // unreachable code.
          if (sub.value.exit == nullptr) return Subgraph{entry, nullptr};
          ControlNode* next = g.newControlNode();
          g.connectControlNodes(sub.value.exit, next);
          tail = next;
          break;
        }
        case NodeKind::StatementReturn: {
          auto r = std::dynamic_pointer_cast<StatementReturn>(s);
          g.attachASTNodeToControlNode(tail, r);
          ControlNode* last = tail;
          for (const ExpressionPtr& v : r->Returns) {
            auto sub = expression(v);
            if (sub.err) return sub.err;
            g.connectControlNodes(last, sub.value.entry);
            last = sub.value.exit;
          }
          // Fetched only after the values are built: a call among them pushes a level, which can
          // reallocate scopedReturns and leave an earlier reference dangling.
          auto& returns = g.currentReturns();
          // Control leaves from the node where the last returned value ends, or from tail when
          // there are no values. When the body belongs to a callee, call later links these points
          // to the node after the call.
          if (std::find(returns.begin(), returns.end(), last) == returns.end()) returns.push_back(last);
          return Subgraph{entry, nullptr};
        }
        // Refusing loops also keeps the graph free of cycles, which the topological order and the
        // path counts depend on.
        case NodeKind::Throw:
        case NodeKind::StatementLoop:
        case NodeKind::StatementSwitch:
          return unsupported(b);
        default: {
          auto e = std::dynamic_pointer_cast<Expression>(s);
          if (e == nullptr) return unsupported(b);
          auto sub = expression(e);
          if (sub.err) return sub.err;
          g.connectControlNodes(tail, sub.value.entry);
          // The next statement gets a node of its own; where no branch intervenes,
          // ContractLinearFlow folds it back into its predecessor.
          ControlNode* next = g.newControlNode();
          g.connectControlNodes(sub.value.exit, next);
          tail = next;
          break;
        }
      }
    }
    return Subgraph{entry, tail};
  }

  base::Result<Subgraph> statementIf(const std::shared_ptr<StatementIf>& s) {
    ControlNode* entry = g.newControlNode();
    // Made early so that both branches can lead to it. When neither does, it stays without edges
    // and cannot be reached from entry.
    ControlNode* join = g.newControlNode();
    auto cond = expression(s->Condition);
    if (cond.err) return cond.err;
    g.connectControlNodes(entry, cond.value.entry);
    ControlNode* decision = g.newControlNode();
    g.connectControlNodes(cond.value.exit, decision);
    // The statement is attached here and not to entry, because DecrementReachabilityAfterStatement
    // goes from the statement to this node and from there to its branchAfterStatements entry.
    g.attachASTNodeToControlNode(decision, s);

    auto body = node(s->Body);
    if (body.err) return body.err;
    g.connectControlNodes(decision, body.value.entry);
    // A body that has returned gets no edge to join, so its paths are not counted there.
    if (body.value.exit != nullptr) g.connectControlNodes(body.value.exit, join);

    if (s->Else != nullptr) {
      auto other = node(s->Else);
      if (other.err) return other.err;
      g.connectControlNodes(decision, other.value.entry);
      if (other.value.exit != nullptr) g.connectControlNodes(other.value.exit, join);
      if (body.value.exit == nullptr && other.value.exit == nullptr) return Subgraph{entry, nullptr};
    } else {
      g.connectControlNodes(decision, join);
      // With one path into the decision, join counts 2 when the body falls through and 1 when it
      // returns. Ruling out the false path thus leaves 1 in the first case and makes join
      // unreachable in the second.
      g.branchAfterStatements[decision] = join;
    }
    return Subgraph{entry, join};
  }

  // A two-way split after an operation that can overflow (dynamic mode).
  ControlNode* overflow(ControlNode* exit) {
    // Static mode computes no path counts, so it needs no split. In dynamic mode 1 path into exit
    // becomes 2 at join; the two middle nodes hold no model nodes.
    if (!dynamic()) return exit;
    ControlNode* noOverflow = g.newControlNode();
    ControlNode* overflows = g.newControlNode();
    ControlNode* join = g.newControlNode();
    g.connectControlNodes(exit, noOverflow);
    g.connectControlNodes(exit, overflows);
    g.connectControlNodes(noOverflow, join);
    g.connectControlNodes(overflows, join);
    return join;
  }

  base::Result<Subgraph> single(const ExpressionPtr& e) {
    ControlNode* c = g.newControlNode();
    g.attachASTNodeToControlNode(c, e);
    return Subgraph{c, c};
  }

  // The subgraphs of xs one after the other, e attached to the first entry.
  base::Result<Subgraph> sequence(const ExpressionPtr& e, std::initializer_list<ExpressionPtr> xs) {
    Subgraph acc;
    for (const ExpressionPtr& x : xs) {
      auto sub = expression(x);
      if (sub.err) return sub.err;
      chain(acc, sub.value);
    }
    // xs must not be empty, as acc.entry would still be null here. The expression shares the node
    // where its first operand begins, so it lies before any split its operands or its own overflow
    // add.
    g.attachASTNodeToControlNode(acc.entry, e);
    return acc;
  }

  base::Result<Subgraph> expression(const ExpressionPtr& e) {
    if (e == nullptr) return unsupported(e);
    switch (e->KindId()) {
      case NodeKind::Identifier:
      case NodeKind::Literal:
      case NodeKind::Nil:
      case NodeKind::Unsupported:
        return single(e);
      case NodeKind::LiteralComposite: {
        auto lc = std::dynamic_pointer_cast<LiteralComposite>(e);
        // The literal has its own node ahead of its values, so one without values still has an
        // entry and an exit.
        ControlNode* c = g.newControlNode();
        g.attachASTNodeToControlNode(c, e);
        Subgraph acc{c, c};
        for (const ExpressionPtr& v : lc->Values) {
          auto sub = expression(v);
          if (sub.err) return sub.err;
          chain(acc, sub.value);
        }
        return acc;
      }
      case NodeKind::ExpressionCast:
        return sequence(e, {std::dynamic_pointer_cast<ExpressionCast>(e)->X});
      case NodeKind::ExpressionUnary: {
        auto u = std::dynamic_pointer_cast<ExpressionUnary>(e);
        using Unary = ExpressionUnaryOperatorKind;
        const Unary op = u->Operator;
        if (op == Unary::Not) return sequence(e, {u->X});
        if (op == Unary::Reference || op == Unary::Dereference || op == Unary::Length || op == Unary::IsNil ||
            op == Unary::NeverNil || op == Unary::EnsureNotNil) {
          // These operators are accepted in static mode only, where they add no branch of their
          // own.
          if (dynamic()) return unsupported(e);
          return sequence(e, {u->X});
        }
        if (CanOverflow(op)) {
          auto sub = sequence(e, {u->X});
          if (sub.err) return sub.err;
          // The split follows the operand, so both outcomes pass through the operand first.
          sub.value.exit = overflow(sub.value.exit);
          return sub;
        }
        return unsupported(e);
      }
      case NodeKind::ExpressionBinary: {
        auto b = std::dynamic_pointer_cast<ExpressionBinary>(e);
        const ExpressionBinaryOperatorKind op = b->Operator;
        // X is laid out before Y. For a = b op c, with an op that can overflow, the order is a, b,
        // c and then, in dynamic mode, the split.
        if (op == ExpressionBinaryOperatorKind::Assign || ClassOf(op) == OperatorClass::Comparison) {
          return sequence(e, {b->X, b->Y});
        }
        if (CanOverflow(op)) {
          auto sub = sequence(e, {b->X, b->Y});
          if (sub.err) return sub.err;
          sub.value.exit = overflow(sub.value.exit);
          return sub;
        }
        return unsupported(e);
      }
      case NodeKind::ExpressionIndex: {
        if (dynamic()) return unsupported(e);
        auto ix = std::dynamic_pointer_cast<ExpressionIndex>(e);
        return sequence(e, {ix->Element, ix->Index});
      }
      case NodeKind::ExpressionSelect:
        if (dynamic()) return unsupported(e);
        return sequence(e, {std::dynamic_pointer_cast<ExpressionSelect>(e)->Element});
      case NodeKind::Call:
        if (!dynamic()) return unsupported(e);
        return call(std::dynamic_pointer_cast<Call>(e));
      default:
        return unsupported(e);
    }
  }

  // Lays out the callee expression, then the arguments from left to right, then the body of the
  // called function built in line, so that its branches multiply the paths of the caller.
  base::Result<Subgraph> call(const std::shared_ptr<Call>& c) {
    auto callee = expression(c->Function);
    if (callee.err) return callee.err;
    g.attachASTNodeToControlNode(callee.value.entry, c);
    ControlNode* exit = callee.value.exit;
    for (const ExpressionPtr& a : c->Arguments) {
      auto sub = expression(a);
      if (sub.err) return sub.err;
      g.connectControlNodes(exit, sub.value.entry);
      // exit moves to a fresh node after each argument; without arguments it remains the end of
      // the callee expression.
      exit = g.newControlNode();
      g.connectControlNodes(sub.value.exit, exit);
    }
    FunctionLookup found = scope.GetFunction(c->Function);
    if (found.err) return found.err;
    if (found.function == nullptr) return NewInternal(errors::ErrUnknownFunction, c);
    // The root function is in this set from the start, so direct recursion fails here, and so does
    // a second call of the same function. Building a body twice would move its model nodes away
    // from their first graph nodes.
    if (g.analyzedFunctions.count(found.function.get()) != 0) return unsupported(c);
    g.analyzedFunctions.emplace(found.function.get(), found.function);
    // Without a body the call ends after its arguments. The function is already recorded, so
    // another call to it is still refused.
    if (found.function->Body == nullptr) return Subgraph{callee.value.entry, exit};

    g.pushReturns();
    auto body = node(found.function->Body);
    if (body.err) {
      // The level pushed above is removed on failure too, keeping pushes and pops paired.
      g.popReturns();
      return body.err;
    }
    g.connectControlNodes(exit, body.value.entry);
    // Collects the callee's return points and its normal end. A callee of the form "if (c) {
    // return } return" has two return points, so 1 path into the call becomes 2 here. The links
    // must be made before popReturns drops the list.
    ControlNode* after = g.newControlNode();
    for (ControlNode* r : g.currentReturns()) g.connectControlNodes(r, after);
    if (body.value.exit != nullptr) g.connectControlNodes(body.value.exit, after);
    g.popReturns();
    return Subgraph{callee.value.entry, after};
  }
};

void ContractLinearFlow(ControlFlowGraph& graph, ControlNode* root) {
  breadthFirstWalk(root, [&](ControlNode* n) {
    // Repeats until the chain ends: for a to b to c, n is a throughout and takes in b, then c.
    while (n->Out.size() == 1) {
      ControlNode* t = n->Out[0];
      // A node with other predecessors must stay separate, since its path count is a sum over
      // several edges.
      if (t == n || t->In.size() != 1) break;
      auto moved = graph.toAST.find(t);
      if (moved != graph.toAST.end()) {
        // The list is taken out and its entry erased before graph.toAST[n] is used, because that
        // access may insert and rehash, which would invalidate the iterator.
        std::vector<NodePtr> nodes = std::move(moved->second);
        graph.toAST.erase(moved);
        auto& list = graph.toAST[n];
        for (NodePtr& m : nodes) {
          graph.fromAST[m.get()] = n;
          list.push_back(std::move(m));
        }
      }
      auto& returns = graph.currentReturns();
      // A return point that is merged away must from now on name the node that took it in.
      replaceFirst(returns, t, n);
      // Only the key can be merged away. The recorded join has the decision node as a predecessor,
      // and that node has two successors, so join never passes the loop's tests.
      auto branch = graph.branchAfterStatements.find(t);
      if (branch != graph.branchAfterStatements.end()) {
        ControlNode* after = branch->second;
        graph.branchAfterStatements.erase(branch);
        graph.branchAfterStatements[n] = after;
      }
      n->Out = t->Out;
      // The successors must point back at n, or later sums would read the counts of the detached
      // t.
      for (ControlNode* s : n->Out) replaceFirst(s->In, t, n);
      t->In.clear();
      t->Out.clear();
    }
  });
}

ControlFlowGraphResult ConstructControlFlowGraph(Scope& scope, const NodePtr& root, const FunctionPtr& function,
                                                 ControlFlowAnalysisMode mode) {
  // A static graph gets no root function, even when the caller passes one.
  auto graph = std::make_shared<ControlFlowGraph>(mode == isDynamic ? function : nullptr, mode);
  if (mode == isDynamic && function != nullptr) graph->analyzedFunctions.emplace(function.get(), function);

  GraphBuilder builder{scope, *graph};
  auto sub = builder.node(root);
  if (sub.err) return {nullptr, {}, sub.err};
  graph->entry_ = sub.value.entry;

  // The entry has no predecessor, so it is never merged away and entry_ stays valid. Counting
  // comes afterwards because contraction carries no counts over.
  ContractLinearFlow(*graph, graph->entry_);

  if (mode == isDynamic) {
    graph->entry_->DistinctPaths = graph->entry_->ReachablePaths = 1;
    std::vector<ControlNode*> order = computeTopologicalOrdering(graph->entry_);
    // The entry is last in order and keeps its preset 1, as its empty predecessor sum would give
    // 0. With 3 nodes, i takes the values 1 and 0; with one node the loop does not run.
    for (size_t i = order.size() - 1; i-- > 0;) {
      ControlNode* n = order[i];
      n->DistinctPaths = n->ReachablePaths = sumOfPredecessors(n, false);
    }
  }

  ControlFlowGraphResult out;
  walkTree(root, [&](const NodePtr& n) {
    if (graph->fromAST.count(n.get()) != 0) return true;
    // A type that is not attached is skipped together with its children and not reported.
    if (dynamic_cast<const Type*>(n.get()) != nullptr) return false;
    // The walk goes on below a reported node, so unattached nodes inside it are listed as well.
    if (mode == isStatic || graph->insideRootFunction(n.get())) out.unreachableNodes.push_back(n);
    return true;
  });
  out.graph = std::move(graph);
  return out;
}

// ---------------------------------------------------------------------------
// Reachability.

Decrement ControlFlowGraph::decrementReachability(ControlNode* c) {
  Decrement out;
  std::vector<ControlNode*> zero;
  // A saturated count stands for "at least this many": it is never lowered,
  // so nothing below it can be reported unreachable by mistake.
  if (c->ReachablePaths > 0 && c->ReachablePaths != kSaturated) {
    // Take an if without else whose body falls through: decision 1, body 1, join 2. Lowering the
    // body gives body 0 and, by the recount below, join 1, so only the body's model nodes are
    // reported.
    if (--c->ReachablePaths == 0) zero.push_back(c);
    std::vector<ControlNode*> order = computeTopologicalOrdering(c);
    // Starts after c, which is last in order: recounting c from its unchanged predecessors would
    // bring back the path just removed.
    for (size_t i = order.size() - 1; i-- > 0;) {
      ControlNode* n = order[i];
      n->ReachablePaths = sumOfPredecessors(n, true);
      if (n->ReachablePaths == 0) zero.push_back(n);
    }
  }
  for (ControlNode* z : zero) {
    for (const NodePtr& n : ASTNodesOf(z)) {
      // In dynamic mode the graph also holds the bodies of called functions; their nodes are left
      // out of the report.
      if (analysisMode == isStatic || insideRootFunction(n.get())) out.nodes.push_back(n);
    }
  }
  // If c was already at 0, the recount is skipped and the answer is again unreachable, with an
  // empty node list.
  out.unreachable = c->ReachablePaths == 0;
  return out;
}

Decrement ControlFlowGraph::DecrementReachability(const NodePtr& n) {
  if (analysisMode == isStatic) {
    return {false, {}, errors::NewInternalError(errors::ErrInvalidOperation, modeAndNode(analysisMode, n))};
  }
  ControlNode* c = NodeOf(n.get());
  // A null n ends here, and so does code behind a return, which was never attached.
  if (c == nullptr) return {false, {}, NewInternal(errors::ErrMalformedData, n)};
  return decrementReachability(c);
}

Decrement ControlFlowGraph::DecrementReachabilityAfterStatement(const NodePtr& n) {
  if (analysisMode == isStatic) {
    return {false, {}, errors::NewInternalError(errors::ErrInvalidOperation, modeAndNode(analysisMode, n))};
  }
  ControlNode* c = NodeOf(n.get());
  if (c == nullptr) return {false, {}, NewInternal(errors::ErrMalformedData, n)};
  // The key is the graph node, so other model nodes that contraction placed on the decision node
  // lead to the same entry.
  auto it = branchAfterStatements.find(c);
  if (it == branchAfterStatements.end()) return {false, {}, NewInternal(errors::ErrMalformedData, n)};
  // Lowers the node after the statement rather than the decision node, so the body keeps its own
  // count.
  return decrementReachability(it->second);
}

}  // namespace quillmark::model::ast::flow
