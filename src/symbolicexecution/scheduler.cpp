// Path schedulers.
#include "symbolicexecution/scheduler.h"

#include <algorithm>

#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::symbolicexecution {

namespace {

void checkPath(const std::unique_ptr<Path>& p) {
  if (p == nullptr) base::Raise(model::errors::NewInternalError(model::errors::ErrPathIsEmpty));
}

}  // namespace

void FIFO::AddPath(std::unique_ptr<Path> p) {
  checkPath(p);
  queue_.push_back(std::move(p));
}

std::unique_ptr<Path> FIFO::NextPath() {
  if (queue_.empty()) return nullptr;
  auto p = std::move(queue_.front());
  queue_.pop_front();
  return p;
}

bool PriorityQueue::later(const item& a, const item& b) {
  if (a.fitness != b.fitness) return a.fitness < b.fitness;
  return a.sequence > b.sequence;
}

void PriorityQueue::AddPath(std::unique_ptr<Path> p) {
  checkPath(p);
  int64_t fitness = heuristic_->Fitness(*p);
  auto& heap = p->convertsTextCase ? slowHeap_ : heap_;
  heap.push_back(item{fitness, queued_++, std::move(p)});
  std::push_heap(heap.begin(), heap.end(), later);
}

std::unique_ptr<Path> PriorityQueue::pop(std::vector<item>& heap) {
  std::pop_heap(heap.begin(), heap.end(), later);
  auto p = std::move(heap.back().path);
  heap.pop_back();
  return p;
}

std::unique_ptr<Path> PriorityQueue::NextPath() {
  if (heap_.empty() && slowHeap_.empty()) return nullptr;
  const bool slowTurn = ++turns_ % SlowTurn == 0;
  if (heap_.empty()) return pop(slowHeap_);
  if (slowHeap_.empty()) return pop(heap_);
  // Between the two heaps only a lead in new code counts; loop depths order
  // the paths within each.
  const int64_t lead = heap_.front().fitness - slowHeap_.front().fitness;
  constexpr int64_t margin = FitnessHeuristic::NewCodeBonus / 2;
  if (lead <= -margin) return pop(slowHeap_);
  if (lead >= margin) return pop(heap_);
  return slowTurn ? pop(slowHeap_) : pop(heap_);
}

PathClaims::~PathClaims() {
  auto claimed = table.lock();
  if (claimed == nullptr) return;
  for (const auto& [node, outcomes] : held) {
    auto it = claimed->find(node);
    if (it == claimed->end()) continue;
    it->second &= ~outcomes;
    if (it->second == 0) claimed->erase(it);
  }
}

int64_t FitnessHeuristic::Fitness(Path& p) {
  const int64_t loops = -10 * p.metrics.LoopDepth;
  if (!open_) return loops;
  // The outcomes this path took since it was queued last that are still open
  // and held by no other path become its claims.
  for (const PathCoverageItem* item = p.coverage.get(); item != nullptr && item != p.scheduledCoverage.get();
       item = item->Parent.get()) {
    const NodeCoverage outcomes = item->Coverage & ~NodeCoverageSetError;
    if (outcomes == 0) continue;
    const NodeCoverage open = open_(item->Node) & outcomes;
    if (open == 0) continue;
    NodeCoverage& taken = (*claimed_)[item->Node];
    const NodeCoverage fresh = open & ~taken;
    if (fresh == 0) continue;
    taken |= fresh;
    if (p.claims == nullptr) {
      p.claims = std::make_shared<PathClaims>();
      p.claims->table = claimed_;
    }
    p.claims->held.emplace_back(item->Node, fresh);
    p.claims->loopDepth = p.metrics.LoopDepth;
  }
  p.scheduledCoverage = p.coverage;
  // Deep in loops a path keeps its place among the others: one path that
  // reaches the loop limit first ends the whole exploration.
  if (p.claims == nullptr || p.metrics.LoopDepth > p.claims->loopDepth || p.metrics.LoopDepth >= NewCodeLoopLimit) {
    return loops;
  }
  // Claims that a test has shown since count no more.
  for (const auto& [node, outcomes] : p.claims->held) {
    if ((open_(node) & outcomes) != 0) return loops + NewCodeBonus;
  }
  return loops;
}

std::unique_ptr<Scheduler> NewFIFO() { return std::make_unique<FIFO>(); }

std::unique_ptr<Scheduler> NewPriorityQueue(std::shared_ptr<Heuristic> heuristic) {
  return std::make_unique<PriorityQueue>(std::move(heuristic));
}

std::shared_ptr<Heuristic> NewFitnessHeuristic(quillmarkExecution* ex) {
  return std::make_shared<FitnessHeuristic>(ex);
}

}  // namespace quillmark::symbolicexecution
