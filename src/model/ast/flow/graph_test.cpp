/*
 * Builds control flow graphs from small hand-made syntax trees and checks the path counts,
 * unreachable nodes and error kinds that come out in the static and dynamic modes. Helper
 * functions assemble blocks, ifs, returns and calls, and one wrapper per mode hands the tree to
 * ConstructControlFlowGraph. Where a test goes on to read a graph, it first asserts that
 * construction gave no error. The decrement tests change the graph they built, so their
 * expectations depend on order: each call starts from the counts the previous one left. Nodes are
 * looked up and compared by pointer, so a test keeps the shared pointer of each node it asks
 * about.
 */
#include "model/ast/flow/graph.h"

#include <gtest/gtest.h>

#include <limits>

#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast::flow {
namespace {

using namespace ast::testing;  // NOLINT

// Moving the elements out leaves the vector's size unchanged, so the empty check after the loop
// still tells whether the caller passed statements. With none, no push_back has touched the list,
// and SetPresent is called on it instead.
StatementBlockPtr Block(std::vector<StatementPtr> list) {
  auto b = std::make_shared<StatementBlock>();
  for (auto& s : list) b->List.push_back(std::move(s));
  if (list.empty()) b->List.SetPresent();
  return b;
}
// Leaving out the last argument gives an if with a null Else, which is the form that has a branch
// after it for DecrementReachabilityAfterStatement to lower.
std::shared_ptr<StatementIf> If(ExpressionPtr cond, StatementPtr body, StatementPtr otherwise = nullptr) {
  auto n = std::make_shared<StatementIf>();
  n->Condition = std::move(cond);
  n->Body = std::move(body);
  n->Else = std::move(otherwise);
  return n;
}
std::shared_ptr<StatementReturn> Ret(std::vector<ExpressionPtr> values) {
  auto n = std::make_shared<StatementReturn>();
  for (auto& v : values) n->Returns.push_back(std::move(v));
  return n;
}
std::shared_ptr<Call> CallOf(ExpressionPtr callee, std::vector<ExpressionPtr> args = {}) {
  auto n = std::make_shared<Call>();
  n->Function = std::move(callee);
  for (auto& a : args) n->Arguments.push_back(std::move(a));
  return n;
}
std::shared_ptr<Function> FuncWithBody(std::string name, StatementBlockPtr body) {
  auto f = Func(std::move(name));
  f->Body = std::move(body);
  return f;
}

// Holds the construction result so that the graph stays alive while a test reads ControlNode
// pointers out of it.
struct Built {
  ControlFlowGraphResult result;
  // Looks the node up by address, so a second Ident with the same name would not be found in its
  // place. A node without a control node fails the test and yields -1, which no expected count
  // equals, instead of dereferencing null. Call it after err was checked, because a rejected
  // dynamic build has a null graph.
  int64_t Paths(const NodePtr& n) const {
    ControlNode* c = result.graph->NodeOf(n.get());
    EXPECT_NE(c, nullptr);
    return c == nullptr ? -1 : c->ReachablePaths;
  }
};

// Dynamic mode receives the function as well as its body; the static wrapper passes null for it.
Built Dynamic(Scope& scope, const std::shared_ptr<Function>& f) {
  return {ConstructControlFlowGraph(scope, f->Body, f, isDynamic)};
}
Built Static(Scope& scope, const NodePtr& body) { return {ConstructControlFlowGraph(scope, body, nullptr, isStatic)}; }

// With nothing to branch on, the entry is also the last node: no outgoing edges, and the single
// path that enters the function.
TEST(ControlFlowGraph, EmptyBodyHasOneNodeWithOnePath) {
  Scope scope = NewScope();
  auto f = FuncWithBody("f", Block({}));
  Built b = Dynamic(scope, f);
  ASSERT_EQ(b.result.err, nullptr);
  ControlNode* entry = b.result.graph->Entry();
  EXPECT_TRUE(entry->Out.empty());
  EXPECT_EQ(entry->DistinctPaths, 1);
  EXPECT_TRUE(b.result.unreachableNodes.empty());
}

TEST(ControlFlowGraph, StaticStatementsAfterReturnAreUnreachable) {
  Scope scope = NewScope();
  {
    auto b = Ident("b");
    Built g = Static(scope, Block({Ret({Ident("a")}), b}));
    ASSERT_EQ(g.result.err, nullptr);
    // The returned expression sits in the return statement itself and stays reachable, so the
    // identifier after it is the one entry.
    ASSERT_EQ(g.result.unreachableNodes.size(), 1U);
    EXPECT_EQ(g.result.unreachableNodes[0], b);
  }
  {
    // The literal's type is not listed.
    auto b = Ident("b");
    auto one = Lit("1");
    auto add = Bin("+", b, one);
    Built g = Static(scope, Block({Ret({Ident("a")}), add}));
    ASSERT_EQ(g.result.err, nullptr);
    // The order is part of the expectation: the operator expression comes first, then its operands
    // from left to right.
    EXPECT_EQ(g.result.unreachableNodes, (std::vector<NodePtr>{add, b, one}));
  }
}

TEST(ControlFlowGraph, StaticIfWithReturningBranches) {
  Scope scope = NewScope();
  auto after = Ident("after");
  // Both ways through the if return, so no path arrives at the statement behind it.
  Built both = Static(scope, Block({If(Ident("c"), Block({Ret({})}), Block({Ret({})})), after}));
  ASSERT_EQ(both.result.err, nullptr);
  EXPECT_EQ(both.result.unreachableNodes, (std::vector<NodePtr>{after}));

  // Without an else, the path where the condition is false skips the return and keeps the
  // following statement reachable.
  Built one = Static(scope, Block({If(Ident("c"), Block({Ret({})})), Ident("after")}));
  ASSERT_EQ(one.result.err, nullptr);
  EXPECT_TRUE(one.result.unreachableNodes.empty());
}

TEST(ControlFlowGraph, KindsAcceptedOnlyInOneMode) {
  Scope scope = NewScope();
  auto callee = FuncWithBody("g", Block({}));
  // The callee has to be in the scope for the dynamic call case to succeed; a name that is not
  // there ends in ErrUnknownFunction instead.
  scope.Add("g", callee);
  auto index = std::make_shared<ExpressionIndex>();
  index->Element = Ident("a");
  index->Index = Lit("0");
  auto select = std::make_shared<ExpressionSelect>();
  select->Element = Ident("s");
  select->Selector = "f";
  struct Case {
    std::string name;
    ExpressionPtr e;
    bool staticOK;
    bool dynamicOK;
  };
  // Each row gives the expected outcome for static mode, then for dynamic mode. The negation row
  // is accepted by both, and the remainder and logical-and rows by neither.
  std::vector<Case> cases = {
      {"call", CallOf(Ident("g")), false, true},
      {"index", index, true, false},
      {"select", select, true, false},
      {"deref", Un("*", Ident("p")), true, false},
      {"address-of", Un("&", Ident("p")), true, false},
      {"nil check", Un("is_nil", Ident("p")), true, false},
      {"not", Un("!", Ident("p")), true, true},
      {"remainder", Bin("%", Ident("a"), Ident("b")), false, false},
      {"and", Bin("&&", Ident("a"), Ident("b")), false, false},
  };
  for (const auto& c : cases) {
    // Both modes get the same body, so a differing outcome comes from the mode and not from the
    // tree.
    auto f = FuncWithBody("f", Block({c.e}));
    Built s = Static(scope, f->Body);
    EXPECT_EQ(s.result.err == nullptr, c.staticOK) << c.name;
    if (!c.staticOK) {
      EXPECT_TRUE(errors::ContainsError(s.result.err, errors::ErrUnsupportedASTNode)) << c.name;
    }
    Built d = Dynamic(scope, f);
    EXPECT_EQ(d.result.err == nullptr, c.dynamicOK) << c.name;
    if (!c.dynamicOK) {
      EXPECT_TRUE(errors::ContainsError(d.result.err, errors::ErrUnsupportedASTNode)) << c.name;
      // A rejected dynamic build returns no partial graph.
      EXPECT_EQ(d.result.graph, nullptr);
    }
  }
}

TEST(ControlFlowGraph, DynamicUnsupportedConstructs) {
  Scope scope = NewScope();
  auto g = FuncWithBody("g", Block({}));
  scope.Add("g", g);
  auto rec = Func("rec");
  // The body calls its own function, so expanding the call from root would meet rec again inside
  // rec.
  rec->Body = Block({CallOf(Ident("rec"))});
  scope.Add("rec", rec);
  auto root = Func("root");
  scope.Add("root", root);

  auto mapDecl = std::make_shared<StatementDeclaration>();
  mapDecl->Name.push_back("m");
  auto mapType = std::make_shared<TypeMap>();
  mapType->KeyType = Int32();
  mapType->ValueType = Int32();
  mapDecl->Type.push_back(mapType);
  auto throwStmt = std::make_shared<Throw>();
  throwStmt->Expression = Ident("e");

  struct Case {
    std::string name;
    StatementBlockPtr body;
  };
  // A single call to g is accepted elsewhere in these tests, so in the first row it is the
  // repeated call to the same function that is refused. The root call row names the very function
  // whose graph is being built.
  std::vector<Case> cases = {
      {"second call", Block({CallOf(Ident("g")), CallOf(Ident("g"))})},
      {"recursion", Block({CallOf(Ident("rec"))})},
      {"root call", Block({CallOf(Ident("root"))})},
      {"loop", Block({std::make_shared<StatementLoop>()})},
      {"switch", Block({std::make_shared<StatementSwitch>()})},
      {"throw", Block({throwStmt})},
      {"nested block", Block({Block({})})},
      {"map declaration", Block({mapDecl})},
  };
  for (const auto& c : cases) {
    // The function registered in the scope as root is reused with each case's body, which lets the
    // root call row refer back to the function under construction.
    root->Body = c.body;
    Built d = Dynamic(scope, root);
    EXPECT_TRUE(errors::ContainsError(d.result.err, errors::ErrUnsupportedASTNode)) << c.name;
    EXPECT_EQ(d.result.graph, nullptr) << c.name;
  }
  // The map-typed declaration names the map type; a block-level statement the block.
  root->Body = Block({mapDecl});
  auto mapErr = base::As<errors::InternalError>(Dynamic(scope, root).result.err);
  ASSERT_NE(mapErr, nullptr);
  EXPECT_NE(PrettyFormat(mapErr->Data()).find("TypeMap"), std::string::npos);

  // A callee missing from the scope is reported as an unknown function, apart from the
  // unsupported-node error of the rows above.
  root->Body = Block({CallOf(Ident("unknown"))});
  EXPECT_TRUE(errors::ContainsError(Dynamic(scope, root).result.err, errors::ErrUnknownFunction));
}

TEST(ControlFlowGraph, PathCountsAlongIfsAndDecrements) {
  Scope scope = NewScope();
  auto s1 = Ident("s1");
  auto s2 = Ident("s2");
  auto if1 = If(Ident("c1"), Block({s1}));
  auto if2 = If(Ident("c2"), Block({s2}));
  auto f = FuncWithBody("f", Block({if1, if2}));
  Built b = Dynamic(scope, f);
  ASSERT_EQ(b.result.err, nullptr);
  ControlFlowGraph& g = *b.result.graph;
  ControlNode* entry = g.Entry();
  ControlNode* afterFirst = g.NodeOf(if2.get());  // the join of if1 holds if2's decision
  // The map is keyed by the node that holds an if's decision and gives the node where both ways
  // meet again. Here that is the node behind if2, which no statement of the body can be used to
  // look up.
  ControlNode* last = g.branchAfterStatements.at(afterFirst);
  EXPECT_EQ(entry->DistinctPaths, 1);
  EXPECT_EQ(b.Paths(s1), 1);
  EXPECT_EQ(afterFirst->DistinctPaths, 2);
  EXPECT_EQ(b.Paths(s2), 2);
  // Each if without an else doubles the count: 1 path enters if1, 1 + 1 = 2 meet behind it, the
  // body of if2 sees those 2, and 2 + 2 = 4 meet behind if2.
  EXPECT_EQ(last->DistinctPaths, 4);

  // The false branch of the first if is ruled out once.
  Decrement d = g.DecrementReachabilityAfterStatement(if1);
  ASSERT_EQ(d.err, nullptr);
  EXPECT_FALSE(d.unreachable);
  EXPECT_TRUE(d.nodes.empty());
  EXPECT_EQ(afterFirst->ReachablePaths, 1);
  EXPECT_EQ(b.Paths(s2), 1);
  EXPECT_EQ(last->ReachablePaths, 2);
  EXPECT_EQ(afterFirst->DistinctPaths, 2);

  // The body of the first if has one path: lowering it leaves the body
  // unreachable. The node after the if is recomputed from its predecessors
  // (the body, now 0, and the decision node, 1), which undoes its earlier
  // direct decrement.
  d = g.DecrementReachability(s1);
  ASSERT_EQ(d.err, nullptr);
  EXPECT_TRUE(d.unreachable);
  EXPECT_EQ(d.nodes, (std::vector<NodePtr>{if1->Body, s1}));
  EXPECT_EQ(afterFirst->ReachablePaths, 1);
  EXPECT_EQ(last->ReachablePaths, 2);

  // Lowering a node already at 0 still reports it unreachable but lists no nodes, so a caller
  // collecting the lists gets each node once.
  d = g.DecrementReachability(s1);
  ASSERT_EQ(d.err, nullptr);
  EXPECT_TRUE(d.unreachable);
  EXPECT_TRUE(d.nodes.empty());
}

TEST(ControlFlowGraph, OverflowSplitDoublesPaths) {
  Scope scope = NewScope();
  auto x = Ident("x");
  auto add = Bin("+", x, Lit("1"));
  auto after = Ident("after");
  auto f = FuncWithBody("f", Block({add, after}));
  Built b = Dynamic(scope, f);
  ASSERT_EQ(b.result.err, nullptr);
  ControlNode* before = b.result.graph->NodeOf(add.get());
  EXPECT_EQ(before->DistinctPaths, 1);
  // The addition can overflow or not, so its node gets two successors with 1 path each, and they
  // meet again as 1 + 1 = 2 at the next statement.
  ASSERT_EQ(before->Out.size(), 2U);
  EXPECT_EQ(before->Out[0]->DistinctPaths, 1);
  EXPECT_EQ(before->Out[1]->DistinctPaths, 1);
  EXPECT_EQ(b.Paths(after), 2);

  // Static mode adds no split.
  Built s = Static(scope, f->Body);
  ASSERT_EQ(s.result.err, nullptr);
  // The addition and the statement after it share the entry node in static mode.
  EXPECT_EQ(s.result.graph->Entry()->Out.size(), 0U);
}

TEST(ControlFlowGraph, DecrementFailures) {
  Scope scope = NewScope();
  auto x = Ident("x");
  auto body = Block({Ret({}), x});
  Built s = Static(scope, body);
  ASSERT_EQ(s.result.err, nullptr);
  // Path counts can be lowered on dynamic graphs; both decrement calls on a static one return
  // ErrInvalidOperation.
  EXPECT_TRUE(errors::ContainsError(s.result.graph->DecrementReachability(body).err, errors::ErrInvalidOperation));
  EXPECT_TRUE(errors::ContainsError(s.result.graph->DecrementReachabilityAfterStatement(body).err,
                                    errors::ErrInvalidOperation));

  auto condition = Ident("c");
  auto ifElse = If(condition, Block({}), Block({}));
  auto f = FuncWithBody("f", Block({ifElse, Ret({}), x}));
  Built d = Dynamic(scope, f);
  ASSERT_EQ(d.result.err, nullptr);
  EXPECT_EQ(d.result.unreachableNodes, (std::vector<NodePtr>{x}));
  // This node was unreachable from construction on and gives an error, unlike a node that earlier
  // decrements brought down to 0.
  EXPECT_TRUE(errors::ContainsError(d.result.graph->DecrementReachability(x).err, errors::ErrMalformedData));
  // An if with an else has no branch after it.
  EXPECT_TRUE(
      errors::ContainsError(d.result.graph->DecrementReachabilityAfterStatement(ifElse).err, errors::ErrMalformedData));
  // The failed calls leave the entry's count as it was.
  EXPECT_EQ(d.result.graph->Entry()->ReachablePaths, 1);
}

TEST(ControlFlowGraph, CallExpansionKeepsCalleeNodesOutOfResults) {
  Scope scope = NewScope();
  auto inCallee = Ident("inside");
  auto deadInCallee = Ident("dead");
  // The callee has two live returns, one inside the if and one behind it, followed by a statement
  // that neither way reaches.
  auto g = FuncWithBody("g", Block({If(Ident("c"), Block({Ret({inCallee})})), Ret({}), deadInCallee}));
  scope.Add("g", g);
  auto call = CallOf(Ident("g"), {Ident("arg")});
  auto after = Ident("after");
  auto f = FuncWithBody("f", Block({call, after}));
  Built b = Dynamic(scope, f);
  ASSERT_EQ(b.result.err, nullptr);
  // The callee's own dead code is not the root function's.
  EXPECT_TRUE(b.result.unreachableNodes.empty());
  // Two ways out of g: both returns meet after the call.
  EXPECT_EQ(b.Paths(after), 2);
  EXPECT_EQ(b.result.graph->scopedReturns.size(), 1U);

  // Ruling out the only path into the callee's branch returns no callee nodes.
  Decrement d = b.result.graph->DecrementReachability(inCallee);
  ASSERT_EQ(d.err, nullptr);
  EXPECT_TRUE(d.unreachable);
  // The lowered node belongs to g and not to the root function, so the list stays empty even
  // though unreachable is true. The count in the caller still falls from 2 to 1.
  EXPECT_TRUE(d.nodes.empty());
  EXPECT_EQ(b.Paths(after), 1);
}

TEST(ControlFlowGraph, PathCountsSaturateInsteadOfOverflowing) {
  Scope scope = NewScope();
  auto first = Ident("first");
  auto firstBody = Block({first});
  std::vector<StatementPtr> list{If(Ident("c"), firstBody)};
  // Together with the first if this makes 71 doublings. The true count of 2^71 is beyond the
  // int64_t maximum of 2^63 - 1, so the counts have to stick at that limit.
  for (int i = 0; i < 70; ++i) list.push_back(If(Ident("c"), Block({Ident("s")})));
  auto last = Ident("last");
  list.push_back(last);
  auto f = FuncWithBody("f", Block(list));
  Built b = Dynamic(scope, f);
  ASSERT_EQ(b.result.err, nullptr);
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  EXPECT_EQ(b.Paths(last), kMax);
  // A sum that wrapped around would show up here as zero or a negative count.
  for (const auto& [node, c] : b.result.graph->fromAST) EXPECT_GT(c->DistinctPaths, 0);

  // Ruling out the one path through the first body cannot make the saturated
  // tail unreachable.
  Decrement d = b.result.graph->DecrementReachability(first);
  ASSERT_EQ(d.err, nullptr);
  EXPECT_TRUE(d.unreachable);
  EXPECT_EQ(d.nodes, (std::vector<NodePtr>{firstBody, first}));
  // A saturated count no longer tells how many paths there are, so taking one away must not bring
  // it closer to 0.
  EXPECT_EQ(b.Paths(last), kMax);
  // Nor can lowering a saturated node itself.
  for (int i = 0; i < 3; ++i) {
    d = b.result.graph->DecrementReachability(last);
    ASSERT_EQ(d.err, nullptr);
    EXPECT_FALSE(d.unreachable);
    EXPECT_TRUE(d.nodes.empty());
  }
}

}  // namespace
}  // namespace quillmark::model::ast::flow
