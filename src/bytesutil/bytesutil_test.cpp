#include "bytesutil/bytesutil.h"

#include <gtest/gtest.h>

namespace quillmark::bytesutil {
namespace {

TEST(LineLengths, CountsLinesFromOne) {
  struct Case {
    std::string_view data;
    std::vector<uint64_t> want;
  };
  const Case cases[] = {
      {"", {0, 0}},
      {"ab\r\nc", {0, 2, 1}},
      {"ab\n", {0, 2, 0}},
      {"\r\n\n", {0, 0, 0, 0}},
      {"x\r", {0, 2}},  // a carriage return without newline stays
  };
  for (const auto& c : cases) EXPECT_EQ(LineLengths(c.data), c.want) << c.data;
}

TEST(Split, KSeparatorsGiveKPlusOnePieces) {
  struct Case {
    std::string_view s;
    std::vector<std::string_view> want;
  };
  const Case cases[] = {
      {"a,b,", {"a", "b", ""}},
      {"", {""}},
      {",", {"", ""}},
      {"abc", {"abc"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Split(c.s, ','), c.want) << c.s;
  std::string text = "x,y";
  EXPECT_EQ(Split(text, ',')[1].data(), text.data() + 2);  // views, not copies
}

TEST(TrimIndentations, RemovesCommonIndentation) {
  struct Case {
    std::string_view s;
    std::string_view want;
  };
  const Case cases[] = {
      {"\n\t\tfoo\n\n\t\tbar\n\t", "foo\n\nbar\n"},
      {"", ""},
      {"\nfoo\n", "foo\n"},          // no indentation: only the first newline goes
      {"\n\n\tfoo\n", "\nfoo\n"},    // leading empty lines are kept
      {"\n\tfoo\n\t\tbar\n", "foo\n\tbar\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimIndentations(c.s), c.want) << c.s;
  EXPECT_EQ(StringTrimIndentations("\n\tx\n"), "x\n");
}

TEST(TrimIndentations, BrokenConventionRaises) {
  const std::string_view broken[] = {
      "\t\tfoo\n\t",         // no leading newline
      "\n\t\tfoo\n\t\t",     // closing line holds n tabs instead of n - 1
      "\n\t\tfoo\n",         // closing line holds no tab
      "\n\t\tfoo\n\t\n\t",   // a line shorter than the indentation
      "\n\t",
  };
  for (auto s : broken) {
    try {
      (void)TrimIndentations(s);
      ADD_FAILURE() << "no raise for " << s;
    } catch (const base::InternalFailure& f) {
      EXPECT_EQ(f.error(), errTrimIndentationsConventionFatal);
    }
  }
}

TEST(PrefixContinuationLinesWith, IndentsAllButAFinalNewline) {
  EXPECT_EQ(PrefixContinuationLinesWith("a\nb\n", "\t"), "a\n\tb\n");
  EXPECT_EQ(PrefixContinuationLinesWith("a\nb", "\t"), "a\n\tb");
  EXPECT_EQ(PrefixContinuationLinesWith("a", "\t"), "a");
  EXPECT_EQ(PrefixContinuationLinesWith("\n", "--"), "\n");
}

}  // namespace
}  // namespace quillmark::bytesutil
