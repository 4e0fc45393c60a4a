// The Z3 solver: a kept "z3 -in" process per concurrently running caller,
// queries separated by "(reset)" so that every query starts from an empty
// solver state, and a per-solver cache of answers.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "solver/solver.h"

namespace quillmark::solver {

// The time limit of one query of a solver made by NewZ3.
inline std::atomic<uint64_t> Z3DefaultTimeoutInSeconds{240};

// The solver wrote to its error stream.
inline const base::ErrorPtr ErrFailure = base::NewError("failure");
// The query did not finish in time.
inline const base::ErrorPtr ErrTimeout = base::NewError("timeout");

// The solver program and the arguments it is run with.
struct Z3Program {
  std::string path;  // absolute
  std::vector<std::string> arguments;
};

// The arguments for a solver of the given version ("4.8.12"): 4.8 and older
// take "unicode=false" for plain byte strings, newer versions "encoding=ascii".
[[nodiscard]] std::vector<std::string> Z3Arguments(std::string_view version);

// Finds "z3" on PATH as an absolute path and asks it for its version to pick
// the arguments. Done once per process; later calls return the first outcome.
[[nodiscard]] base::Result<Z3Program> LocateZ3();

namespace detail {
class ProcessPool;
}

class Z3 final : public Solver {
 public:
  // A solver for the program LocateZ3 finds.
  explicit Z3(uint64_t timeoutInSeconds);
  // A solver for the given program (tests and benchmarks).
  Z3(Z3Program program, uint64_t timeoutInSeconds);
  ~Z3() override;

  // Runs formula in a kept solver process (a fresh one when the formula is
  // not a complete sequence of commands). Failures: ErrFailure (error
  // stream), ErrTimeout (time limit; the process is killed),
  // model::errors::ErrExitStatusIsNotZero (the solver ended with a status
  // above 1 or was killed, also after one restart), or the start failure.
  [[nodiscard]] SolveResult SolveSMTLibv2(std::string_view formula) override;
  // SolveSMTLibv2, then the answer reader. A reader time-out becomes a
  // compound error of ErrTimeout.
  [[nodiscard]] ParsedSolveResult SolveSMTLibv2AndParseResult(std::string_view formula) override;

  // The time limit of one query, in seconds.
  uint64_t TimeoutInSeconds;

 private:
  struct Run;
  Run solve(std::string_view formula);

  base::Result<Z3Program> program_;
  std::shared_ptr<detail::ProcessPool> pool_;

  // Answers of successful queries by query text (the solver is deterministic
  // for one text and one set of arguments). Oldest entries leave first.
  std::mutex cache_mutex_;
  std::unordered_map<std::string, std::string> cache_;
  std::deque<std::string> cache_order_;
  size_t cache_bytes_ = 0;
};

// A Z3 with the default time limit.
[[nodiscard]] std::shared_ptr<Z3> NewZ3();
[[nodiscard]] std::shared_ptr<Solver> DefaultSolver();

}  // namespace quillmark::solver
