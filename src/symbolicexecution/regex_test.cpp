#include "symbolicexecution/regex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark::symbolicexecution {
namespace {

std::u16string utf16(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

// A character as the translation writes it into a solver text.
std::string c(const char* text) {
  std::string out = "\"";
  for (const char* p = text; *p != '\0'; ++p) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned char>(*p));
    out += hex;
  }
  return out + "\"";
}

std::string lit(const char* text) { return "(str.to_re " + c(text) + ")"; }
std::string range(const char* low, const char* high) { return "(re.range " + c(low) + " " + c(high) + ")"; }
std::string notIn(const std::string& set) { return "(re.inter re.allchar (re.comp " + set + "))"; }

TEST(JavaRegex, PatternsBecomeSolverLanguages) {
  // U+2028 and U+2029 are no characters of the solver's texts.
  const std::string dot = notIn("(re.union " + lit("\n") + " " + lit("\r") + " (str.to_re \"\\u{85}\"))");
  const std::string saltCharacters = "(re.union (re.range " + c(".") + " " + c("9") + ") " + range("A", "Z") + " " +
                                     range("a", "z") + ")";
  struct Row {
    std::string pattern;
    std::string body;
    bool start;
    bool end;
    int64_t length;  // -1: varies
    bool run;
  };
  const Row rows[] = {
      {"^MAC", lit("MAC"), true, false, 3, false},
      {"^(PH|PF)", "(re.union " + lit("PH") + " " + lit("PF") + ")", true, false, 2, false},
      {"(EE|IE)$", "(re.union " + lit("EE") + " " + lit("IE") + ")", false, true, 2, false},
      {"(DT|RT|R)$", "(re.union " + lit("DT") + " " + lit("RT") + " " + lit("R") + ")", false, true, -1, false},
      // The characters of a class are merged into ranges ("./0-9" is one).
      {"^[./0-9A-Za-z]{2,}$", "(re.++ ((_ re.loop 2 2) " + saltCharacters + ") (re.* " + saltCharacters + "))", true,
       true, -1, false},
      {"[^a-z]", notIn(range("a", "z")), false, false, 1, false},
      {"s+", "(re.+ " + lit("s") + ")", false, false, -1, true},
      {"[aeiou]+",
       "(re.+ (re.union " + lit("a") + " " + lit("e") + " " + lit("i") + " " + lit("o") + " " + lit("u") + "))", false,
       false, -1, true},
      {"a.c", "(re.++ " + lit("a") + " " + dot + " " + lit("c") + ")", false, false, 3, false},
      {"\\s", "(re.union " + range("\t", "\r") + " " + lit(" ") + ")", false, false, 1, false},
      {"\\d\\W",
       "(re.++ " + range("0", "9") + " " +
           notIn("(re.union " + range("0", "9") + " " + range("A", "Z") + " " + lit("_") + " " + range("a", "z") +
                 ")") +
           ")",
       false, false, 2, false},
      {"\\|", lit("|"), false, false, 1, false},
      {"x\\.\\$\\t\\x41\\u0062", lit("x.$\tAb"), false, false, 6, false},
      {"[-a]|[b-]",
       "(re.union (re.union " + lit("-") + " " + lit("a") + ") (re.union " + lit("-") + " " + lit("b") + "))", false,
       false, 1, false},
      {"(?:ab)?c{0,2}", "(re.++ (re.opt " + lit("ab") + ") ((_ re.loop 0 2) " + lit("c") + "))", false, false, -1,
       false},
      {"a{3}", "((_ re.loop 3 3) " + lit("a") + ")", false, false, 3, false},
      {"a|", "(re.union " + lit("a") + " (str.to_re \"\"))", false, false, -1, false},
      {"^$", "(str.to_re \"\")", true, true, 0, false},
      // An escaped "$" at the end is a character, not an anchor.
      {"a\\$", lit("a$"), false, false, 2, false},
  };
  for (const auto& row : rows) {
    auto r = TranslateJavaRegex(utf16(row.pattern));
    ASSERT_TRUE(r.has_value()) << row.pattern;
    EXPECT_EQ(r->body, row.body) << row.pattern;
    EXPECT_EQ(r->anchoredAtStart, row.start) << row.pattern;
    EXPECT_EQ(r->anchoredAtEnd, row.end) << row.pattern;
    EXPECT_EQ(r->fixedLength.value_or(-1), row.length) << row.pattern;
    EXPECT_EQ(r->characterRun, row.run) << row.pattern;
  }
  auto both = TranslateJavaRegex(u"^a$");
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(JavaRegexFindLanguage(*both), "(re.++ " + lit("a") + ")");
  auto free = TranslateJavaRegex(u"a");
  ASSERT_TRUE(free.has_value());
  EXPECT_EQ(JavaRegexFindLanguage(*free), "(re.++ (re.* re.allchar) " + lit("a") + " (re.* re.allchar))");
}

