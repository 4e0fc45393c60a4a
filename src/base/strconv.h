// Go-compatible conversions between values and text (Go's strconv and the
// UTF-8 decoding rules of Go's utf8 package): quoting, integers, floats, bools.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/result.h"

namespace quillmark::base {

// The Unicode replacement character, which Go decodes invalid UTF-8 to.
inline constexpr char32_t kRuneError = 0xFFFD;

// Go's utf8.DecodeRuneInString: the first rune of s and its length in bytes.
// Invalid or truncated encodings, surrogates and overlong forms decode as
// (kRuneError, 1); an empty s gives (kRuneError, 0).
struct DecodedRune {
  char32_t rune;
  int size;
};
[[nodiscard]] DecodedRune DecodeRuneInString(std::string_view s);
// Go's utf8.ValidRune: in range and not a surrogate.
[[nodiscard]] bool ValidRune(char32_t r);
// Go's utf8.AppendRune: appends the UTF-8 encoding of r (kRuneError when r is
// not a valid rune).
void AppendRune(std::string& out, char32_t r);
// Go's utf8.ValidString.
[[nodiscard]] bool ValidUtf8(std::string_view s);

// Go's strconv.IsPrint: letters, marks, numbers, punctuation, symbols and the
// ASCII space, as of the Unicode tables Go 1.19 ships.
[[nodiscard]] bool IsPrint(char32_t r);

// The error of a failed parse, with Go's text:
//   strconv.ParseInt: parsing "x": invalid syntax
class NumError final : public Error {
 public:
  NumError(std::string func, std::string num, ErrorPtr err);
  [[nodiscard]] std::string Message() const override;
  [[nodiscard]] ErrorPtr Unwrap() const override { return err_; }
  [[nodiscard]] const std::string& func() const { return func_; }
  [[nodiscard]] const std::string& num() const { return num_; }

 private:
  std::string func_;
  std::string num_;
  ErrorPtr err_;
};

// The causes of NumError ("invalid syntax", "value out of range"), compared by identity.
[[nodiscard]] const ErrorPtr& ErrSyntax();
[[nodiscard]] const ErrorPtr& ErrRange();

// Go's strconv.Quote: a double-quoted Go literal; non-printable runes are
// escaped (\n, \x00, \u00ad, \U0001f600), invalid UTF-8 bytes as \xNN.
[[nodiscard]] std::string Quote(std::string_view s);
// As Quote, but every non-ASCII rune is escaped too.
[[nodiscard]] std::string QuoteToASCII(std::string_view s);
// Go's strconv.QuoteRune: a single-quoted rune literal; an invalid rune
// quotes as U+FFFD.
[[nodiscard]] std::string QuoteRune(char32_t r);
[[nodiscard]] std::string QuoteRuneToASCII(char32_t r);

// Go's strconv.Unquote: the value of a "…", '…' or `…` Go literal; ErrSyntax
// for anything else.
[[nodiscard]] Result<std::string> Unquote(std::string_view s);

// Go's strconv.UnquoteChar: decodes the first character or escape of s, which
// sits inside a literal quoted with `quote` (0 for none).
struct UnquotedChar {
  char32_t value = 0;
  bool multibyte = false;  // value must be written as UTF-8, not as one byte
  std::string_view tail;
  ErrorPtr err;
};
[[nodiscard]] UnquotedChar UnquoteChar(std::string_view s, char quote);

// Go's strconv.FormatInt / FormatUint in base 2..36 (lower-case digits).
// Raises on a base out of range, as Go panics.
[[nodiscard]] std::string FormatInt(int64_t v, int base);
[[nodiscard]] std::string FormatUint(uint64_t v, int base);

// Go's strconv.ParseInt / ParseUint. Base 0 takes the prefixes 0x, 0o, 0b and
// a leading 0 (octal) and allows underscores between digits; bitSize 0 means
// 64. On overflow the value is the nearest limit and the error wraps ErrRange.
[[nodiscard]] Result<int64_t> ParseInt(std::string_view s, int base, int bitSize);
[[nodiscard]] Result<uint64_t> ParseUint(std::string_view s, int base, int bitSize);

// Go's strconv.FormatFloat with fmt one of 'e' 'E' 'f' 'g' 'G' 'b' 'x' 'X'; prec -1
// is the shortest text that reads back to the same value at bitSize (32 or 64).
[[nodiscard]] std::string FormatFloat(double v, char fmt, int prec, int bitSize);

// Go's strconv.ParseFloat: decimal and hexadecimal (with a 'p' exponent)
// literals, underscores between digits, "inf", "infinity" and "nan" in any
// case. Overflow gives ±Inf with an error wrapping ErrRange.
[[nodiscard]] Result<double> ParseFloat(std::string_view s, int bitSize);

[[nodiscard]] std::string FormatBool(bool b);
// Accepts 1 t T TRUE true True 0 f F FALSE false False.
[[nodiscard]] Result<bool> ParseBool(std::string_view s);

}  // namespace quillmark::base
