// The test-generation driver: one generation run over a workspace, called by
// the test commands and the language server.
//
// A run sets up the project records, asks every registered adapter for the
// functions of the matching source files, lets the engine explore each
// function, numbers the tests (from 1, in ascending byte order of the source
// paths), has the adapter of each source file render one test file and
// writes it, and (policy FileUpdatePolicyOverwriteAll) deletes stale
// generated test files.
//
// Functions are explored in parallel, one engine worker per core; everything
// the run logs, writes and returns is put together afterwards in the order of
// the symbols, so the outcome is the same as with a single worker.
//
// Only the workspace is ever written or deleted in: test-file targets are
// resolved through existing symbolic links and refused when they lead out of
// the workspace, and a file is never written through a symbolic link.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "model/analyze.h"
#include "model/ast/location/location.h"
#include "model/filter.h"
#include "model/project.h"
#include "model/result.h"
#include "symbolicexecution/analyze.h"

namespace quillmark::language {
class Adapter;
}

namespace quillmark::cmd::quillmark_local::generate {

// The input of one generation run.
struct Generator {
  std::string CachePath;      // handed to adapters and engine
  std::string WorkspacePath;  // absolute
  uint64_t TimeoutInSeconds = 0;  // exploration time per function
  model::ProjectConfigurationFeatureFlags FeatureFlags;
};

// What happens to generated test files that a run did not write.
using FileUpdatePolicy = uint32_t;
// Besides writing, the run tidies the generated test files of the source
// files it analysed: tests of functions that no longer exist go, and a file
// whose source holds no function any more is deleted, but only when the
// source was analysed without errors and no filter named functions. Files of
// source files the run did not analyse (filtered out) are left alone.
inline constexpr FileUpdatePolicy FileUpdatePolicyOverwriteAll = 0;
// Only the files of the run are written; nothing is deleted.
inline constexpr FileUpdatePolicy FileUpdatePolicyOverwriteUpdated = 1;

// Explores one function symbol (AnalyzeWithDependencies). Called from
// several threads at once, one symbol per call.
using Engine = std::function<symbolicexecution::AnalyzeResultValue(const std::string& cachePath,
                                                                   const std::shared_ptr<model::AnalyzeSymbol>&)>;

// The engine on one function symbol, over the dependencies of the symbol
// that the cache at cachePath holds, loaded here for this call alone. A
// dependency that cannot be loaded is the result's error.
[[nodiscard]] symbolicexecution::AnalyzeResultValue AnalyzeWithDependencies(
    const std::string& cachePath, const std::shared_ptr<model::AnalyzeSymbol>& symbol);

// How a run is carried out; the defaults are what the commands use.
struct RunOptions {
  // Empty: the symbolic-execution engine.
  Engine Analyze;
  // Engine workers exploring functions at once; 0: one per CPU the process may use (UsableCpus).
  unsigned Workers = 0;
  // Adapters in order; empty: the registered adapters.
  std::vector<std::shared_ptr<language::Adapter>> Adapters;
};

// The records InitProject sets up.
struct Initialized {
  std::shared_ptr<model::AnalyzeProject> Project;
  model::Result Result;
};

// Matches the filters against the workspace and sets up the project records.
// The error is that of the filter matching.
[[nodiscard]] base::Result<Initialized> InitProject(const Generator& generator, const model::AnalyzeFilters& filters);

// Source-file path (relative to the workspace) to its tests.
using TestsByFile = std::map<std::string, std::vector<std::shared_ptr<model::AnalyzeTest>>>;

// The phases of a unit-test run, also used alone (the test review).
class GeneratorUnitTests {
 public:
  explicit GeneratorUnitTests(Generator generator, RunOptions options = {});

  // Symbols of every adapter in order; failures become problems of result.
  [[nodiscard]] std::vector<std::shared_ptr<model::AnalyzeSymbol>> Symbols(
      model::Result& result, const std::vector<std::shared_ptr<language::Adapter>>& adapters,
      const std::shared_ptr<model::AnalyzeProject>& project);
  // Explores the symbols (in parallel) and adds their problems and tests to
  // result in the order of the list. A symbol of a language without adapter
  // raises.
  [[nodiscard]] TestsByFile Generate(model::Result& result,
                                     const std::vector<std::shared_ptr<model::AnalyzeSymbol>>& symbols);

