/*
 * Runs one metrics record through the reset, the JSON writer and the text form in turn. The steps
 * share the record, so the JSON expectations depend on what the reset left behind.
 */
#include "model/metrics/symbol.h"

#include <gtest/gtest.h>

namespace quillmark::model::metrics {
namespace {

TEST(MetricsSymbolTest, ResetKeepsCountersAndJsonFollowsFieldOrder) {
  Symbol s;
  s.GeneratedPaths = 3;
  s.SolverCalls = 7;
  s.SolverTime = 1500;
  s.SolverMemoryUsage = -1;
  s.ExecutionTime = 9;
  s.PathHandlingTimeAverage = 2.5;
  s.ResetNondeterministicMetrics();
  EXPECT_EQ(s.GeneratedPaths, 3u);
  EXPECT_EQ(s.SolverCalls, 7u);
  EXPECT_EQ(s.SolverTime, 0);
  EXPECT_EQ(s.SolverMemoryUsage, 0);
  EXPECT_EQ(s.ExecutionTime, 0);
  EXPECT_EQ(s.PathHandlingTimeAverage, 0);

  // Set again after the reset, so the JSON shows nonzero measures next to the surviving counters 3
  // and 7.
  s.SolverTime = 1000000;
  s.PathHandlingTimeAverage = 0.25;
  base::JsonWriter w;
  s.WriteJson(w);
  EXPECT_EQ(w.str(),
            "{\"GeneratedPaths\":3,\"ScheduledPaths\":0,\"ClosedPaths\":0,\"UNSATPaths\":0,\"WastedPaths\":0,"
            "\"DuplicatedTests\":0,\"SolverCalls\":7,\"SolverTime\":1000000,\"SolverMemoryUsage\":0,"
            "\"SchedulerTime\":0,\"ExecutionTime\":0,\"PathHandlingTimeAverage\":0.25,\"OptimizedLoops\":0,"
            "\"NonOptimizedLoops\":0}");
  // rfind with position 0 can match at the start alone, which makes this a prefix test.
  EXPECT_EQ(s.String().rfind("Metrics: &metrics.Symbol{", 0), 0u) << s.String();
}

}  // namespace
}  // namespace quillmark::model::metrics
