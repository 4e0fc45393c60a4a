// Generated tests: their input and expected data, the checks against the
// tested function's signature, the checksum that finds duplicates, and the
// rendered test file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/json_writer.h"
#include "base/result.h"
#include "model/analyze.h"
#include "model/ast/kinds.h"
#include "model/ast/location/location.h"

namespace quillmark::model {

struct Symbol;
struct ProjectTestResult;

// Values of one test: inputs in a test's Data, the expected outcome in a
// result's Data. Lists and Globals tell absent from empty only in their JSON.
struct ProjectTestData : public base::Printable {
  ast::ExpressionPtr Receiver;
  ast::Types TypeArguments;
  ast::Expressions Arguments;
  ast::Expressions ReturnArguments;
  std::optional<std::map<std::string, ast::ExpressionPtr>> Globals;

  // Verify of the receiver, the arguments, the return arguments and the
  // globals' values; the first error.
  [[nodiscard]] base::ErrorPtr Verify(ast::Scope& scope) const;
  // SHA-256 over the separately encoded receiver (when present), the three
  // lists (always, absent as empty) and every global's name and value in
  // ascending name order. 32 bytes.
  [[nodiscard]] base::Result<std::string> Checksum() const;
  // Receiver (absent first), the three lists, then the globals (fewer names
  // first, then by names, then by values in name order).
  [[nodiscard]] static int Compare(const ProjectTestData* a, const ProjectTestData* b);
  // Writes the declared types into values that leave them implicit: the
  // receiver's, the global usages' and parameters' types into the
  // arguments, the results' into the return arguments, and the globals'
  // expression types into Globals. Type parameters are bound to the type
  // arguments for the length of the call.
  [[nodiscard]] base::ErrorPtr AddRedundantTypes(ast::Scope& scope, const Symbol& symbol);
  // The same walk, taking stated types that equal the declared ones away.
  [[nodiscard]] base::ErrorPtr RemoveRedundantTypes(ast::Scope& scope, const Symbol& symbol);
  // A text form for logs.
  [[nodiscard]] std::string String() const;
  // Members left out when absent or empty.
  void WriteJson(base::JsonWriter& w) const;
  // Replaces the record with the JSON object in data (null: an empty
  // record). Malformed input is an error, never raised; an empty Globals
  // object leaves Globals absent.
  [[nodiscard]] base::ErrorPtr UnmarshalJSON(std::string_view data);
  [[nodiscard]] base::PrettyValue ToPretty() const override;
};

using TestAssessment = uint8_t;
inline constexpr TestAssessment TestAssessmentUndecided = 0;
inline constexpr TestAssessment TestAssessmentCorrect = 1;
inline constexpr TestAssessment TestAssessmentIncorrect = 2;
// ErrMalformedData (internal, with the value) above TestAssessmentIncorrect.
[[nodiscard]] base::ErrorPtr ValidateTestAssessment(TestAssessment a);

struct ProjectTest : public base::Printable {
  uint64_t ProjectID = 0;
  uint64_t ID = 0;
  std::shared_ptr<model::Symbol> Symbol;
  ProjectTestData Data;
  std::shared_ptr<ProjectTestResult> Result;
  TestAssessment Assessment = TestAssessmentUndecided;
  bool Nondeterministic = false;

  // The test must fit the symbol's signature (receiver, type-argument count,
  // global usages plus parameters, no return arguments) and so must its
  // result (no arguments; return values for every result unless the result
  // has problems). Failures are ErrMalformedData or
  // ErrNoReturnArgumentDataAndNoProblem as internal errors.
  [[nodiscard]] base::ErrorPtr Verify(ast::Scope& scope, const std::shared_ptr<model::Symbol>& symbol) const;
  // As Verify, but the result's return values are not counted.
  [[nodiscard]] base::ErrorPtr VerifyPartial(ast::Scope& scope, const std::shared_ptr<model::Symbol>& symbol) const;
  // By Symbol, then Data.
  [[nodiscard]] static int Compare(const ProjectTest* a, const ProjectTest* b);
  void WriteJson(base::JsonWriter& w) const;
  [[nodiscard]] base::PrettyValue ToPretty() const override;

 private:
  [[nodiscard]] base::ErrorPtr verify(ast::Scope& scope, const std::shared_ptr<model::Symbol>& symbol,
                                      bool partial) const;
};

struct ProjectTestResult : public base::Printable {
  uint64_t ProjectID = 0;
  uint64_t ID = 0;
  // The test this is the result of; held weakly since the test holds its result.
  std::weak_ptr<ProjectTest> Test;
  std::vector<AnalyzeProblemPtr> Problems;
  std::optional<std::vector<ast::location::Range>> CodeCoverage;
  std::string Output;
  ProjectTestData Data;

  [[nodiscard]] base::ErrorPtr Verify(ast::Scope& scope, const std::shared_ptr<model::Symbol>& symbol) const;
  [[nodiscard]] base::ErrorPtr VerifyPartial(ast::Scope& scope, const std::shared_ptr<model::Symbol>& symbol) const;
  // At least one problem and every problem with a message.
  [[nodiscard]] bool HasProblems() const;
  // Some problem of severity unknown, internal or unsupported.
  [[nodiscard]] bool HasQuillmarkRelatedProblem() const;
  void ConvertErrorsToMessages();
  // By Test, then Data.
  [[nodiscard]] static int Compare(const ProjectTestResult* a, const ProjectTestResult* b);
  void WriteJson(base::JsonWriter& w) const;
  [[nodiscard]] base::PrettyValue ToPretty() const override;
};

using ProjectTestByOrder = ByOrder<ProjectTest>;
using ProjectTestResultByOrder = ByOrder<ProjectTestResult>;

// Where one rendered test begins and where an editor puts the cursor for it.
struct UnitTest {
  ast::location::FileLocation Position;
  ast::location::FileLocation Cursor;
};

// A rendered test file.
struct UnitTestFile {
  std::string Path;
  std::string Data;
  // One entry per rendered test; null where no position is known.
  std::vector<std::shared_ptr<UnitTest>> Tests;
  // The IDs of the tests that could not be written and are not in Data.
  std::vector<uint64_t> LeftOut;
};

}  // namespace quillmark::model
