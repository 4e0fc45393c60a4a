// Reading the output of the JUnit 4 text runner for a class with one test.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/result.h"
#include "model/ast/location/location.h"

namespace quillmark::parser {

// How one Java test ended: "passed" or "failed".
using JavaTestCaseStatus = std::string;
inline const JavaTestCaseStatus JavaTestCaseStatusPassed = "passed";
inline const JavaTestCaseStatus JavaTestCaseStatusFailed = "failed";

// The exception that failed a test and the place it came from.
struct JavaTestException {
  std::string Message;   // the exception line, e.g. "java.lang.ArithmeticException: / by zero"
  std::string FileName;  // e.g. "Calc.java"
  std::string Package;   // the qualified name of the failing method, e.g. "Calc.div"
  std::optional<model::ast::location::Location> Location;  // line, column 0

  friend bool operator==(const JavaTestException&, const JavaTestException&) = default;
};

// The outcome of the one test of a run.
struct JavaTestCaseResult {
  std::string Name;  // as the runner writes it: "method(Class)"; empty for a passed run
  JavaTestCaseStatus Status;
  std::optional<JavaTestException> Exception;  // absent for a passed run

  friend bool operator==(const JavaTestCaseResult&, const JavaTestCaseResult&) = default;
};

// Returned when the runner reports other than exactly one test.
inline const base::ErrorPtr ErrMultipleTestCaseRuns =
    base::NewError("unsupported parsing of more than one test case run");

// Reads the runner's output of one test class with exactly one test. Output
// without a summary, without the failing test or without a readable failing
// place (for instance a native method, which has no line number) is an
// internal error wrapping ErrMalformedData.
[[nodiscard]] base::Result<JavaTestCaseResult> ParseJavaTestResult(std::string_view data);

}  // namespace quillmark::parser
