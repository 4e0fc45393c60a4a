// Reading the inside of Java string and char literals back into the text
// they denote (the other direction is StringLiteralEscape of generator.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quillmark::language::java::ast {

// The text with its unicode escapes (\uXXXX, any number of u) replaced by
// their characters in UTF-8. A backslash preceded by an odd number of
// backslashes starts no escape. An escaped surrogate pair becomes its one
// character; an unpaired surrogate becomes U+FFFD. Fewer than four hex
// digits fail with ErrIncompleteUnicodeSequence, other non-hex digits with
// ErrMalformedData (internal errors).
[[nodiscard]] base::Result<std::string> resolveUnicodeEscapes(std::string_view s);
// The characters a string or char literal's inside denotes: unicode escapes
// first, then the escapes \" \' \\ \b \f \n \r \t and octal ones. Any other
// escape, or a backslash at the end, fails with ErrMalformedData.
[[nodiscard]] base::Result<std::string> StringLiteralUnescape(std::string_view s);
// The UTF-16 code units a string or char literal's inside denotes, as Java
// reads it: escapes as StringLiteralUnescape reads them, but an unpaired
// surrogate stays the one unit it is (never U+FFFD). Fails as
// StringLiteralUnescape does.
[[nodiscard]] base::Result<std::u16string> StringLiteralUnits(std::string_view s);
// The UTF-8 text of UTF-16 code units, a surrogate pair as its one
// character; none for an unpaired surrogate, which UTF-8 cannot hold.
[[nodiscard]] std::optional<std::string> UnitsAsUTF8(const std::u16string& units);

}  // namespace quillmark::language::java::ast
