// The exploration metrics of one function.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/error.h"
#include "base/json_writer.h"
#include "base/pretty.h"

namespace quillmark::model::metrics {

// Counters and measures of one function's exploration. Durations are
// nanoseconds.
struct Symbol : public base::Printable {
  uint64_t GeneratedPaths = 0;
  uint64_t ScheduledPaths = 0;
  uint64_t ClosedPaths = 0;
  uint64_t UNSATPaths = 0;
  uint64_t WastedPaths = 0;
  uint64_t DuplicatedTests = 0;
  uint64_t SolverCalls = 0;
  int64_t SolverTime = 0;
  int64_t SolverMemoryUsage = 0;
  int64_t SchedulerTime = 0;
  int64_t ExecutionTime = 0;
  double PathHandlingTimeAverage = 0;
  uint64_t OptimizedLoops = 0;
  uint64_t NonOptimizedLoops = 0;

  // Zeroes the measures that differ from run to run (times, memory, the
  // average handling time); counters stay.
  void ResetNondeterministicMetrics();
  // "Metrics: " and the record in source-like notation.
  [[nodiscard]] std::string String() const;
  // The record as an object with the field names as members, in field order.
  void WriteJson(base::JsonWriter& w) const;
  // Fills the record from its JSON object; the first decoding error.
  [[nodiscard]] base::ErrorPtr ReadJson(const nlohmann::json& v);
  [[nodiscard]] base::PrettyValue ToPretty() const override;
};

}  // namespace quillmark::model::metrics
