// The timing layer of the solver chain: how many queries the caller asked and
// how long it waited for them, cache hits included.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/format.h"
#include "solver/solver.h"

namespace quillmark::solver {

// What a TimingSolver has measured since it was made.
struct TimingCounters {
  uint64_t Queries = 0;
  base::Duration Total{0};    // wall time spent in the layers below
  base::Duration Longest{0};  // the longest single query
};

class TimingSolver final : public Solver {
 public:
  explicit TimingSolver(std::shared_ptr<Solver> next);

  // Passes formula on unchanged and measures the wall time it takes; the
  // answer's usage carries that wall time (a cache hit's too).
  [[nodiscard]] SolveResult SolveSMTLibv2(std::string_view formula) override;
  [[nodiscard]] SolveResult SolveSMTLibv2Until(std::string_view formula, const QueryDeadline& until) override;

  [[nodiscard]] TimingCounters Counters() const;

 private:
  std::shared_ptr<Solver> next_;
  std::atomic<uint64_t> queries_{0};
  std::atomic<int64_t> totalNanoseconds_{0};
  std::atomic<int64_t> longestNanoseconds_{0};
};

[[nodiscard]] std::shared_ptr<TimingSolver> NewTimingSolver(std::shared_ptr<Solver> next);

}  // namespace quillmark::solver
