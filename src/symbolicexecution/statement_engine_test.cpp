// Statements on whole Go functions, with the real translation and z3. Every
// expectation is what Go computes on the inputs the test found.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "model/ast/kinds.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/test_explore.h"

namespace quillmark::symbolicexecution {
namespace {

namespace ast = model::ast;
namespace errors = model::errors;
using Test = std::shared_ptr<model::ProjectTest>;

using testing::literalText;
int64_t arg(const Test& t, size_t i) { return std::stoll(literalText(t->Data.Arguments.at(i))); }
int64_t returned(const Test& t, size_t i) { return std::stoll(literalText(t->Result->Data.ReturnArguments.at(i))); }
bool hasAnyProblem(const Test& t) { return t->Result != nullptr && !t->Result->Problems.empty(); }

bool isLoopDepthProblem(const base::ErrorPtr& err) {
  auto p = std::dynamic_pointer_cast<const errors::Problem>(err);
  return p != nullptr && p->Text == errors::RuntimeExceptionMaxLoopDepthReached &&
         p->Severity == errors::ProblemSeverityWarning;
}

// Explores the function name of statements.go.
#define EXPLORE(var, name)                                               \
  auto var = testing::exploreGo(testing::fixture("statements.go"), name); \
  ASSERT_EQ(var.err, nullptr) << var.err->Message()

// The inner loop runs once per round of the outer one and is left through
// its condition each time; the outer loop still reaches the iteration limit
// at its 31st round. (Every condition is a solver question, so this takes a
// while under the sanitizers.)
TEST(EngineStatements, NestedLoopsAreBoundedPerLoop) {
  auto r = testing::exploreGo(testing::fixture("statements.go"), "Nested");
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  bool limit = false;
  for (const auto& p : r.problems) limit = limit || isLoopDepthProblem(p);
  EXPECT_TRUE(limit);
  EXPECT_TRUE(r.tests.empty());
}

// for i := 0; i < len(a); i++ over a slice is run by the simple-loop
// shortcut: each test's slice has the length the committed count gave.
TEST(EngineStatements, SimpleLoopOverASlice) {
  EXPLORE(r, "Find");
  ASSERT_NE(r.symbolMetrics, nullptr);
  EXPECT_EQ(r.symbolMetrics->OptimizedLoops, 1U);
  EXPECT_EQ(r.symbolMetrics->NonOptimizedLoops, 0U);
  bool found = false;
  bool missing = false;
  for (const auto& t : r.tests) {
    if (hasAnyProblem(t)) continue;
    auto a = std::dynamic_pointer_cast<ast::LiteralComposite>(t->Data.Arguments.at(0));
    const int64_t x = arg(t, 1);
    int64_t want = -1;
    if (a != nullptr) {
      for (size_t i = 0; i < a->Values.size(); ++i) {
        if (std::stoll(literalText(a->Values[i])) == x) {
          want = static_cast<int64_t>(i);
          break;
        }
      }
    }
    EXPECT_EQ(returned(t, 0), want);
    found = found || want >= 0;
    missing = missing || want < 0;
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(missing);
}

// Go: case 1 falls through into the default clause, which stands before
// case 2; the default clause itself falls through into case 3.
TEST(EngineStatements, SwitchWithDefaultNotLastAndFallthrough) {
  EXPLORE(r, "Classify");
  auto classify = [](int64_t x) {
    switch (x) {
      case 1:
        return 111;
      case 2:
        return 20;
      case 3:
        return 1;
      default:
        return 101;
    }
  };
  bool seen[4] = {false, false, false, false};
  for (const auto& t : r.tests) {
    ASSERT_FALSE(hasAnyProblem(t));
    const int64_t x = arg(t, 0);
    EXPECT_EQ(returned(t, 0), classify(x)) << x;
    seen[x >= 1 && x <= 3 ? x : 0] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
}

// A switch over a value that can take most of its case numbers, one of
// them ruled out by a condition: every case that can be taken gives its
// test, with the value Go returns, and the one that cannot gives none.
TEST(EngineStatements, SwitchOverANarrowedSubjectGivesEachCaseItsTest) {
  EXPLORE(r, "Grade");
  auto grade = [](int64_t x) -> int64_t {
    if (x < 2) return -1;
    switch (x) {
      case 2:
      case 3:
        return 10;
      case 4:
        return 20;
      case 5:
        return 30;
      case 6:
        return 40;
      case 7:
        return 50;
      default:
        return 0;
    }
  };
  std::set<int64_t> seen;
  for (const auto& t : r.tests) {
    ASSERT_FALSE(hasAnyProblem(t));
    const int64_t x = arg(t, 0);
    EXPECT_EQ(returned(t, 0), grade(x)) << x;
    seen.insert(returned(t, 0));
  }
  EXPECT_EQ(seen, (std::set<int64_t>{-1, 0, 10, 20, 30, 40, 50}));
}

TEST(EngineStatements, LabelledBranchesAreRefusedByTheTranslation) {
  auto r = testing::exploreGo(testing::fixture("statements.go"), "Outer");
  // The model has no labels: the function is not explored, and nothing
  // crashes.
  EXPECT_TRUE(r.tests.empty());
}

TEST(EngineStatements, MultipleAssignmentSwapsAndSpreadsResults) {
  EXPLORE(r, "Swap");
  ASSERT_FALSE(r.tests.empty());
  for (const auto& t : r.tests) {
    ASSERT_FALSE(hasAnyProblem(t));
    const int64_t a = arg(t, 0);
    const int64_t b = arg(t, 1);
    EXPECT_EQ(returned(t, 0), b);
    EXPECT_EQ(returned(t, 1), a);
    EXPECT_EQ(returned(t, 2), b / 3);
    EXPECT_EQ(returned(t, 3), b % 3);
  }
}

// (The translation takes neither the address of a local nor a store
// through "*p" yet; stores through pointers are shown on model fixtures.)
TEST(EngineStatements, StoresThroughFieldAndSliceIndex) {
  EXPLORE(r, "Stores");
  bool stored = false;
  for (const auto& t : r.tests) {
    if (hasAnyProblem(t)) continue;
    const int64_t x = arg(t, 1);
    if (x > 100 || x < -100) continue;
    stored = true;
    EXPECT_EQ(returned(t, 0), x + 1);
    EXPECT_EQ(returned(t, 1), x + 2);
    EXPECT_EQ(returned(t, 2), x + 3);
    EXPECT_EQ(returned(t, 3), 0);
  }
  EXPECT_TRUE(stored);
}

}  // namespace
}  // namespace quillmark::symbolicexecution
