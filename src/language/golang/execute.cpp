// Running generated Go tests: a copy of the workspace per test inside one
// build folder, `go test` on the single test function in Go-path mode with
// statement coverage, and the evaluation of its output and profile.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "base/file.h"
#include "base/format.h"
#include "base/pretty.h"
#include "executil/executil.h"
#include "language/fileutil.h"
#include "language/golang/adapter.h"
#include "language/golang/unittest/styler.h"
#include "language/testfile.h"
#include "log/log.h"
#include "model/ast/location/coverage.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/projecttest.h"
#include "model/symbol.h"
#include "parser/gotest.h"

namespace quillmark::language::golang {

namespace errors = model::errors;
using model::ast::location::Range;

namespace {

// The start of a Go runtime panic message and the problem a test that ran
// into it gets. No start is the beginning of another.
struct goProblem {
  // Compared as a prefix because Go adds details after it, as in "runtime error: index out of
  // range [5] with length 3".
  std::string_view prefix;
  std::string_view message;
};
// Index and slice bounds panics share one problem text. A panic that matches no entry keeps its
// own text in the reported problem.
constexpr goProblem goProblems[] = {
    {"runtime error: index out of range", errors::RuntimeExceptionIndexOutOfRange},
    {"runtime error: integer divide by zero", errors::RuntimeExceptionDivideByZero},
    {"runtime error: invalid memory address or nil pointer dereference", errors::RuntimeExceptionNilDereference},
    {"runtime error: makeslice: len out of range", errors::RuntimeExceptionLengthOutOfRange},
    {"runtime error: negative shift amount", errors::RuntimeExceptionNegativeShift},
    {"runtime error: slice bounds out of range", errors::RuntimeExceptionIndexOutOfRange},
};

// Gives "" for an unset variable, since building a std::string from a null pointer is undefined.
std::string getenv(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

// The error_code overload reports a failure without throwing, which the BuildFolder destructor
// relies on. A path that does not exist counts as removed.
ErrorPtr removeAll(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  if (ec) return base::NewError("remove " + path + ": " + ec.message());
  return nullptr;
}

// Deletes the C sources (".c" in any letter case) of folder: go test in
// Go-path mode with cgo off refuses a package that has them.
ErrorPtr workaroundForCGO(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return base::PathError("open", folder, errno);
  // Names are gathered first and deleted after closedir, because readdir need not give a
  // consistent listing while entries disappear. Subfolders are not searched.
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.ends_with(".c")) names.push_back(std::move(name));
  }
  ::closedir(dir);
  for (const std::string& name : names) {
    std::string path = folder + "/" + name;
    if (::unlink(path.c_str()) != 0) return base::PathError("remove", path, errno);
  }
  return nullptr;
}

// Collects the statement ranges of the tree whose start lies in a covered
// range. Compound statements (with nested ones) give their nested
// statements only, since their own range spans bodies that need not run.
void collectCoveredStatements(const model::ast::location::Statement& statement, const std::vector<Range>& covered,
                              std::vector<Range>& out) {
  // A list that is present but empty also ends here, so such a statement adds nothing, not even
  // its own range.
  if (statement.Statements.has_value()) {
    for (const auto& child : *statement.Statements) {
      if (child != nullptr) collectCoveredStatements(*child, covered, out);
    }
    return;
  }
  for (const Range& r : covered) {
    if (r.Inside(statement.Location.Start)) {
      out.push_back(statement.Location);
      return;
    }
  }
}

}  // namespace

// Gives an empty view for an unknown or empty panic text, which callers take as "not a known
// problem". The loop needs no break, as at most one prefix can match.
std::string_view ProblemOfPanic(std::string_view panic) {
  std::string_view message;
  for (const goProblem& p : goProblems) {
    if (panic.starts_with(p.prefix)) message = p.message;
  }
  return message;
}

// The covered line ranges laid onto the function's statement tree: the
// ranges of the statements that began to run, merged.
std::vector<Range> AdaptCoverageToFunction(const model::ast::location::Function& function,
                                           const std::vector<Range>& covered) {
  // Stays empty when the function has no block, even if the covered ranges are not.
  std::vector<Range> out;
  if (function.Block != nullptr) collectCoveredStatements(*function.Block, covered, out);
  model::ast::location::MergeRanges(out);
  return out;
}