  // How the exploration of one function ended.
  struct Outcome {
    size_t tests = 0;
    // The exploration ran to its end: no time-out, no failure of the engine
    // and no problem of the system itself (a failing solver).
    bool complete = false;
  };
  // By symbol record, for the symbols Generate explored.
  [[nodiscard]] const std::map<const model::AnalyzeSymbol*, Outcome>& Outcomes() const { return outcomes_; }
  // The adapters' failures and problems of the last Symbols call.
  [[nodiscard]] const std::vector<base::ErrorPtr>& AdapterFailures() const { return adapterFailures_; }
  [[nodiscard]] const std::vector<base::ErrorPtr>& SourceProblems() const { return sourceProblems_; }

 private:
  Generator generator_;
  RunOptions options_;
  std::map<const model::AnalyzeSymbol*, Outcome> outcomes_;
  std::vector<base::ErrorPtr> adapterFailures_;
  std::vector<base::ErrorPtr> sourceProblems_;
};

// A whole unit-test run: the result and what went wrong with the files of
// the workspace (a file not rendered, a folder not created, a file not
// written or not removed), each already logged.
struct UnitTestsRun {
  model::Result Result;
  std::vector<base::ErrorPtr> FileFailures;
  // Adapters that failed as a whole (already logged and in the result).
  std::vector<base::ErrorPtr> AdapterFailures;
  // The run stopped early on a request to stop: nothing more was written.
  bool Interrupted = false;
};

// The whole run of unit-test generation: the adapters' relative test-file
// paths are placed below testDirectory (the workspace for the commands). Only
// the InitProject error is returned; later failures are logged and collected
// in the result or in FileFailures.
[[nodiscard]] base::Result<UnitTestsRun> RunUnitTests(const Generator& generator,
                                                      const model::AnalyzeFilters& filters,
                                                      const std::string& testDirectory, FileUpdatePolicy policy,
                                                      const RunOptions& options = {});

// RunUnitTests for callers that only report the result's problems (the
// language server): file failures are logged but not handed back.
[[nodiscard]] base::Result<model::Result> UnitTests(const Generator& generator, const model::AnalyzeFilters& filters,
                                                    const std::string& testDirectory, FileUpdatePolicy policy);

// The whole run of skeleton generation in the given style: the place of the
// first skeleton, if any. The failures of the file phase (each already
// logged) go to fileFailures when given.
[[nodiscard]] base::Result<std::optional<model::ast::location::FileLocation>> UnitTestSkeletons(
    const Generator& generator, const model::AnalyzeFilters& filters, model::UnitTestStyle style,
    const RunOptions& options = {}, std::vector<base::ErrorPtr>* fileFailures = nullptr);

// The error that ends a command whose run left file failures behind.
[[nodiscard]] base::ErrorPtr FileFailuresError(const std::vector<base::ErrorPtr>& failures);

// The error that ends a command whose run analysed no source file because an
// adapter failed (a missing or failing front end, an unreadable workspace).
[[nodiscard]] base::ErrorPtr AdapterFailuresError(const std::vector<base::ErrorPtr>& failures,
                                                  const model::Result& result);

// The end of a run stopped by a request (a signal).
inline const base::ErrorPtr ErrInterrupted =
    base::NewError("interrupted: the run was stopped; test files are either as before or complete");

// The CPUs this process may use: those of its affinity mask, fewer when a
// cgroup CPU quota (v2 "cpu.max", v1 "cpu.cfs_quota_us") allows less; at
// least 1. This is the worker count when RunOptions::Workers is 0.
[[nodiscard]] unsigned UsableCpus();
// The CPUs a cgroup v2 "cpu.max" text ("max 100000", "150000 100000")
// allows, rounded up; nothing when it sets no limit or cannot be read.
[[nodiscard]] std::optional<unsigned> CpuQuota(const std::string& cpuMax);

}  // namespace quillmark::cmd::quillmark_local::generate
