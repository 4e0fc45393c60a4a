/*
 * Checks the two readers of language names, one for plain text and one for raw JSON, by running
 * tables of inputs against expected names.
 */
#include "model/language/language.h"

#include <gtest/gtest.h>

namespace quillmark::model::language {
namespace {

TEST(LanguageTest, ParseAndReadDiffer) {
  struct Case {
    std::string_view text;
    Language parsed;
  };
  for (const Case& c : {Case{"go", "golang"}, Case{"golang", "golang"}, Case{"c", "c"}, Case{"js", "js"},
                        Case{"java", "java"}, Case{"Java", ""}, Case{"", ""}, Case{"python", ""}}) {
    EXPECT_EQ(ParseLanguage(c.text), c.parsed) << c.text;
  }
  struct JsonCase {
    std::string_view raw;
    Language read;
  };
  // "go" is unknown here though ParseLanguage accepts it, and the escaped spelling of "c" fails
  // because raw text is compared undecoded.
  for (const JsonCase& c : {JsonCase{"\"go\"", ""}, JsonCase{"\"golang\"", "golang"}, JsonCase{"\"java\"", "java"},
                            JsonCase{"\"js\"", "js"}, JsonCase{"\"c\"", "c"}, JsonCase{"null", ""},
                            JsonCase{"3", ""}, JsonCase{"\"\\u0063\"", ""}}) {
    EXPECT_EQ(LanguageFromJson(c.raw), c.read) << c.raw;
  }
}

}  // namespace
}  // namespace quillmark::model::language
