// Whole Go functions explored with the real translation and z3: the tests
// found reach every branch, and their expected results are what Go computes
// for their inputs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "model/ast/kinds.h"
#include "model/errors/vocabulary.h"
#include "solver/z3.h"
#include "symbolicexecution/errors.h"
#include "symbolicexecution/execution.h"
#include "symbolicexecution/scheduler.h"
#include "symbolicexecution/test_explore.h"

namespace quillmark::symbolicexecution {
namespace {

namespace ast = model::ast;
namespace errors = model::errors;

// The first literal text in a value (through composites, field values and
// "&"), or nothing.
std::optional<std::string> literalText(const ast::NodePtr& n) {
  if (auto l = std::dynamic_pointer_cast<ast::Literal>(n)) return l->Value;
  if (auto f = std::dynamic_pointer_cast<ast::ExpressionFieldValue>(n)) return literalText(f->Value);
  if (auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(n)) return literalText(u->X);
  if (auto c = std::dynamic_pointer_cast<ast::LiteralComposite>(n)) {
    for (const auto& v : c->Values) {
      if (auto t = literalText(v)) return t;
    }
  }
  return std::nullopt;
}

int64_t intOf(const ast::NodePtr& n) {
  auto t = literalText(n);
  EXPECT_TRUE(t.has_value()) << (n != nullptr ? n->String() : "<nil>");
  return t ? std::stoll(*t) : 0;
}

std::vector<int64_t> intArguments(const ProjectTestPtr& t) {
  std::vector<int64_t> out;
  for (const auto& a : t->Data.Arguments) out.push_back(intOf(a));
  return out;
}

bool hasProblem(const ProjectTestPtr& t, std::string_view text) {
  for (const auto& p : t->Result->Problems) {
    if (p != nullptr && p->Text == text) return true;
  }
  return false;
}

// Go's wrapping int arithmetic.
int64_t wrapNeg(int64_t x) { return static_cast<int64_t>(0 - static_cast<uint64_t>(x)); }
int64_t wrapAdd(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }

// Checks every test's single int result against want (nullopt: Go panics),
// and that the tests' inputs together take every named branch.
void checkIntResults(const testing::Explored& r, const std::function<std::optional<int64_t>(std::vector<int64_t>)>& want,
                     const std::function<std::vector<std::string>(std::vector<int64_t>)>& branchesOf,
                     std::set<std::string> branches) {
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  std::set<std::string> seen;
  for (const auto& t : r.tests) {
    ASSERT_NE(t->Result, nullptr);
    auto args = intArguments(t);
    for (const auto& b : branchesOf(args)) seen.insert(b);
    auto expected = want(args);
    if (!expected.has_value()) {
      EXPECT_FALSE(t->Result->Problems.empty()) << t->Data.String();
      continue;
    }
    ASSERT_EQ(t->Result->Data.ReturnArguments.size(), 1U) << t->Data.String();
    EXPECT_EQ(intOf(t->Result->Data.ReturnArguments[0]), *expected) << t->Data.String();
  }
  EXPECT_EQ(seen, branches);
}

TEST(EngineExplore, AbsoluteValue) {
  auto r = testing::exploreGo(testing::fixture("explore.go"), "Abs");
  checkIntResults(
      r, [](auto a) -> std::optional<int64_t> { return a[0] < 0 ? wrapNeg(a[0]) : a[0]; },
      [](auto a) { return std::vector<std::string>{a[0] < 0 ? "negative" : "not negative"}; },
      {"negative", "not negative"});
}

TEST(EngineExplore, MaximumOfThree) {
  auto r = testing::exploreGo(testing::fixture("explore.go"), "Max");
  checkIntResults(
      r, [](auto a) -> std::optional<int64_t> { return std::max({a[0], a[1], a[2]}); },
      [](auto a) {
        std::vector<std::string> taken;
        int64_t m = a[0];
        taken.emplace_back(a[1] > m ? "b > m" : "b <= m");
        m = std::max(m, a[1]);
        taken.emplace_back(a[2] > m ? "c > m" : "c <= m");
        return taken;
      },
      {"b > m", "b <= m", "c > m", "c <= m"});
}

// Every query of an exploration, the feasibility checks that ask for no
// model included, runs in a kept solver process, and the time spent waiting
// for the solver reaches the function's metrics.
TEST(EngineExplore, EveryQueryRunsInAKeptSolverProcess) {
  // The exploration is the only one running: the solver processes' totals
  // before and after count its queries.
  solver::Z3Counters counted;
  auto analyze = [&](const std::string& cachePath, const std::shared_ptr<model::AnalyzeSymbol>& symbol) {
    const auto before = solver::Z3ProcessCounters();
    auto out = testing::analyzeWithDependencies(cachePath, symbol);
    const auto after = solver::Z3ProcessCounters();
    counted.Queries = after.Queries - before.Queries;
    counted.OneShotQueries = after.OneShotQueries - before.OneShotQueries;
    return out;
  };
  auto r = testing::exploreGoFiles({{"src/example/p/p.go", testing::fixture("explore.go")}}, "Max", 60, analyze);
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  EXPECT_EQ(r.tests.size(), 3U);
  EXPECT_GT(counted.Queries, 3U);
  EXPECT_EQ(counted.OneShotQueries, 0U);
  ASSERT_NE(r.symbolMetrics, nullptr);
  EXPECT_GT(r.symbolMetrics->SolverTime, 0);
}

// A function's budget counts its exploration, not the setup before it (its
// package's declarations bound and checked, its scheduler made): a setup that
// outlasts the whole budget still leaves the exploration all of it.
TEST(EngineExplore, BudgetStartsAfterTheSetup) {
  std::chrono::steady_clock::time_point setUp;
  std::chrono::steady_clock::time_point started;
  std::chrono::steady_clock::time_point deadline;
  auto analyze = [&](const std::string& cachePath, const std::shared_ptr<model::AnalyzeSymbol>& symbol) {
    auto scope = ast::NewScope();
    scope.Push();
    const auto* configuration = symbol->Project != nullptr ? symbol->Project->Configuration.get() : nullptr;
    AnalyzeResultValue out;
    if (auto loaded = language::LoadDependencies(configuration, cachePath, scope, *symbol->Symbol); loaded.err) {
      out.err = loaded.err;
      return out;
    }
    // The scheduler is made last in the setup; this one takes longer than
    // the budget.
    auto slowSetup = [&](quillmarkExecution& ex, ast::Scope& s, const ast::FunctionPtr& f) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      setUp = std::chrono::steady_clock::now();
      return defaultScheduler(ex, s, f);
    };
    auto ex = analyzeInternal(std::move(scope), symbol, slowSetup);
    if (ex.err != nullptr || ex.value == nullptr) {
      out.err = ex.err != nullptr ? ex.err : model::errors::NewInternalError(errors::ErrArgumentIsNil);
      return out;
    }
    started = ex.value->startTime;
    deadline = ex.value->deadline;
    return collectResults(*ex.value);
  };
  auto r = testing::exploreGoFiles({{"src/example/p/p.go", testing::fixture("explore.go")}}, "Max", 1, analyze);
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  EXPECT_GE(started, setUp);
  EXPECT_GE(deadline, setUp + std::chrono::seconds(1));
}

// A branch after which the function returns at once is not checked on its
// own: the path's model query answers whether it is feasible, so a feasible
// path is solved once. Pos and PosLater take the same paths to the same
// tests, but in PosLater a statement comes before each return, so both of
// its branches are checked first; Upto and UptoLater do the same for the
// ways out of a loop. An infeasible branch (in Clamp) is still closed as
// unreachable code.
TEST(EngineExplore, ABranchThatReturnsAtOnceIsSolvedOnce) {
  const std::string source = R"(package p

func Pos(x int) int {
	if x > 0 {
		return 1
	}
	return 0
}

func PosLater(x int) int {
	if x > 0 {
		y := 1
		return y
	}
	y := 0
	return y
}

func Upto(n int) int {
	if n > 2 {
		return 0
	}
	i := 0
	for i < n {
		i++
	}
	return i
}

func UptoLater(n int) int {
	if n > 2 {
		return 0
	}
	i := 0
	for i < n {
		i++
	}
	j := i
	return j
}

func Clamp(x int) int {
	if x > 10 {
		return 10
	}
	if x > 20 {
		return 20
	}
	return x
}
)";
  auto explore = [&](const std::string& name) {
    auto r = testing::exploreGoFiles({{"src/example/p/p.go", source}}, name, 60);
    EXPECT_EQ(r.err, nullptr) << name << ": " << base::ErrorText(r.err);
    std::set<std::vector<int64_t>> inputs;
    for (const auto& t : r.tests) inputs.insert(intArguments(t));
    bool unreachable = false;
    for (const auto& p : r.problems) {
      unreachable = unreachable || (p != nullptr &&
                                    base::ErrorText(p).find(errors::StaticProblemUnreachableCode) != std::string::npos);
    }
    const int64_t queries = r.symbolMetrics != nullptr ? static_cast<int64_t>(r.symbolMetrics->SolverCalls) : -1;
    return std::make_tuple(inputs, unreachable, queries);
  };
  auto [atOnce, atOnceUnreachable, atOnceQueries] = explore("Pos");
  auto [later, laterUnreachable, laterQueries] = explore("PosLater");
  EXPECT_EQ(atOnce, (std::set<std::vector<int64_t>>{{0}, {1}}));
  EXPECT_EQ(later, atOnce);
  EXPECT_FALSE(atOnceUnreachable);
  EXPECT_EQ(atOnceQueries, laterQueries - 2);

