// Paths waiting to be explored. The engine's worker queues new forks and
// paths put back after a step, and asks for the next path whenever it has
// finished handling one; which path comes next decides how the time budget
// of a function is spent.
//
// Two schedulers: a first-in first-out queue (the placeholder an engine
// record starts with) and a priority queue ordered by a heuristic, highest
// fitness first and, among equals, the path queued earliest. The default
// heuristic puts first the paths that reached code no test has shown yet
// (new code first), and otherwise prefers paths with fewer iterations in
// open loops, so the order is breadth-first among paths that walk code
// already reached. Both take O(1) (FIFO) or O(log n) (priority) per
// operation. Used by one thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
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
  // when the path is queued; the heuristic may note what the path did since
  // it was queued last.
  [[nodiscard]] virtual int64_t Fitness(Path& p) = 0;
};

class FIFO final : public Scheduler {
 public:
  void AddPath(std::unique_ptr<Path> p) override;
  [[nodiscard]] uint64_t Length() const override { return queue_.size(); }
  [[nodiscard]] std::unique_ptr<Path> NextPath() override;

 private:
  std::deque<std::unique_ptr<Path>> queue_;
};

// Highest fitness first, the earliest queued among equals. Paths whose
// queries the solver answers slowly (Path::convertsTextCase) wait in a heap
// of their own: one goes first when it leads in new code (see
// FitnessHeuristic: whatever its queries cost), else they take every
// SlowTurn-th turn, so that what only they can reach is not left to the end.
class PriorityQueue final : public Scheduler {
 public:
  static constexpr uint64_t SlowTurn = 4;

  explicit PriorityQueue(std::shared_ptr<Heuristic> heuristic) : heuristic_(std::move(heuristic)) {}
  void AddPath(std::unique_ptr<Path> p) override;
  [[nodiscard]] uint64_t Length() const override { return heap_.size() + slowHeap_.size(); }
  [[nodiscard]] std::unique_ptr<Path> NextPath() override;

 private:
  struct item {
    int64_t fitness;
    uint64_t sequence;  // order of queuing: earlier wins among equals
    std::unique_ptr<Path> path;
  };
  // Whether a is explored after b (the heap's order: the top is explored first).
  static bool later(const item& a, const item& b);
  static std::unique_ptr<Path> pop(std::vector<item>& heap);

  std::shared_ptr<Heuristic> heuristic_;
  std::vector<item> heap_;
  std::vector<item> slowHeap_;
  uint64_t queued_ = 0;
  uint64_t turns_ = 0;
};

// Which path claims which node outcome: a path that takes an outcome no
// test has shown yet and no living path holds claims it, and holds it until
// it ends. A clone does not share its claims, except one made while a loop's
// condition is decided: the side that leaves the loop holds them as well, so
// that what the body reached is shown by the path that can end soonest (the
// side that iterates again loses the lead as it iterates). Outcomes of paths
// that ended without showing them can be claimed again.
using OutcomeClaims = std::map<model::ast::NodePtr, NodeCoverage>;

struct PathClaims {
  std::weak_ptr<OutcomeClaims> table;
  std::vector<std::pair<model::ast::NodePtr, NodeCoverage>> held;
  // The path's loop iterations when it claimed an outcome last.
  int64_t loopDepth = 0;
  PathClaims() = default;
  PathClaims(const PathClaims&) = delete;
  PathClaims& operator=(const PathClaims&) = delete;
  // Gives the held outcomes back to the table.
  ~PathClaims();
};

// −10 × the sum of the iterations made in the path's open loops, plus
// NewCodeBonus while the path holds a claim on an outcome that no test has
// shown yet of a node of the explored function, or of a callee that is run
// only through its callers (a private method of its class, whose handlers
// would otherwise never lead the search): a path that reaches new code
// goes on first until it ends, instead of waiting behind every path that
// walks the branches already taken. A path that has iterated further in a
// loop since its last claim loses the bonus, so that it does not keep the
// lead while it repeats the loop's body. Claims depend only on the order in
// which paths are queued and end, so the order stays the same for the same
// function.
class FitnessHeuristic final : public Heuristic {
 public:
  static constexpr int64_t NewCodeBonus = int64_t{1} << 40;
  // The iterations in open loops from which a path gets no bonus.
  static constexpr int64_t NewCodeLoopLimit = 10;

  // The outcomes node n still has to show when it is a pending node of the
  // explored function or a node of a callee run only through its callers (its
  // coverage account answers); 0 otherwise.
  using OpenOutcomes = std::function<NodeCoverage(const model::ast::NodePtr& n)>;

  // open: none counts loop iterations only.
  explicit FitnessHeuristic(quillmarkExecution* ex, OpenOutcomes open = nullptr)
      : execution(ex), open_(std::move(open)) {}
  [[nodiscard]] int64_t Fitness(Path& p) override;
  // The engine record the heuristic was made for (not used by Fitness).
  quillmarkExecution* execution;

 private:
  OpenOutcomes open_;
  // The nodes are held so that their addresses stay theirs while they are keys.
  std::shared_ptr<OutcomeClaims> claimed_ = std::make_shared<OutcomeClaims>();
};

[[nodiscard]] std::unique_ptr<Scheduler> NewFIFO();
[[nodiscard]] std::unique_ptr<Scheduler> NewPriorityQueue(std::shared_ptr<Heuristic> heuristic);
[[nodiscard]] std::shared_ptr<Heuristic> NewFitnessHeuristic(quillmarkExecution* ex);

// Makes the scheduler of one analysed function.
using SchedulerAllocator = std::function<std::unique_ptr<Scheduler>(
    quillmarkExecution& ex, model::ast::Scope& scope, const model::ast::FunctionPtr& symbol)>;

// The priority queue with the fitness heuristic, which asks ex's coverage
// account for open outcomes (scope and symbol unused). Defined with the
// engine record.
[[nodiscard]] std::unique_ptr<Scheduler> defaultScheduler(quillmarkExecution& ex, model::ast::Scope& scope,
                                                          const model::ast::FunctionPtr& symbol);

}  // namespace quillmark::symbolicexecution
