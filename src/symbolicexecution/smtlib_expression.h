// The expression encoder of the SMT-LIB encoding: one model expression of a
// path into a term and the text of the additional constraints it needs.
//
// It encodes nil, literals, names, field selections, binary and unary
// expressions (with the no-overflow conditions of the engine), casts and
// conversions to text. Composite literals, indexing, make, append, array
// stores and the text operations are not encoded yet: they are refused with
// ErrUnsupportedNode (internal error with the expression), which abandons
// the query. Any other node gives ErrUnknownNodeType with the node.
//
// Unsigned integer operands use the unsigned bit-vector operations
// (comparison, division, remainder, ">>"); float-to-integer casts truncate
// toward zero.
#pragma once

#include <string>

#include "base/error.h"
#include "base/result.h"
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

// The facts that the keys of a map variable are pairwise distinct and that
// it holds at most 32 entries, once per query and variable (the path's
// stash "ensuredDistinctKeysForMaps" records the handled base names; empty
// text when handled). A key type with fewer than 32 values constrains only
// the keys below the length and bounds the length by the number of values.
// mapVariable must print as a versioned formula name, else this raises.
[[nodiscard]] base::Result<std::string> smtLibv2DistinctKeysConstraint(
    Path& path, const std::shared_ptr<model::ast::TypeMap>& m, const model::smtlib::TermPtr& mapVariable,
    const model::smtlib::TermPtr& theMap);

}  // namespace quillmark::symbolicexecution
