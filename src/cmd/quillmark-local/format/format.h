// The one form in which problems and errors reach users as text:
// "file:line:column: severity: message", continuation lines indented by a
// tab, parts left out when absent.
#pragma once

#include <optional>
#include <string>

#include "base/error.h"
#include "base/pretty.h"
#include "model/ast/location/location.h"
#include "model/errors/problem.h"

namespace quillmark::language {
class Adapter;
}

namespace quillmark::cmd::quillmark_local::format {

// The parts of a problem text.
struct ErrorFormattingParameters {
  std::string FilePath;
  std::optional<model::ast::location::Location> Location;
  std::string Message;
  model::errors::ProblemSeverity Severity;
};

// The parts of err (never null) by its kind: internal and compound errors
// show only their own texts and data while internal debug information is
// hidden, else their whole record in source-like form; problems give file,
// location, severity and message (the adapter's readable message when an
// adapter is given); a problem without message takes the parts of the error
// it wraps; any other error gives its text alone.
[[nodiscard]] ErrorFormattingParameters FormatParametersFromError(const language::Adapter* adapter,
                                                                  const base::ErrorPtr& err,
                                                                  bool hideInternalDebugInformation);

// The user text of err. A severity outside 0 to 7 raises "Unknown problem
// severity".
[[nodiscard]] std::string Error(const language::Adapter* adapter, const base::ErrorPtr& err,
                                bool hideInternalDebugInformation);

// The lazy source-like form of a value with escaped line breaks and tabs
// written out and indentation by four blanks turned into tabs, so that texts
// inside it (stack traces) read as written.
[[nodiscard]] std::string FormatAsGoCode(const base::PrettyValue& value);

// The severity's name as problem texts show it ("internal error", "error",
// …); empty for 0; raises "Unknown problem severity" for any other value.
[[nodiscard]] std::string SeverityName(model::errors::ProblemSeverity severity);

}  // namespace quillmark::cmd::quillmark_local::format
