#include "symbolicexecution/scheduler.h"

#include <gtest/gtest.h>

#include "model/ast/test_nodes.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/execution.h"
#include "symbolicexecution/loop.h"

namespace quillmark::symbolicexecution {
namespace {

using model::ast::testing::RaisesWith;

// A path named by its entry frame's node, with `iterations` loop iterations
// made in an open loop.
std::unique_ptr<Path> named(const std::string& name, int iterations = 0) {
  auto p = NewPath(model::ast::NewScope());
  p->entryPoint = std::make_shared<PathItem>();
  p->entryPoint->Node = model::ast::testing::Ident(name);
  if (iterations > 0) p->metrics.LoopOpen();
  for (int i = 0; i < iterations; ++i) p->metrics.LoopIteration();
  return p;
}

std::string nameOf(const std::unique_ptr<Path>& p) {
  if (p == nullptr) return "<none>";
  return std::dynamic_pointer_cast<model::ast::Identifier>(p->entryPoint->Node)->Name;
}

TEST(FIFO, TakesPathsInOrderOfQueuing) {
  auto q = NewFIFO();
  EXPECT_EQ(q->NextPath(), nullptr);
  EXPECT_EQ(q->Length(), 0u);
  q->AddPath(named("A"));
  q->AddPath(named("B"));
  EXPECT_EQ(nameOf(q->NextPath()), "A");
  q->AddPath(named("C"));
  EXPECT_EQ(q->Length(), 2u);
  EXPECT_EQ(nameOf(q->NextPath()), "B");
  EXPECT_EQ(nameOf(q->NextPath()), "C");
  EXPECT_EQ(q->NextPath(), nullptr);
  q->AddPath(named("D"));
  EXPECT_EQ(nameOf(q->NextPath()), "D");
  EXPECT_TRUE(RaisesWith([&] { q->AddPath(nullptr); }, model::errors::ErrPathIsEmpty));
}

TEST(PriorityQueue, HighestFitnessFirstAndEarliestAmongEquals) {
  struct Case {
    std::vector<std::pair<std::string, int>> queued;  // name, loop iterations
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {{{"A", 0}, {"B", 0}, {"C", 0}}, {"A", "B", "C"}},
      {{{"A", 2}, {"B", 0}}, {"B", "A"}},
      {{{"A", 1}, {"B", 0}, {"C", 0}}, {"B", "C", "A"}},
      {{{"A", 3}, {"B", 1}, {"C", 3}, {"D", 0}, {"E", 1}}, {"D", "B", "E", "A", "C"}},
  };
  for (const auto& c : cases) {
    quillmarkExecution ex;
    auto scope = model::ast::NewScope();
    auto q = defaultScheduler(ex, scope, nullptr);
    for (const auto& [name, iterations] : c.queued) q->AddPath(named(name, iterations));
    EXPECT_EQ(q->Length(), c.queued.size());
    std::vector<std::string> order;
    for (auto p = q->NextPath(); p != nullptr; p = q->NextPath()) order.push_back(nameOf(p));
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(q->Length(), 0u);
  }
}

TEST(PriorityQueue, InterleavedAddsKeepTheOrder) {
  auto q = NewPriorityQueue(NewFitnessHeuristic(nullptr));
  q->AddPath(named("A", 1));
  q->AddPath(named("B"));
  EXPECT_EQ(nameOf(q->NextPath()), "B");
  q->AddPath(named("C", 1));
  q->AddPath(named("D"));
  EXPECT_EQ(nameOf(q->NextPath()), "D");
  EXPECT_EQ(nameOf(q->NextPath()), "A");
  EXPECT_EQ(nameOf(q->NextPath()), "C");
  EXPECT_EQ(q->NextPath(), nullptr);
}

TEST(FitnessHeuristic, LowersByTenPerOpenIteration) {
  FitnessHeuristic h(nullptr);
  EXPECT_EQ(h.Fitness(*named("A")), 0);
  EXPECT_EQ(h.Fitness(*named("A", 2)), -20);
}

// A branch of the explored function whose two outcomes no test has shown.
model::ast::NodePtr pendingBranch(quillmarkExecution& ex, const std::string& name) {
  auto branch = model::ast::testing::Ident(name);
  ex.coverage.nodeCoverages[branch] = NodeCoverageTrue | NodeCoverageFalse;
  ex.coverage.nodeCoveragePending[branch] = true;
  return branch;
}

// A path that has just taken an outcome no test has shown and no other path
// holds goes first, and keeps the lead while it holds it; the outcome is
// free again once its holder ends, and counts no more once a test showed it.
TEST(FitnessHeuristic, PathsThatReachNewCodeGoFirst) {
  quillmarkExecution ex;
  auto scope = model::ast::NewScope();
  auto branch = pendingBranch(ex, "branch");
  auto q = defaultScheduler(ex, scope, nullptr);
  auto covering = [&](const std::string& name, NodeCoverage outcome) {
    auto p = named(name);
    p->Cover(branch, outcome);
    return p;
  };

  q->AddPath(named("old"));
  q->AddPath(covering("A", NodeCoverageTrue));
  q->AddPath(covering("B", NodeCoverageTrue));   // A holds the true side
  q->AddPath(covering("C", NodeCoverageFalse));  // the false side is new
  auto a = q->NextPath();
  EXPECT_EQ(nameOf(a), "A");
  // A goes on without new outcomes: it stays ahead of the older paths
  // without a claim, behind those queued before it with one.
  q->AddPath(std::move(a));
  EXPECT_EQ(nameOf(q->NextPath()), "C");
  EXPECT_EQ(nameOf(q->NextPath()), "A");  // and ends here
  // A ended without a test: the true side can be claimed again.
  q->AddPath(covering("D", NodeCoverageTrue));
  EXPECT_EQ(nameOf(q->NextPath()), "D");
  // A test showed the false side: a path taking it is not ahead.
  ex.coverage.updateCoverageForNode(branch, NodeCoverageFalse);
  q->AddPath(covering("E", NodeCoverageFalse));
  EXPECT_EQ(nameOf(q->NextPath()), "old");
  EXPECT_EQ(nameOf(q->NextPath()), "B");
  EXPECT_EQ(nameOf(q->NextPath()), "E");
  EXPECT_EQ(q->NextPath(), nullptr);
}

// Paths that convert the case of a text they do not fix (slow queries) wait
// behind the others, loops and all, but take every fourth turn; one that
// shows new code goes before those that show none either way.
TEST(PriorityQueue, PathsThatConvertATextsCaseTakeEveryFourthTurn) {
  static_assert(PriorityQueue::SlowTurn == 4);
  quillmarkExecution ex;
  auto scope = model::ast::NewScope();
  auto branch = pendingBranch(ex, "branch");
  auto q = defaultScheduler(ex, scope, nullptr);
  auto converting = [](const std::string& name) {
    auto p = named(name);
    p->convertsTextCase = true;
    return p;
  };
  auto leading = converting("leading");
  leading->Cover(branch, NodeCoverageTrue);

  q->AddPath(converting("c1"));
  q->AddPath(converting("c2"));
  q->AddPath(named("f1", 3));
  q->AddPath(std::move(leading));
  for (const char* name : {"f2", "f3", "f4"}) q->AddPath(named(name));
  EXPECT_EQ(q->Length(), 7U);
  std::vector<std::string> order;
  while (auto p = q->NextPath()) order.push_back(nameOf(p));
  EXPECT_EQ(order, (std::vector<std::string>{"leading", "f2", "f3", "c1", "f4", "f1", "c2"}));
  // A clone keeps the mark.
  EXPECT_TRUE(converting("x")->Clone()->convertsTextCase);
}

// The code of a callee that runs only through its callers (a private
// method) leads like the function's own, without becoming open coverage of
// the function; the code of a callee explored on its own does not lead.
TEST(FitnessHeuristic, NewCodeOfHelpersGoesFirst) {
  quillmarkExecution ex;
  auto scope = model::ast::NewScope();
  auto helper = model::ast::testing::Ident("helper");
  auto other = model::ast::testing::Ident("other");
  ASSERT_EQ(ex.coverage.initHelperNodeCoverages(scope, helper), nullptr);
  ASSERT_EQ(ex.coverage.initNodeCoverages(scope, other, false), nullptr);
  EXPECT_TRUE(ex.coverage.nodeCoveragePending.empty());
  EXPECT_TRUE(ex.coverage.nodeCoverageOfHelpers.contains(helper));
  EXPECT_FALSE(ex.coverage.nodeCoverageOfHelpers.contains(other));
  auto q = defaultScheduler(ex, scope, nullptr);
  auto covering = [](const std::string& name, const model::ast::NodePtr& node) {
    auto p = named(name);
    p->Cover(node, NodeCoverageTrue);
    return p;
  };
  q->AddPath(named("old"));
  q->AddPath(covering("O", other));
  q->AddPath(covering("H", helper));
  EXPECT_EQ(nameOf(q->NextPath()), "H");
  EXPECT_EQ(nameOf(q->NextPath()), "old");
  // Shown by a test: the helper's code leads no more.
  ex.coverage.updateCoverageForNode(helper, NodeCoverageTrue);
  q->AddPath(covering("H2", helper));
  EXPECT_EQ(nameOf(q->NextPath()), "O");
  EXPECT_EQ(nameOf(q->NextPath()), "H2");
}

// A path that iterates further in a loop without reaching new code loses
// its lead, so that it does not run the loop on ahead of every other path.
TEST(FitnessHeuristic, RepeatingALoopEndsTheLead) {
  quillmarkExecution ex;
  auto scope = model::ast::NewScope();
  auto body = model::ast::testing::Ident("body");
  ex.coverage.nodeCoverages[body] = NodeCoverageTrue;
  ex.coverage.nodeCoveragePending[body] = true;
  auto q = defaultScheduler(ex, scope, nullptr);
  auto looping = named("looping", 1);
  looping->Cover(body, NodeCoverageTrue);
  q->AddPath(named("other", 1));
  q->AddPath(std::move(looping));
  looping = q->NextPath();
  EXPECT_EQ(nameOf(looping), "looping");
  looping->metrics.LoopIteration();
  q->AddPath(std::move(looping));
  EXPECT_EQ(nameOf(q->NextPath()), "other");
  EXPECT_EQ(nameOf(q->NextPath()), "looping");
}

// A path that reaches new code deep in loops gets no lead: run on ahead, it
// could reach the loop limit, which ends the whole exploration, before the
// shallower paths have ended.
TEST(FitnessHeuristic, NewCodeDeepInLoopsGivesNoLead) {
  quillmarkExecution ex;
  auto scope = model::ast::NewScope();
  auto branch = pendingBranch(ex, "branch");
  auto q = defaultScheduler(ex, scope, nullptr);
  auto deep = named("deep", FitnessHeuristic::NewCodeLoopLimit);
  deep->Cover(branch, NodeCoverageTrue);
  auto shallow = named("shallow", FitnessHeuristic::NewCodeLoopLimit - 1);
  shallow->Cover(branch, NodeCoverageFalse);
  q->AddPath(named("other", 1));
  q->AddPath(std::move(deep));
  q->AddPath(std::move(shallow));
  EXPECT_EQ(nameOf(q->NextPath()), "shallow");
  EXPECT_EQ(nameOf(q->NextPath()), "other");
  EXPECT_EQ(nameOf(q->NextPath()), "deep");
}

// A path that reached new code in a loop's body and forks at the loop's
// condition: the side that leaves the loop holds the same claims and goes
// ahead of the older paths, the side that runs the body again falls behind
// them. A clone made anywhere else holds nothing.
TEST(FitnessHeuristic, TheSideThatLeavesALoopKeepsTheLead) {
  quillmarkExecution ex;
  auto scope = model::ast::NewScope();
  auto branch = pendingBranch(ex, "branch");
  auto q = defaultScheduler(ex, scope, nullptr);
  auto body = named("body", 1);
  body->Cover(branch, NodeCoverageTrue);
  q->AddPath(named("old"));
  q->AddPath(std::move(body));
  body = q->NextPath();
  ASSERT_EQ(nameOf(body), "body");
  ASSERT_NE(body->claims, nullptr);
  EXPECT_EQ(ex.clone(*body)->claims, nullptr);

  auto loop = std::make_shared<PathItem>();
  loop->Node = std::make_shared<model::ast::StatementLoop>();
  loop->Phase = LoopPhaseConditionDecision;
  body->entryPoint = childFrame(loop, model::ast::testing::Ident("leaving"));
  auto leaving = ex.clone(*body);
  EXPECT_EQ(leaving->claims, body->claims);
  leaving->metrics.LoopClose();
  body->entryPoint = childFrame(loop, model::ast::testing::Ident("again"));
  body->metrics.LoopIteration();
  q->AddPath(std::move(body));
  q->AddPath(std::move(leaving));
  EXPECT_EQ(nameOf(q->NextPath()), "leaving");
  EXPECT_EQ(nameOf(q->NextPath()), "old");
  EXPECT_EQ(nameOf(q->NextPath()), "again");
}

}  // namespace
}  // namespace quillmark::symbolicexecution
