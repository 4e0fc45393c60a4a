// Returns, breaks, continues and fallthroughs of whole Go functions, explored
// with the real translation and z3; each test's expected value is what Go
// computes for the test's inputs.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "symbolicexecution/test_explore.h"

namespace quillmark::symbolicexecution {
namespace {

std::string literal(const model::ast::ExpressionPtr& e) {
  auto lit = std::dynamic_pointer_cast<model::ast::Literal>(e);
  return lit != nullptr ? lit->Value : "<not a literal>";
}

// Every test of r has one integer argument and returns want(argument).
void expectResults(const testing::Explored& r, const std::function<int64_t(int64_t)>& want, size_t minTests) {
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  for (const auto& p : r.problems) ADD_FAILURE() << p->Message();
  EXPECT_GE(r.tests.size(), minTests);
  for (const auto& t : r.tests) {
    ASSERT_EQ(t->Data.Arguments.size(), 1u);
    ASSERT_NE(t->Result, nullptr);
    ASSERT_EQ(t->Result->Data.ReturnArguments.size(), 1u);
    const int64_t x = std::stoll(literal(t->Data.Arguments[0]));
    EXPECT_EQ(literal(t->Result->Data.ReturnArguments[0]), std::to_string(want(x))) << "x = " << x;
  }
}

TEST(StepExplore, ReturnsInNestedBlocksAndInACallee) {
  auto r = testing::exploreGo(testing::fixture("steps.go"), "NestedReturns");
  expectResults(
      r,
      [](int64_t x) -> int64_t {
        if (x < -3) return 1;
        return (x > 5 ? x - 5 : 0) + 2;
      },
      2);
}

TEST(StepExplore, BreakEndsTheSwitchAndContinuePassesIt) {
  // About 120 solver queries: 10 s alone in the sanitizer build, several times
  // that while the whole suite runs in parallel.
  auto r = testing::exploreGo(testing::fixture("steps.go"), "BreakAndContinue");
  expectResults(
      r,
      [](int64_t n) -> int64_t {
        int64_t s = 0;
        for (int64_t i = 0; i < 3; i++) {
          if (i == n) continue;
          s += 10 + i;
        }
        return s;
      },
      2);
}

TEST(StepExplore, FallthroughInTheFirstAndTheLastCase) {
  auto r = testing::exploreGo(testing::fixture("steps.go"), "FallthroughEnds");
  expectResults(
      r,
      [](int64_t x) -> int64_t {
        switch (x) {
          case 1:
            return 11;
          case 2:
            return 10;
          case 3:
            return 1100;
          default:
            return 1000;
        }
      },
      4);
}

TEST(StepExplore, FunctionWithoutReturnRunsToItsEnd) {
  auto r = testing::exploreGo(testing::fixture("steps.go"), "NoResult");
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  for (const auto& p : r.problems) ADD_FAILURE() << p->Message();
  EXPECT_GE(r.tests.size(), 2u);
  for (const auto& t : r.tests) {
    ASSERT_NE(t->Result, nullptr);
    EXPECT_TRUE(t->Result->Data.ReturnArguments.empty());
    EXPECT_FALSE(t->Result->HasProblems());
  }
}

TEST(StepExplore, MethodWithoutReceiverName) {
  auto r = testing::exploreGo(testing::fixture("steps.go"), "Unnamed.M");
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  for (const auto& p : r.problems) ADD_FAILURE() << p->Message();
  EXPECT_GE(r.tests.size(), 2u);
  for (const auto& t : r.tests) EXPECT_NE(t->Data.Receiver, nullptr);
}

}  // namespace
}  // namespace quillmark::symbolicexecution
