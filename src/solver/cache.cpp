// The answer cache of the solver chain.
#include "solver/cache.h"

namespace quillmark::solver {

// Answers repeated formulas from memory and passes the rest to the next solver. One mutex guards
// the map, queue and counters, but is released while that solver runs. Entries are dropped oldest
// first, and a hit does not renew them.
CachingSolver::CachingSolver(std::shared_ptr<Solver> next, size_t byteLimit)
    : next_(std::move(next)), byteLimit_(byteLimit) {}

SolveResult CachingSolver::SolveSMTLibv2(std::string_view formula) { return SolveSMTLibv2Until(formula, std::nullopt); }

SolveResult CachingSolver::SolveSMTLibv2Until(std::string_view formula, const QueryDeadline& until) {
  {
    std::lock_guard lock(mutex_);
    auto it = answers_.find(formula);
    if (it != answers_.end()) {
      ++hits_;
      return {it->second, nullptr, nullptr};
    }
    ++misses_;
  }

  // Asked without the lock: callers on other threads keep being answered.
  SolveResult result = next_->SolveSMTLibv2Until(formula, until);
  // Failures are not stored, so the same formula is asked again next time.
  if (result.err) return result;

  std::lock_guard lock(mutex_);
  size_t bytes = formula.size() + result.output.size();
  // Another thread may have stored this formula meanwhile; a second insertion would queue its key
  // twice.
  if (bytes > byteLimit_ || answers_.find(formula) != answers_.end()) return result;
  // With a limit of 100 and 90 held, an entry of 20 evicts until at most 80 remain.
  while (bytes_ + bytes > byteLimit_ && !order_.empty()) {
    auto oldest = answers_.find(order_.front());
    order_.pop_front();
    bytes_ -= oldest->first.size() + oldest->second.size();
    answers_.erase(oldest);
    ++evictions_;
  }
  auto entry = answers_.emplace(std::string(formula), result.output).first;
  order_.push_back(entry->first);  // a node's key stays put until it is erased
  bytes_ += bytes;
  return result;
}

CacheCounters CachingSolver::Counters() const {
  std::lock_guard lock(mutex_);
  return {hits_, misses_, evictions_, bytes_};
}

std::shared_ptr<CachingSolver> NewCachingSolver(std::shared_ptr<Solver> next) {
  return std::make_shared<CachingSolver>(std::move(next));
}

}  // namespace quillmark::solver
