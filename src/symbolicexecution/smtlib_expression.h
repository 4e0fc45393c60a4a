// The expression encoder of the SMT-LIB encoding: one model expression of a
// path into a term and the text of the additional constraints it needs.
//
// It encodes nil, literals, names, field selections, binary and unary
// expressions (with the no-overflow conditions of the engine), casts and
// conversions to text, composite literals, indexing, make, append, array
// stores and the text operations (smtlib_access.cpp). Any other node gives
// ErrUnknownNodeType with the node.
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

namespace quillmark::model::ast {
class ArrayStore;
}

namespace quillmark::symbolicexecution {

class Path;

struct EncodedTerm {
  model::smtlib::TermPtr term;
  // Commands that must hold for the term (each ends with a line break).
  std::string additional;
  base::ErrorPtr err;
};

[[nodiscard]] EncodedTerm smtLibv2Expression(Path& path, const model::ast::ExpressionPtr& e);

// Comparisons of integer expressions made of text lengths, literals, sums and
// differences are encoded in integer arithmetic ("(< (str.len s) 5)") where
// no value can leave the range of the type, since the solver decides those
// far faster than their bit-vector form. A path whose stash holds this key
// keeps the bit-vector form throughout (to compare the two).
inline constexpr const char* smtLibv2TextLengthsAsBitVectors = "textLengthsAsBitVectors";

// The bit-vector of width bits of an integer term of texts (a length, a
// character code, a position): a constant of the query, declared before the
// formula (smtLibv2DeclareIntegerBitVectors) and tied to the integer by the
// returned command: "(= t (bv2nat k))" when t fits, else the rest of t's
// division by 2^width. That is the value of "((_ int2bv width) t)", but the
// solver decides it without dividing t bit by bit as int2bv makes it do. One
// integer term gets one constant per query.
[[nodiscard]] EncodedTerm smtLibv2IntegerAsBitVector(Path& path, int64_t width, const model::smtlib::TermPtr& integer);
// The upper (lower) case conversion of a text term: a String constant of
// the query declared with those above, tied to the text by the returned
// commands (equal lengths, each character the conversion of the text's
// character there). One text term gets one constant per query.
[[nodiscard]] EncodedTerm smtLibv2TextCaseConstant(Path& path, bool upper, const model::smtlib::TermPtr& text);
// The same for an integer term that may be negative (a search position, -1
// when nothing is found): the constant read as a signed number is the
// integer when it fits the signed range, else the constant is the rest of
// the division as above. The unsigned form takes the division for every -1,
// which made z3 4.8.12 (with its 256-character alphabet) spend 4 s on checks
// it decides in 0.5 s so.
[[nodiscard]] EncodedTerm smtLibv2SignedIntegerAsBitVector(Path& path, int64_t width,
                                                           const model::smtlib::TermPtr& integer);
// The natural number a bit-vector term reads as unsigned, as an integer
// constant of the query tied to it by the returned command
// "(= k (bv2nat bits))". A conversion to decimal text of that constant is
// decided several times faster than one of the "bv2nat" term itself, which
// the solver's string theory expands anew wherever it meets it. One term gets
// one constant per query.
[[nodiscard]] EncodedTerm smtLibv2BitVectorAsNatural(Path& path, const model::smtlib::TermPtr& bits);
// The declarations of those constants (one line each), for the query's frame.
[[nodiscard]] std::string smtLibv2DeclareIntegerBitVectors(Path& path);

// The encoders of collections and texts that the dispatcher calls
// (smtlib_access.cpp). A struct literal must give every field a value
// (positionally or by name), else ErrMissingValue / ErrMissingField /
// ErrElementIsNotDefined; an append without elements and a position search
// without an offset give ErrMissingExpression: the translation makes
// neither.
[[nodiscard]] EncodedTerm smtLibv2LiteralComposite(Path& path,
                                                   const std::shared_ptr<model::ast::LiteralComposite>& c);
[[nodiscard]] EncodedTerm smtLibv2ExpressionIndex(Path& path, const std::shared_ptr<model::ast::ExpressionIndex>& n);
[[nodiscard]] EncodedTerm smtLibv2ExpressionMake(Path& path, const std::shared_ptr<model::ast::Make>& n);
[[nodiscard]] EncodedTerm smtLibv2ExpressionAppend(Path& path, const std::shared_ptr<model::ast::Append>& n);
[[nodiscard]] EncodedTerm smtLibv2ArrayStore(Path& path, const std::shared_ptr<model::ast::ArrayStore>& n);
[[nodiscard]] EncodedTerm smtLibv2ExpressionIndexOf(Path& path,
                                                    const std::shared_ptr<model::ast::ExpressionIndexOf>& n);
// The position a search finds as an integer of the string theory (-1 when
// it finds nothing), without the bit-vector of its type.
[[nodiscard]] EncodedTerm smtLibv2ExpressionIndexOfInteger(Path& path,
                                                           const std::shared_ptr<model::ast::ExpressionIndexOf>& n);
[[nodiscard]] EncodedTerm smtLibv2ExpressionReplace(Path& path,
                                                    const std::shared_ptr<model::ast::ExpressionReplace>& n);
[[nodiscard]] EncodedTerm smtLibv2ExpressionSlice(Path& path, const std::shared_ptr<model::ast::ExpressionSlice>& n);

// The Any value of a slice or map operand: the term itself for a composite
// literal whose declared type (as written) is an array / a map type
// (isConstant), else "(* term)".
struct SliceOrMapValue {
  model::smtlib::TermPtr value;
  bool isConstant = false;
};
[[nodiscard]] SliceOrMapValue smtLibv2DereferenceUnlessSliceConstant(const model::ast::ExpressionPtr& e,
                                                                     const model::smtlib::TermPtr& term);
[[nodiscard]] SliceOrMapValue smtLibv2DereferenceUnlessMapConstant(const model::ast::ExpressionPtr& e,
                                                                   const model::smtlib::TermPtr& term);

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
