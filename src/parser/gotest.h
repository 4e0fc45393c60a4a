// Reading what the Go tool chain prints: coverage profiles of
// "go test -coverprofile" and the verbose output of "go test -v".
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "model/ast/location/location.h"

namespace quillmark::parser {

// How one Go test ended: "passed", "failed" or "skipped".
using GoTestCaseStatus = std::string;
inline const GoTestCaseStatus GoTestCaseStatusPassed = "passed";
inline const GoTestCaseStatus GoTestCaseStatusFailed = "failed";
inline const GoTestCaseStatus GoTestCaseStatusSkipped = "skipped";

// One test of a verbose test run.
struct GoTestCaseResult {
  std::string Name;
  GoTestCaseStatus Status;
  std::string Panic;  // the text after "panic: ", empty when the test did not panic
  model::ast::location::Location Location;  // line in the test file, column 0; zero when unknown

  friend bool operator==(const GoTestCaseResult&, const GoTestCaseResult&) = default;
};

// The covered ranges of one file in a coverage profile, merged: every block
// of the file targetFile (or of targetFile without its leading targetPath,
// since profiles name files by import path) whose count is exactly "1".
// Blocks counted more than once are not taken. Lines that are not blocks are
// skipped; a read failure or a line or column number out of range is an
// error.
[[nodiscard]] base::Result<std::vector<model::ast::location::Range>> ParseGoCoverage(std::istream& data,
                                                                                   std::string_view targetPath,
                                                                                   std::string_view targetFile);

// ParseGoCoverage of the profile stored at filepath; a file that cannot be
// opened is an error ("open <path>: <reason>").
[[nodiscard]] base::Result<std::vector<model::ast::location::Range>> ParseGoCoverageFromFile(
    const std::string& filepath, std::string_view targetPath, std::string_view targetFile);

// The tests of a verbose test run in the order of their "--- PASS/FAIL/SKIP"
// lines. A "panic: " line (or the "Panic value:" of assert.NotPanics) sets the
// panic of the test running or, after its result line, of the latest test;
// when filePath is not empty, a line holding filePath followed by ":" and a
// line number sets that test's location (filePath is matched literally). A
// test runs from its "=== RUN" line to its result line. A panic or a location
// line before any test is an error.
[[nodiscard]] base::Result<std::vector<GoTestCaseResult>> ParseGoTestResult(std::string_view data,
                                                                          std::string_view filePath);

}  // namespace quillmark::parser
