// Paths waiting to be explored. The engine's worker queues new forks and
// paths put back after a step, and asks for the next path whenever it has
// finished handling one; which path comes next decides how the time budget
// of a function is spent.
//
// Two schedulers: a first-in first-out queue (the placeholder an engine
// record starts with) and a priority queue ordered by a heuristic, highest
// fitness first and, among equals, the path queued earliest. The default
// heuristic prefers paths with fewer iterations in open loops, so the
// default order is breadth-first among paths outside loops. Both take O(1)
// (FIFO) or O(log n) (priority) per operation. Used by one thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "model/ast/engine_kinds.h"
#include "model/ast/kinds.h"
#include "model/ast/scope.h"
#include "symbolicexecution/path.h"

namespace quillmark::symbolicexecution {

class Scheduler {
 public:
  virtual ~Scheduler() = default;
  // Raises ErrPathIsEmpty for a null path.
  virtual void AddPath(std::unique_ptr<Path> p) = 0;
  [[nodiscard]] virtual uint64_t Length() const = 0;
  // The path to explore next, removed from the queue; null when none waits.
  [[nodiscard]] virtual std::unique_ptr<Path> NextPath() = 0;
};

class Heuristic {
 public:
  virtual ~Heuristic() = default;
  // Higher is explored first. A queued path's fitness must not change while
  // it waits (paths change only while they are handled), so it is taken once,
  // when the path is queued.
  [[nodiscard]] virtual int64_t Fitness(const Path& p) const = 0;
};

class FIFO final : public Scheduler {
 public:
  void AddPath(std::unique_ptr<Path> p) override;
  [[nodiscard]] uint64_t Length() const override { return queue_.size(); }
  [[nodiscard]] std::unique_ptr<Path> NextPath() override;

 private:
  std::deque<std::unique_ptr<Path>> queue_;
};

class PriorityQueue final : public Scheduler {
 public:
  explicit PriorityQueue(std::shared_ptr<const Heuristic> heuristic) : heuristic_(std::move(heuristic)) {}
  void AddPath(std::unique_ptr<Path> p) override;
  [[nodiscard]] uint64_t Length() const override { return heap_.size(); }
  [[nodiscard]] std::unique_ptr<Path> NextPath() override;

 private:
  struct item {
    int64_t fitness;
    uint64_t sequence;  // order of queuing: earlier wins among equals
    std::unique_ptr<Path> path;
  };
  // Whether a is explored after b (the heap's order: the top is explored first).
  static bool later(const item& a, const item& b);

  std::shared_ptr<const Heuristic> heuristic_;
  std::vector<item> heap_;
  uint64_t queued_ = 0;
};

// −10 × the sum of the iterations made in the path's open loops.
class FitnessHeuristic final : public Heuristic {
 public:
  explicit FitnessHeuristic(quillmarkExecution* ex) : execution(ex) {}
  [[nodiscard]] int64_t Fitness(const Path& p) const override;
  // The engine record the heuristic was made for (not used by Fitness).
  quillmarkExecution* execution;
};

[[nodiscard]] std::unique_ptr<Scheduler> NewFIFO();
[[nodiscard]] std::unique_ptr<Scheduler> NewPriorityQueue(std::shared_ptr<const Heuristic> heuristic);
[[nodiscard]] std::shared_ptr<const Heuristic> NewFitnessHeuristic(quillmarkExecution* ex);

// Makes the scheduler of one analysed function.
using SchedulerAllocator = std::function<std::unique_ptr<Scheduler>(
    quillmarkExecution& ex, model::ast::Scope& scope, const model::ast::FunctionPtr& symbol)>;

// The priority queue with the fitness heuristic (scope and symbol unused).
[[nodiscard]] std::unique_ptr<Scheduler> defaultScheduler(quillmarkExecution& ex, model::ast::Scope& scope,
                                                          const model::ast::FunctionPtr& symbol);

}  // namespace quillmark::symbolicexecution