// Everything outside the handled part is refused, valid Java or not: the
// caller then ends the path instead of guessing.
TEST(JavaRegex, OtherPatternsAreRefused) {
  // "^" binds to the first alternative only, "$" to the last; anchors
  // inside; other escapes; escapes cut short; lazy and possessive forms;
  // quantifiers of nothing or out of range; other groups; classes the
  // translation does not take.
  for (const char* pattern : {
           "^a|b",    "a|b$",  "a^",     "a$b",     "(^a)",  "(a$)",   "\\ba", "\\1", "\\0101", "\\Qa\\E",
           "\\p{L}",  "\\cA",  "\\z",    "\\h",     "\\x4",  "\\u00e", "\\",   "a*?", "a+?",    "a??",
           "a*+",     "a{2}?", "a**",    "*a",      "+",     "?",      "{2}",  "a{",  "a{,2}",  "a{3,2}",
           "a{65}",   "(?i)a", "(?=a)",  "(?<n>a)", "(?>a)", "(a",     "a)",   "[a",  "[]a]",   "[^]a]",
           "[a-b-c]", "[b-a]", "[a[b]]", "[a&&b]",  "[\\W]", "[\\b]",  "]",    "}",
       }) {
    EXPECT_FALSE(TranslateJavaRegex(utf16(pattern)).has_value()) << pattern;
  }
  // Characters above U+00FF, which the solver's texts do not hold (nor a
  // surrogate's code point).
  for (const char16_t* pattern : {u"\u0100", u"\\u0100", u"[\u2028]", u"\xD83D\xDE00"}) {
    EXPECT_FALSE(TranslateJavaRegex(pattern).has_value());
  }
}

// The bounds of the match and its groups against the JDK's own (JDK 17:
// start(g) and end(g) after matches() and after find(); empty: no match).
// Groups keep what their last turn that stayed in the match took, a group
// of an alternative not taken holds -1, and a text with no match gives
// none.
TEST(JavaRegex, GroupBoundsAgreeWithTheJDK) {
  using Bounds = std::vector<int64_t>;
  const std::string crypt = R"(^\$([56])\$(rounds=(\d+)\$)?([\.\/a-zA-Z0-9]{1,16}).*)";
  struct Row {
    std::string pattern, text;
    Bounds matches, found;
  };
  const Row rows[] = {
      {crypt, "$5$rounds=77$saltsalt$x", {0, 23, 1, 2, 3, 13, 10, 12, 13, 21}, {0, 23, 1, 2, 3, 13, 10, 12, 13, 21}},
      {crypt, "$6$abcdefghijklmnopqr", {0, 21, 1, 2, -1, -1, -1, -1, 3, 19}, {0, 21, 1, 2, -1, -1, -1, -1, 3, 19}},
      {crypt, "$5$rounds=x$ab", {0, 14, 1, 2, -1, -1, -1, -1, 3, 9}, {0, 14, 1, 2, -1, -1, -1, -1, 3, 9}},
      {crypt, "$7$ab", {}, {}},
      {R"(^\$1\$([\.\/a-zA-Z0-9]{1,8}).*)", "$1$abc$def", {0, 10, 3, 6}, {0, 10, 3, 6}},
      {"(a|ab)(c|bcd)(d*)", "abcd", {0, 4, 0, 1, 1, 4, 4, 4}, {0, 4, 0, 1, 1, 4, 4, 4}},
      {"(?:(a)|b)+", "ab", {0, 2, 0, 1}, {0, 2, 0, 1}},
      {"(a)*", "aaa", {0, 3, 2, 3}, {0, 3, 2, 3}},
      {"(a+)(a+)", "aaaa", {0, 4, 0, 3, 3, 4}, {0, 4, 0, 3, 3, 4}},
      {"x(a|b)?y", "zxy", {}, {1, 3, -1, -1}},
      {R"((\d+)-(\d+)$)", "a12-345", {}, {1, 7, 1, 3, 4, 7}},
      {"((a)|(b))+c", "abbc", {0, 4, 2, 3, 0, 1, 2, 3}, {0, 4, 2, 3, 0, 1, 2, 3}},
      {"(a.)+", "a\na b", {}, {2, 4, 2, 4}},
      {"[^x](y{2,3})", "xyyyy", {}, {1, 5, 2, 5}},
  };
  for (const auto& row : rows) {
    for (const bool find : {false, true}) {
      const Bounds& expected = find ? row.found : row.matches;
      auto bounds = JavaRegexGroupBounds(utf16(row.pattern), utf16(row.text), find);
      EXPECT_EQ(bounds.value_or(Bounds{}), expected)
          << row.pattern << " on " << row.text << (find ? " find" : " matches");
    }
  }
  // Repetitions of what can match the empty text, and patterns outside the
  // handled part, give no bounds.
  for (const char* pattern : {"(a*)*", "(a?)+b", "(?:|a){2}", "(?<n>a)"}) {
    EXPECT_FALSE(JavaRegexGroupBounds(utf16(pattern), u"aab", true).has_value()) << pattern;
  }
}

}  // namespace
}  // namespace quillmark::symbolicexecution
