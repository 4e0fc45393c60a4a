// Path benchmark: what a fork costs as a path grows, and what the schedulers
// cost per operation as their queues grow. A clone should cost the same
// whatever the number of constraints (they are shared) and grow only with
// the frames; a priority-queue operation should grow with log(queued paths).
//
//   build/release/bench/qm_bench_path [--benchmark_repetitions=3 ...]
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/ast/kinds.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "symbolicexecution/path.h"
#include "symbolicexecution/scheduler.h"

namespace ast = quillmark::model::ast;
namespace se = quillmark::symbolicexecution;

namespace {

constexpr int kVariables = 10;

// A path as the engine leaves it after many steps inside one function:
// `constraints` assignments spread over ten variables (each a new version, a
// declaration constraint and a covered node), a few goals, and an
// interpretation stack of `frames` frames.
std::unique_ptr<se::Path> grownPath(int64_t constraints, int64_t frames) {
  auto path = se::NewPath(ast::NewScope());
  path->scope.MarkGlobal();
  auto f = std::make_shared<ast::Function>();
  f->Name = "f";
  (void)path->Call(f);
  for (int v = 0; v < kVariables; ++v) (void)path->AddVariable("v" + std::to_string(v), ast::TypeInteger32);
  for (int64_t i = 0; i < constraints; ++i) {
    auto version = path->SetVariable("v" + std::to_string(i % kVariables));
    auto d = std::make_shared<ast::StatementDeclaration>();
    d->Name.push_back(version->Name);
    d->Type.push_back(version->Type);
    path->AddConstraint(d);
    path->Cover(d, se::NodeCoverageTrue);
    (void)path->ReadAccess(version);
  }
  for (int i = 0; i < 10; ++i) path->addOptimization(se::OptimizationItem{nullptr, nullptr, se::OptimizeMinimize, ""});
  se::PathItemPtr top;
  for (int64_t i = 0; i < frames; ++i) {
    auto frame = std::make_shared<se::PathItem>();
    frame->Node = f;
    frame->Parent = top;
    frame->Results.push_back(std::make_shared<ast::Nil>());
    top = frame;
  }
  path->entryPoint = top;
  return path;
}

void BM_PathClone(benchmark::State& state) {
  auto path = grownPath(state.range(0), state.range(1));
  for (auto _ : state) {
    auto clone = path->Clone();
    benchmark::DoNotOptimize(clone.get());
  }
  state.counters["constraints"] = static_cast<double>(path->constraints.size());
}
BENCHMARK(BM_PathClone)->ArgsProduct({{100, 1000, 10000}, {20}})->ArgsProduct({{1000}, {200}});

// A fork as a handler makes it: clone, then one step on the clone (a new
// version of a variable, its constraint, a covered node), which is where the
// copy-on-write levels copy.
void BM_PathForkAndStep(benchmark::State& state) {
  auto path = grownPath(state.range(0), state.range(1));
  for (auto _ : state) {
    auto clone = path->Clone();
    auto version = clone->SetVariable("v0");
    clone->AddConstraint(version);
    clone->Cover(version, se::NodeCoverageTrue);
    (void)clone->ReadAccess(version);
    benchmark::DoNotOptimize(clone.get());
  }
}
BENCHMARK(BM_PathForkAndStep)->ArgsProduct({{100, 1000, 10000}, {20}});

// 10,000 scheduler operations (5,000 times: take the next path, queue it
// again) on a queue holding `queued` paths of varied loop depth.
template <class MakeScheduler>
void schedulerOperations(benchmark::State& state, MakeScheduler make) {
  auto scheduler = make();
  std::mt19937 random(1);
  for (int64_t i = 0; i < state.range(0); ++i) {
    auto p = se::NewPath(ast::NewScope());
    int depth = static_cast<int>(random() % 4);
    if (depth > 0) p->metrics.LoopOpen();
    for (int k = 0; k < depth; ++k) p->metrics.LoopIteration();
    scheduler->AddPath(std::move(p));
  }
  for (auto _ : state) {
    for (int i = 0; i < 5000; ++i) scheduler->AddPath(scheduler->NextPath());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_PriorityQueue10000Operations(benchmark::State& state) {
  schedulerOperations(state, [] { return se::NewPriorityQueue(se::NewFitnessHeuristic(nullptr)); });
}
BENCHMARK(BM_PriorityQueue10000Operations)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_FIFO10000Operations(benchmark::State& state) {
  schedulerOperations(state, [] { return se::NewFIFO(); });
}
BENCHMARK(BM_FIFO10000Operations)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
