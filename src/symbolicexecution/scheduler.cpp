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
  heap_.push_back(item{fitness, queued_++, std::move(p)});
  std::push_heap(heap_.begin(), heap_.end(), later);
}

std::unique_ptr<Path> PriorityQueue::NextPath() {
  if (heap_.empty()) return nullptr;
  std::pop_heap(heap_.begin(), heap_.end(), later);
  auto p = std::move(heap_.back().path);
  heap_.pop_back();
  return p;
}

int64_t FitnessHeuristic::Fitness(const Path& p) const { return -10 * p.metrics.LoopDepth; }

std::unique_ptr<Scheduler> NewFIFO() { return std::make_unique<FIFO>(); }

std::unique_ptr<Scheduler> NewPriorityQueue(std::shared_ptr<const Heuristic> heuristic) {
  return std::make_unique<PriorityQueue>(std::move(heuristic));
}

std::shared_ptr<const Heuristic> NewFitnessHeuristic(quillmarkExecution* ex) {
  return std::make_shared<const FitnessHeuristic>(ex);
}

std::unique_ptr<Scheduler> defaultScheduler(quillmarkExecution& ex, model::ast::Scope& /*scope*/,
                                            const model::ast::FunctionPtr& /*symbol*/) {
  return NewPriorityQueue(NewFitnessHeuristic(&ex));
}

}  // namespace quillmark::symbolicexecution
