// The collected outcome of one test-generation run.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/json_writer.h"
#include "base/pretty.h"
#include "model/analyze.h"
#include "model/project.h"
#include "model/projecttest.h"
#include "model/symbol.h"

namespace quillmark::model {

struct ProjectSummaryProblems {
  uint64_t Unknown = 0, Internal = 0, Error = 0, Critical = 0, Warning = 0, Notice = 0, Info = 0, Unsupported = 0;
};

using TestOutcome = int64_t;
inline constexpr TestOutcome TestOutcomeUnknown = 0;
inline constexpr TestOutcome TestOutcomePassed = 1;
inline constexpr TestOutcome TestOutcomeErrored = 2;
inline constexpr TestOutcome TestOutcomeFailed = 3;

struct ProjectSummaryTests {
  uint64_t Unknown = 0, Passed = 0, Errored = 0, Failed = 0;
};

struct ProjectSummary : public base::Printable {
  std::map<std::string, uint64_t> Files;
  ProjectSummaryProblems Problems;
  ProjectSummaryTests Tests;

  void WriteJson(base::JsonWriter& w) const;
  [[nodiscard]] base::PrettyValue ToPretty() const override;
};

// Filled phase by phase by the driver; nothing is sorted or deduplicated
// here. Every problem that enters carries its error as message text.
struct Result : public base::Printable {
  std::shared_ptr<model::Project> Project;
  std::shared_ptr<model::ProjectSummary> ProjectSummary;
  std::optional<std::vector<std::shared_ptr<ProjectFile>>> Files;
  std::optional<std::vector<std::shared_ptr<Symbol>>> Symbols;
  std::optional<std::vector<std::shared_ptr<ProjectTest>>> PartialTests;
  std::optional<std::vector<std::shared_ptr<ProjectTest>>> Tests;
  std::optional<std::vector<std::shared_ptr<ProjectTestResult>>> TestResults;
  std::optional<std::vector<AnalyzeProblemPtr>> Problems;

  // An AnalyzeProblem is added as that very record; any other error as a new
  // problem without origin, of the severity ProblemSeverityForError gives.
  void AddProblem(const base::ErrorPtr& err);
  void AddProblems(const std::vector<base::ErrorPtr>& errs);
  void AddAnalyzeFileWithSymbols(const AnalyzeFileWithSymbols& f);
  void AddTests(const std::vector<std::shared_ptr<ProjectTest>>& tests);
  void AddPartialTests(const std::vector<std::shared_ptr<ProjectTest>>& tests);
  void AddTestResults(const std::vector<std::shared_ptr<ProjectTestResult>>& results);

  // Members in field order; absent references and lists as null.
  void WriteJson(base::JsonWriter& w) const;
  // The source-like form of the "go" output: members in field order, every
  // record behind a pointer.
  [[nodiscard]] base::PrettyValue ToPretty() const override;
};

}  // namespace quillmark::model
