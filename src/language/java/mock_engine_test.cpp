// Methods of a Java fixture whose interface-typed parameters are mocked,
// translated against the stored standard library cache and explored by the
// engine with the real z3: a result that is a mocked argument is that
// argument's parameter. (The generated classes of such methods, and a mocked
// argument that a branch needs null, are run by the end-to-end test of
// src/main.)
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "language/java/stored_library_test.h"
#include "language/java/symbol/engine_run_test.h"
#include "model/ast/kinds.h"
#include "model/errors/problem.h"
#include "model/projecttest.h"
#include "symbolicexecution/analyze.h"

namespace quillmark::language::java {
namespace {

namespace mast = quillmark::model::ast;

// A method of the fixture, how many tests it gets, and what each must hold.
struct Row {
  std::string method;
  size_t tests;
  std::function<void(const symbolicexecution::ProjectTestPtr&)> check;
};

class MockEngineTest : public testing::StoredLibraryTest {
 protected:
  MockEngineTest() : StoredLibraryTest(QUILLMARK_JAVA_MOCKS_TESTDATA) {}

  // Explores each row's method: no problem of the exploration, the tests
  // counted and checked.
  void explore(const std::vector<Row>& rows) {
    for (const auto& row : rows) {
      SCOPED_TRACE(row.method);
      auto s = symbol::testing::FindMethod(symbols_, row.method);
      ASSERT_NE(s, nullptr);
      auto r = symbol::testing::ExploreSymbol(s, cache_.path());
      ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
      for (const auto& p : r.problems) ADD_FAILURE() << base::ErrorText(p).substr(0, 600);
      EXPECT_EQ(r.tests.size(), row.tests);
      for (const auto& t : r.tests) row.check(t);
    }
  }
};

bool isNil(const mast::ExpressionPtr& e) { return e != nullptr && e->KindId() == mast::NodeKind::Nil; }
std::shared_ptr<mast::Mock> mockOf(const mast::ExpressionPtr& e) { return std::dynamic_pointer_cast<mast::Mock>(e); }
mast::ExpressionPtr result(const symbolicexecution::ProjectTestPtr& t) {
  const auto& r = t->Result->Data.ReturnArguments;
  return r.empty() ? nullptr : r[0];
}
// The name of the parameter a result stands for, or "?".
std::string parameter(const mast::ExpressionPtr& e) {
  auto v = std::dynamic_pointer_cast<mast::Identifier>(e);
  return v != nullptr ? v->Name : "?";
}
std::string literal(const mast::ExpressionPtr& e) {
  auto l = std::dynamic_pointer_cast<mast::Literal>(e);
  return l != nullptr ? l->Value : "?";
}

TEST_F(MockEngineTest, ResultsThatAreMockedArgumentsNameThem) {
  const std::vector<Row> rows = {
      {"same", 1,
       [](const auto& t) {
         EXPECT_NE(mockOf(t->Data.Arguments[0]), nullptr);
         EXPECT_EQ(parameter(result(t)), "prices");
       }},
      // Two mocks are two objects: the result is the one the flag picks.
      {"either", 2,
       [](const auto& t) {
         EXPECT_NE(mockOf(t->Data.Arguments[0]), nullptr);
         EXPECT_NE(mockOf(t->Data.Arguments[1]), nullptr);
         EXPECT_EQ(parameter(result(t)), literal(t->Data.Arguments[2]) == "true" ? "a" : "b");
       }},
      // A static field left holding the argument holds its mock.
      {"use", 1,
       [](const auto& t) {
         EXPECT_NE(mockOf(t->Data.Arguments[0]), nullptr);
         ASSERT_TRUE(t->Result->Data.Globals.has_value());
         EXPECT_EQ(parameter(t->Result->Data.Globals->at("p/Checkout//current")), "prices");
       }},
      // Fields of interface type are null in the solver's model, so the
      // argument the constructor stores is null too, not a mock.
      {"Checkout//Checkout", 1, [](const auto& t) { EXPECT_TRUE(isNil(t->Data.Arguments[0])); }},
  };
  explore(rows);
}

// What the first call of a mock returned.
mast::ExpressionPtr answer(const mast::ExpressionPtr& m) {
  auto mock = mockOf(m);
  if (mock == nullptr || mock->Calls.empty() || mock->Calls[0]->ReturnArguments.empty()) return nullptr;
  return mock->Calls[0]->ReturnArguments[0];
}
size_t elements(const mast::ExpressionPtr& e) {
  auto c = std::dynamic_pointer_cast<mast::LiteralComposite>(e);
  return c != nullptr ? c->Values.size() : 0;
}

// A mocked call's result is a value of the query: an array, or a further
// mock that is null where a branch needs it.
TEST_F(MockEngineTest, MockedCallsReturnArraysAndMocks) {
  const std::vector<Row> rows = {
      // null (the path ends in the null dereference), empty, one element.
      {"first", 3,
       [](const auto& t) {
         auto values = answer(t->Data.Arguments[0]);
         ASSERT_NE(values, nullptr);
         if (isNil(values)) {
           EXPECT_FALSE(t->Result->Problems.empty());
         } else if (elements(values) == 0) {
           EXPECT_EQ(literal(result(t)), "-1");
         } else {
           auto c = std::dynamic_pointer_cast<mast::LiteralComposite>(values);
           EXPECT_EQ(literal(result(t)), literal(c->Values[0]));
         }
       }},
      {"second", 1,
       [](const auto& t) {
         auto next = answer(t->Data.Arguments[0]);
         ASSERT_NE(mockOf(next), nullptr);
         EXPECT_EQ(literal(result(t)), literal(answer(next)));
       }},
      {"hasNext", 2,
       [](const auto& t) {
         auto next = answer(t->Data.Arguments[0]);
         EXPECT_EQ(literal(result(t)), isNil(next) ? "false" : "true");
         if (!isNil(next)) {
           EXPECT_NE(mockOf(next), nullptr);
         }
       }},
      {"up", 1,
       [](const auto& t) {
         EXPECT_TRUE(isNil(answer(t->Data.Arguments[0])));
         EXPECT_TRUE(isNil(result(t)));
       }},
      {"size", 4,
       [](const auto& t) {
         auto sizes = answer(answer(t->Data.Arguments[0]));
         ASSERT_NE(sizes, nullptr);
         if (!isNil(sizes) && elements(sizes) != 2) {
           EXPECT_EQ(literal(result(t)), "7");
         }
       }},
  };
  explore(rows);
}

// A result that is a mock a mocked call returned has no name in the test:
// the path ends as unsupported instead of comparing with a new mock.
TEST_F(MockEngineTest, ReturnedMockOfACallIsUnsupportedAsResult) {
  auto s = symbol::testing::FindMethod(symbols_, "parentOr");
  ASSERT_NE(s, nullptr);
  auto r = symbol::testing::ExploreSymbol(s, cache_.path());
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  ASSERT_EQ(r.problems.size(), 1U);
  auto problem = std::dynamic_pointer_cast<const model::errors::Problem>(r.problems[0]);
  ASSERT_NE(problem, nullptr) << base::ErrorText(r.problems[0]);
  EXPECT_EQ(problem->Severity, model::errors::ProblemSeverityUnsupported);
  for (const auto& t : r.tests) {
    EXPECT_TRUE(isNil(answer(t->Data.Arguments[0])));
    EXPECT_EQ(parameter(result(t)), "t");
  }
}

}  // namespace
}  // namespace quillmark::language::java
