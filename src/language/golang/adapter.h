// The Go language adapter: the shared adapter interface answered for Go
// (translation through the Go translator, test files through the Go test
// styles), the placement of Go test files, and the running of one generated
// test with `go test` and statement coverage.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "language/adapter.h"
#include "language/golang/ast/frontend.h"
#include "model/analyze.h"
#include "model/ast/location/coverage.h"
#include "model/project.h"

namespace quillmark::language::golang {

// The time-out handed to the test program ("-test.timeout 240s"); the child
// process is killed one second later.
inline constexpr int UnitTestTimeoutInSeconds = 240;

// Debian's Go-path tree of the packages generated tests import (testify).
inline constexpr const char* TestingLibrariesPath = "/usr/share/gocode";

class Adapter final : public language::Adapter {
 public:
  // frontend runs the front-end program for loading and formatting.
  explicit Adapter(ast::Frontend frontend) : frontend_(std::move(frontend)) {}

  CompletePartialTestResult CompletePartialTest(const std::string& cachePath, const std::string& dataPath,
                                                const std::string& buildPath,
                                                const std::shared_ptr<model::AnalyzeTest>& ts) override;
  std::string DefaultFileExtension() const override { return ".go"; }
  // Runs every test on a fresh copy of the workspace inside one build folder
  // under buildPath, which is removed at the end on every way out.
  ExecuteUnitTestResult ExecuteUnitTest(const std::string& cachePath, const std::string& dataPath,
                                        const std::string& buildPath, const AnalyzeTests& ts) override;
  base::Result<std::string> Format(const std::string& src) override;
  // Writes the tests in record order (the caller's list stays as it is).
  // Tests whose result has a problem of the system itself are not written.
  base::Result<model::UnitTestFile> GenerateUnitTest(const std::string& cachePath, const std::string& dataPath,
                                                     const AnalyzeTests& ts) override;
  // One skeleton per symbol, in record order. Tests lists only the
  // positions of the last symbol in that order.
  base::Result<model::UnitTestFile> GenerateUnitTestSkeletons(const std::string& cachePath,
                                                              const std::string& dataPath,
                                                              const AnalyzeSymbols& symbols) override;
  // "<name>_quillmark_test.go" beside a Go source file that is no test file.
  std::optional<std::string> GeneratedTestFile(const model::Project& project,
                                               const model::ProjectFile& file) const override;
  // Through the front end's merge: test functions belong to a function by
  // their names (TestQuillmark<Name><number>, Test<Name>).
  base::Result<MergeResult> MergeUnitTestFile(const MergeRequest& request) override;
  base::Result<model::ast::NodePtr> HandleRuntimeProblemSymbolically(model::ast::Scope& scope,
                                                                     const RuntimeProblem& problem) override;
  bool HasPackages() const override { return true; }
  bool NilSlicesAreEmpty() const override { return true; }
  std::string ID() const override { return "golang"; }
  model::language::Language Language() const override;
  std::string Name() const override { return "Go"; }
  base::Result<std::string> PackageOfFile(const std::string& dataPath, const std::string& file) override;
  std::string ReadableProblemMessage(const model::errors::Problem& problem) const override;
  std::string ReadableSymbolName(const std::string& name) const override;
  FilesResult Signatures(const std::string& cachePath, const std::string& dataPath,
                         const std::shared_ptr<model::AnalyzeProject>& project) override;
  StandardLibraryResult StandardLibrary(const std::string& cachePath, const std::string& rootPath) override;
  FilesResult Symbols(const std::string& cachePath, const std::string& dataPath,
                      const std::shared_ptr<model::AnalyzeProject>& project, bool collectSymbols) override;
  SymbolsAndPackagesResult SymbolsAndPackages(const std::string& cachePath, const std::string& dataPath,
                                              const std::shared_ptr<model::AnalyzeProject>& project,
                                              bool collectSymbols) override;

  // The front-end program, run by this path from now on (the installed
  // absolute path, so that no program of the same name on PATH runs).
  void SetFrontendProgram(std::string program) { frontend_.set_program(std::move(program)); }

  // The time-out of one test run's child process; tests shorten it.
  std::chrono::seconds ExecutionTimeout{UnitTestTimeoutInSeconds + 1};

 private:
  ast::Frontend frontend_;
};

// The test file of a source file: data path with the project's PathOffset,
// the "/"-directory of file's Path, its base name without extension, then
// suffix ("_quillmark_test.go" or "_test.go").
[[nodiscard]] std::string testFilePath(const std::string& dataPath, const model::Project& project,
                                       const model::ProjectFile& file, const std::string& suffix);

// Copies the workspace tree from into the folder to (trailing slashes of
// either are ignored) as base::CopyTree does: files and folders with their
// modes, existing files overwritten, links and special files left out, the
// folder to left out when it lies inside from.
[[nodiscard]] base::ErrorPtr CopyWorkspace(const std::string& from, const std::string& to);

// The covered line ranges laid onto a function's coverage structure: the
// ranges of the simple statements that began to run, merged.
[[nodiscard]] std::vector<model::ast::location::Range> AdaptCoverageToFunction(
    const model::ast::location::Function& function, const std::vector<model::ast::location::Range>& covered);

// The problem text a generated test reveals when it panics with panic (the
// text after "panic: " in go test's output), as the test run reports it; empty
// for a panic that is no known runtime error (the test then simply failed).
[[nodiscard]] std::string_view ProblemOfPanic(std::string_view panic);

// The process's adapter; its front end is "quillmark-go" as found on PATH
// (where the installation puts it).
[[nodiscard]] std::shared_ptr<Adapter> DefaultAdapter();

// Registers DefaultAdapter in the process-wide registry. Called once at
// start-up, before any other language's adapter, so that every walk over the
// registry handles Go first; a second call raises (duplicate ID).
void RegisterDefaultAdapter();

}  // namespace quillmark::language::golang
