// Shared steps of constant folding: literals as arbitrary-precision integers,
// folding problems, and the positions of string literals counted the way the
// analysed language counts them.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/ast/kinds.h"
#include "model/errors/problem.h"

namespace quillmark::model::ast {

// The value of an integral literal (kind "int": decimal text of any size;
// kind "char": a quoted character or decimal text). nullopt for an
// expression that is no literal or a literal of another kind; a value that
// does not read gives InternalError(ErrInvalidEncodingForData, in).
[[nodiscard]] base::Result<std::optional<mpz_class>> ExpressionToBigInt(const ExpressionPtr& in);

// A new literal of outType holding in: decimal for kind "int" and for any
// negative value, the quoted character for kind "char" (its error returned
// with no literal); null and no error for any other kind.
[[nodiscard]] base::Result<std::shared_ptr<Literal>> BigIntToLiteral(const mpz_class& in,
                                                                     const TypePrimitivePtr& outType);

// A folding problem: only the severity and the message are set.
[[nodiscard]] ErrorPtr NewFoldingProblem(std::string_view message, errors::ProblemSeverity severity);

// The critical "index out of range" problem.
[[nodiscard]] ErrorPtr NewIndexOutOfRangeProblem();

// Positions in string values. The model holds string values as UTF-8; a
// string type with the UCS-2 encoding counts UTF-16 code units (as Java
// does), every other string type counts bytes (as Go does).
[[nodiscard]] bool CountsUTF16(const TypePrimitive* stringType);
// The length of value in the units of the type.
[[nodiscard]] uint64_t StringLength(const TypePrimitive* stringType, std::string_view value);
// The unit at position i; nullopt when i is out of range.
[[nodiscard]] std::optional<uint32_t> StringUnitAt(const TypePrimitive* stringType, std::string_view value,
                                                   uint64_t i);
// The units [begin, end) as UTF-8; nullopt when the range is out of bounds or
// a bound splits a character that UTF-8 cannot split (half of a UTF-16
// surrogate pair).
[[nodiscard]] std::optional<std::string> StringSlice(const TypePrimitive* stringType, std::string_view value,
                                                     uint64_t begin, uint64_t end);

}  // namespace quillmark::model::ast
