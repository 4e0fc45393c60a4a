// The process layer of the solver chain: Z3 runs queries in kept "z3 -in"
// processes, one per concurrently running caller, separated by "(reset)" so
// that every query starts from an empty solver state. Queries a kept process
// could not answer as a fresh one would run in a one-shot process.
#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "executil/process.h"
#include "solver/solver.h"

namespace quillmark::solver {

// The time limit of one query of a solver made by NewZ3.
inline std::atomic<uint64_t> Z3DefaultTimeoutInSeconds{240};

// The solver program and the arguments it is run with.
struct Z3Program {
  std::string path;  // absolute
  std::vector<std::string> arguments;
};

// The arguments for a solver of the given version ("4.8.12"): 4.8 and older
// take "unicode=false" for plain byte strings, newer versions "encoding=ascii".
// Both make the alphabet the 256 characters 0-255; the engine relies on it
// for Go strings (it writes no per-character constraint of its own).
[[nodiscard]] std::vector<std::string> Z3Arguments(std::string_view version);

// Finds "z3" on PATH as an absolute path and asks it for its version to pick
// the arguments. Done once per process; later calls return the first outcome.
[[nodiscard]] base::Result<Z3Program> LocateZ3();

// Starts program in its own process with all three streams piped and the
// child environment of every run, for a caller that talks to it directly.
// hardTimeoutSeconds (0: none) is handed to z3 itself, so that the query ends
// also if nothing is left to kill the process.
[[nodiscard]] base::Result<std::unique_ptr<executil::Process>> StartZ3Process(const Z3Program& program,
                                                                            uint64_t hardTimeoutSeconds = 0);

// The most bytes of answer read from one query; a solver that writes more is
// stopped and the query fails.
inline constexpr size_t MaxAnswerBytes = 16 << 20;

// Whether a kept process answers formula exactly as a fresh process would:
// a complete sequence of commands (parentheses balanced, no string or quoted
// symbol left open), no quoted symbol holding a backslash (the solver reads
// "\|" inside one as an escape, so it would read on past the query and
// wait), no option set but ":produce-models" to true or false ("(reset)"
// does not restore options: after every query the kept process gets the
// default, true, back), and no ":all-statistics" (they cover the process's
// whole life). Anything else runs in a one-shot process.
[[nodiscard]] bool CanRunInKeptProcess(std::string_view formula);

namespace detail {
class ProcessPool;
}

// What a Z3 has done since it was made.
struct Z3Counters {
  uint64_t Queries = 0;           // queries asked of the solver (a restarted one counts once)
  uint64_t OneShotQueries = 0;    // of those, run in a one-shot process
  uint64_t ProcessesStarted = 0;  // solver processes this Z3 started
  uint64_t Restarts = 0;          // queries repeated after their kept process died
  uint64_t Timeouts = 0;          // queries past the time limit
};

class Z3 final : public Solver {
 public:
  // A solver for the program LocateZ3 finds.
  explicit Z3(uint64_t timeoutInSeconds);
  // A solver for the given program (tests and benchmarks).
  Z3(Z3Program program, uint64_t timeoutInSeconds);
  ~Z3() override;

  // Runs formula in a kept solver process, or in a one-shot one (see
  // CanRunInKeptProcess), and logs formula and answer at debug level unless
  // sensitive information is hidden. Failures: ErrFailure (error stream),
  // ErrTimeout (time limit; the process is killed and the next query starts
  // a new one), model::errors::ErrExitStatusIsNotZero (the solver ended with
  // a status above 1 or was killed, also after one restart), or the start
  // failure.
  [[nodiscard]] SolveResult SolveSMTLibv2(std::string_view formula) override;
  // The same, with the sooner of until and the time limit.
  [[nodiscard]] SolveResult SolveSMTLibv2Until(std::string_view formula, const QueryDeadline& until) override;

  [[nodiscard]] Z3Counters Counters() const;

  // The time limit of one query, in seconds: 0 is the child-process runner's
  // default (60 s), a limit beyond what the clock can hold is none. Read at
  // the start of each query; may be changed while other threads solve.
  std::atomic<uint64_t> TimeoutInSeconds;

 private:
  struct Run;
  Run solve(std::string_view formula, const QueryDeadline& until);
  Run solveOneShot(std::string_view formula, const executil::Deadline& deadline);

  base::Result<Z3Program> program_;
  std::shared_ptr<detail::ProcessPool> pool_;

  std::atomic<uint64_t> queries_{0};
  std::atomic<uint64_t> oneShotQueries_{0};
  std::atomic<uint64_t> processesStarted_{0};
  std::atomic<uint64_t> restarts_{0};
  std::atomic<uint64_t> timeouts_{0};
};

// What every Z3 of this process has done since the process started (for
// benchmarks that reach the solver only through the engine).
[[nodiscard]] Z3Counters Z3ProcessCounters();

// Starts, in the background, one kept solver process of the program
// LocateZ3 finds and has it answer a trivial query, so that the first query
// of the engine finds a process that is ready. The warm-up is not counted
// as a query. Starts nothing after its first call or when there is no
// solver; every call returns the end of the one warm-up.
std::shared_future<void> WarmUpZ3();

// A Z3 with the default time limit (the process layer alone; DefaultSolver in
// chain.h gives the usual chain).
[[nodiscard]] std::shared_ptr<Z3> NewZ3();

}  // namespace quillmark::solver
