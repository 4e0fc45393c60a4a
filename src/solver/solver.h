// The narrow interface through which the engine runs its SMT-LIB queries.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "executil/executil.h"
#include "parser/smtlibv2.h"

namespace quillmark::solver {

using Usage = std::shared_ptr<executil::ResourceUsage>;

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
  // Runs formula; on failure the output is empty and err is set.
  [[nodiscard]] virtual SolveResult SolveSMTLibv2(std::string_view formula) = 0;
  // Runs formula and reads the answer; the usage is kept also when reading failed.
  [[nodiscard]] virtual ParsedSolveResult SolveSMTLibv2AndParseResult(std::string_view formula) = 0;
};

}  // namespace quillmark::solver
