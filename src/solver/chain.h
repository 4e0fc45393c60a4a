// The usual solver chain: timing over the answer cache over the Z3 process
// layer. One chain per analysed function: the cache holds that function's
// answers; the kept solver processes are shared by all chains.
#pragma once

#include <memory>

#include "solver/cache.h"
#include "solver/solver.h"
#include "solver/timing.h"
#include "solver/z3.h"

namespace quillmark::solver {

// The layers of one chain, each for its counters; Top is what callers ask.
struct Chain {
  std::shared_ptr<TimingSolver> Top;
  std::shared_ptr<CachingSolver> Cache;
  std::shared_ptr<Z3> Process;
};

// The usual chain over process (whose TimeoutInSeconds stays adjustable).
[[nodiscard]] Chain NewChain(std::shared_ptr<Z3> process);

// The usual chain over a Z3 with the default time limit.
[[nodiscard]] std::shared_ptr<Solver> DefaultSolver();

}  // namespace quillmark::solver
