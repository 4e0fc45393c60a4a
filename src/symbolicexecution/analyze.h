// The engine as the driver and the language server see it: one call explores
// one function symbol and gives back its tests, problems, pending coverage and
// metrics. Everything else of the engine stays behind this header.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "model/analyze.h"
#include "model/ast/scope.h"
#include "model/metrics/symbol.h"
#include "model/projecttest.h"
#include "symbolicexecution/node_coverage.h"

namespace quillmark::symbolicexecution {

using ProjectTestPtr = std::shared_ptr<model::ProjectTest>;

// The tests, partial tests, problems, still pending coverage and metrics of
// one analysed function. When err is set, or the function is not explored,
// the other results are empty.
struct AnalyzeResultValue {
  std::vector<ProjectTestPtr> tests;
  std::vector<ProjectTestPtr> partialTests;
  std::vector<base::ErrorPtr> problems;
  NodeCoverage coveragePending = 0;
  std::shared_ptr<model::metrics::Symbol> symbolMetrics;
  base::ErrorPtr err;
};

// Explores one function symbol in scope: a fresh scope with one level pushed
// into which the caller loaded the symbol's dependencies
// (language::LoadDependencies); the engine adds the symbol's own
// declarations. Safe to call from several threads at once, one symbol and
// scope per call; a raised failure of the exploration becomes a problem of
// the function.
[[nodiscard]] AnalyzeResultValue AnalyzeResult(model::ast::Scope scope,
                                               const std::shared_ptr<model::AnalyzeSymbol>& symbol);

}  // namespace quillmark::symbolicexecution
