// The engine as the driver and the language server see it: one call explores
// one function symbol and gives back its tests, problems, pending coverage and
// metrics. Everything else of the engine stays behind this header.
#pragma once

#include <cstdint>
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

// How the explored paths of a function ended without a test of their own
// (besides problems and partial tests, which the result lists).
struct PathEndsWithoutTest {
  uint64_t infeasible = 0;          // the solver found no values for the whole path
  uint64_t assumptionViolated = 0;  // the values break an assumption of the function
  uint64_t alreadyCovered = 0;      // nothing new covered: an earlier test shows it all
  uint64_t duplicates = 0;          // the same inputs as an earlier test
};

// The tests, partial tests, problems, still pending coverage and metrics of
// one analysed function. When err is set, or the function is not explored,
// the other results are empty; a function not explored says why in
// notExplored.
struct AnalyzeResultValue {
  std::vector<ProjectTestPtr> tests;
  std::vector<ProjectTestPtr> partialTests;
  std::vector<base::ErrorPtr> problems;
  NodeCoverage coveragePending = 0;
  std::shared_ptr<model::metrics::Symbol> symbolMetrics;
  base::ErrorPtr err;
  std::string notExplored;
  PathEndsWithoutTest pathEnds;
  // The library function whose missing body ended the first partial path.
  std::string firstPartialCall;
};

// Why a function got no tests, in the user's words, from its result: why it
// was not explored, or how its paths ended. Empty when it got tests, when err
// is set, or when its problems are all there is to say (they say why).
[[nodiscard]] std::string NoTestsReason(const AnalyzeResultValue& result);

// Explores one function symbol in scope: a fresh scope with one level pushed
// into which the caller loaded the symbol's dependencies
// (language::LoadDependencies); the engine adds the symbol's own
// declarations. Safe to call from several threads at once, one symbol and
// scope per call; a raised failure of the exploration becomes a problem of
// the function.
[[nodiscard]] AnalyzeResultValue AnalyzeResult(model::ast::Scope scope,
                                               const std::shared_ptr<model::AnalyzeSymbol>& symbol);

}  // namespace quillmark::symbolicexecution
