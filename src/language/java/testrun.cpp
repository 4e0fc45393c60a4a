/*
 * Compiles and runs JUnit tests one by one against copies of a project, and turns the output and
 * the coverage report into test results. ExecuteUnitTest sets up one build directory and one scope
 * for the batch; for each test a project copy is made, the test is written into it, and a
 * CoverageBackend compiles and runs it. Two kinds of failure are kept apart: a problem costs one
 * test its result and the batch goes on, while an error ends the batch and discards the results so
 * far. A test that fails in Java still has a result, with the failure stored inside it. The build
 * directory is removed at the end on success and on error.
 */
#include "language/java/testrun.h"

#include <filesystem>
#include <set>

#include "base/format.h"
#include "executil/executil.h"
#include "language/cache.h"
#include "language/fileutil.h"
#include "language/java/ast/names.h"
#include "language/java/coverage/coverage.h"
#include "language/java/execute/build_directory.h"
#include "language/java/execute/execute.h"
#include "language/java/unittest/junit.h"
#include "language/testfile.h"
#include "language/transpiler.h"
#include "log/log.h"
#include "model/ast/kinds.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/project.h"
#include "model/projecttest.h"
#include "model/symbol.h"
#include "parser/javac.h"
#include "parser/junit.h"

namespace quillmark::language::java {

namespace errs = quillmark::model::errors;
namespace fs = std::filesystem;

namespace {

// A run's failure as the test's problem: a time-out is "unit test timed out".
ErrorPtr runFailure(const ErrorPtr& err, const std::string& output) {
  // A time-out found anywhere in the error replaces it as the cause; other errors stay the cause
  // themselves. What the tool printed goes along as data in both cases.
  ErrorPtr cause = errs::ContainsError(err, executil::ErrExecTimeout) ? errs::ErrUnitTestTimedOut : err;
  return errs::NewInternalError(cause, base::MakeData(output));
}

// The compiler's messages, one problem each.
std::vector<ErrorPtr> compilationProblems(const std::string& output) {
  // The list returned has at least one entry on each path, even when the output cannot be parsed
  // or holds no message. Callers read an empty problem list as success, so an empty one here would
  // hide the failed compilation.
  auto messages = parser::ParseJavaCompilationError(output);
  if (messages.err != nullptr) return {errs::NewInternalError(messages.err, base::MakeData(output))};
  if (messages.value.empty()) {
    return {errs::NewInternalError(errs::ErrInternalUnitTestCompilationFailure, base::MakeData(output))};
  }
  std::vector<ErrorPtr> out;
  for (const auto& m : messages.value) {
    std::string where = m.FileName;
    if (m.Location.has_value()) where += base::Format(":%d", m.Location->Line);
    out.push_back(
        errs::NewInternalError(errs::ErrInternalUnitTestCompilationFailure, base::MakeData(where + ": " + m.Message)));
  }
  return out;
}

// Compiles with javac, then runs the test under JaCoCo through the coverage runner. An outcome
// with problems carries no report, but it may carry the output of the run.
class JaCoCoBackend final : public CoverageBackend {
 public:
  explicit JaCoCoBackend(std::chrono::seconds runTimeout) : runTimeout_(runTimeout) {}

