// The timing layer of the solver chain.
#include "solver/timing.h"

#include <chrono>

namespace quillmark::solver {

// Both query methods run through SolveSMTLibv2Until, which reads the steady clock before and after
// the next layer's call and adds the difference to atomic counters. No lock is held, so the times
// of overlapping queries add up in the total, and Counters may combine values from slightly
// different moments.
TimingSolver::TimingSolver(std::shared_ptr<Solver> next) : next_(std::move(next)) {}

SolveResult TimingSolver::SolveSMTLibv2(std::string_view formula) { return SolveSMTLibv2Until(formula, std::nullopt); }

SolveResult TimingSolver::SolveSMTLibv2Until(std::string_view formula, const QueryDeadline& until) {
  auto start = std::chrono::steady_clock::now();
  SolveResult result = next_->SolveSMTLibv2Until(formula, until);
  int64_t took = std::chrono::duration_cast<base::Duration>(std::chrono::steady_clock::now() - start).count();
  ++queries_;
  totalNanoseconds_ += took;
  int64_t longest = longestNanoseconds_.load();
  // A failed exchange reloads longest: with took 80 and longest 50, if another thread stores 90
  // first, longest becomes 90 and the loop ends.
  while (took > longest && !longestNanoseconds_.compare_exchange_weak(longest, took)) {
  }
  // The caller sees how long it waited, whatever the layers below measured.
  auto usage = std::make_shared<executil::ResourceUsage>(result.usage != nullptr ? *result.usage
                                                                                 : executil::ResourceUsage{});
  usage->WallTime = base::Duration(took);
  result.usage = std::move(usage);
  return result;
}

TimingCounters TimingSolver::Counters() const {
  return {queries_.load(), base::Duration(totalNanoseconds_.load()), base::Duration(longestNanoseconds_.load())};
}

std::shared_ptr<TimingSolver> NewTimingSolver(std::shared_ptr<Solver> next) {
  return std::make_shared<TimingSolver>(std::move(next));
}

}  // namespace quillmark::solver
