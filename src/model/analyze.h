// The chain of run records (project, file, symbol, test, test result), the
// origin of a problem and problems with their origin.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/json_writer.h"
#include "base/result.h"
#include "model/ast/location/location.h"
#include "model/errors/problem.h"
#include "model/language/language.h"
#include "model/project.h"

namespace quillmark::model {

struct Symbol;
struct ProjectTest;
struct ProjectTestResult;
struct AnalyzeFetch;
struct AnalyzeProject;
struct AnalyzeFile;
struct AnalyzeSymbol;
struct AnalyzeTest;
struct AnalyzeTestResult;

}  // namespace quillmark::model

namespace quillmark::model::ast {
class Scope;
}

namespace quillmark::model {

// Where a problem came from. Test and TestResult take no part in comparison.
struct Origin {
  std::shared_ptr<ProjectFetch> Fetch;
  std::shared_ptr<model::Project> Project;
  std::shared_ptr<ProjectFile> File;
  std::shared_ptr<model::Symbol> Symbol;
  std::shared_ptr<ProjectTest> Test;
  std::shared_ptr<ProjectTestResult> TestResult;

  // New chain records of each kind from the origin's references.
  [[nodiscard]] std::shared_ptr<model::AnalyzeFetch> AnalyzeFetch() const;
  [[nodiscard]] std::shared_ptr<model::AnalyzeProject> AnalyzeProject() const;
  [[nodiscard]] std::shared_ptr<model::AnalyzeFile> AnalyzeFile() const;
  [[nodiscard]] std::shared_ptr<model::AnalyzeSymbol> AnalyzeSymbol() const;
  [[nodiscard]] std::shared_ptr<model::AnalyzeTest> AnalyzeTest() const;
  [[nodiscard]] std::shared_ptr<model::AnalyzeTestResult> AnalyzeTestResult() const;

  // By Fetch (URL), Project (Name), File (Path), Symbol.
  [[nodiscard]] static int Compare(const Origin* a, const Origin* b);
  void WriteJson(base::JsonWriter& w) const;
};

struct AnalyzeFetch {
  uint64_t AnalyzeID = 0;
  std::shared_ptr<model::Project> Project;
  std::shared_ptr<ProjectFetch> Fetch;

  virtual ~AnalyzeFetch() = default;
  // The references this record has, as an origin.
  [[nodiscard]] virtual model::Origin Origin() const;
  [[nodiscard]] static int Compare(const AnalyzeFetch* a, const AnalyzeFetch* b);
};

struct AnalyzeProject : AnalyzeFetch {
  language::LanguageID LanguageID = language::LanguageIDUnknown;

  [[nodiscard]] static int Compare(const AnalyzeProject* a, const AnalyzeProject* b);
};

struct AnalyzeFile : AnalyzeProject {
  std::shared_ptr<ProjectFile> File;

  [[nodiscard]] model::Origin Origin() const override;
  // Whether the configuration's filters select the file's path.
  [[nodiscard]] virtual base::Result<bool> InConfigurationFilter() const;
  [[nodiscard]] static int Compare(const AnalyzeFile* a, const AnalyzeFile* b);
};

struct AnalyzeSymbol : AnalyzeFile {
  std::shared_ptr<model::Symbol> Symbol;

  [[nodiscard]] model::Origin Origin() const override;
  // Whether the configuration's filters select the file's path together with
  // the symbol's function name.
  [[nodiscard]] base::Result<bool> InConfigurationFilter() const override;
  [[nodiscard]] static int Compare(const AnalyzeSymbol* a, const AnalyzeSymbol* b);
};

struct AnalyzeTest : AnalyzeSymbol {
  std::shared_ptr<ProjectTest> Test;

  [[nodiscard]] model::Origin Origin() const override;
  // Fills the scope with the symbol's declarations, binds the function's type
  // parameters to the test's type arguments in a new level (none without
  // type arguments) and adds the implied types to the test's and its
  // result's data. The level stays until PrepareExit.
  [[nodiscard]] base::ErrorPtr Prepare(ast::Scope& scope);
  // Removes the level Prepare pushed and the implied types again.
  [[nodiscard]] base::ErrorPtr PrepareExit(ast::Scope& scope);
  [[nodiscard]] static int Compare(const AnalyzeTest* a, const AnalyzeTest* b);
};

struct AnalyzeTestResult : AnalyzeTest {
  std::shared_ptr<ProjectTestResult> TestResult;

  [[nodiscard]] static int Compare(const AnalyzeTestResult* a, const AnalyzeTestResult* b);
};

// What a language adapter delivers for one source file.
struct AnalyzeFileWithSymbols {
  std::shared_ptr<model::AnalyzeFile> File;
  std::vector<std::shared_ptr<model::AnalyzeSymbol>> Symbols;
};

// A problem with its origin. It is an error value whose text, containment
// and source-like form are those of its problem.
class AnalyzeProblem : public errors::Problem {
 public:
  uint64_t ID = 0;
  uint64_t ProjectID = 0;
  model::Origin Origin;
  // The qualified name of the function whose translation the problem cost,
  // when it cost that function alone; empty otherwise. Lines that report
  // the problem name the function with it.
  std::string FunctionName;

  // Moves the error's text into the message and clears the error; nothing
  // when there is no error.
  void ConvertErrorToMessage();
  // The problems alone (the origin takes no part).
  [[nodiscard]] int CompareIgnoreOrigin(const AnalyzeProblem& other) const;
  // As CompareIgnoreOrigin with both messages taken as empty.
  [[nodiscard]] int CompareIgnoreOriginAndMessage(const AnalyzeProblem& other) const;
  // By Origin, then the problem.
  [[nodiscard]] static int Compare(const AnalyzeProblem* a, const AnalyzeProblem* b);
  // ID, ProjectID, Origin, then the problem's members in this object.
  void WriteJson(base::JsonWriter& w) const;
  [[nodiscard]] base::PrettyValue ToPretty() const override;
};

using AnalyzeProblemPtr = std::shared_ptr<AnalyzeProblem>;

// A problem with exactly that error, severity and location.
[[nodiscard]] AnalyzeProblemPtr NewAnalyzeProblem(base::ErrorPtr err, errors::ProblemSeverity severity,
                                                  std::optional<ast::location::Location> location);

// The one way adapters and translators turn a failure into a problem of a
// file: an AnalyzeProblem gets the file's origin (the same record comes
// back), a Problem is copied, any other error becomes a problem of severity
// error for unknown functions, identifiers and types and for unimplemented
// abstract methods, else the severity ProblemSeverityForError gives.
[[nodiscard]] AnalyzeProblemPtr AddFileOriginToError(const AnalyzeFile& file, const base::ErrorPtr& err);

// The mutable record behind an error value that is an AnalyzeProblem, or null.
// Records of the run are mutable data even where they travel as errors.
[[nodiscard]] AnalyzeProblemPtr AsAnalyzeProblem(const base::ErrorPtr& err);

using AnalyzeFileByOrder = ByOrder<AnalyzeFile>;
using AnalyzeSymbolByOrder = ByOrder<AnalyzeSymbol>;
using AnalyzeTestByOrder = ByOrder<AnalyzeTest>;
using AnalyzeProblemByOrder = ByOrder<AnalyzeProblem>;

}  // namespace quillmark::model
