// The cache layer of the solver chain: answers of successful queries by query
// text, so that a function's repeated questions do not reach the solver.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "solver/solver.h"

namespace quillmark::solver {

// What a CachingSolver has done since it was made.
struct CacheCounters {
  uint64_t Hits = 0;       // queries answered from the cache
  uint64_t Misses = 0;     // queries passed on to the next layer
  uint64_t Evictions = 0;  // answers dropped to stay within the budget
  uint64_t Bytes = 0;      // query and answer texts held now
};

class CachingSolver final : public Solver {
 public:
  // Budget of the usual chain, in bytes of query and answer texts.
  static constexpr size_t kDefaultByteLimit = size_t{64} << 20;

  // Answers from the cache or from next. The next layer must answer one query
  // text always alike when it succeeds (the solver does for one program and
  // one set of arguments). Oldest answers leave first once byteLimit is
  // reached; an answer larger than the whole budget is not kept.
  explicit CachingSolver(std::shared_ptr<Solver> next, size_t byteLimit = kDefaultByteLimit);

  // Only successful answers are kept; a cached answer has no usage.
  [[nodiscard]] SolveResult SolveSMTLibv2(std::string_view formula) override;
  // A cached answer whatever until; a miss passes until on.
  [[nodiscard]] SolveResult SolveSMTLibv2Until(std::string_view formula, const QueryDeadline& until) override;

  [[nodiscard]] CacheCounters Counters() const;

 private:
  std::shared_ptr<Solver> next_;
  const size_t byteLimit_;

  mutable std::mutex mutex_;
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  // Answers by query text; order_ holds views of the keys, oldest first.
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> answers_;
  std::deque<std::string_view> order_;
  size_t bytes_ = 0;
  uint64_t hits_ = 0;
  uint64_t misses_ = 0;
  uint64_t evictions_ = 0;
};

[[nodiscard]] std::shared_ptr<CachingSolver> NewCachingSolver(std::shared_ptr<Solver> next);

}  // namespace quillmark::solver