namespace {

// The line number after the first "<testFile>:" in the output, or 0.
int64_t assertionLine(const std::string& output, const std::string& testFile) {
  const std::string marker = testFile + ":";
  for (size_t at = output.find(marker); at != std::string::npos; at = output.find(marker, at + 1)) {
    // The whole base name: preceded by a separator or white space.
    if (at > 0 && output[at - 1] != '/' && !std::isspace(static_cast<unsigned char>(output[at - 1]))) continue;
    // For "calc_test.go:27: got 3" the digits give 27, while "mycalc_test.go:27" was skipped above
    // for the letter before the name. The bound is checked before each multiplication, so the
    // value stays below 1000000000 however many digits follow.
    int64_t line = 0;
    size_t i = at + marker.size();
    for (; i < output.size() && std::isdigit(static_cast<unsigned char>(output[i])) && line < 100000000; ++i) {
      line = line * 10 + (output[i] - '0');
    }
    // No digits, or a zero, means this was no line reference, and the search goes on with the next
    // match.
    if (line > 0) return line;
  }
  return 0;
}

// One go test run of the test's function; no problem or exactly one.
ErrorPtr executeUnitTestFileWithCoverage(model::AnalyzeTestResult& execution, const std::string& goPath,
                                         const std::string& testFilePath, std::chrono::seconds timeout) {
  const model::ProjectConfiguration* config =
      execution.Project != nullptr ? execution.Project->Configuration.get() : nullptr;
  std::string directory = fileutil::DirPath(testFilePath);
  // Trailing slashes go, because the paths below add their own separator.
  std::string goPathRoot = goPath;
  while (goPathRoot.size() > 1 && goPathRoot.back() == '/') goPathRoot.pop_back();

  executil::SandboxProfile profile;
  profile.Directory = directory;
  // GOPATH lists the workspace copy before the testing libraries. TMPDIR lies inside the build
  // folder, so temporary files that go leaves behind are removed together with it.
  profile.Env = {
      {"CGO_ENABLED", "0"},
      {"GO111MODULE", "off"},
      {"GOCACHE", getenv("GOCACHE")},
      {"GOPATH", goPathRoot + ":" + TestingLibrariesPath},
      {"GOROOT", getenv("GOROOT")},
      {"PATH", getenv("PATH")},
      {"TMPDIR", goPathRoot},
  };

  std::string testName = unittest::TestFunctionNameForAnalyzeTest(execution);
  std::string sourcePath = (config != nullptr ? config->PathOffset : "") + execution.File->Path;
  std::string coverageProfile = goPathRoot + "/coverage.cov";

  executil::Command command;
  // The ^ and $ anchors keep a run of TestAdd from also starting TestAddAll. The -test.timeout
  // limit is enforced by the test binary itself, whereas command.Timeout below limits the whole
  // command, compilation included. Mode "set" records whether a block ran, not how often.
  command.Cmd = {"go",
                 "test",
                 "-v",
                 "-test.timeout",
                 base::Format("%ds", UnitTestTimeoutInSeconds),
                 ".",
                 "-test.run=^" + testName + "$",
                 "-coverprofile=" + coverageProfile,
                 "-covermode=set"};
  command.CombineOutput = true;
  // go test exits with a non-zero status when a test fails. That is an ordinary outcome here, read
  // from the output below, so it must not arrive as run.err.
  command.IgnoreExitError = true;
  command.Timeout = timeout;

  auto run = executil::RunSandboxed(profile, command);
  std::string output = run.value.has_value() ? run.value->StdOut + run.value->StdErr : "";
  if (run.err != nullptr) {
    ErrorPtr cause = errors::ContainsError(run.err, executil::ErrExecTimeout) ? errors::ErrUnitTestTimedOut : run.err;
    return errors::NewInternalError(cause, base::MakeData(output));
  }

  auto cases = parser::ParseGoTestResult(output, sourcePath);
  if (cases.err != nullptr) return errors::NewInternalError(cases.err, base::MakeData(output));
  // The pattern selects a single function, so any other number of cases cannot be assigned to this
  // test. The output goes along with the error to show what happened instead.
  if (cases.value.size() != 1) {
    return errors::NewInternalError(errors::ErrInternalUnitTestExecutionFailure, base::MakeData(output));
  }
  const parser::GoTestCaseResult& result = cases.value.front();
  auto& testResult = *execution.TestResult;

  // A failing test is a valid result: it is recorded in testResult.Problems and the method returns
  // null. Errors are returned only when the run could not be carried out or evaluated.
  if (result.Status == parser::GoTestCaseStatusFailed) {
    log::Debugf("Failed unit test %s: %s", testName, output);
    std::optional<model::ast::location::Location> location;
    if (result.Location.Line > 0) {
      location = model::ast::location::Location{result.Location.Line, 0};
      // This writes through the shared Test pointer, so the caller's test gets the location too. A
      // location already set is kept.
      if (execution.Test != nullptr && execution.Test->Result != nullptr &&
          !execution.Test->Result->Problems.empty()) {
        auto& last = execution.Test->Result->Problems.back();
        if (last != nullptr && !last->Location.has_value()) last->Location = location;
      }
    }
    auto problem = std::make_shared<model::AnalyzeProblem>();
    problem->Location = location;
    // A failed assertion names no line of the source file, only the line of
    // the assertion in the test file (as go test prints it: the base name).
    // That line is kept, with the test file, so that the failure is found.
    if (!location.has_value() && result.Panic.empty()) {
      // go test prints these lines before the test's "--- FAIL" line.
      if (int64_t line = assertionLine(output, testFilePath.substr(testFilePath.rfind('/') + 1)); line > 0) {
        problem->Location = model::ast::location::Location{line, 0};
        // goPath is the build folder with its final slash, so "/b/t7/src/calc/add_test.go" under
        // "/b/t7/" becomes "src/calc/add_test.go". The reported path then does not depend on the
        // temporary folder's random name.
        problem->File = testFilePath.starts_with(goPath) ? testFilePath.substr(goPath.size()) : testFilePath;
      }
    }
    // A known panic gets its fixed text and critical severity. Another panic is reported in its
    // own words, and a failure without a panic gets the general message, both with severity error.
    if (std::string_view revealed = ProblemOfPanic(result.Panic); !revealed.empty()) {
      problem->Text = std::string(revealed);
      problem->Severity = errors::ProblemSeverityCritical;
    } else {
      problem->Text = !result.Panic.empty() ? result.Panic : errors::ErrUnitTestFailed->Message();
      problem->Severity = errors::ProblemSeverityError;
    }
    testResult.Problems = {problem};
    return nullptr;
  }

  // Rebuilds the source file's absolute path. With directory "/b/t7/src/calc" and source
  // "src/calc/add.go", the shared "/src/calc" is cut off first, giving "/b/t7/src/calc/add.go"
  // rather than a path that holds the folder twice.
  std::string target = directory;
  if (std::string sourceDir = fileutil::DirPath(sourcePath); sourceDir != "." && target.ends_with("/" + sourceDir)) {
    target.resize(target.size() - sourceDir.size() - 1);
  }
  target += "/" + sourcePath;
  auto ranges = parser::ParseGoCoverageFromFile(coverageProfile, goPathRoot + "/src/", target);
  if (ranges.err != nullptr) return ranges.err;
  // A passing test without any covered range is reported as a problem instead of a result with
  // empty coverage.
  if (ranges.value.empty()) {
    return errors::NewInternalError(errors::ErrSuccessfulUnitTestHasNoCoverage,
                                    base::MakeData(base::Format("test %d of %s", execution.Test->ID,
                                                                execution.Symbol->Name())));
  }
  // Without a statement tree the parsed ranges are passed on as they are, neither narrowed to
  // statements nor merged here.
  if (execution.Symbol->CoverageStructure != nullptr) {
    testResult.CodeCoverage = AdaptCoverageToFunction(*execution.Symbol->CoverageStructure, ranges.value);
  } else {
    testResult.CodeCoverage = ranges.value;
  }
  return nullptr;
}

// Exactly one of the three is filled by executeUnitTest. An err ends the whole batch, whereas a
// problem concerns this test alone and the next one still runs.
struct OneTest {
  std::shared_ptr<model::AnalyzeTestResult> result;
  std::vector<ErrorPtr> problems;
  ErrorPtr err;
};

}  // namespace

