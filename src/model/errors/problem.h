// Problems: findings about the analysed code or the analysis itself, with a
// severity, collected next to results and never raised. A Problem is also an
// error value, so it can travel where an error is expected.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/pretty.h"
#include "model/ast/location/location.h"
#include "model/errors/errors.h"

namespace quillmark::model::errors {

// How grave a problem is; a lower value is graver, 0 means "not set".
struct ProblemSeverity {
  int64_t value = 0;

  // True for every value below 3 (unset, internal, error).
  [[nodiscard]] constexpr bool Fatal() const { return value < 3; }
  // "internal", "error", "critical", "warning", "notice", "info" or
  // "unsupported"; raises "Unknown problem severity" for any other value.
  [[nodiscard]] std::string String() const;

  friend constexpr auto operator<=>(ProblemSeverity, ProblemSeverity) = default;
};

inline constexpr ProblemSeverity ProblemSeverityUnknown{0};
inline constexpr ProblemSeverity ProblemSeverityInternal{1};
inline constexpr ProblemSeverity ProblemSeverityError{2};
inline constexpr ProblemSeverity ProblemSeverityCritical{3};
inline constexpr ProblemSeverity ProblemSeverityWarning{4};
inline constexpr ProblemSeverity ProblemSeverityNotice{5};
inline constexpr ProblemSeverity ProblemSeverityInfo{6};
inline constexpr ProblemSeverity ProblemSeverityUnsupported{7};

// What a problem is about.
struct ProblemCategory {
  std::string value;

  // The category's text; raises "unknown problem category" for a text that
  // is neither ProblemCategoryNone nor ProblemCategorySourceCode.
  [[nodiscard]] std::string String() const;

  friend bool operator==(const ProblemCategory&, const ProblemCategory&) = default;
};

inline const ProblemCategory ProblemCategoryNone{""};
inline const ProblemCategory ProblemCategorySourceCode{"source code"};

// A finding. The problem's own message is the field Text (written under the
// key "Message"); Message() is its text as an error value.
class Problem : public base::Error, public ContainsErrorer, public base::Printable {
 public:
  Problem() = default;
  Problem(ErrorPtr err, std::string text, ProblemSeverity severity, ProblemCategory category = ProblemCategoryNone,
          std::string file = "", std::optional<ast::location::Location> location = std::nullopt);

  ErrorPtr Err;  // the failure behind the problem; when set, its text is the problem's text
  std::string Text;  // the problem's text when Err is not set
  ProblemSeverity Severity;
  ProblemCategory Category;
  std::string File;
  std::optional<ast::location::Location> Location;

  // "(severity) message", "(severity) message at file:line:column" or
  // "(severity) message at line:column"; the file is printed only with a
  // location. A severity without a name prints as "unknown".
  [[nodiscard]] std::string Message() const override;
  // The problem's own text: Err's message when Err is set, else Text.
  [[nodiscard]] std::string Reason() const { return Err != nullptr ? Err->Message() : Text; }
  // With Err set, ContainsError(Err, search); otherwise whether search's
  // text equals Text. A null search never matches.
  [[nodiscard]] bool Contains(const ErrorPtr& search) const override;
  // Gravest first, then by file, location (absent first) and text; Err and
  // Category take no part. -1, 0 or +1.
  [[nodiscard]] int Compare(const Problem& other) const;
  // As above, with absent problems (null) first.
  [[nodiscard]] static int Compare(const Problem* a, const Problem* b);

  [[nodiscard]] base::PrettyValue ToPretty() const override;
};

// ProblemSeverityUnsupported when err's text contains "unsupported" (in that
// letter case), else ProblemSeverityInternal.
[[nodiscard]] ProblemSeverity ProblemSeverityForError(const ErrorPtr& err);

// True unless err is a Problem (of exactly that type) whose Text is not one of
// the runtime failures that make a declaration fail (the RuntimeException
// messages of memory faults and division by zero). A null err is critical.
[[nodiscard]] bool IsCriticalProblem(const ErrorPtr& err);

// Whether any error of errs is critical by IsCriticalProblem.
[[nodiscard]] bool HasCriticalProblem(const std::vector<ErrorPtr>& errs);

}  // namespace quillmark::model::errors
