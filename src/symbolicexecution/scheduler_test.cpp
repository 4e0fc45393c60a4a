#include "symbolicexecution/scheduler.h"

#include <gtest/gtest.h>

#include "model/ast/test_nodes.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/execution.h"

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

}  // namespace
}  // namespace quillmark::symbolicexecution
