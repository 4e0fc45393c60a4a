// The expression encoder of the SMT-LIB encoding: one model expression of a
// path into a term and the text of the additional constraints it needs.
//
// So far it encodes the leaves and the simple logic the query layer needs:
// nil, literals, identifiers, variables and memory references, field
// selections, equality and order comparisons, "&&", "||", "!" and "&" (a new
// memory object). Every
// other expression is refused with ErrUnsupportedNode (internal error with
// the expression), which abandons the query.
#pragma once

#include <string>

#include "base/error.h"
#include "model/ast/kinds.h"
#include "model/smtlib/term.h"

namespace quillmark::symbolicexecution {

class Path;

struct EncodedTerm {
  model::smtlib::TermPtr term;
  // Commands that must hold for the term (each ends with a line break).
  std::string additional;
  base::ErrorPtr err;
};

[[nodiscard]] EncodedTerm smtLibv2Expression(Path& path, const model::ast::ExpressionPtr& e);

}  // namespace quillmark::symbolicexecution
