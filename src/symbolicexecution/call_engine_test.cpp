// Calls, mocks, allocation and input goals on whole Go functions, explored
// with z3; expectations are what Go computes for the generated inputs. The
// functions with mocked interface inputs are program-model fixtures.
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
#include "symbolicexecution/test_explore_model.h"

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
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  std::set<int64_t> results;
  for (auto [x, got] : intCases(r)) {
    const int64_t want = (x > -100 && x < 100 && (x + 1) * 2 > 10) ? 1 : 0;
    EXPECT_EQ(got, want) << "x = " << x;
    results.insert(got);
  }
  EXPECT_EQ(results, (std::set<int64_t>{0, 1}));
}

TEST(EngineCalls, CallsWithoutArguments) {
  auto r = testing::exploreGo(fixture("calls.go"), "Fits");
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  for (const auto& p : r.problems) ADD_FAILURE() << p->Message();
  std::set<int64_t> results;
  for (auto [x, got] : intCases(r)) {
    EXPECT_EQ(got, x > 10 ? 1 : 0) << "x = " << x;
    results.insert(got);
  }
  EXPECT_EQ(results, (std::set<int64_t>{0, 1}));
}

TEST(EngineCalls, RecursionStopsAtThirtyActivations) {
  auto r = testing::exploreGo(fixture("calls.go"), "Forever");
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  EXPECT_TRUE(r.tests.empty());
  ASSERT_EQ(r.problems.size(), 1U);
  auto problem = std::dynamic_pointer_cast<const model::errors::Problem>(r.problems[0]);
  ASSERT_NE(problem, nullptr) << r.problems[0]->Message();
  EXPECT_EQ(problem->Severity, model::errors::ProblemSeverityWarning);
  EXPECT_EQ(problem->Message(), "(warning) test generation stopped because the maximum recursion depth was reached");
}

// --- Mocked interface inputs ---
//
// The Go translation has no dispatch through interfaces (a method call on a
// value of interface type is refused), so mocks are explored on
// program-model fixtures of the same functions:
//
//   type Shape interface { Area() int; Next() Shape }
//   func Big(s Shape) int    { if s.Area() > 10 { return 1 }; return 0 }
//   func Count(s Shape) int  { c := 0; for i := 0; i < 3; i++ { if s.Area() > i { c++ } }; return c }
//   func Nested(s Shape) int { if s.Next().Area() > 5 { return 1 }; return 0 }

namespace gm = testing::gomodel;

const char* const kShape = "example/p/Shape";

std::vector<ast::DeclarationPtr> shapeDeclarations() {
  return gm::Interface(kShape,
                       {gm::Method(kShape, "Area", {}, {gm::Int()}), gm::Method(kShape, "Next", {}, {gm::Ref(kShape)})})
      .declarations();
}

ast::FunctionPtr shapeFunction(const std::string& name, ast::StatementBlockPtr body) {
  return gm::Func("example/p/" + name, {gm::Param("s", gm::Ref(kShape))}, {gm::Int()}, std::move(body));
}

testing::Explored exploreBig() {
  auto big =
      shapeFunction("Big", gm::Block({gm::If(gm::Bin(">", gm::MethodCall(gm::Ident("s"), "Area"), gm::IntLit(10)),
                                             {gm::Return(gm::IntLit(1))}),
                                      gm::Return(gm::IntLit(0))}));
  return testing::exploreModel(big, shapeDeclarations());
}

testing::Explored exploreCount() {
  auto count = shapeFunction(
      "Count",
      gm::Block(
          {gm::Define("c", gm::Int(), gm::IntLit(0)),
           gm::For(gm::Define("i", gm::Int(), gm::IntLit(0)), gm::Bin("<", gm::Ident("i"), gm::IntLit(3)), gm::Inc("i"),
                   {gm::If(gm::Bin(">", gm::MethodCall(gm::Ident("s"), "Area"), gm::Ident("i")), {gm::Inc("c")})}),
           // A count of none has a result of its own, so that the branches
           // take two tests whatever order the paths run in.
           gm::If(gm::Bin("==", gm::Ident("c"), gm::IntLit(0)), {gm::Return(gm::IntLit(-1))}),
           gm::Return(gm::Ident("c"))}));
  return testing::exploreModel(count, shapeDeclarations());
}

testing::Explored exploreNested() {
  auto nested = shapeFunction(
      "Nested",
      gm::Block({gm::If(gm::Bin(">", gm::MethodCall(gm::MethodCall(gm::Ident("s"), "Next"), "Area"), gm::IntLit(5)),
                        {gm::Return(gm::IntLit(1))}),
                 gm::Return(gm::IntLit(0))}));
  return testing::exploreModel(nested, shapeDeclarations());
}

