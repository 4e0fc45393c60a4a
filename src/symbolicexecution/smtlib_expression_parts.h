// The pieces that the files of the expression encoder share
// (smtlib_expression*.cpp): the results of one encoding step, small tests of
// operands and types, and the encoders of each kind of expression that the
// dispatcher calls. Not for use outside the encoder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/error.h"
#include "base/result.h"
#include "model/ast/kinds.h"
#include "symbolicexecution/smtlib.h"
#include "symbolicexecution/smtlib_expression.h"

namespace quillmark::symbolicexecution {

class Path;

namespace encoder {

// A failed encoding with err, as an internal error about the node (and the
// resolved type it rejects).
[[nodiscard]] EncodedTerm fail(base::ErrorPtr err);
[[nodiscard]] EncodedTerm fail(base::ErrorPtr err, const model::ast::NodePtr& n);
[[nodiscard]] EncodedTerm fail(base::ErrorPtr err, const model::ast::NodePtr& n, const model::ast::TypePtr& t);
[[nodiscard]] EncodedTerm ok(smt::TermPtr t, std::string additional = "");

[[nodiscard]] bool isNil(const model::ast::ExpressionPtr& e);
[[nodiscard]] bool isComposite(const model::ast::ExpressionPtr& e);
[[nodiscard]] bool isInterface(const model::ast::TypePtr& t);
// The most negative value of a signed width (8 to 128 bits).
[[nodiscard]] base::Result<smt::TermPtr> minimumOfWidth(int64_t n);
[[nodiscard]] smt::TermPtr allOnes(int64_t n);
// The map value of a map expression: a map composite literal is the map
// itself, every other map expression a pointer to it.
[[nodiscard]] smt::TermPtr mapValue(const model::ast::ExpressionPtr& e, const smt::TermPtr& term);
// How many values a key type has, when that is fewer than 32 (0: 32 or more).
[[nodiscard]] int64_t smallDomain(const model::ast::TypePtr& key);
// The assertions that restrict what the pointer expression (encoded as term,
// of type typ) points to, to a value of its type when it is not nil; none
// for a variable, whose declaration restricts it already.
[[nodiscard]] base::Result<std::string> pointeeConstraints(Path& path, const model::ast::ExpressionPtr& pointer,
                                                           const smt::TermPtr& term, const model::ast::TypePtr& typ);

// A comparison of two integer expressions of text lengths in integer
// arithmetic; no term when the bit-vector form is needed
// (smtlib_expression_length.cpp).
[[nodiscard]] EncodedTerm encodeLengthComparison(Path& path, const model::ast::ExpressionBinary& b);
// Unary expressions (smtlib_expression_unary.cpp).
[[nodiscard]] EncodedTerm encodeUnary(Path& path, const std::shared_ptr<model::ast::ExpressionUnary>& u);
// Casts and conversions to text (smtlib_expression_cast.cpp).
[[nodiscard]] EncodedTerm encodeCast(Path& path, const std::shared_ptr<model::ast::ExpressionCast>& c);
[[nodiscard]] EncodedTerm encodeConvert(Path& path, const std::shared_ptr<model::ast::ExpressionConvert>& c);

}  // namespace encoder

}  // namespace quillmark::symbolicexecution
