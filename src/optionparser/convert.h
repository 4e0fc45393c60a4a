// Quoting of option texts for help and for arguments in double quotes.
#pragma once
#include <string>
#include <string_view>
#include "base/result.h"

namespace quillmark::optionparser {

// The text itself when every character is printable, else a Go interpreted
// string literal of it.
[[nodiscard]] std::string QuoteIfNeeded(std::string_view text);

// A text beginning with a double quote must be a whole Go string literal and
// is unescaped; anything else is returned as it is.
[[nodiscard]] base::Result<std::string> UnquoteIfPossible(std::string_view text);

}  // namespace quillmark::optionparser
