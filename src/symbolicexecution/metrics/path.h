// The measurements one explored path carries: its open loops and their
// iterations, the active calls per function, and the time spent advancing
// it. The scheduler ranks paths by LoopDepth; the loop and call handling stop
// a path at the engine's limits. Copied whenever the path is forked.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

#include "model/ast/kinds.h"

namespace quillmark::symbolicexecution::metrics {

class Path {
 public:
  using Clock = std::chrono::steady_clock;

  // Sum of the ranked iterations of all open loops (see LoopIteration).
  int64_t LoopDepth = 0;
  // Number of open loops.
  int64_t NestDepth = 0;
  // Active calls per function on the path (keyed by the function node, which
  // the model keeps alive; never iterated).
  std::map<model::ast::FunctionPtr, int64_t> RecursionDepths;
  // Total time the path has been advanced.
  std::chrono::nanoseconds HandlingTime{0};
  // Start of the current stretch of advancing; the epoch (zero) when none runs.
  Clock::time_point ScheduleStartTime{};

  Path() = default;
  Path(Path&&) = default;
  Path& operator=(Path&&) = default;
  // Copies go through Clone, which makes the loop stack independent.
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;

  // A record that counts on independently of this one.
  [[nodiscard]] Path Clone() const;

  void LoopOpen();
  // Raises "PathMetrics: LoopIteration without LoopOpen" without an open loop.
  // An iteration that is not ranked counts towards the loop's iterations
  // (its limit) but not towards LoopDepth: the walk of a table whose length
  // the path fixed, or an iteration whose condition the path's fixed values
  // decided, is no choice of the path, so it is no depth the scheduler holds
  // against it.
  void LoopIteration(bool ranked = true);
  // No effect without an open loop.
  void LoopClose();
  // Iterations of the innermost open loop, 0 without one.
  [[nodiscard]] int64_t CurrentLoopIterations() const;

  // The function's active calls after the call.
  int64_t FunctionCall(const model::ast::FunctionPtr& function);
  // Raises "PathMetrics: Negative recursion depth reached for function: %s"
  // when the count would go below zero (and leaves it at zero).
  void FunctionReturn(const model::ast::FunctionPtr& function);

  void StartHandling();
  // Adds the running stretch to HandlingTime; nothing when none runs.
  void StopHandling();

 private:
  struct loopItem {
    std::unique_ptr<loopItem> parent;
    int64_t iterations = 0;
    int64_t ranked = 0;
  };
  // Innermost open loop; its parent chain holds the enclosing ones.
  std::unique_ptr<loopItem> loopsHead;
};

}  // namespace quillmark::symbolicexecution::metrics
