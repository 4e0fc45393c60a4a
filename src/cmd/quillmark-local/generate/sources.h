// What a run logs and collects of problems, and the adapter loop that hands
// over the source files of a workspace.
#pragma once

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "cmd/quillmark-local/generate/generate.h"
#include "language/adapter.h"
#include "model/analyze.h"
#include "model/project.h"
#include "model/result.h"

namespace quillmark::cmd::quillmark_local::generate {

// The text of a failure inside a message of our own: the stack traces of
// internal errors belong to the debug output alone while internal debug
// information is hidden.
[[nodiscard]] std::string EmbeddedErrorText(const model::ProjectConfigurationFeatureFlags& flags,
                                            const base::ErrorPtr& err);

// The file a problem of an adapter names, or "".
[[nodiscard]] std::string ProblemFile(const base::ErrorPtr& err);

// The log line of one problem.
[[nodiscard]] std::string ProblemLine(const model::ProjectConfigurationFeatureFlags& flags,
                                      const language::Adapter* adapter, const base::ErrorPtr& err,
                                      const model::AnalyzeSymbol* symbol);

// Logs one problem and adds it to the result.
void AddProblemToResults(const model::ProjectConfigurationFeatureFlags& flags, const language::Adapter* adapter,
                         model::Result& result, const base::ErrorPtr& err, const model::AnalyzeSymbol* symbol);

// Whether a problem of an exploration says that it did not run to its end:
// a time-out, or a failure of the system itself (the solver, the engine).
[[nodiscard]] bool Unconfirming(const base::ErrorPtr& problem);

// "file: function" as the adapter names the function.
[[nodiscard]] std::string ReadableName(const language::Adapter& adapter, const model::AnalyzeSymbol& symbol);

// The error a raise carried, or one with the exception's text.
[[nodiscard]] base::ErrorPtr RaisedError(const std::exception& failure);

// The adapters of a run: the options' own, else the registered ones.
[[nodiscard]] std::vector<language::AdapterPtr> AdaptersOf(const RunOptions& options);
[[nodiscard]] std::map<model::language::Language, language::AdapterPtr> LookupOf(
    const std::vector<language::AdapterPtr>& adapters);
// Raises "unknown language adapter with language %q" when there is none.
[[nodiscard]] language::AdapterPtr AdapterOf(const std::map<model::language::Language, language::AdapterPtr>& lookup,
                                             const model::language::Language& language);

// What the adapters are asked for: the functions with their bodies, or the
// signatures alone (skeletons).
enum class SourceQuery { Symbols, Signatures };

// The source files every adapter handed over, adapter by adapter in order,
// each adapter's in path order.
struct SourceFiles {
  std::vector<std::shared_ptr<model::AnalyzeFileWithSymbols>> files;
  // Adapters that failed as a whole, and the problems of their sources.
  std::vector<base::ErrorPtr> adapterFailures;
  std::vector<base::ErrorPtr> sourceProblems;
};

// Asks every adapter in order for the files of the project; failures and
// problems are logged and added to result, and every file is recorded in it.
// A request to stop ends the loop before the next adapter. work names the run
// in the line of an adapter that does not provide the query.
[[nodiscard]] SourceFiles CollectSourceFiles(const Generator& generator, SourceQuery query, const char* work,
                                             model::Result& result, const std::vector<language::AdapterPtr>& adapters,
                                             const std::shared_ptr<model::AnalyzeProject>& project);

}  // namespace quillmark::cmd::quillmark_local::generate
