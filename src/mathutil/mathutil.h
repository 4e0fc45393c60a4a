// Conversions of numeric and character literals between the model's forms
// (decimal text, quoted characters, plain decimal floats), the solver's forms
// (fixed-width upper-case hexadecimal, IEEE 754 bit strings) and the literal
// syntax of the analysed languages, and checks of values against bit sizes.
//
// Every width is a number of bits with a flag for unsigned values. Failures
// are returned, never raised: this module's error values below, or the
// failure of base's number parsers passed on unchanged.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "base/result.h"

namespace quillmark::mathutil {

inline const base::ErrorPtr ErrDecode = base::NewError("value cannot be decoded");
inline const base::ErrorPtr ErrInvalidBitSize = base::NewError("invalid bit-size");
inline const base::ErrorPtr ErrInvalidSign = base::NewError("invalid sign");
inline const base::ErrorPtr ErrOverflow = base::NewError("value is overflowing the maximum value of the bit-size");
inline const base::ErrorPtr ErrParsing = base::NewError("value is not well formatted");
inline const base::ErrorPtr ErrUnsupported = base::NewError("functionality unsupported");

// Exponent and stored mantissa bits of the IEEE 754 formats by size.
inline const std::map<int, int> IEEEFloatExponentBits = {{32, 8}, {64, 11}, {128, 15}};
inline const std::map<int, int> IEEEFloatMantissaBits = {{32, 23}, {64, 52}, {128, 112}};

// --- Characters. The model writes a character as a quoted character ('a',
// with a backslash before ' and \) when it is a printable valid code point,
// else as decimal text. Half of a UTF-16 surrogate pair (0xD800 to 0xDFFF),
// which UTF-8 cannot hold, may also be written as Java writes it: '\ud800'
// (read in either case; written in lower case by BigIntToQuotedCharacter).
// Every reader below takes that form.

// Hexadecimal text of a character value of size 8, 16 or 32 to the model's
// form; the empty text gives "0". A non-printable value gives its decimal
// text, read as a two's complement number of the size when signed.
[[nodiscard]] base::Result<std::string> HexToQuotedCharacter(std::string_view s, int size, bool isUnsigned);
// The reverse: the code point as hexadecimal text of size/4 digits. Text that
// is not quoted goes to DecimalToHex.
[[nodiscard]] base::Result<std::string> QuotedCharacterToHex(std::string_view s, int size, bool isUnsigned);
// The code point of a quoted character (ErrDecode for an invalid encoding), or
// decimal text read as a signed 32-bit number.
[[nodiscard]] base::Result<mpz_class> QuotedCharacterToBigInt(std::string_view s);
// The model's form of i after VerifyBigInt: the quoted character when it is
// printable, '\udxxx' for a surrogate, else its decimal text (code units
// above U+10FFFF included); ErrDecode for a negative i.
[[nodiscard]] base::Result<std::string> BigIntToQuotedCharacter(const mpz_class& i, int size, bool isUnsigned);
// Whether value (quoted, holding exactly one character, or decimal) lies in
// the character range of the size (8, 16 or 32).
[[nodiscard]] base::ErrorPtr VerifyCharacter(std::string_view value, int size, bool isUnsigned);

// --- Integers. The model writes integers as decimal text.

// Hexadecimal text (at most size/4 digits) to decimal text; signed values are
// read as two's complement of the size. Size at least 8; empty text gives "0".
[[nodiscard]] base::Result<std::string> HexToDecimal(std::string_view s, int size, bool isUnsigned);
// Decimal text to upper-case hexadecimal text of at least size/4 digits;
// negative values as two's complement of the size.
[[nodiscard]] base::Result<std::string> DecimalToHex(std::string_view s, int size, bool isUnsigned);
// Whether decimal text fits the size; size 0 means no limit.
[[nodiscard]] base::ErrorPtr VerifyInteger(std::string_view value, int size, bool isUnsigned);
// Whether i fits the size; size 0 checks only the sign of unsigned values.
[[nodiscard]] base::ErrorPtr VerifyBigInt(const mpz_class& i, int size, bool isUnsigned);
// Text of base 2..36 with an optional sign; ErrParsing on failure.
[[nodiscard]] base::Result<mpz_class> ParseBigInt(std::string_view s, int base);
// Two's complement wrap-around of i to the size (0: no limit) and whether it wrapped.
[[nodiscard]] std::pair<mpz_class, bool> SimulateOverflow(const mpz_class& i, int size, bool isUnsigned);
// 2^size - 1 when unsigned, else 2^(size-1) - 1. Raises for a size below 1
// (below 0 when unsigned), which has no limit.
[[nodiscard]] mpz_class MaxInt(int size, bool isUnsigned);
// 0 when unsigned, else -2^(size-1). Raises for a signed size below 1.
[[nodiscard]] mpz_class MinInt(int size, bool isUnsigned);
// The hexadecimal text of the most negative signed value of size 8, 16, 32,
// 64 or 128 ("80", "8000", ...).
[[nodiscard]] base::Result<std::string> HexSignedMin(int size);
[[nodiscard]] int64_t MaxInt64(int64_t a, int64_t b);

// An integer literal of the analysed source to decimal text. Underscores are
// dropped and letters lowered; "0b" is binary, "0x" hexadecimal, "0o" or a
// leading 0 octal, anything else decimal. The digits must fit bitWidth bits
// as an unsigned number. A binary, hexadecimal or octal literal whose value
// has the sign bit of the width set stands for the negative two's complement
// value (as Java reads int and long literals).
[[nodiscard]] base::Result<std::string> ParseInt(std::string_view data, int bitWidth);

// --- Floating point. The model writes floats as plain decimal text with a
// fraction part.

// A decimal floating-point literal (digits, optional point, optional exponent)
// read at 237 bits of precision, printed in plain decimal notation with the
// fewest digits that identify it; whole numbers end in ".0". "NaN", "nan"
// and "Nan" give "NaN".
[[nodiscard]] base::Result<std::string> ParseFloat(std::string_view value);
// Whether value parses as a float of size 32 or 64; size 128: ErrUnsupported.
[[nodiscard]] base::ErrorPtr VerifyFloat(std::string_view value, int size);

struct IEEEBinary {
  std::string sign;
  std::string exponent;
  std::string mantissa;
  base::ErrorPtr err;
};
// The IEEE 754 bits of value at size 32 or 64 as binary texts.
[[nodiscard]] IEEEBinary FormatFloatAsIEEEBinary(std::string_view value, int size);
// The float of the joined bit texts (32 or 64 bits) in the shortest plain
// decimal text; whole numbers end in ".0"; NaN, +Inf and -Inf as such.
[[nodiscard]] base::Result<std::string> ParseIEEEBinaryToFloat(std::string_view binarySign,
                                                               std::string_view binaryExponent,
                                                               std::string_view binaryMantissa);

// Whether value is an optional sign followed by at least one decimal digit.
[[nodiscard]] bool IsDigitString(std::string_view value);
// average + (sample - average) / n, n counting the new sample.
[[nodiscard]] double CumulativeMovingAverage(double average, double sample, int64_t n);

}  // namespace quillmark::mathutil
