/*
 * Checks when colour is wanted, and that the feedback line and the update notice carry escape
 * codes only when colour is asked for.
 */
#include "cmd/quillmark-local/cmd/root.h"
#include "cmd/quillmark-local/cmd/update.h"

#include <gtest/gtest.h>

namespace quillmark::cmd::quillmark_local::cmd {
namespace {

TEST(Colour, OnlyOnATerminalWithoutNoColor) {
  struct Case {
    bool terminal;
    const char* noColor;
    bool colour;
  };
  // An empty NO_COLOR leaves colour on while "0" turns it off: what counts is whether the value
  // has any character, not what it says.
  for (const Case& c : {Case{true, nullptr, true}, Case{true, "", true}, Case{true, "1", false},
                        Case{true, "0", false}, Case{false, nullptr, false}, Case{false, "1", false}}) {
    SCOPED_TRACE(std::string(c.terminal ? "terminal" : "no terminal") + ", NO_COLOR=" + (c.noColor ? c.noColor : "(unset)"));
    EXPECT_EQ(ColourWanted(c.terminal, c.noColor), c.colour);
  }
  // A colour code begins with the escape byte, so a text without that byte is plain.
  EXPECT_EQ(FeedbackLine(false).find('\033'), std::string::npos);
  EXPECT_TRUE(FeedbackLine(false).starts_with("Give us your feedback at "));
  EXPECT_TRUE(FeedbackLine(true).starts_with("\033[0;34mGive us your feedback at "));
  EXPECT_TRUE(FeedbackLine(true).ends_with("\033[0m\n"));
  EXPECT_EQ(UpdateNotice(false).find('\033'), std::string::npos);
  EXPECT_TRUE(UpdateNotice(true).starts_with("\033[") && UpdateNotice(true).ends_with("\033[0m"));
}

}  // namespace
}  // namespace quillmark::cmd::quillmark_local::cmd