  CoverageOutcome Run(const CoverageRequest& r) override {
    CoverageOutcome out;
    const auto& tools = execute::FindJavaTools();
    if (!tools.ok()) {
      out.problems.push_back(tools.err);
      return out;
    }
    const std::string classes = r.buildDirectory + "classes";
    const std::string report = r.buildDirectory + "coverage.xml";
    // Both the compiler and the test run get this one profile, so a path that either of them needs
    // has to be covered here.
    const executil::SandboxProfile profile = executil::NewSandboxProfile(fileutil::DirPath(r.testFile), {},
                                                                         r.buildDirectory);

    // JaCoCo takes its line numbers from the debug information that -g writes into the class
    // files. Test and source are compiled together, so the test sees this source and not some
    // older class of the same name.
    auto compiled = execute::RunJavaTool(
        {tools.value.Javac, "-g", "-d", classes, "-cp", execute::JoinClassPath(r.classPath), "-encoding", r.charset,
         r.testFile, r.sourceFile},
        profile, r.compileTimeout);
    std::string output = compiled.value.has_value() ? compiled.value->StdOut + compiled.value->StdErr : "";
    // A time-out or a tool that could not run is dealt with before the exit status, because there
    // may be no status then. Warnings from a compiler that exits with 0 are ignored.
    if (compiled.err != nullptr) {
      out.problems.push_back(runFailure(compiled.err, output));
      return out;
    }
    if (compiled.value.has_value() && compiled.value->ExitStatus != 0) {
      out.problems = compilationProblems(output);
      return out;
    }

    // The compiled classes stay off the class path: the runner loads them
    // instrumented.
    std::vector<std::string> runPath = {execute::CoverageRunnerJARFilePath()};
    // Java searches the class path in order, so the runner, JaCoCo and ASM come before the
    // project's entries; a different ASM among the project's dependencies would otherwise be
    // loaded first.
    for (const char* jar : {"org.jacoco.core.jar", "asm.jar", "asm-commons.jar", "asm-tree.jar"}) {
      runPath.push_back(std::string(execute::DebianJavaFolder) + "/" + jar);
    }
    runPath.insert(runPath.end(), r.classPath.begin(), r.classPath.end());
    // Java leaves assert statements off by default, and a test may depend on one failing.
    // Temporary files go to the build directory, so they disappear with it.
    std::vector<std::string> command = {tools.value.Java, "-Djava.io.tmpdir=" + r.buildDirectory, "-enableassertions"};
    command.insert(command.end(), ast::JavaReflectionOpenFlags().begin(), ast::JavaReflectionOpenFlags().end());
    // What follows the main class are the runner's own arguments, read by position: class folder,
    // source file within its package, report path, test class.
    command.insert(command.end(), {"-cp", execute::JoinClassPath(runPath), "quillmark.coverage.CoverageRunner", classes,
                                   r.sourceInPackage, report, r.testClass});
    auto ran = execute::RunJavaTool(command, profile, runTimeout_);
    // Set before the error check, so that a run that timed out still hands over what it printed.
    out.output = ran.value.has_value() ? ran.value->StdOut + ran.value->StdErr : "";
    log::Debugf("Java unit test execution:\n%s", out.output);
    // The exit status of the runner is not looked at: a failing test is no problem of the backend,
    // and executeUnitTestFileWithCoverage reads it from the output.
    if (ran.err != nullptr) {
      out.problems.push_back(runFailure(ran.err, out.output));
      return out;
    }
    std::error_code ec;
    // Without a report the field stays empty, which the caller turns into a problem.
    if (fs::is_regular_file(report, ec)) out.report = fileutil::ReadFile(report).value;
    return out;
  }

