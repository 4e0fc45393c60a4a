// Both directions between texts and the inside of Java string and char
// literals.
#include "language/java/ast/escapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "language/java/ast/generator.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::ast {
namespace {

namespace errs = model::errors;

TEST(JavaEscapes, Unescape) {
  struct Case {
    std::string in;
    std::string want;  // the text, or "error: " and the error's text
  };
  const std::vector<Case> cases = {
      {R"(plain)", "plain"},
      {R"(\u0041)", "A"},
      {R"(\uu0041)", "A"},
      {R"(\\u0041)", R"(\u0041)"},  // an escaped backslash starts no unicode escape
      {R"(\\\u0041)", R"(\A)"},
      {R"(\u005cn)", "\n"},  // the escape's backslash forms \n
      {R"(\u00e9)", "\xC3\xA9"},
      {R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},  // a pair is one character
      {R"(\ud83d)", "\xEF\xBF\xBD"},
      {R"(\ude00\ud83d)", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {R"(\ud83dx)", "\xEF\xBF\xBDx"},
      {R"(\"\'\\\b\f\n\r\t)", "\"'\\\b\f\n\r\t"},
      {R"(\0)", std::string(1, '\0')},
      {R"(\101)", "A"},
      {R"(\377)", "\xC3\xBF"},
      {R"(\477)", "'7"},
      {R"(\3777)",
       "\xC3\xBF"
       "7"},
      {R"(\u004)", "error: incomplete Unicode sequence"},
      {R"(\8)", "error: malformed data"},
      {R"(\s)", "error: malformed data"},
      {R"(a\)", "error: malformed data"},
  };
  for (const auto& c : cases) {
    auto got = StringLiteralUnescape(c.in);
    if (c.want.rfind("error: ", 0) == 0) {
      ASSERT_NE(got.err, nullptr) << c.in;
      EXPECT_NE(base::ErrorText(got.err).find(c.want.substr(7)), std::string::npos) << c.in;
      continue;
    }
    ASSERT_EQ(got.err, nullptr) << c.in << ": " << base::ErrorText(got.err);
    EXPECT_EQ(got.value, c.want) << c.in;
  }
}

// Java's char is one UTF-16 unit: an unpaired surrogate is a unit of its
// own, never U+FFFD; a pair of halves and a character beyond U+FFFF are
// two units.
TEST(JavaEscapes, CodeUnits) {
  const struct {
    std::string in;
    std::u16string want;
  } cases[] = {
      {R"(\ud800)", u"\xd800"},
      {R"(a\uDC00b)",
       u"a\xdc00"
       u"b"},
      {R"(\uuud800)", u"\xd800"},
      {R"(\udbff\u0041)",
       u"\xdbff"
       u"A"},
      {R"(\udc00\ud800)", u"\xdc00\xd800"},
      {R"(\ud83d\ude00)", u"\xd83d\xde00"},
      {"\xF0\x9F\x98\x80", u"\xd83d\xde00"},
      {R"(\\ud800)", u"\\ud800"},
      {R"(\u00e9\377\n)", u"\xe9\xff\n"},
  };
  for (const auto& c : cases) {
    auto got = StringLiteralUnits(c.in);
    ASSERT_EQ(got.err, nullptr) << c.in;
    EXPECT_TRUE(got.value == c.want) << c.in;
  }
  EXPECT_NE(StringLiteralUnits(R"(\ud8)").err, nullptr);
}

TEST(JavaEscapes, EscapeAndBack) {
  struct Case {
    std::string text;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"a b", "a b"},
      {"\"\\\t\xC3\xA9", R"(\"\\\t\u00e9)"},
      {"\x7F", R"(\u007f)"},
      {"\xF0\x9F\x98\x80", R"(\ud83d\ude00)"},
      {std::string(1, '\0') + "'", R"(\u0000\')"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringLiteralEscape(c.text), c.want) << c.text;
    // What the test writer escapes, the translation reads back unchanged.
    auto back = StringLiteralUnescape(StringLiteralEscape(c.text));
    ASSERT_EQ(back.err, nullptr) << c.text;
    EXPECT_EQ(back.value, c.text);
  }
}

}  // namespace
}  // namespace quillmark::language::java::ast
