/*
 * Checks the help page as text, mostly by comparing whole pages with stored golden files. The
 * records at the top declare a command tree that brings together the cases the page treats
 * differently: masks, choices, hidden parts, aliases and missing descriptions. HelpWorld binds
 * that tree to a parser with a chosen width, and its page method runs a parse and takes the page
 * out of the resulting ErrHelp failure. The last tests cover the output streams and the wrapping
 * function by itself.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/golden_test.h"
#include "optionparser/optionparser.h"
#include "optionparser/testutil.h"

namespace quillmark::optionparser {
namespace {

void ExpectGolden(const std::string& name, const std::string& text) {
  // The path is relative, so the tests must run in the directory that holds testdata.
  base::testing::ExpectGolden("testdata/" + name, text);
}

// The list field makes this argument take all remaining words, which the usage line shows as
// "file...". Being optional, it appears in square brackets.
struct Files {
  std::vector<std::string> Paths;
  static const FieldList& Fields() {
    // Built at the first call and shared by later ones; it holds member pointers, not values, so
    // one list serves all instances of the record.
    static const FieldList fields = {
        Field("Paths", R"(positional-arg-name:"file" description:"Source files or folders to generate tests for; absolute paths are fine.")",
              &Files::Paths),
    };
    return fields;
  }
};

// The record of a command that mixes a short name, a default with an environment key, choices, a
// hidden option and positional arguments.
struct UnitTests {
  std::string Workspace;
  Uint Timeout = 0;
  std::string Style;
  // Hidden options are neither measured nor written, so this name must not show up in a golden
  // page.
  bool Secret = false;
  Files Args;
  static const FieldList& Fields() {
    static const FieldList fields = {
        Field("Workspace", R"(short:"w" long:"workspace" description:"Workspace directory.")", &UnitTests::Workspace),
        Field("Timeout",
              R"(long:"test-generation-timeout" default:"30" env:"QM_HELP_TIMEOUT" description:"Seconds per function.")",
              &UnitTests::Timeout),
        Field("Style",
              R"(long:"test-style" choice:"basic" choice:"table-driven" default:"basic" description:"Style of the generated tests.")",
              &UnitTests::Style),
        Field("Secret", R"(long:"secret" hidden:"yes" description:"Not shown.")", &UnitTests::Secret),
        Field("Args", R"(positional-args:"yes")", &UnitTests::Args),
    };
    return fields;
  }
};

// Serves two commands, one visible and one hidden, so the same option should be reachable in the
// page through the visible one alone.
struct Plain {
  bool Force = false;
  static const FieldList& Fields() {
    static const FieldList fields = {Field("Force", R"(long:"force" description:"Do it anyway.")", &Plain::Force)};
    return fields;
  }
};

// With no options of its own, a command using this record gives HasHelpOptions nothing to find
// beyond built-in help.
struct NoOptions {
  static const FieldList& Fields() {
    static const FieldList fields = {};
    return fields;
  }
};

struct Output {
  // The mask "-" must keep this initial value off the page, while the mask of Encoding is printed
  // in place of a value that is empty.
  std::string Format = "go";
  std::string Encoding;
  static const FieldList& Fields() {
    static const FieldList fields = {
        Field("Format", R"(long:"format" default-mask:"-" description:"Output format.")", &Output::Format),
        Field("Encoding", R"(long:"encoding" default-mask:"text or json" description:"Encoding of results.")",
              &Output::Encoding),
    };
    return fields;
  }
};

// A group whose single option is hidden must leave no trace, not even its title.
struct Hidden {
  bool H = false;
  static const FieldList& Fields() {
    static const FieldList fields = {Field("H", R"(long:"only-hidden" hidden:"1" description:"x")", &Hidden::H)};
    return fields;
  }
};

struct HelpRoot {
  bool Debug = false;
  std::string LogFile;
  bool VersionRevision = false;
  // There is no default in the tag, so the default literal can come from this initial value.
  std::string Level = "info";
  // Declared without a description, to cover the line that ends right after the option's name.
  std::string Quiet;
  Output Out;
  Hidden AllHidden;
  UnitTests Generate;
  Plain Update;
  // Has an alias but no description, so the command list shows the bare name and no alias.
  NoOptions Version;
  Plain Secret;

  static const FieldList& Fields() {
    static const FieldList fields = {
        Field("Debug", R"(long:"debug" env:"QM_HELP_DEBUG" description:"Set log output to debugging mode.")",
              &HelpRoot::Debug),
        Field("LogFile", R"(long:"log-file" value-name:"FILE" description:"Write the log to FILE.")", &HelpRoot::LogFile),
        Field("VersionRevision", R"(long:"version-revision" description:"Show the version and the revision.")",
              &HelpRoot::VersionRevision),
        Field("Level", R"(short:"l" long:"level" choice:"info" choice:"debug" description:"Log level.")",
              &HelpRoot::Level),
        Field("Quiet", R"(long:"quiet")", &HelpRoot::Quiet),
        Field("Out", R"(group:"Output Options" namespace:"output")", &HelpRoot::Out),
        Field("AllHidden", R"(group:"Hidden Options")", &HelpRoot::AllHidden),
        Field("Generate",
              R"(command:"unit-tests" alias:"ut" alias:"generate" description:"Generate unit tests." long-description:"Generates unit tests for the functions of a workspace.\n\nThe tests are written next to the source files; generated test files that are no longer needed are removed. Supercalifragilisticexpialidocious-words-are-cut.")",
              &HelpRoot::Generate),
        Field("Update", R"(command:"update" alias:"up" description:"Update the program.")", &HelpRoot::Update),
        Field("Version", R"(command:"version" alias:"v")", &HelpRoot::Version),
        Field("Secret", R"(command:"secret" hidden:"yes" description:"Hidden command.")", &HelpRoot::Secret),
    };
    return fields;
  }
};

struct HelpWorld {
  // PrintErrors is left out, so the pages come back in the failure and are not written to the
  // streams during the tests.
  explicit HelpWorld(std::function<int()> width) : parser("quillmark", HelpFlag) {
    auto r = parser.AddGroup("General Options", "", Record(root));
    if (r.err) ADD_FAILURE() << r.err->Message();
    parser.TerminalColumns = std::move(width);
  }
  // The page that the built-in help option gives after these words.
  std::string page(const std::vector<std::string>& words) {
    auto r = parser.ParseArgs(words);
    // Help arrives as a failure of type ErrHelp whose message is the page. Any other outcome is
    // recorded and gives an empty page, which then fails the comparison too.
    if (!IsErrorType(r.err, ErrorType::ErrHelp)) {
      ADD_FAILURE() << "no help: " << base::ErrorText(r.err);
      return "";
    }
    return r.err->Message();
  }
  // Declared before the parser, so it is destroyed after it; the command tree refers to this
  // record.
  HelpRoot root;
  Parser parser;
};

TEST(OptionHelp, RootPageAt80And40Columns) {
  // A fixed width keeps the golden page independent of the terminal that runs the tests.
  HelpWorld at80([] { return 80; });
  ExpectGolden("help_root_80.txt", at80.page({"--help"}));
  HelpWorld at40([] { return 40; });
  ExpectGolden("help_root_40.txt", at40.page({"-h"}));
}

TEST(OptionHelp, WithoutTerminalThePageHas80Columns) {
  // Not a terminal: a regular file stands for redirected standard output.
  int fd = ::open("testdata/help_root_80.txt", O_RDONLY | O_CLOEXEC);
  // The checks below need an open descriptor, so the test stops here if the golden file cannot be
  // opened.
  ASSERT_GE(fd, 0);
  EXPECT_EQ(TerminalColumnsOf(fd), 80);
  HelpWorld file([fd] { return TerminalColumnsOf(fd); });
  ExpectGolden("help_root_80.txt", file.page({"--help"}));
  ::close(fd);
  // A width of 0 takes the fallback inside HelpText, not the one in TerminalColumnsOf, and must
  // give the same page.
  HelpWorld zero([] { return 0; });
  ExpectGolden("help_root_80.txt", zero.page({"--help"}));
}

TEST(OptionHelp, SubCommandPage) {
  HelpWorld w([] { return 80; });
  ExpectGolden("help_unit_tests_80.txt", w.page({"unit-tests", "--help"}));
}

TEST(OptionHelp, DefaultCommandPage) {
  HelpWorld w([] { return 60; });
  (void)w.page({"--help"});  // adds the help groups
  // No command was chosen by the parse above, so the page is that of the root with the default
  // command's usage line and options added.
  ExpectGolden("help_default_command_60.txt", w.parser.HelpText(w.parser.Root().Find("unit-tests")));
  std::ostringstream out;
  w.parser.WriteHelpWithDefaultCommand(&out, nullptr);
  // The text sent to a stream must equal the text that HelpText returns.
  EXPECT_EQ(out.str(), w.parser.HelpText());
  w.parser.WriteHelp(nullptr);  // nothing to write to: nothing happens
}

TEST(OptionHelp, UnnamedRootWritesNoUsage) {
  HelpRoot root;
  Parser parser("", HelpFlag);
  parser.TerminalColumns = [] { return 80; };
  ASSERT_EQ(parser.AddGroup("General Options", "", Record(root)).err, nullptr);
  auto r = parser.ParseArgs({"--help"});
  ASSERT_TRUE(IsErrorType(r.err, ErrorType::ErrHelp));
  EXPECT_EQ(r.err->Message().find("Usage:"), std::string::npos);
  // Searching backwards from position 0 can match at the start alone, so this tests the beginning
  // of the page. With no usage line, the first output is the line break before the group title.
  EXPECT_EQ(r.err->Message().rfind("\nGeneral Options:\n", 0), 0U) << r.err->Message();
}

// Four commands are one more than the usage line spells out by name.
struct FourCommands {
  NoOptions A, B, C, D;
  static const FieldList& Fields() {
    static const FieldList fields = {
        Field("A", R"(command:"a")", &FourCommands::A),
        Field("B", R"(command:"b")", &FourCommands::B),
        Field("C", R"(command:"c")", &FourCommands::C),
        Field("D", R"(command:"d")", &FourCommands::D),
    };
    return fields;
  }
};

TEST(OptionHelp, ManyOptionalCommandsShowAsCommand) {
  FourCommands record;
  Parser parser("prog", HelpFlag);
  parser.TerminalColumns = [] { return 80; };
  ASSERT_EQ(parser.AddGroup("General Options", "", Record(record)).err, nullptr);
  // Changes the angle brackets around the sub-commands into square ones.
  parser.Root().SubcommandsOptional = true;
  auto r = parser.ParseArgs({"-h"});
  ASSERT_TRUE(IsErrorType(r.err, ErrorType::ErrHelp));
  EXPECT_EQ(r.err->Message().rfind("Usage:\n  prog [OPTIONS] [command]\n", 0), 0U) << r.err->Message();
}

TEST(OptionHelp, PrintErrorsWritesHelpToStdoutAndFailuresToStderr) {
  FourCommands record;
  Parser parser("prog", HelpFlag | PrintErrors);
  parser.TerminalColumns = [] { return 80; };
  ASSERT_EQ(parser.AddGroup("General Options", "", Record(record)).err, nullptr);
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  auto r = parser.ParseArgs({"--nope"});
  // Fetching captured output also ends the capture, so standard output is captured again before
  // the second parse.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "unknown flag `nope'\n");
  ::testing::internal::CaptureStdout();
  r = parser.ParseArgs({"--help"});
  // Printing adds one line break of its own after the page, which itself already ends with one.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), r.err->Message() + "\n");
}

TEST(OptionHelp, WrapText) {
  struct Case {
    std::string text;
    int width;
    std::string want;
  };
  // The visible prefix ">>" shows which lines are continuations. In the width 3 case, raised to
  // 10, the window "one two th" breaks at the space at 7, and "three four" fits exactly with its
  // 10 bytes.
  const Case cases[] = {
      {"short", 80, "short"},
      {"alpha beta gamma delta", 10, "alpha\n>>beta\n>>gamma\n>>delta"},
      {"abcdefghijklmnopqrstuvwxyz", 10, "abcdefghi-\n>>jklmnopqr-\n>>stuvwxyz"},
      {"one two three four", 3, "one two\n>>three four"},  // raised to 10
      {"\n\n  first  \n\nsecond\n", 80, "first\n\n>>second\n"},
      {"", 80, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapText(c.text, c.width, ">>"), c.want) << c.text;
}

}  // namespace
}  // namespace quillmark::optionparser
