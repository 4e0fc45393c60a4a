// The narrow interface through which the engine runs its SMT-LIB queries, and
// the reading of answers that every solver shares. Solvers are built as a
// chain over this interface (chain.h): each layer has one concern.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "executil/executil.h"
#include "parser/smtlibv2.h"

namespace quillmark::solver {

using Usage = std::shared_ptr<executil::ResourceUsage>;

// When one query must end at the latest, before the solver's own time limit;
// none: the solver's own limit alone.
using QueryDeadline = std::optional<std::chrono::steady_clock::time_point>;

// The solver wrote to its error stream.
inline const base::ErrorPtr ErrFailure = base::NewError("failure");
// The query did not finish in time.
inline const base::ErrorPtr ErrTimeout = base::NewError("timeout");

// The solver's raw answer to one query.
struct SolveResult {
  std::string output;
  Usage usage;
  base::ErrorPtr err;
};

// The answer to one query as read by the answer reader.
struct ParsedSolveResult {
  bool satisfiable = false;
  parser::Values values;
  parser::Mappings mappings;
  Usage usage;
  base::ErrorPtr err;
};

class Solver {
 public:
  virtual ~Solver() = default;
  // Runs formula; on failure the output is empty and err is set. Safe to call
  // from several threads at once.
  [[nodiscard]] virtual SolveResult SolveSMTLibv2(std::string_view formula) = 0;
  // SolveSMTLibv2, ended with ErrTimeout at until when that comes first.
  // Layers pass until on; a solver that keeps no time (this default) ignores
  // it.
  [[nodiscard]] virtual SolveResult SolveSMTLibv2Until(std::string_view formula, const QueryDeadline& until);
  // SolveSMTLibv2, then the answer reader; the usage is kept also when the
  // query or the reading failed. An answer that begins with an error line (after a leading
  // "model is not available" line) fails with "found errors: …"; a reader
  // time-out becomes a compound error of ErrTimeout with the formula as data.
  // Layers of a chain leave this alone, so the answer is read once, at the
  // top, from what the whole chain gave.
  [[nodiscard]] ParsedSolveResult SolveSMTLibv2AndParseResult(std::string_view formula,
                                                              const QueryDeadline& until = std::nullopt);
};

// The execution result of a solver run as error data; the answer is left out
// while sensitive information is hidden.
[[nodiscard]] base::DataPtr ExecutionResultData(std::string out, std::string err, int exitStatus);

}  // namespace quillmark::solver