// Accepts both folders with or without trailing slashes; a lone "/" is kept.
ErrorPtr CopyWorkspace(const std::string& from, const std::string& to) {
  std::string source = from;
  while (source.size() > 1 && source.back() == '/') source.pop_back();
  std::string target = to;
  while (target.size() > 1 && target.back() == '/') target.pop_back();
  return base::CopyTree(source, target);
}

namespace {

// The order matters: the workspace is copied, the test file is written into the copy, and only
// then are C sources deleted, since the written path tells which package folder is used. The
// deletions touch the copy, not dataPath.
OneTest executeUnitTest(Adapter& adapter, const std::string& cachePath, const std::string& dataPath,
                        const std::string& buildFolder, const std::shared_ptr<model::AnalyzeTest>& test,
                        std::chrono::seconds timeout) {
  OneTest out;
  if (test == nullptr || test->Test == nullptr || test->Symbol == nullptr || test->File == nullptr) {
    out.err = errors::NewInternalError(errors::ErrMalformedData, base::MakeData("test without test, symbol or file"));
    return out;
  }
  if (auto err = CopyWorkspace(dataPath, buildFolder)) {
    // The cause is recognized by the system's text for a missing path, so that ending must survive
    // any change to how copy errors are worded.
    if (err->Message().ends_with("no such file or directory")) {
      out.err = model::NewAnalyzeProblem(errors::ErrRepositoryCannotBeFound, errors::ProblemSeverityInternal,
                                         std::nullopt);
    } else {
      out.err = err;
    }
    return out;
  }
  auto written = WriteUnitTest(cachePath, buildFolder, adapter, AnalyzeTests{test});
  if (written.err != nullptr) {
    out.err = written.err;
    return out;
  }
  if (auto err = workaroundForCGO(fileutil::DirPath(written.value))) {
    out.err = err;
    return out;
  }

  auto execution = std::make_shared<model::AnalyzeTestResult>();
  // Copies only the AnalyzeTest part. The fresh TestResult must be set before the run, which
  // dereferences it without a check.
  static_cast<model::AnalyzeTest&>(*execution) = *test;
  execution->TestResult = std::make_shared<model::ProjectTestResult>();
  execution->TestResult->Test = test->Test;

  if (auto problem = executeUnitTestFileWithCoverage(*execution, buildFolder, written.value, timeout)) {
    out.problems.push_back(problem);
  } else {
    out.result = execution;
  }
  return out;
}

// Removes the build folder on every way out, also when a failure is raised
// in the middle of a run.
class BuildFolder {
 public:
  explicit BuildFolder(std::string path) : path_(std::move(path)) {}
  ~BuildFolder() {
    // A destructor has no way to return the error, so it is dropped here. Call Remove where a
    // failure should be reported.
    if (!removed_) (void)removeAll(path_);
  }
  // A copy would delete the folder while the other owner still uses it.
  BuildFolder(const BuildFolder&) = delete;
  BuildFolder& operator=(const BuildFolder&) = delete;
  [[nodiscard]] ErrorPtr Remove() {
    // Set before the attempt, so the destructor does not try again after a failed removal.
    removed_ = true;
    return removeAll(path_);
  }

