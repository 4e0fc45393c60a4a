// Java regular expressions with the default flags, as languages the solver
// reads: the part of java.util.regex whose matches the engine states exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::symbolicexecution {

// A pattern the engine handles. The body is the pattern without a leading
// "^" and a trailing "$"; the languages are SMT-LIB regular expressions.
struct JavaRegex {
  // "^" at the start: the match can only begin at the start of the text.
  bool anchoredAtStart = false;
  // "$" at the end: the match can only end at the end of the text, or before
  // a line terminator that ends it (which the caller has to rule out).
  bool anchoredAtEnd = false;
  // Every text the body matches has this many characters.
  std::optional<int64_t> fixedLength;
  // The body is a run "c+" of a one-character class: the greedy match from a
  // character of the class takes every following one of it.
  bool characterRun = false;
  // The body's language.
  std::string body;
  // The number of capturing groups.
  int64_t groups = 0;
};

// The longest text whose groups JavaRegexGroupBounds looks for.
constexpr size_t maxGroupSearchText = 1024;

// The pattern in the handled part: literal characters, the escapes of
// punctuation, of \t \n \r \f \a \e, \xhh and \uhhhh, the classes \d \D \s \S
// \w \W, ".", character classes ("[a-z_]", "[^...]") of characters, ranges and
// \d \s \w, groups "(...)" and "(?:...)", alternatives, greedy "*", "+", "?"
// and "{n}", "{n,}", "{n,m}", and the anchors "^" at the very start and "$"
// at the very end of a pattern without alternatives at its top, all of
// characters up to U+00FF (the solver's texts hold no others). None for
// anything else (the JDK may accept it, with meanings not stated here, or
// reject it).
[[nodiscard]] std::optional<JavaRegex> TranslateJavaRegex(std::u16string_view pattern);

// The bounds of the match the JDK's Matcher makes of the whole text
// (matches(), find false) or finds first in it (find()), as its start(g) and
// end(g) give them: for the whole match and each group from 1 up, its start
// and its end, -1 for a group that took no part in the match. None where the
// pattern is not handled or has no such match in the text, where a
// repetition may take turns that match the empty text (the JDK ends such
// loops in ways of its own), or where the search takes too many steps. For
// a pattern ending in "$" the text must not end in a line terminator.
[[nodiscard]] std::optional<std::vector<int64_t>> JavaRegexGroupBounds(std::u16string_view pattern,
                                                                       std::u16string_view text, bool find);

// The language of the texts in which the pattern finds a match (a match of
// the body anywhere, or where the anchors allow).
[[nodiscard]] std::string JavaRegexFindLanguage(const JavaRegex& regex);

}  // namespace quillmark::symbolicexecution
