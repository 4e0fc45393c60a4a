/*
 * Tests the tag reader together with the error types and quoting helpers it shares a library with.
 * The tag cases compare whole messages, so any change of wording in Scan shows up here. The
 * remaining cases fix the text of each error type, the wrapping of plain errors, and which strings
 * get quoted or unquoted.
 */
#include <gtest/gtest.h>

#include "optionparser/convert.h"
#include "optionparser/error.h"
#include "optionparser/tag.h"

namespace quillmark::optionparser {
namespace {

TEST(OptionTag, ReadsEntries) {
  // The missing space after "second" and the double space before the next default are deliberate
  // parts of the input: both are accepted between entries.
  Tag tag(R"(long:"first" long:"second"default:"a"  default:"b" description:"say \"hi\"\tnow")");
  ASSERT_EQ(tag.Scan(), nullptr);
  EXPECT_EQ(tag.Get("long"), "second");
  EXPECT_EQ(tag.GetMany("default"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(tag.Get("description"), "say \"hi\"\tnow");
  EXPECT_EQ(tag.Get("missing"), "");
  EXPECT_FALSE(tag.Has("missing"));

  Tag empty("");
  EXPECT_EQ(empty.Scan(), nullptr);
  EXPECT_FALSE(empty.Has("long"));
}

TEST(OptionTag, SyntaxErrors) {
  struct Case {
    std::string tag;
    std::string message;
  };
  // The numbers in the messages are character codes: 32 is the space, 34 the quote and 120 the
  // letter x.
  const Case cases[] = {
      {"long", "expected `:' after key name, but got end of tag (in `long`)"},
      {"long :\"x\"", "expected `:' after key name, but got `32' (in `long :\"x\"`)"},
      {"lo\"ng:\"x\"", "expected `:' after key name, but got `34' (in `lo\"ng:\"x\"`)"},
      {"long:", "expected `\"' to start tag value at end of tag (in `long:`)"},
      {"long:x", "expected `\"' to start tag value, but got `120' (in `long:x`)"},
      {"long:\"a\nb\"", "unexpected newline in tag value `long' (in `long:\"a\nb\"`)"},
      {"long:\"abc", "expected end of tag value `\"' at end of tag (in `long:\"abc`)"},
      {"long:\"a\\qb\"", "Malformed value of tag `long:\"a\\qb\"` => invalid syntax (in `long:\"a\\qb\"`)"},
  };
  for (const auto& c : cases) {
    Tag tag(c.tag);
    auto err = tag.Scan();
    ASSERT_NE(err, nullptr) << c.tag;
    EXPECT_TRUE(IsErrorType(err, ErrorType::ErrTag)) << c.tag;
    EXPECT_EQ(err->Message(), c.message);
    // A tag that cannot be read has no keys.
    EXPECT_FALSE(tag.Has("long"));
  }
}

TEST(OptionTag, Truthy) {
  for (const char* v : {"", "false", "no", "0"}) EXPECT_FALSE(IsTruthy(v)) << v;
  for (const char* v : {"true", "yes", "1", "FALSE", "x"}) EXPECT_TRUE(IsTruthy(v)) << v;
}

TEST(OptionErrorType, Texts) {
  // The position in this list is the numeric value of the ErrorType, so the order matters. Value
  // 15 gives the fallback text.
  const char* texts[] = {"unknown",
                         "expected argument",
                         "unknown flag",
                         "unknown group",
                         "marshal",
                         "help",
                         "no argument for bool",
                         "required",
                         "short name too long",
                         "duplicated flag",
                         "tag",
                         "command required",
                         "unknown command",
                         "invalid choice",
                         "invalid tag",
                         "unrecognized error type"};
  for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(ErrorTypeText(static_cast<ErrorType>(i)), texts[i]) << i;

  auto plain = base::NewError("boom");
  // A plain error is wrapped as ErrUnknown with its message kept, while an error that already has
  // a type comes back as the same pointer.
  auto wrapped = WrapError(plain);
  EXPECT_EQ(wrapped->Type, ErrorType::ErrUnknown);
  EXPECT_EQ(wrapped->Message(), "boom");
  auto typed = NewError(ErrorType::ErrRequired, "x");
  EXPECT_EQ(WrapError(typed), typed);
}

TEST(OptionQuoting, QuoteIfNeededAndUnquote) {
  EXPECT_EQ(QuoteIfNeeded("a b"), "a b");
  // Letters outside ASCII need no quotes; control characters such as a tab do, and are then
  // written as escapes.
  EXPECT_EQ(QuoteIfNeeded("grüße"), "grüße");
  EXPECT_EQ(QuoteIfNeeded("a\tb"), "\"a\\tb\"");
  EXPECT_EQ(QuoteIfNeeded("\x7f\"\\"), "\"\\x7f\\\"\\\\\"");

  // Quotes inside the text do not count. A text that opens with a quote must be a complete
  // literal, or unquoting fails.
  EXPECT_EQ(UnquoteIfPossible("plain \"x\"").value, "plain \"x\"");
  EXPECT_EQ(UnquoteIfPossible("\"a\\nb\"").value, "a\nb");
  auto bad = UnquoteIfPossible("\"open");
  ASSERT_NE(bad.err, nullptr);
  EXPECT_EQ(bad.err->Message(), "invalid syntax");
}

}  // namespace
}  // namespace quillmark::optionparser