// The mock of the test's only argument.
std::shared_ptr<ast::Mock> argumentMock(const ProjectTestPtr& t) {
  if (t->Data.Arguments.size() != 1) {
    ADD_FAILURE() << "one argument expected";
    return nullptr;
  }
  auto mock = std::dynamic_pointer_cast<ast::Mock>(t->Data.Arguments[0]);
  if (mock == nullptr) ADD_FAILURE() << "not a mock: " << t->Data.Arguments[0]->String();
  return mock;
}

// The answers of the mock's calls of Area, in call order.
std::vector<int64_t> areaAnswers(const std::shared_ptr<ast::Mock>& mock) {
  std::vector<int64_t> out;
  if (mock == nullptr) return out;
  for (const auto& call : mock->Calls) {
    EXPECT_EQ(call->MethodName, std::string(kShape) + "//Area");
    EXPECT_EQ(call->ReturnArguments.size(), 1U);
    if (call->ReturnArguments.size() == 1) out.push_back(intValue(call->ReturnArguments[0]));
  }
  return out;
}

// The tests of a mock exploration that ended normally; the exploration
// itself must have ended without error or problem.
std::vector<ProjectTestPtr> normalTests(const testing::Explored& r) {
  std::vector<ProjectTestPtr> out;
  if (r.err != nullptr) {
    ADD_FAILURE() << r.err->Message();
    return out;
  }
  for (const auto& p : r.problems) ADD_FAILURE() << p->Message();
  for (const auto& t : r.tests) {
    if (!hasProblems(t)) out.push_back(t);
  }
  return out;
}

TEST(EngineCalls, MockedInterfaceDrivesBothBranches) {
  auto r = exploreBig();
  std::set<int64_t> results;
  for (const auto& t : normalTests(r)) {
    auto answers = areaAnswers(argumentMock(t));
    ASSERT_EQ(answers.size(), 1U);
    const int64_t got = intValue(t->Result->Data.ReturnArguments.at(0));
    EXPECT_EQ(got, answers[0] > 10 ? 1 : 0);
    results.insert(got);
  }
  EXPECT_EQ(results, (std::set<int64_t>{0, 1}));
}

TEST(EngineCalls, MockedCallInALoopAnswersEachCall) {
  auto r = exploreCount();
  std::set<int64_t> results;
  for (const auto& t : normalTests(r)) {
    auto answers = areaAnswers(argumentMock(t));
    ASSERT_EQ(answers.size(), 3U);
    int64_t want = 0;
    for (int64_t i = 0; i < 3; i++) want += answers[static_cast<size_t>(i)] > i ? 1 : 0;
    const int64_t got = intValue(t->Result->Data.ReturnArguments.at(0));
    EXPECT_EQ(got, want == 0 ? -1 : want);
    results.insert(got);
  }
  EXPECT_GE(results.size(), 2U);
}

TEST(EngineCalls, NestedMockAnswersTheCallOnTheReturnedInterface) {
  auto r = exploreNested();
  std::set<int64_t> results;
  for (const auto& t : normalTests(r)) {
    auto mock = argumentMock(t);
    ASSERT_NE(mock, nullptr);
    ASSERT_EQ(mock->Calls.size(), 1U);
    EXPECT_EQ(mock->Calls[0]->MethodName, std::string(kShape) + "//Next");
    ASSERT_EQ(mock->Calls[0]->ReturnArguments.size(), 1U);
    auto answers = areaAnswers(std::dynamic_pointer_cast<ast::Mock>(mock->Calls[0]->ReturnArguments[0]));
    ASSERT_EQ(answers.size(), 1U) << mock->String();
    const int64_t got = intValue(t->Result->Data.ReturnArguments.at(0));
    EXPECT_EQ(got, answers[0] > 5 ? 1 : 0);
    results.insert(got);
  }
  EXPECT_EQ(results, (std::set<int64_t>{0, 1}));
}

TEST(EngineAllocation, MakeWithNegativeLengthHasItsTest) {
  auto r = testing::exploreGo(fixture("allocation.go"), "Zeros");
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
    ASSERT_EQ(r.err, nullptr) << r.err->Message();
    auto got = intCases(r);
    const std::set<std::pair<int64_t, int64_t>> cases(got.begin(), got.end());
    EXPECT_EQ(cases, c.want) << c.function;
  }
}

}  // namespace
}  // namespace quillmark::symbolicexecution
