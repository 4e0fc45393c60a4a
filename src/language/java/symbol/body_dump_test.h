// What the golden tests of translated bodies print: a coverage tree as
// ranges with their children in braces, and a problem on one line.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "base/error.h"
#include "model/ast/location/coverage.h"

namespace quillmark::language::java::symbol::testing {

// line:column-line:column, children in braces.
inline void PrintCoverage(std::ostringstream& out, const std::shared_ptr<model::ast::location::Statement>& s) {
  if (s == nullptr) {
    out << "-";
    return;
  }
  out << s->Location.Start.Line << ":" << s->Location.Start.Column << "-" << s->Location.End.Line << ":"
      << s->Location.End.Column;
  if (!s->Statements.has_value()) return;
  out << "{";
  for (size_t i = 0; i < s->Statements->size(); ++i) {
    if (i > 0) out << " ";
    PrintCoverage(out, (*s->Statements)[i]);
  }
  out << "}";
}

// A problem's text without its stack trace, on one line.
inline std::string ProblemText(const base::ErrorPtr& p) {
  std::string text = base::ErrorText(p);
  text = text.substr(0, text.find("\nStacktrace:"));
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  // Long data (a whole type) is cut.
  return text.size() > 200 ? text.substr(0, 200) + "..." : text;
}

}  // namespace quillmark::language::java::symbol::testing