  // The same for the ways out of a loop.
  auto [loopAtOnce, loopAtOnceUnreachable, loopAtOnceQueries] = explore("Upto");
  auto [loopLater, loopLaterUnreachable, loopLaterQueries] = explore("UptoLater");
  EXPECT_EQ(loopAtOnce, loopLater);
  EXPECT_LT(loopAtOnceQueries, loopLaterQueries);

  auto [clamped, clampUnreachable, clampQueries] = explore("Clamp");
  EXPECT_EQ(clamped, (std::set<std::vector<int64_t>>{{0}, {11}}));
  EXPECT_TRUE(clampUnreachable);
}

TEST(EngineExplore, LoopSummingToN) {
  auto r = testing::exploreGo(testing::fixture("explore.go"), "Sum");
  checkIntResults(
      r,
      [](auto a) -> std::optional<int64_t> {
        // The engine stops a path at its loop limit, with a problem.
        if (a[0] > ExecutionMaxLoopDepth) return std::nullopt;
        int64_t s = 0;
        for (int64_t i = 1; i <= a[0] && i <= 1000; i++) s = wrapAdd(s, i);
        return s;
      },
      [](auto a) { return std::vector<std::string>{a[0] < 1 ? "no iteration" : "iterations"}; },
      {"no iteration", "iterations"});
}