 private:
  // Limits the test run alone; the compile step takes its limit from the request.
  std::chrono::seconds runTimeout_;
};

// The Java exception class that a model runtime problem stands for; empty
// when Java raises none of its own.
std::string javaExceptionOf(const std::string& message) {
  // The lookup needs the exact message text. An empty answer makes isExpectedResultException skip
  // the comparison of classes.
  const auto& table = unittest::RuntimeExceptionsToJavaExceptions();
  auto it = table.find(message);
  return it == table.end() ? "" : std::string(it->second);
}

// One test: its result (or none) and its problems.
struct oneTest {
  // Set only when there are neither problems nor an error. ExecuteUnitTest collects problems and
  // goes on with the next test, but stops the batch at err.
  std::shared_ptr<model::AnalyzeTestResult> result;
  std::vector<ErrorPtr> problems;
  ErrorPtr err;
};

// Compiles and runs the test file of execution with coverage; the problems
// that keep the test from having a result.
std::vector<ErrorPtr> executeUnitTestFileWithCoverage(CoverageBackend& backend, model::AnalyzeTestResult& execution,
                                                      const std::string& buildDirectory, const std::string& copy,
                                                      const std::string& sourceFile, const std::string& testFile,
                                                      const std::vector<std::string>& dependencyPaths) {
  // An empty return means that execution now holds a usable result, also when the Java test
  // failed. The existence check comes first, so a missing file is named directly instead of
  // through compiler messages.
  std::error_code ec;
  for (const std::string& path : {sourceFile, testFile}) {
    if (!fs::exists(path, ec)) {
      return {errs::NewInternalError(errs::ErrNoSuchFileOrDirectory, base::MakeData(path))};
    }
  }
  // Project may be missing; then there is no offset, the tests path is empty and the charset is
  // UTF-8.
  const model::ProjectConfiguration* config = execution.Project != nullptr ? execution.Project->Configuration.get()
                                                                           : nullptr;
  const std::string offset = config != nullptr ? config->PathOffset : "";
  const std::string package = execution.File != nullptr ? execution.File->Package : "";
  const std::string filePath = execution.File != nullptr ? execution.File->Path : "";

  std::string root = copy;
  if (!offset.empty()) root += offset.back() == '/' ? offset : offset + "/";
  CoverageRequest request;
  request.buildDirectory = buildDirectory;
  request.sourceFile = sourceFile;
  request.testFile = testFile;
  const std::string sourceRoot = execute::ResolvePackageSourceWithOffset(root, package, filePath);
  const std::string base = fs::path(filePath).filename().string();
  // Names the source by its package, not by its place in the project: package "a/b" and path
  // "src/a/b/Foo.java" give "a/b/Foo.java". In the default package it is just the file name.
  request.sourceInPackage = package.empty() ? base : package + "/" + base;
  request.testClass = ast::ConvertPackagePathToJavaPackagePath(
      package.empty() ? unittest::TestClassName(filePath) : package + "/" + unittest::TestClassName(filePath));
  // The order decides which class wins when two entries hold the same one: project folders first,
  // then the test libraries, then the project's dependencies.
  request.classPath = {sourceRoot, copy + (config != nullptr ? config->TestGeneration.TestsPath : "")};
  for (auto& library : TestLibraryClassPath()) request.classPath.push_back(std::move(library));
  request.classPath.insert(request.classPath.end(), dependencyPaths.begin(), dependencyPaths.end());
  request.charset = config != nullptr ? config->Code.SourceCharset() : "UTF-8";
  log::Debugf("Java unit test classpath:\n%s", execute::JoinClassPath(request.classPath));

  CoverageOutcome outcome = backend.Run(request);
  if (!outcome.problems.empty()) return outcome.problems;

  auto result = parser::ParseJavaTestResult(outcome.output);
  if (result.err != nullptr) return {errs::NewInternalError(result.err, base::MakeData(outcome.output))};
  auto& testResult = *execution.TestResult;
  const model::ProjectTestResult* expected = execution.Test != nullptr && execution.Test->Result != nullptr
                                                 ? execution.Test->Result.get()
                                                 : nullptr;
  // When the expected result lists several problems, the last one is what the Java exception is
  // compared with.
  const model::AnalyzeProblem* expectedProblem = expected != nullptr && !expected->Problems.empty()
                                                     ? expected->Problems.back().get()
                                                     : nullptr;

  if (result.value.Status == parser::JavaTestCaseStatusFailed) {
    const auto& exception = result.value.Exception;
    auto failure = std::make_shared<model::AnalyzeProblem>();
    failure->Err = errs::NewCompoundError(errs::ErrUnitTestFailed,
                                          base::MakeData(exception.has_value() ? exception->Message : ""), nullptr);
    failure->Severity = errs::ProblemSeverityInternal;
    if (exception.has_value()) {
      failure->File = exception->FileName;
      failure->Location = exception->Location;
    }
    // The failure is stored before it is compared, so it stays in the result if the exception
    // turns out not to be the expected one.
    testResult.Problems = {failure};
    // JUnit reports this name when it cannot load the test class given on the command line. No
    // test method ran, so the result keeps the failure and goes without coverage.
    if (result.value.Name == "initializationError(org.junit.runner.JUnitCommandLineParseResult)") return {};
    auto matches = isExpectedResultException(expectedProblem, exception.has_value() ? exception->Message : "",
                                             exception.has_value() ? exception->Location : std::nullopt);
    if (matches.err != nullptr) return {matches.err};
    if (matches.value) {
      // Works on a copy, because the expected problem belongs to the test's own data. The copy
      // keeps the expected reason but takes file and location from the exception that was thrown.
      auto kept = std::make_shared<model::AnalyzeProblem>(*expectedProblem);
      kept->File = exception->FileName;
      kept->Location = exception->Location;
      testResult.Problems = {kept};
    }
  } else if (expectedProblem != nullptr) {
    // The test passed although a problem was expected. That is accepted just for reasons that have
    // no counterpart in Java; otherwise the test gets no result.
    if (!unittest::NonJavaMappable(expectedProblem->Reason())) {
      return {errs::NewInternalError(errs::ErrExpectedProblemButGotNone, base::MakeData(expectedProblem->Message()))};
    }
  }

  // Reached by passed and failed tests alike, so a failed test also needs a report to keep its
  // result.
  if (outcome.report.empty()) {
    return {errs::NewInternalError(errs::ErrNoSuchFileOrDirectory, base::MakeData(buildDirectory + "coverage.xml"))};
  }
  auto lines = coverage::parseCoveredLinesFromCloverXML(outcome.report);
  if (lines.err != nullptr) return {lines.err};
  auto ranges = coverage::handleCloverLines(
      lines.value, execution.Symbol != nullptr ? execution.Symbol->CoverageStructure : nullptr);
  if (ranges.err != nullptr) return {ranges.err};
  testResult.CodeCoverage = std::move(ranges.value);
  return {};
}

oneTest executeUnitTest(language::Adapter& adapter, CoverageBackend& backend, const std::string& cachePath,
                        const std::string& dataPath, const std::string& buildDirectory, size_t index,
                        const std::shared_ptr<model::AnalyzeTest>& test,
                        const std::vector<std::string>& dependencyPaths) {
  oneTest out;
  // The pointers tested here are read without a check further down, and ExecuteUnitTest relies on
  // this too once it has a result. Project may be null.
  if (test == nullptr || test->Test == nullptr || test->Symbol == nullptr || test->File == nullptr) {
    out.err = errs::NewInternalError(errs::ErrMalformedData, base::MakeData("test without test, symbol or file"));
    return out;
  }
  // Each test gets a copy of its own: nothing of an earlier run is left.
  const std::string copy = buildDirectory + base::Format("project%d/", index);
  if (ErrorPtr err = execute::CopyProjectDirectory(dataPath, copy)) {
    // The cause is recognised by the end of its message text, so a change to that wording would
    // send the plain copy error back instead.
    out.err = err->Message().ends_with("no such file or directory")
                  ? ErrorPtr(model::NewAnalyzeProblem(errs::ErrRepositoryCannotBeFound, errs::ProblemSeverityInternal,
                                                      std::nullopt))
                  : err;
    return out;
  }
  // Has to follow the copy, since the test is written into the copied project. The value is the
  // path of the test file, which is compiled below.
  auto written = WriteUnitTest(cachePath, copy, adapter, AnalyzeTests{test});
  if (written.err != nullptr) {
    out.err = written.err;
    return out;
  }
  auto execution = std::make_shared<model::AnalyzeTestResult>();
  // Assigns the AnalyzeTest part alone, then adds a new TestResult. What the run finds goes there,
  // while the expected result in test->Test stays as it was.
  static_cast<model::AnalyzeTest&>(*execution) = *test;
  execution->TestResult = std::make_shared<model::ProjectTestResult>();
  execution->TestResult->Test = test->Test;

  const model::ProjectConfiguration* config = test->Project != nullptr ? test->Project->Configuration.get() : nullptr;
  std::string offset = config != nullptr ? config->PathOffset : "";
  // Ensures one slash between offset and path: "app" and "src/Foo.java" give "app/src/Foo.java"
  // below the copy.
  if (!offset.empty() && offset.back() != '/') offset += '/';
  const std::string sourceFile = copy + offset + test->File->Path;
  out.problems = executeUnitTestFileWithCoverage(backend, *execution, buildDirectory, copy, sourceFile, written.value,
                                                 dependencyPaths);
  if (out.problems.empty()) out.result = execution;
  return out;
}

}  // namespace

// Compares class and line, and returns true when neither contradicts the expectation. File names
// are not compared, and an expected problem without a class or a location leaves that part open.
base::Result<bool> isExpectedResultException(const model::AnalyzeProblem* expected, const std::string& exceptionLine,
                                             const std::optional<model::ast::location::Location>& at) {
  if (expected == nullptr) return false;
  auto thrown = ExceptionFromProblem(*expected);
  if (thrown.err != nullptr) {
    return ErrorPtr(errs::NewInternalError(thrown.err, base::MakeData(expected->Message())));
  }
  if (thrown.type != nullptr) {
    // exceptionLine is the whole message, so the class name is searched for inside it:
    // "java.lang.IllegalStateException: closed" matches java.lang.IllegalStateException.
    if (exceptionLine.find(ast::ConvertTypeNameToJVMTypeName(thrown.type->TypeName())) == std::string::npos)
      return false;
  } else if (std::string java = javaExceptionOf(expected->Reason()); !java.empty()) {
    if (exceptionLine.find(java) == std::string::npos) return false;
  }
  if (expected->Location.has_value()) {
    if (!at.has_value() || at->Line != expected->Location->Line) {
      return false;
    }
  }
  return true;
}

// The entries depend on one another: JUnit 4 needs Hamcrest, and Mockito needs Byte Buddy and
// Objenesis, so taking one out can break tests that do not name it.
std::vector<std::string> TestLibraryClassPath() {
  return {std::string(execute::DebianJavaFolder) + "/junit4.jar",
          std::string(execute::DebianJavaFolder) + "/hamcrest-core.jar",
          execute::LookUpJAR("commons-lang3-3.8.1.jar", "commons-lang3.jar"),
          execute::ByteBuddyJARFilePath(),
          execute::MockitoJARFilePath(),
          execute::ObjenesisJARFilePath(),
          execute::QuillmarkJARFilePath()};
}

std::shared_ptr<CoverageBackend> NewJaCoCoBackend(std::chrono::seconds runTimeout) {
  return std::make_shared<JaCoCoBackend>(runTimeout);
}

ExecuteUnitTestResult ExecuteUnitTest(language::Adapter& adapter, CoverageBackend& backend,
                                      const std::string& cachePath, const std::string& dataPath,
                                      const std::string& buildPath, const AnalyzeTests& ts) {
  ExecuteUnitTestResult out;
  // Nothing has to be cleaned up if this fails, hence the early return. After it, errors are kept
  // in err and flow down to the removal at the end.
  auto made = execute::CreateBuildDirectory(buildPath, "quillmark-java-test");
  if (!made.ok()) {
    out.err = made.err;
    return out;
  }
  const std::string buildDirectory = made.value + "/";

  // One scope for the whole batch: the first test's dependencies, then its
  // symbol's declarations.
  ErrorPtr err;
  std::vector<std::string> dependencyPaths;
  auto scope = model::ast::NewScope();
  // Dependencies and declarations are read from the first test, so the tests of a batch must share
  // its project and symbol. If it is null or has no symbol, the scope stays empty and
  // executeUnitTest reports the test.
  if (!ts.empty() && ts.front() != nullptr && ts.front()->Symbol != nullptr) {
    const auto& first = ts.front();
    auto loaded = LoadDependencies(first->Project != nullptr ? first->Project->Configuration.get() : nullptr, cachePath,
                                   scope, *first->Symbol);
    if (loaded.err != nullptr) {
      err = loaded.err;
    } else {
      auto paths = execute::ClassPathsFromDependencies(cachePath, loaded.value);
      if (paths.err != nullptr) err = paths.err;
      dependencyPaths = std::move(paths.value);
    }
    if (err == nullptr) err = first->Symbol->FillScope(scope);
  }
  for (size_t i = 0; err == nullptr && i < ts.size(); i++) {
    oneTest one = executeUnitTest(adapter, backend, cachePath, dataPath, buildDirectory, i, ts[i], dependencyPaths);
    for (auto& p : one.problems) out.problems.push_back(std::move(p));
    if (one.err != nullptr) {
      err = one.err;
      break;
    }
    // A test with problems gets no entry, so positions in testResults need not match those in ts.
    if (one.result == nullptr) continue;
    const auto& test = ts[i];
    // Test and Symbol are known to exist here, because executeUnitTest gives a result only after
    // checking them.
    err = test->Test->Data.RemoveRedundantTypes(scope, *test->Symbol);
    if (err == nullptr && test->Test->Result != nullptr) {
      err = test->Test->Result->Data.RemoveRedundantTypes(scope, *test->Symbol);
    }
    if (err != nullptr) break;
    out.testResults.push_back(one.result);
  }
  // Results are all or nothing, but problems gathered before the error stay in the outcome.
  if (err != nullptr) out.testResults.clear();

  // A failed removal is an error even after a good run, and it is joined with an earlier error so
  // that neither is lost. Results were cleared before this step, so a removal that fails by itself
  // leaves them in place.
  if (ErrorPtr removal = execute::RemoveBuildDirectory(made.value)) {
    err = err != nullptr ? ErrorPtr(errs::NewCompoundError(removal, nullptr, err)) : removal;
  }
  out.err = err;
  return out;
}

}  // namespace quillmark::language::java
