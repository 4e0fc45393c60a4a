// Running generated JUnit tests one by one against a copy of the project,
// with the coverage of the function under test. The compile and run steps
// sit behind CoverageBackend; the backend of the program compiles with javac
// and runs the test class under our JaCoCo coverage runner in one JVM.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "language/adapter.h"
#include "model/analyze.h"

namespace quillmark::language::java {

// The time a JUnit run may take; its child process is killed a second later.
inline constexpr int UnitTestTimeoutInSeconds = 240;

// One test class to compile and run with coverage.
struct CoverageRequest {
  std::string buildDirectory;          // the private build directory, ending in "/"
  std::string sourceFile;              // the project file in the copy (absolute)
  std::string testFile;                // the generated test class in the copy (absolute)
  std::string sourceInPackage;         // the project file in package form: "com/example/Calc.java"
  std::string testClass;               // the dotted binary name of the test class
  std::vector<std::string> classPath;  // source root, tests root, test libraries, dependencies
  std::string charset;                 // the sources' encoding
  std::chrono::seconds compileTimeout{60};
};

// What a backend reports. Problems end the test (a compilation failure, a
// run that could not be made or timed out); otherwise output is JUnit's text
// output and report the coverage report (empty when none was written).
struct CoverageOutcome {
  std::vector<ErrorPtr> problems;
  std::string output;
  std::string report;
};

class CoverageBackend {
 public:
  virtual ~CoverageBackend() = default;
  [[nodiscard]] virtual CoverageOutcome Run(const CoverageRequest& request) = 0;
};

// The libraries that generated test classes compile and run with: JUnit 4
// with hamcrest, Commons Lang 3, Mockito with Byte Buddy and Objenesis, and
// our Quillmark.jar.
[[nodiscard]] std::vector<std::string> TestLibraryClassPath();

// javac -g into <build>/classes, then the coverage runner (java with
// assertions on and the JDK packages opened), killed after runTimeout.
[[nodiscard]] std::shared_ptr<CoverageBackend> NewJaCoCoBackend(
    std::chrono::seconds runTimeout = std::chrono::seconds(UnitTestTimeoutInSeconds + 1));

// Runs each test: a fresh copy of dataPath inside a private build directory
// under buildPath (removed on every way out), the test class written by
// adapter, compiled and run by backend. A test that ran gets a result with
// its problems (the failure, or the expected problem the failure revealed)
// and covered ranges; what went wrong around the run is a problem of that
// test and it gets no result. Errors of the copy, the test file or the
// type clean-up end the call.
[[nodiscard]] ExecuteUnitTestResult ExecuteUnitTest(language::Adapter& adapter, CoverageBackend& backend,
                                                    const std::string& cachePath, const std::string& dataPath,
                                                    const std::string& buildPath, const AnalyzeTests& ts);

// Whether the runner's exception (its "type: message" line and place)
// matches the problem the test expected; an undecodable expected problem is
// an error. A stack trace names lines only, so only the line of the expected
// problem's location is compared.
[[nodiscard]] base::Result<bool> isExpectedResultException(const model::AnalyzeProblem* expected,
                                                           const std::string& exceptionLine,
                                                           const std::optional<model::ast::location::Location>& at);

}  // namespace quillmark::language::java
