// Helpers shared by the tool-output readers: regular-expression searches with
// submatches, integer conversion and the malformed-data error. Internal to
// the folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <re2/re2.h>

#include "base/error.h"
#include "base/result.h"

namespace quillmark::parser::textmatch {

// Compiles pattern for searching tool output; the caller owns the result. Patterns are matched byte-wise
// (RE2's Latin-1 mode), so "." also steps over bytes that are not valid UTF-8
// and a stray byte in a tool's output never hides a match; for valid UTF-8 the
// result is the same as a UTF-8 match because every pattern anchors on ASCII
// text. Raises when the pattern does not compile.
[[nodiscard]] const RE2* Compile(std::string_view pattern);

// The leftmost-first match of re in text: element 0 is the whole match, then
// one element per group (an empty view for a group that took no part).
// Nothing when re does not match.
[[nodiscard]] std::optional<std::vector<std::string_view>> Find(const RE2& re, std::string_view text);

// Every non-overlapping match of re in text, in order, each as Find gives it.
[[nodiscard]] std::vector<std::vector<std::string_view>> FindAll(const RE2& re, std::string_view text);

// A decimal int64 (an optional sign, then digits); the error has the text of
// a failed "strconv.Atoi".
[[nodiscard]] base::Result<int64_t> Atoi(std::string_view s);

// An internal error wrapping ErrMalformedData with the given text as data.
[[nodiscard]] base::ErrorPtr MalformedData(std::string_view data);
// An internal error wrapping ErrMalformedData with a list of texts as data.
[[nodiscard]] base::ErrorPtr MalformedData(const std::vector<std::string_view>& data);
// An internal error wrapping ErrMalformedData with a list of lists of texts.
[[nodiscard]] base::ErrorPtr MalformedData(const std::vector<std::vector<std::string_view>>& data);

}  // namespace quillmark::parser::textmatch
