// Calls, mocks, allocation and input goals on whole Go functions, explored
// with z3; expectations are what Go computes for the generated inputs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "symbolicexecution/test_explore.h"

namespace quillmark::symbolicexecution {
namespace {

namespace ast = model::ast;

std::string fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(QUILLMARK_ENGINE_TESTDATA) / name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int64_t intValue(const ast::ExpressionPtr& e) {
  auto literal = std::dynamic_pointer_cast<ast::Literal>(e);
  if (literal == nullptr) {
    ADD_FAILURE() << "not a literal: " << (e ? e->String() : "<nil>");
    return 0;
  }
  return std::stoll(literal->Value);
}

// The Go translation refuses interface declarations with methods (the model
// has no dispatch through Go interfaces), so a function taking one is not in
// the workspace; the mock tests run once the translation keeps it.
#define SKIP_IF_NOT_TRANSLATED(explored)                                                   \
  do {                                                                                     \
    if ((explored).symbol == nullptr) GTEST_SKIP() << "function not translated";          \
  } while (false)

bool hasProblems(const ProjectTestPtr& t) { return t->Result != nullptr && !t->Result->Problems.empty(); }

// (argument, result) of every test that ended normally.
std::vector<std::pair<int64_t, int64_t>> intCases(const testing::Explored& r) {
  std::vector<std::pair<int64_t, int64_t>> out;
  for (const auto& t : r.tests) {
    if (hasProblems(t)) continue;
    EXPECT_EQ(t->Data.Arguments.size(), 1U);
    EXPECT_EQ(t->Result->Data.ReturnArguments.size(), 1U);
    if (t->Data.Arguments.size() != 1 || t->Result->Data.ReturnArguments.size() != 1) continue;
    out.emplace_back(intValue(t->Data.Arguments[0]), intValue(t->Result->Data.ReturnArguments[0]));
  }
  return out;
}

TEST(EngineCalls, ChainOfCallsHandsResultsBack) {
  auto r = testing::exploreGo(fixture("calls.go"), "Chain");
  QUILLMARK_SKIP_IF_ENGINE_INCOMPLETE(r);
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  std::set<int64_t> results;
  for (auto [x, got] : intCases(r)) {
    const int64_t want = (x > -100 && x < 100 && (x + 1) * 2 > 10) ? 1 : 0;
    EXPECT_EQ(got, want) << "x = " << x;
    results.insert(got);
  }
  EXPECT_EQ(results, (std::set<int64_t>{0, 1}));
}

TEST(EngineCalls, RecursionStopsAtThirtyActivations) {
  auto r = testing::exploreGo(fixture("calls.go"), "Forever");
  QUILLMARK_SKIP_IF_ENGINE_INCOMPLETE(r);
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  EXPECT_TRUE(r.tests.empty());
  ASSERT_EQ(r.problems.size(), 1U);
  auto problem = std::dynamic_pointer_cast<const model::errors::Problem>(r.problems[0]);
  ASSERT_NE(problem, nullptr) << r.problems[0]->Message();
  EXPECT_EQ(problem->Severity, model::errors::ProblemSeverityWarning);
  EXPECT_EQ(problem->Message(), "(warning) test generation stopped because the maximum recursion depth was reached");
}

// The answers of the mock's calls, in call order.
std::vector<int64_t> mockAnswers(const ProjectTestPtr& t) {
  std::vector<int64_t> out;
  if (t->Data.Arguments.size() != 1) {
    ADD_FAILURE() << "one argument expected";
    return out;
  }
  auto mock = std::dynamic_pointer_cast<ast::Mock>(t->Data.Arguments[0]);
  if (mock == nullptr) {
    ADD_FAILURE() << "not a mock: " << t->Data.Arguments[0]->String();
    return out;
  }
  for (const auto& call : mock->Calls) {
    EXPECT_NE(call->MethodName.find("Area"), std::string::npos) << call->MethodName;
    EXPECT_EQ(call->ReturnArguments.size(), 1U);
    if (call->ReturnArguments.size() == 1) out.push_back(intValue(call->ReturnArguments[0]));
  }
  return out;
}

TEST(EngineCalls, MockedInterfaceDrivesBothBranches) {
  auto r = testing::exploreGo(fixture("mocks.go"), "Big");
  SKIP_IF_NOT_TRANSLATED(r);
  QUILLMARK_SKIP_IF_ENGINE_INCOMPLETE(r);
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  std::set<int64_t> results;
  for (const auto& t : r.tests) {
    if (hasProblems(t)) continue;
    auto answers = mockAnswers(t);
    ASSERT_EQ(answers.size(), 1U);
    const int64_t got = intValue(t->Result->Data.ReturnArguments.at(0));
    EXPECT_EQ(got, answers[0] > 10 ? 1 : 0);
    results.insert(got);
  }
  EXPECT_EQ(results, (std::set<int64_t>{0, 1}));
}

TEST(EngineCalls, MockedCallInALoopAnswersEachCall) {
  auto r = testing::exploreGo(fixture("mocks.go"), "Count");
  SKIP_IF_NOT_TRANSLATED(r);
  QUILLMARK_SKIP_IF_ENGINE_INCOMPLETE(r);
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  std::set<int64_t> results;
  for (const auto& t : r.tests) {
    if (hasProblems(t)) continue;
    auto answers = mockAnswers(t);
    ASSERT_EQ(answers.size(), 3U);
    int64_t want = 0;
    for (int64_t i = 0; i < 3; i++) want += answers[static_cast<size_t>(i)] > i ? 1 : 0;
    const int64_t got = intValue(t->Result->Data.ReturnArguments.at(0));
    EXPECT_EQ(got, want);
    results.insert(got);
  }
  EXPECT_GE(results.size(), 2U);
}

TEST(EngineAllocation, MakeWithNegativeLengthHasItsTest) {
  auto r = testing::exploreGo(fixture("allocation.go"), "Zeros");
  QUILLMARK_SKIP_IF_ENGINE_INCOMPLETE(r);
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  bool negative = false;
  bool made = false;

  for (const auto& t : r.tests) {
    ASSERT_EQ(t->Data.Arguments.size(), 1U);
    const int64_t n = intValue(t->Data.Arguments[0]);
    if (hasProblems(t)) {
      EXPECT_LT(n, 0);  // Go panics: makeslice: len out of range
      negative = true;
      continue;
    }
    EXPECT_GE(n, 0);
    made = true;
  }
  EXPECT_TRUE(negative);
  EXPECT_TRUE(made);
}

TEST(EngineGoals, InputsAreTheSmallestThatTakeEachBranch) {
  struct Case {
    const char* function;
    std::set<std::pair<int64_t, int64_t>> want;
  };
  const Case cases[] = {
      {"Above", {{17, 1}, {0, 0}}},
      {"Below", {{-4, 1}, {0, 0}}},
  };
  for (const auto& c : cases) {
    auto r = testing::exploreGo(fixture("goals.go"), c.function);
    QUILLMARK_SKIP_IF_ENGINE_INCOMPLETE(r);
    ASSERT_EQ(r.err, nullptr) << r.err->Message();
    auto got = intCases(r);
    const std::set<std::pair<int64_t, int64_t>> cases(got.begin(), got.end());
    EXPECT_EQ(cases, c.want) << c.function;
  }
}

}  // namespace
}  // namespace quillmark::symbolicexecution