TEST(EngineExplore, Division) {
  auto r = testing::exploreGo(testing::fixture("binary.go"), "Div");
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  for (const auto& t : r.tests) {
    if (intArguments(t)[1] == 0) {
      EXPECT_TRUE(hasProblem(t, errors::RuntimeExceptionDivideByZero)) << t->Data.String();
    }
  }
  checkIntResults(
      r,
      [](auto a) -> std::optional<int64_t> {
        if (a[1] == 0) return std::nullopt;
        if (a[0] == INT64_MIN && a[1] == -1) return INT64_MIN;  // Go wraps
        return a[0] / a[1];
      },
      [](auto a) { return std::vector<std::string>{a[1] == 0 ? "zero divisor" : "divisor"}; },
      {"zero divisor", "divisor"});
}

TEST(EngineExplore, MethodOnAStruct) {
  auto r = testing::exploreGo(testing::fixture("explore.go"), "Gauge.Above");
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  std::set<bool> seen;
  for (const auto& t : r.tests) {
    ASSERT_NE(t->Data.Receiver, nullptr);
    int64_t n = intOf(t->Data.Receiver);
    int64_t limit = intArguments(t).at(0);
    ASSERT_EQ(t->Result->Data.ReturnArguments.size(), 1U);
    auto got = literalText(t->Result->Data.ReturnArguments[0]);
    EXPECT_EQ(got, n > limit ? "true" : "false") << t->Data.String();
    seen.insert(n > limit);
  }
  EXPECT_EQ(seen, (std::set<bool>{false, true}));
}

// A pointer receiver: the nil receiver reveals the dereference, and a non-nil
// one is a new object written as "&Counter{…}" whose fields decide the branch.
TEST(EngineExplore, MethodOnAPointerReceiver) {
  auto r = testing::exploreGo(testing::fixture("explore.go"), "Counter.Inc");
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  EXPECT_TRUE(r.problems.empty()) << r.problems.at(0)->Message();
  std::set<std::string> seen;
  for (const auto& t : r.tests) {
    ASSERT_NE(t->Data.Receiver, nullptr);
    if (std::dynamic_pointer_cast<ast::Nil>(t->Data.Receiver) != nullptr) {
      EXPECT_TRUE(hasProblem(t, "nil dereference")) << t->Data.String();
      seen.insert("nil");
      continue;
    }
    auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(t->Data.Receiver);
    ASSERT_NE(u, nullptr) << t->Data.Receiver->String();
    EXPECT_EQ(u->Operator, ast::ExpressionUnaryOperatorKind::Reference);
    ASSERT_NE(std::dynamic_pointer_cast<ast::LiteralComposite>(u->X), nullptr) << t->Data.Receiver->String();
    ASSERT_EQ(t->Result->Data.ReturnArguments.size(), 1U);
    seen.insert(*literalText(t->Result->Data.ReturnArguments[0]));
  }
  EXPECT_EQ(seen, (std::set<std::string>{"nil", "false", "true"}));
}

}  // namespace
}  // namespace quillmark::symbolicexecution
