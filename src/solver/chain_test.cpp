// Tests of the cache and timing layers over a scripted solver, and of the
// usual chain over the installed solver.
#include "solver/chain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "model/errors/errors.h"

namespace quillmark::solver {
namespace {

using namespace std::chrono_literals;

// Answers "answer to <formula>" (or fails for formulas starting with "fail"),
// counting the queries that reach it.
class ScriptedSolver final : public Solver {
 public:
  SolveResult SolveSMTLibv2(std::string_view formula) override {
    ++asked;
    if (formula.rfind("sleep", 0) == 0) std::this_thread::sleep_for(50ms);
    if (formula.rfind("fail", 0) == 0) return {std::string(), nullptr, ErrFailure};
    return {"answer to " + std::string(formula), nullptr, nullptr};
  }
  std::atomic<int> asked{0};
};

TEST(CachingSolverTest, KeepsSuccessfulAnswersOnly) {
  auto scripted = std::make_shared<ScriptedSolver>();
  CachingSolver cache(scripted);
  EXPECT_EQ(cache.SolveSMTLibv2("a").output, "answer to a");
  EXPECT_EQ(cache.SolveSMTLibv2("a").output, "answer to a");
  EXPECT_EQ(cache.SolveSMTLibv2("b").output, "answer to b");
  EXPECT_EQ(scripted->asked, 2);
  // Failures are asked again each time.
  EXPECT_EQ(cache.SolveSMTLibv2("fail").err, ErrFailure);
  EXPECT_EQ(cache.SolveSMTLibv2("fail").err, ErrFailure);
  EXPECT_EQ(scripted->asked, 4);

  CacheCounters counters = cache.Counters();
  EXPECT_EQ(counters.Hits, 1u);
  EXPECT_EQ(counters.Misses, 4u);
  EXPECT_EQ(counters.Evictions, 0u);
  EXPECT_EQ(counters.Bytes, std::string("a" "answer to a" "b" "answer to b").size());
}

TEST(CachingSolverTest, OldestAnswersLeaveFirstWithinTheBudget) {
  auto scripted = std::make_shared<ScriptedSolver>();
  // Each entry takes 1 + 11 bytes: two fit, a third pushes out the oldest.
  CachingSolver cache(scripted, 24);
  (void)cache.SolveSMTLibv2("a");
  (void)cache.SolveSMTLibv2("b");
  (void)cache.SolveSMTLibv2("c");
  EXPECT_EQ(cache.Counters().Evictions, 1u);
  EXPECT_EQ(cache.Counters().Bytes, 24u);
  (void)cache.SolveSMTLibv2("b");  // still there
  (void)cache.SolveSMTLibv2("c");
  EXPECT_EQ(scripted->asked, 3);
  (void)cache.SolveSMTLibv2("a");  // gone: asked again
  EXPECT_EQ(scripted->asked, 4);
  // An answer larger than the whole budget is passed on but not kept.
  std::string large(30, 'x');
  EXPECT_EQ(cache.SolveSMTLibv2(large).output, "answer to " + large);
  (void)cache.SolveSMTLibv2(large);
  EXPECT_EQ(scripted->asked, 6);
  EXPECT_LE(cache.Counters().Bytes, 24u);
}

TEST(TimingSolverTest, CountsQueriesAndTheirTime) {
  auto scripted = std::make_shared<ScriptedSolver>();
  TimingSolver timing(scripted);
  SolveResult slept = timing.SolveSMTLibv2("sleep");
  EXPECT_EQ(slept.output, "answer to sleep");
  // The answer carries the wait, for the engine's metrics and trace.
  ASSERT_NE(slept.usage, nullptr);
  EXPECT_GE(slept.usage->WallTime, 50ms);
  EXPECT_EQ(timing.SolveSMTLibv2("fail").err, ErrFailure);  // failures are timed too
  TimingCounters counters = timing.Counters();
  EXPECT_EQ(counters.Queries, 2u);
  EXPECT_GE(counters.Longest, 50ms);
  EXPECT_GE(counters.Total, counters.Longest);
  EXPECT_LT(counters.Total, 5s);
}

TEST(ChainTest, TheUsualChainOverTheInstalledSolver) {
  auto process = NewZ3();
  EXPECT_EQ(process->TimeoutInSeconds.load(), Z3DefaultTimeoutInSeconds.load());
  Chain chain = NewChain(process);
  const std::string query = "(declare-const x (_ BitVec 8))\n(assert (= x #x2a))\n(check-sat)\n(get-value (x))\n";
  for (int i = 0; i < 2; ++i) {
    ParsedSolveResult r = chain.Top->SolveSMTLibv2AndParseResult(query);
    ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
    EXPECT_TRUE(r.satisfiable);
    EXPECT_EQ(r.values["x"]->Text(), "#x2a");
  }
  // The second answer came from the cache: the solver was asked once.
  EXPECT_EQ(chain.Top->Counters().Queries, 2u);
  EXPECT_EQ(chain.Cache->Counters().Hits, 1u);
  EXPECT_EQ(chain.Process->Counters().Queries, 1u);

  EXPECT_NE(DefaultSolver(), nullptr);
}

TEST(ChainTest, TimeoutsPassThroughUncached) {
  Z3Program fake{std::string(QUILLMARK_SOURCE_DIR) + "/src/solver/testdata/fake-solver", {}};
  Chain chain = NewChain(std::make_shared<Z3>(fake, 10));
  chain.Process->TimeoutInSeconds = 1;  // adjustable after the chain is built
  for (int i = 0; i < 2; ++i) {
    SolveResult slow = chain.Top->SolveSMTLibv2("; out sat\n; sleep 30");
    EXPECT_TRUE(model::errors::ContainsError(slow.err, ErrTimeout)) << base::ErrorText(slow.err);
  }
  EXPECT_EQ(chain.Process->Counters().Timeouts, 2u);
  EXPECT_EQ(chain.Cache->Counters().Hits, 0u);
  EXPECT_GE(chain.Top->Counters().Longest, 1s);
  // The engine reads the wait from the read answer: a time-out carries it.
  ParsedSolveResult read = chain.Top->SolveSMTLibv2AndParseResult("; out sat\n; sleep 30");
  EXPECT_TRUE(model::errors::ContainsError(read.err, ErrTimeout)) << base::ErrorText(read.err);
  ASSERT_NE(read.usage, nullptr);
  EXPECT_GE(read.usage->WallTime, 1s);
}

TEST(ChainTest, AQueryDeadlineReachesTheProcessLayer) {
  Z3Program fake{std::string(QUILLMARK_SOURCE_DIR) + "/src/solver/testdata/fake-solver", {}};
  Chain chain = NewChain(std::make_shared<Z3>(fake, 60));
  auto start = std::chrono::steady_clock::now();
  SolveResult slow = chain.Top->SolveSMTLibv2Until("; out sat\n; sleep 30", start + 300ms);
  EXPECT_TRUE(model::errors::ContainsError(slow.err, ErrTimeout)) << base::ErrorText(slow.err);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
  // A deadline after the time limit leaves the limit in charge; an answer
  // that comes in time is kept as any other.
  chain.Process->TimeoutInSeconds = 1;
  SolveResult limited = chain.Top->SolveSMTLibv2Until("; out sat\n; sleep 30", start + std::chrono::hours(1));
  EXPECT_TRUE(model::errors::ContainsError(limited.err, ErrTimeout)) << base::ErrorText(limited.err);
  chain.Process->TimeoutInSeconds = 60;  // the new process starts in time on a loaded machine too
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(chain.Top->SolveSMTLibv2Until("; out sat", std::chrono::steady_clock::now() + 20s).output, "sat\n");
  }
  EXPECT_EQ(chain.Cache->Counters().Hits, 1u);
  EXPECT_EQ(chain.Process->Counters().Timeouts, 2u);
}

}  // namespace
}  // namespace quillmark::solver