 private:
  std::string path_;
  bool removed_ = false;
};

}  // namespace

ExecuteUnitTestResult Adapter::ExecuteUnitTest(const std::string& cachePath, const std::string& dataPath,
                                               const std::string& buildPath, const AnalyzeTests& ts) {
  ExecuteUnitTestResult out;
  std::string parent = buildPath;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  std::string folder;
  std::random_device random;
  // mkdir both tests and claims the name, so two runs cannot share a folder. A taken name leads to
  // a new random number, for at most 101 attempts; any other error ends the search at once.
  for (int attempt = 0;; ++attempt) {
    folder = parent + "/quillmark-golang-test" + std::to_string(random());
    if (::mkdir(folder.c_str(), 0700) == 0) break;
    if (errno != EEXIST || attempt >= 100) {
      out.err = base::PathError("mkdir", folder, errno);
      return out;
    }
  }
  // Created only after mkdir succeeded, so that a folder made by someone else is never deleted.
  BuildFolder guard(folder);
  const std::string buildFolder = folder + "/";

  ErrorPtr err;
  for (const auto& test : ts) {
    OneTest one = executeUnitTest(*this, cachePath, dataPath, buildFolder, test, ExecutionTimeout);
    // An error that is not tied to the outcome of a test discards what earlier tests gave, so the
    // caller gets no partial batch.
    if (one.err != nullptr) {
      err = one.err;
      out.testResults.clear();
      out.problems.clear();
      break;
    }
    if (one.result != nullptr) {
      const auto& symbol = test->Symbol;
      if (symbol != nullptr && test->Test != nullptr) {
        auto scope = symbol->Scope();
        // Done after the run, so the test file was written from the data with its types still
        // complete. It changes the caller's test, both arguments and expected results, and a
        // failure discards the batch like any other error.
        if (scope.err == nullptr) err = test->Test->Data.RemoveRedundantTypes(scope.value, *symbol);
        else err = scope.err;
        if (err == nullptr && test->Test->Result != nullptr) {
          err = test->Test->Result->Data.RemoveRedundantTypes(scope.value, *symbol);
        }
        if (err != nullptr) {
          out.testResults.clear();
          out.problems.clear();
          break;
        }
      }
      out.testResults.push_back(one.result);
    }
    for (auto& p : one.problems) out.problems.push_back(std::move(p));
  }

  // A failed removal is reported even when all tests ran, but the collected results stay in out.
  // If there was already an error, both are joined so that neither hides the other.
  if (ErrorPtr removal = guard.Remove()) {
    ErrorPtr wrapped = errors::NewInternalError(removal, base::MakeData(buildFolder));
    err = err != nullptr ? ErrorPtr(errors::NewCompoundError(wrapped, nullptr, err)) : wrapped;
  }
  out.err = err;
  return out;
}

}  // namespace quillmark::language::golang
