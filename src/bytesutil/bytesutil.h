// Small operations on texts held as bytes: line lengths, splitting at a
// separator, removal of common indentation and indentation of continuation
// lines. Nothing is decoded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace quillmark::bytesutil {

// The lengths of the lines of data, indexed by line number from 1: element 0
// is 0 and element n is the length of line n without its newline (and without
// a carriage return before it). A text ending with a newline has a last, empty
// line.
[[nodiscard]] std::vector<uint64_t> LineLengths(std::string_view data);

// The pieces of s between the separator bytes, in order: k separators always
// give k + 1 pieces (an empty text gives one empty piece). The pieces are
// views into s. Splitting is done on the calling thread, so a caller that
// stops early leaves nothing behind.
[[nodiscard]] std::vector<std::string_view> Split(std::string_view s, char sep);

// Removes the common indentation of a text written inside the program by this
// convention: it begins with a newline; its first non-empty line starts with
// the indentation of n tabs; it ends with a newline followed by n - 1 tabs
// (the closing delimiter, one level less indented). Every line of the result
// ends with a newline. An empty text is returned unchanged; a text that
// breaks the convention raises errTrimIndentationsConventionFatal.
[[nodiscard]] std::string TrimIndentations(std::string_view s);
// TrimIndentations of a text.
[[nodiscard]] std::string StringTrimIndentations(std::string_view s);

// Puts prefix after every newline of paragraph except one that ends it.
[[nodiscard]] std::string PrefixContinuationLinesWith(std::string_view paragraph, std::string_view prefix);

// Raised by TrimIndentations for a text that breaks its convention.
inline const base::ErrorPtr errTrimIndentationsConventionFatal =
    base::NewError("input for TrimIndentations does not follow data convention");

}  // namespace quillmark::bytesutil
