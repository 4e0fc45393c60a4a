// Per-path metrics.
#include "symbolicexecution/metrics/path.h"

#include <vector>

#include "base/error.h"
#include "base/format.h"

namespace quillmark::symbolicexecution::metrics {

// The running stretch is copied too: a clone taken between StartHandling and StopHandling keeps
// the same start time, so each copy adds the stretch from that start when it is stopped.
Path Path::Clone() const {
  Path c;
  c.LoopDepth = LoopDepth;
  c.NestDepth = NestDepth;
  c.RecursionDepths = RecursionDepths;
  c.HandlingTime = HandlingTime;
  c.ScheduleStartTime = ScheduleStartTime;
  // Copy the loop stack outermost first, so each copy gets its copied parent.
  std::vector<const loopItem*> loops;
  // This walk goes from the innermost loop outwards, so the list has to be read backwards to
  // rebuild the stack.
  for (const loopItem* l = loopsHead.get(); l != nullptr; l = l->parent.get()) loops.push_back(l);
  for (auto it = loops.rbegin(); it != loops.rend(); ++it) {
    auto item = std::make_unique<loopItem>();
    item->parent = std::move(c.loopsHead);
    item->iterations = (*it)->iterations;
    item->ranked = (*it)->ranked;
    c.loopsHead = std::move(item);
  }
  return c;
}

void Path::LoopOpen() {
  ++NestDepth;
  auto item = std::make_unique<loopItem>();
  item->parent = std::move(loopsHead);
  loopsHead = std::move(item);
}

void Path::LoopIteration(bool ranked) {
  if (loopsHead == nullptr) base::Raise("PathMetrics: LoopIteration without LoopOpen");
  ++loopsHead->iterations;
  if (!ranked) return;
  ++LoopDepth;
  ++loopsHead->ranked;
}

void Path::LoopClose() {
  if (loopsHead == nullptr) return;
  --NestDepth;
  // Only ranked iterations were added to LoopDepth, so only those come off: a loop with 5
  // iterations of which 2 were ranked lowers it by 2.
  LoopDepth -= loopsHead->ranked;
  // The parent is moved out before the closed item is destroyed, so the enclosing loops survive.
  loopsHead = std::move(loopsHead->parent);
}

int64_t Path::CurrentLoopIterations() const { return loopsHead == nullptr ? 0 : loopsHead->iterations; }

// A function without an entry starts at 0, so its first call returns 1.
int64_t Path::FunctionCall(const model::ast::FunctionPtr& function) { return ++RecursionDepths[function]; }

void Path::FunctionReturn(const model::ast::FunctionPtr& function) {
  int64_t& depth = RecursionDepths[function];
  if (depth <= 0) {
    // Reset before the raise, so a caller that catches it finds a count of zero.
    depth = 0;
    base::Raise(base::Format("PathMetrics: Negative recursion depth reached for function: %s",
                             function == nullptr ? std::string() : function->Name));
  }
  --depth;
}

void Path::StartHandling() { ScheduleStartTime = Clock::now(); }

void Path::StopHandling() {
  if (ScheduleStartTime == Clock::time_point{}) return;
  HandlingTime += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - ScheduleStartTime);
  ScheduleStartTime = Clock::time_point{};
}

}  // namespace quillmark::symbolicexecution::metrics
