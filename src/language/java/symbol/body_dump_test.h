// What the tests that show translated bodies as text share: the coverage
// tree and the problems in one line each.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "base/error.h"
#include "model/ast/location/coverage.h"

namespace quillmark::language::java::symbol::testing {

// line:column-line:column, children in braces; "-" for an absent node.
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

// A problem's text without its stack trace, on one line, cut after limit
// characters (long data such as a whole type).
inline std::string ProblemText(const base::ErrorPtr& p, size_t limit = 200) {
  std::string text = base::ErrorText(p);
  text = text.substr(0, text.find("\nStacktrace:"));
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  return text.size() > limit ? text.substr(0, limit) + "..." : text;
}

}  // namespace quillmark::language::java::symbol::testing
