// Building the usual solver chain.
#include "solver/chain.h"

namespace quillmark::solver {

// Builds the layers bottom up, since each holds a shared pointer to the next; Top alone keeps the
// others alive.
Chain NewChain(std::shared_ptr<Z3> process) {
  Chain chain;
  chain.Process = std::move(process);
  chain.Cache = NewCachingSolver(chain.Process);
  chain.Top = NewTimingSolver(chain.Cache);
  return chain;
}

std::shared_ptr<Solver> DefaultSolver() { return NewChain(NewZ3()).Top; }

}  // namespace quillmark::solver
