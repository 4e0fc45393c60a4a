/*
 * Checks the per-path counters through their public interface: nested loops, cloning, unranked
 * iterations, unbalanced returns and the handling time. The tests drive a record through a short
 * sequence of calls and compare the counters after it, including calls that have nothing to close
 * or stop. The clone tests change the copy first and then read the original, so shared state
 * between the two would show.
 */
#include "symbolicexecution/metrics/path.h"

#include <gtest/gtest.h>

#include "base/error.h"

namespace quillmark::symbolicexecution::metrics {
namespace {

TEST(PathMetrics, NestedLoopsCountDepthAndInnermostIterations) {
  Path m;
  m.LoopOpen();
  for (int i = 0; i < 3; ++i) m.LoopIteration();
  m.LoopOpen();
  m.LoopIteration();
  m.LoopIteration();
  // Three iterations of the outer loop plus two of the inner one; closing the inner loop takes its
  // two off again.
  EXPECT_EQ(m.LoopDepth, 5);
  EXPECT_EQ(m.NestDepth, 2);
  EXPECT_EQ(m.CurrentLoopIterations(), 2);
  m.LoopClose();
  EXPECT_EQ(m.LoopDepth, 3);
  EXPECT_EQ(m.NestDepth, 1);
  EXPECT_EQ(m.CurrentLoopIterations(), 3);
  m.LoopClose();
  m.LoopClose();  // nothing open: no effect
  EXPECT_EQ(m.LoopDepth, 0);
  EXPECT_EQ(m.NestDepth, 0);
  EXPECT_EQ(m.CurrentLoopIterations(), 0);
  EXPECT_THROW(m.LoopIteration(), base::InternalFailure);
}

TEST(PathMetrics, CloneCountsOnIndependently) {
  Path m;
  auto f = std::make_shared<model::ast::Function>();
  f->Name = "f";
  m.FunctionCall(f);
  m.LoopOpen();
  m.LoopIteration();
  m.LoopOpen();
  m.LoopIteration();

  Path c = m.Clone();
  c.LoopIteration();
  c.LoopClose();
  c.LoopIteration();
  c.FunctionCall(f);
  // The clone starts at depth 2, rises to 3, drops to 1 when the inner loop closes with its two
  // iterations, and ends at 2 with the outer loop's next one.
  EXPECT_EQ(c.LoopDepth, 2);
  EXPECT_EQ(c.CurrentLoopIterations(), 2);
  EXPECT_EQ(c.RecursionDepths[f], 2);

  EXPECT_EQ(m.LoopDepth, 2);
  EXPECT_EQ(m.NestDepth, 2);
  EXPECT_EQ(m.CurrentLoopIterations(), 1);
  EXPECT_EQ(m.RecursionDepths[f], 1);
  // Uncovers the original's outer loop, which must still stand at 1 although the clone's went on
  // to 2.
  m.LoopClose();
  EXPECT_EQ(m.CurrentLoopIterations(), 1);
}

// Iterations that are not ranked count for the loop's limit alone, in the
// loop and in its clones, and leave nothing behind when the loop closes.
TEST(PathMetrics, UnrankedIterationsCountForTheLoopAlone) {
  Path m;
  m.LoopOpen();
  m.LoopIteration();
  m.LoopOpen();
  m.LoopIteration(false);
  m.LoopIteration(false);
  EXPECT_EQ(m.LoopDepth, 1);
  EXPECT_EQ(m.CurrentLoopIterations(), 2);
  Path c = m.Clone();
  c.LoopIteration();
  // The clone inherits depth 1 and two unranked iterations, and its own ranked one raises both
  // counters.
  EXPECT_EQ(c.LoopDepth, 2);
  EXPECT_EQ(c.CurrentLoopIterations(), 3);
  c.LoopClose();
  EXPECT_EQ(c.LoopDepth, 1);
  m.LoopClose();
  EXPECT_EQ(m.LoopDepth, 1);
  EXPECT_EQ(m.CurrentLoopIterations(), 1);
}

TEST(PathMetrics, ReturnsBelowZeroRaise) {
  Path m;
  auto f = std::make_shared<model::ast::Function>();
  f->Name = "rec";
  m.FunctionCall(f);
  m.FunctionCall(f);
  m.FunctionReturn(f);
  m.FunctionReturn(f);
  EXPECT_EQ(m.RecursionDepths[f], 0);
  try {
    m.FunctionReturn(f);
    FAIL() << "no raise";
  } catch (const base::InternalFailure& e) {
    EXPECT_EQ(e.error()->Message(), "PathMetrics: Negative recursion depth reached for function: rec");
  }
  // The failed return must leave the count at zero, not at -1.
  EXPECT_EQ(m.RecursionDepths[f], 0);
}

TEST(PathMetrics, HandlingTimeCountsStretchesOnce) {
  Path m;
  m.StopHandling();
  EXPECT_EQ(m.HandlingTime.count(), 0);
  m.StartHandling();
  m.StopHandling();
  auto once = m.HandlingTime;
  // A second stop without a start must not add the same stretch again.
  m.StopHandling();
  EXPECT_EQ(m.HandlingTime, once);
  EXPECT_EQ(m.ScheduleStartTime, Path::Clock::time_point{});
}

}  // namespace
}  // namespace quillmark::symbolicexecution::metrics
