/*
 * GoogleTest cases that feed command lines to Parser and check the error, the words left over and
 * the values stored. Option and argument sets are plain structs whose static Fields() pairs a name
 * and a tag string with a pointer to member, so the parser can write straight into an instance.
 * Root nests the command records, and World joins one Root to one Parser and notes what the
 * command handler received. The tables run one command line per row with expected results, and the
 * later tests cover help, environment values, parser options and user-defined conversions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "optionparser/optionparser.h"
#include "optionparser/testutil.h"

namespace quillmark::optionparser {
namespace {

using testing::ScopedEnv;

// Takes the plain words that follow the unit-tests command. A list as the last positional argument
// absorbs all of them, so none are left for the handler's args.
struct GenerateArgs {
  std::vector<std::string> Files;
  static const FieldList& Fields() {
    // The list is built on the first call and shared by all instances. That works because it holds
    // pointers to members, which are not tied to one object.
    static const FieldList fields = {Field("Files", R"(positional-arg-name:"file")", &GenerateArgs::Files)};
    return fields;
  }
};

// Command record with the widest mix of option kinds. Its Execute method makes it a Commander, so
// the handler gets a non-null command for it, unlike for Update.
struct Generate {
  std::string Workspace;
  // A member initializer acts as the preset: without the flag the value is still 30 after a parse.
  Uint Timeout = 30;
  Int Offset = 0;
  std::string Style = "basic";
  // Preset in the member, while Defaulted gets its preset from its tag. In both cases given values
  // replace the preset instead of extending it: "--item x" leaves {x}, not {p1, p2, x}.
  std::vector<std::string> Items{"p1", "p2"};
  std::vector<std::string> Defaulted;
  std::string Color;
  std::string Name;
  std::string Raw;
  GenerateArgs Args;
  // Not listed in Fields(), so it is no option. It lets a test see whether Execute ran.
  std::vector<std::string> executed;

  base::ErrorPtr Execute(const std::vector<std::string>& args) {
    executed = args;
    // The marker goes in front so that a call without arguments gives {"executed"} and can be told
    // from no call, which leaves the list empty.
    executed.insert(executed.begin(), "executed");
    return nullptr;
  }

  static const FieldList& Fields() {
    static const FieldList fields = {
        Field("Workspace", R"(short:"w" long:"workspace" description:"Workspace directory.")", &Generate::Workspace),
        Field("Timeout", R"(long:"test-generation-timeout")", &Generate::Timeout),
        Field("Offset", R"(long:"offset")", &Generate::Offset),
        Field("Style", R"(long:"test-style" choice:"basic" choice:"table-driven-quillmark")", &Generate::Style),
        Field("Items", R"(long:"item")", &Generate::Items),
        Field("Defaulted", R"(long:"defaulted" default:"d1" default:"d2")", &Generate::Defaulted),
        Field("Color", R"(long:"color" optional:"yes" optional-value:"auto")", &Generate::Color),
        Field("Name", R"(long:"name")", &Generate::Name),
        Field("Raw", R"(long:"raw" unquote:"false")", &Generate::Raw),
        Field("Args", R"(positional-args:"yes")", &Generate::Args),
    };
    return fields;
  }
};

// Record for clustered short options. In "-abc value" the two bools need no argument and C, being
// last, takes the next word. In "-bc=value" the parse fails at c, although "-c=value" alone works.
struct Shorts {
  bool A = false;
  bool B = false;
  std::string C;
  static const FieldList& Fields() {
    static const FieldList fields = {
        Field("A", R"(short:"a")", &Shorts::A),
        Field("B", R"(short:"b")", &Shorts::B),
        Field("C", R"(short:"c")", &Shorts::C),
    };
    return fields;
  }
};

// Beta is declared before Alpha on purpose for the test: the expected message names --alpha first,
// so the order in the message is not the order of declaration.
struct Required {
  std::string Beta;
  std::string Alpha;
  static const FieldList& Fields() {
    static const FieldList fields = {
        Field("Beta", R"(long:"beta" required:"yes")", &Required::Beta),
        Field("Alpha", R"(long:"alpha" required:"true")", &Required::Alpha),
    };
    return fields;
  }
};

// First takes one word and Rest needs at least two. For "need a b", a goes to First and b to Rest,
// which is then one short, and the error names Rest alone.
struct NeedArgs {
  std::string First;
  std::vector<std::string> Rest;
  static const FieldList& Fields() {
    static const FieldList fields = {
        Field("First", "", &NeedArgs::First),
        Field("Rest", R"(required:"2")", &NeedArgs::Rest),
    };
    return fields;
  }
};

// The required tag on Args is what makes First mandatory, as First has an empty tag of its own:
// "need" without words reports both arguments as missing.
struct Need {
  NeedArgs Args;
  static const FieldList& Fields() {
    static const FieldList fields = {Field("Args", R"(positional-args:"yes" required:"yes")", &Need::Args)};
    return fields;
  }
};

// The tag gives a range, here from zero to one word. "most a b" exceeds the upper bound and fails
// with the "at most 1 argument" text.
struct MostArgs {
  std::vector<std::string> One;
  static const FieldList& Fields() {
    static const FieldList fields = {Field("One", R"(required:"0-1")", &MostArgs::One)};
    return fields;
  }
};

struct Most {
  MostArgs Args;
  static const FieldList& Fields() {
    static const FieldList fields = {Field("Args", R"(positional-args:"yes")", &Most::Args)};
    return fields;
  }
};

// Has no Execute, so the handler is called with a null command when this one is chosen. It has no
// positional arguments either, so extra words reach the handler.
struct Update {
  Int Level = 0;
  static const FieldList& Fields() {
    static const FieldList fields = {Field("Level", R"(long:"level" env:"QM_OPTS_PARSE_LEVEL")", &Update::Level)};
    return fields;
  }
};

// The top record. Commands tagged hidden are left out of messages that list the choices, which is
// why those name just unit-tests and update, but they can still be chosen by name.
struct Root {
  bool Debug = false;
  Generate UnitTests;
  Update Upd;
  Shorts S;
  Required Req;
  Need N;
  Most M;

  static const FieldList& Fields() {
    static const FieldList fields = {
        Field("Debug", R"(long:"debug" description:"Set log output to debugging mode.")", &Root::Debug),
        Field("UnitTests", R"(command:"unit-tests" alias:"ut" description:"Generate tests.")", &Root::UnitTests),
        Field("Upd", R"(command:"update")", &Root::Upd),
        Field("S", R"(command:"shorts" hidden:"yes")", &Root::S),
        Field("Req", R"(command:"req" hidden:"yes")", &Root::Req),
        Field("N", R"(command:"need" hidden:"yes")", &Root::N),
        Field("M", R"(command:"most" hidden:"yes")", &Root::M),
    };
    return fields;
  }
};

// The parser writes into root and the handler captures this, so a World has to stay where it was
// built. Since root is declared before parser, it is constructed first and destroyed last.
struct World {
  explicit World(uint32_t options = HelpFlag) : parser("quillmark", options) {
    auto r = parser.AddGroup("General Options", "", Record(root));
    // ADD_FAILURE is used because the ASSERT macros return from the function, which a constructor
    // does not allow. The test is marked as failed and goes on.
    if (r.err) ADD_FAILURE() << r.err->Message();
    // With a handler set, the parser leaves running the command to it and does not call Execute
    // itself. A null command means that the chosen record has no Execute.
    parser.CommandHandler = [this](Commander* command, const std::vector<std::string>& args) -> base::ErrorPtr {
      handled = true;
      // The pointer is valid during the call only: keep a copy.
      if (command != nullptr) chosen = *command;
      handledArgs = args;
      return nullptr;
    };
    // A fixed width keeps the help text independent of the terminal that runs the tests.
    parser.TerminalColumns = [] { return 80; };
  }
  Root root;
  Parser parser;
  bool handled = false;
  // Empty both when the handler did not run and when it ran with a null command; handled tells the
  // two apart.
  std::optional<Commander> chosen;
  std::vector<std::string> handledArgs;
};

using Words = std::vector<std::string>;

TEST(OptionParse, Failures) {
  struct Case {
    Words words;
    ErrorType type;
    std::string message;
    // The words ParseArgs hands back next to the error. An unknown flag is itself part of them,
    // while an option that lacks its value is gone if another option follows: "--workspace
    // --debug" leaves {"--debug"}.
    Words remaining;
  };
  // Required checks run after the words are used up, and those rows expect the last word back:
  // "need a b" gives {"b"}. Empty input gives one empty string, not an empty list. "updat" is
  // close enough to a command for a suggestion, whereas "zzz" gets the list of choices. In the
  // last row the unknown flag comes first, so --help is not reached.
  const Case cases[] = {
      {{"--nope"}, ErrorType::ErrUnknownFlag, "unknown flag `nope'", {"--nope"}},
      {{"unit-tests", "-x", "y"}, ErrorType::ErrUnknownFlag, "unknown flag `x'", {"-x", "y"}},
      {{"--debug=true"}, ErrorType::ErrNoArgumentForBool, "bool flag `--debug' cannot have an argument", {"--debug=true"}},
      {{"unit-tests", "--workspace"}, ErrorType::ErrExpectedArgument,
       "expected argument for flag `-w, --workspace'", {"--workspace"}},
      {{"unit-tests", "--workspace", "--debug"}, ErrorType::ErrExpectedArgument,
       "expected argument for flag `-w, --workspace', but got option `--debug'", {"--debug"}},
      {{"unit-tests", "--test-generation-timeout", "x"}, ErrorType::ErrMarshal,
       "invalid argument for flag `--test-generation-timeout' (expected uint): strconv.ParseUint: parsing \"x\": "
       "invalid syntax", {"x"}},
      {{"unit-tests", "--test-style", "other"}, ErrorType::ErrInvalidChoice,
       "Invalid value `other' for option `--test-style'. Allowed values are: basic or table-driven-quillmark",
       {"other"}},
      {{"unit-tests", "--name", "\"open"}, ErrorType::ErrMarshal,
       "invalid argument for flag `--name' (expected string): invalid syntax", {"\"open"}},
      {{"updat"}, ErrorType::ErrUnknownCommand, "Unknown command `updat', did you mean `update'?", {"updat"}},
      {{"zzz", "more"}, ErrorType::ErrUnknownCommand,
       "Unknown command `zzz'. Please specify one command of: unit-tests or update", {"zzz", "more"}},
      {{}, ErrorType::ErrCommandRequired, "Please specify one command of: unit-tests or update", {""}},
      {{"shorts", "-bc=value"}, ErrorType::ErrExpectedArgument, "expected argument for flag `-c'", {"-bc=value"}},
      {{"req"}, ErrorType::ErrRequired, "the required flags `--alpha' and `--beta' were not specified", {"req"}},
      {{"req", "--beta", "b"}, ErrorType::ErrRequired, "the required flag `--alpha' was not specified", {"b"}},
      {{"need"}, ErrorType::ErrRequired,
       "the required arguments `First` and `Rest (at least 2 arguments, but got only 0)` were not provided", {"need"}},
      {{"need", "a", "b"}, ErrorType::ErrRequired,
       "the required argument `Rest (at least 2 arguments, but got only 1)` was not provided", {"b"}},
      {{"most", "a", "b"}, ErrorType::ErrRequired, "the required argument `One (at most 1 argument)` was not provided",
       {"b"}},
      {{"--nope", "--help"}, ErrorType::ErrUnknownFlag, "unknown flag `nope'", {"--nope", "--help"}},
  };
  for (const auto& c : cases) {
    // A new World per row, because a parse leaves its values in the records and handled would stay
    // true.
    World w;
    auto r = w.parser.ParseArgs(c.words);
    std::string where = ::testing::PrintToString(c.words);
    // Stops the whole test, not just this row, since the lines below dereference the error.
    ASSERT_NE(r.err, nullptr) << where;
    EXPECT_TRUE(IsErrorType(r.err, c.type)) << where << ": " << r.err->Message();
    EXPECT_EQ(r.err->Message(), c.message) << where;
    EXPECT_EQ(r.value, c.remaining) << where;
    // The error has to keep the handler from running even where the command itself was recognized,
    // as with "need".
    EXPECT_FALSE(w.handled) << where;
  }
}

TEST(OptionParse, ValuesReachTheRecords) {
  struct Case {
    Words words;
    // A function instead of an expected value, because the rows look at members of different
    // types.
    std::function<void(const World&)> check;
  };
  // The rows also fix where a word ends up. "-5" is accepted as the value of the signed --offset
  // although it starts with a dash. Without PassDoubleDash, "--" is an ordinary positional word
  // and is kept. An option of the root, such as --debug, is accepted after the command too.
  const Case cases[] = {
      // Absolute paths are values, as positional words and as option values.
      {{"unit-tests", "--workspace", "/tmp/dir", "/abs/a.go", "/"},
       [](const World& w) {
         EXPECT_EQ(w.root.UnitTests.Workspace, "/tmp/dir");
         EXPECT_EQ(w.root.UnitTests.Args.Files, (Words{"/abs/a.go", "/"}));
       }},
      {{"ut", "-w", "/tmp/dir"}, [](const World& w) { EXPECT_EQ(w.root.UnitTests.Workspace, "/tmp/dir"); }},
      {{"ut", "-w/tmp/dir"}, [](const World& w) { EXPECT_EQ(w.root.UnitTests.Workspace, "/tmp/dir"); }},
      {{"ut", "-w=/tmp/dir"}, [](const World& w) { EXPECT_EQ(w.root.UnitTests.Workspace, "/tmp/dir"); }},
      {{"ut", "--workspace=/tmp/dir"}, [](const World& w) { EXPECT_EQ(w.root.UnitTests.Workspace, "/tmp/dir"); }},
      {{"ut", "--workspace=", "x"},
       [](const World& w) {
         // "--workspace=" carries an explicit empty value. It does not count as missing, so "x" is
         // not taken for it and goes to the file list.
         EXPECT_EQ(w.root.UnitTests.Workspace, "");
         EXPECT_EQ(w.root.UnitTests.Args.Files, (Words{"x"}));
       }},
      {{"ut", "--", "-", "---x"},
       [](const World& w) { EXPECT_EQ(w.root.UnitTests.Args.Files, (Words{"--", "-", "---x"})); }},
      {{"ut", "--offset", "-5"}, [](const World& w) { EXPECT_EQ(w.root.UnitTests.Offset, -5); }},
      {{"--debug", "ut", "--debug"}, [](const World& w) { EXPECT_TRUE(w.root.Debug); }},
      {{"shorts", "-abc", "value"},
       [](const World& w) {
         EXPECT_TRUE(w.root.S.A);
         EXPECT_TRUE(w.root.S.B);
         EXPECT_EQ(w.root.S.C, "value");
       }},
      {{"shorts", "-cvalue"}, [](const World& w) { EXPECT_EQ(w.root.S.C, "value"); }},
      {{"shorts", "-c=value"}, [](const World& w) { EXPECT_EQ(w.root.S.C, "value"); }},
      // A list option preset by the program: given values replace the preset.
      {{"ut", "--item", "x"}, [](const World& w) { EXPECT_EQ(w.root.UnitTests.Items, (Words{"x"})); }},
      {{"ut", "--item", "x", "--item=y"},
       [](const World& w) { EXPECT_EQ(w.root.UnitTests.Items, (Words{"x", "y"})); }},
      {{"ut"},
       [](const World& w) {
         // None of these options was given: Items and Timeout keep their member initializers, and
         // Defaulted is filled from the two default entries of its tag.
         EXPECT_EQ(w.root.UnitTests.Items, (Words{"p1", "p2"}));
         EXPECT_EQ(w.root.UnitTests.Defaulted, (Words{"d1", "d2"}));
         EXPECT_EQ(w.root.UnitTests.Timeout, 30U);
       }},
      {{"ut", "--defaulted", "z"}, [](const World& w) { EXPECT_EQ(w.root.UnitTests.Defaulted, (Words{"z"})); }},
      {{"ut", "--color"}, [](const World& w) { EXPECT_EQ(w.root.UnitTests.Color, "auto"); }},
      {{"ut", "--color", "x"},
       [](const World& w) {
         // An option with an optional argument does not take the following word. It gets the
         // optional-value, and "x" becomes a positional word; "--color=never" is the way to pass a
         // value.
         EXPECT_EQ(w.root.UnitTests.Color, "auto");
         EXPECT_EQ(w.root.UnitTests.Args.Files, (Words{"x"}));
       }},
      {{"ut", "--color=never"}, [](const World& w) { EXPECT_EQ(w.root.UnitTests.Color, "never"); }},
      {{"ut", "--name", "\"a\\tb\"", "--raw", "\"r\""},
       [](const World& w) {
         // A quoted value is unquoted and its escape decoded, so the backslash and t become a tab.
         // Raw has unquote:"false" and keeps its quotes.
         EXPECT_EQ(w.root.UnitTests.Name, "a\tb");
         EXPECT_EQ(w.root.UnitTests.Raw, "\"r\"");
       }},
  };
  for (const auto& c : cases) {
    World w;
    auto r = w.parser.ParseArgs(c.words);
    std::string where = ::testing::PrintToString(c.words);
    // The streamed part is evaluated when the assertion fails and not otherwise, so a null error
    // is not dereferenced here.
    ASSERT_EQ(r.err, nullptr) << where << ": " << r.err->Message();
    EXPECT_TRUE(w.handled) << where;
    // Adds the words to failures raised inside check, which would not show the row otherwise.
    SCOPED_TRACE(where);
    c.check(w);
  }
}

TEST(OptionParse, ChosenCommandAndHandler) {
  {
    World w;
    auto r = w.parser.ParseArgs({"ut", "a", "b"});
    ASSERT_EQ(r.err, nullptr);
    EXPECT_EQ(r.value, (Words{}));  // the list argument took them
    ASSERT_TRUE(w.chosen.has_value());
    // chosen is a copy of the Commander, yet it still refers to the record inside this World and
    // not to a copy of it.
    EXPECT_EQ(w.chosen->As<Generate>(), &w.root.UnitTests);
    // The command was given by its alias "ut"; the active command is the same object that the full
    // name finds.
    EXPECT_EQ(w.parser.Root().Active, w.parser.Root().Find("unit-tests"));
    EXPECT_TRUE(w.root.UnitTests.executed.empty());  // the handler decides
  }
  {
    World w;
    ASSERT_EQ(w.parser.ParseArgs({"update", "x", "y"}).err, nullptr);
    EXPECT_FALSE(w.chosen.has_value());  // no Execute
    // Update declares no positional fields, so both words are passed on instead of being stored.
    EXPECT_EQ(w.handledArgs, (Words{"x", "y"}));
  }
  {
    World w;
    // Without a handler the parser calls Execute itself. The option consumed both of its words, so
    // args is empty and just the marker remains.
    w.parser.CommandHandler = nullptr;
    ASSERT_EQ(w.parser.ParseArgs({"ut", "--workspace", "."}).err, nullptr);
    EXPECT_EQ(w.root.UnitTests.executed, (Words{"executed"}));
  }
  {
    World w;  // no words, optional sub-commands: the root is chosen
    // Has to be set before the parse: by default the same empty input fails with
    // ErrCommandRequired.
    w.parser.Root().SubcommandsOptional = true;
    auto r = w.parser.ParseArgs({});
    ASSERT_EQ(r.err, nullptr);
    EXPECT_TRUE(w.handled);
    EXPECT_FALSE(w.chosen.has_value());
    EXPECT_TRUE(w.handledArgs.empty());
  }
}

// Help is reported as an error whose message is the help text, and the parse stops at the option.
// In the first case the command comes after --help, so it is left over and the usage is that of
// the root. In the second, "ut" was already read, so its options appear in the usage, and the
// unknown --nope is left over without being checked.
TEST(OptionParse, HelpOption) {
  World w;
  auto r = w.parser.ParseArgs({"--help", "unit-tests"});
  ASSERT_TRUE(IsErrorType(r.err, ErrorType::ErrHelp));
  EXPECT_EQ(r.value, (Words{"unit-tests"}));
  EXPECT_NE(r.err->Message().find("Usage:\n  quillmark [OPTIONS] <unit-tests | update>\n"), std::string::npos)
      << r.err->Message();

  World sub;
  r = sub.parser.ParseArgs({"ut", "-h", "--nope"});
  ASSERT_TRUE(IsErrorType(r.err, ErrorType::ErrHelp));
  EXPECT_NE(r.err->Message().find("[unit-tests command options]"), std::string::npos) << r.err->Message();
  EXPECT_EQ(r.value, (Words{"--nope"}));
}

// The message blames the variable, not a flag that was never given.
TEST(OptionParse, EnvironmentValueOfAnotherCommandFailsTheParse) {
  // Set before the parse and kept until the end of the test. The variable belongs to the update
  // command, but parsing "ut" still converts it, and "high" is not an integer.
  ScopedEnv env("QM_OPTS_PARSE_LEVEL", "high");
  World w;
  auto r = w.parser.ParseArgs({"ut"});
  ASSERT_NE(r.err, nullptr);
  EXPECT_EQ(r.err->Message(),
            "invalid value of the environment variable QM_OPTS_PARSE_LEVEL (expected int): strconv.ParseInt: parsing "
            "\"high\": invalid syntax");
}

// Both parses use the same parser and record. The first stores {a, b}; the second starts the list
// afresh and gives {c}, not {a, b, c}.
TEST(OptionParse, SecondParseReplacesListValues) {
  World w;
  ASSERT_EQ(w.parser.ParseArgs({"ut", "--item", "a", "--item", "b"}).err, nullptr);
  ASSERT_EQ(w.parser.ParseArgs({"ut", "--item", "c"}).err, nullptr);
  EXPECT_EQ(w.root.UnitTests.Items, (Words{"c"}));
}

TEST(OptionParse, ParserOptions) {
  {
    // With PassDoubleDash the "--" itself is dropped and the words behind it are positional, so
    // --debug does not set the flag.
    World w(HelpFlag | PassDoubleDash);
    ASSERT_EQ(w.parser.ParseArgs({"ut", "--", "--debug", "x"}).err, nullptr);
    EXPECT_FALSE(w.root.Debug);
    EXPECT_EQ(w.root.UnitTests.Args.Files, (Words{"--debug", "x"}));
  }
  {
    // The double dash cannot serve as an option's value either, and the message names it
    // separately from an ordinary option.
    World w(HelpFlag | PassDoubleDash);
    auto r = w.parser.ParseArgs({"ut", "--workspace", "--"});
    ASSERT_NE(r.err, nullptr);
    EXPECT_EQ(r.err->Message(), "expected argument for flag `-w, --workspace', but got double dash `--'");
  }
  {
    // An unknown option is kept as one positional word, including its "=1" part.
    World w(HelpFlag | IgnoreUnknown);
    ASSERT_EQ(w.parser.ParseArgs({"ut", "--nope=1", "x"}).err, nullptr);
    EXPECT_EQ(w.root.UnitTests.Args.Files, (Words{"--nope=1", "x"}));
  }
  {
    // After the plain word "a" the rest is no longer read as options, so --debug lands in the file
    // list.
    World w(HelpFlag | PassAfterNonOption);
    ASSERT_EQ(w.parser.ParseArgs({"ut", "a", "--debug"}).err, nullptr);
    EXPECT_FALSE(w.root.Debug);
    EXPECT_EQ(w.root.UnitTests.Args.Files, (Words{"a", "--debug"}));
  }
  {
    World w;
    std::string seen;
    // Gets the option name without dashes, the argument split off at "=", and the words still to
    // be parsed. Parsing goes on with the list it returns: from {drop, keep} it returns {keep}.
    w.parser.UnknownOptionHandler = [&](const std::string& option, const std::optional<std::string>& argument,
                                        std::vector<std::string> args) -> base::Result<std::vector<std::string>> {
      seen = option + "=" + argument.value_or("(none)");
      args.erase(args.begin());  // the handler takes the next word
      return args;
    };
    ASSERT_EQ(w.parser.ParseArgs({"ut", "--extra=1", "drop", "keep"}).err, nullptr);
    EXPECT_EQ(seen, "extra=1");
    EXPECT_EQ(w.root.UnitTests.Args.Files, (Words{"keep"}));
  }
}

// The distance counts single-character insertions, deletions and substitutions. From "kitten" to
// "sitting" these are k to s, e to i and an added g, so 3. Against an empty string it is the
// length of the other one.
TEST(OptionParse, Levenshtein) {
  EXPECT_EQ(Levenshtein("updat", "update"), 1);
  EXPECT_EQ(Levenshtein("x", "ab"), 2);
  EXPECT_EQ(Levenshtein("", "abc"), 3);
  EXPECT_EQ(Levenshtein("kitten", "sitting"), 3);
}

}  // namespace
}  // namespace quillmark::optionparser

namespace quillmark::optionparser {
namespace {

// A record without fields is enough to define a command.
struct Only {
  static const FieldList& Fields() {
    static const FieldList fields = {};
    return fields;
  }
};

// One visible and one hidden command, so the messages use the wording for a single choice and do
// not mention the hidden one.
struct OneCommand {
  Only O;
  Only H;
  static const FieldList& Fields() {
    static const FieldList fields = {
        Field("O", R"(command:"only")", &OneCommand::O),
        Field("H", R"(command:"hidden" hidden:"yes")", &OneCommand::H),
    };
    return fields;
  }
};

TEST(OptionParse, CommandMessagesWithOneVisibleCommand) {
  struct Case {
    Words words;
    ErrorType type;
    std::string message;
  };
  // "onl" is one insertion away from "only" and gets a suggestion. "onyl" needs two edits, since a
  // swap counts as two substitutions, and gets the plain text instead.
  const Case cases[] = {
      {{}, ErrorType::ErrCommandRequired, "Please specify the only command"},
      {{"onyl"}, ErrorType::ErrUnknownCommand, "Unknown command `onyl'. You should use the only command"},
      {{"onl"}, ErrorType::ErrUnknownCommand, "Unknown command `onl', did you mean `only'?"},
  };
  for (const auto& c : cases) {
    OneCommand record;
    Parser parser("prog", None);
    ASSERT_EQ(parser.AddGroup("General Options", "", Record(record)).err, nullptr);
    auto r = parser.ParseArgs(c.words);
    ASSERT_NE(r.err, nullptr);
    EXPECT_TRUE(IsErrorType(r.err, c.type)) << r.err->Message();
    EXPECT_EQ(r.err->Message(), c.message);
  }
  OneCommand record;
  Parser parser("prog", None);
  ASSERT_EQ(parser.AddGroup("General Options", "", Record(record)).err, nullptr);
  EXPECT_EQ(parser.ParseArgs({"hidden"}).err, nullptr);  // hidden, yet it can be chosen
}

// A value with its own text conversion and validator.
struct Level {
  // Becomes 1 for "low" and 2 for "high"; 0 means that no text has been converted yet.
  int value = 0;
  // Unknown text leaves value unchanged. The parser puts its own prefix with the flag and the type
  // name in front of this error.
  base::ErrorPtr UnmarshalFlag(std::string_view text) {
    if (text == "low") {
      value = 1;
    } else if (text == "high") {
      value = 2;
    } else {
      return base::NewError("unknown level");
    }
    return nullptr;
  }
  // Gives the text for showing a value, such as a default. Anything but 2 gives "low", including
  // the initial 0.
  base::Result<std::string> MarshalFlag() const { return std::string(value == 2 ? "high" : "low"); }
  // Judges the raw word before it is converted. "-bad" is refused here and its message is reported
  // without a prefix, while "mid" passes and then fails in UnmarshalFlag.
  base::ErrorPtr IsValidValue(std::string_view text) const {
    return text == "-bad" ? base::NewError("no dashes please") : nullptr;
  }
  bool operator==(const Level&) const = default;
};

// Options can be functions: the argument is converted to the parameter type and the function is
// called. Ping has no parameter, so it acts like a bool flag and refuses an argument. calls is not
// in Fields() and just records what Call received.
struct Callbacks {
  std::vector<Int> calls;
  std::function<base::ErrorPtr(Int)> Call;
  std::function<void()> Ping;
  Level Lvl{2};
  // Stays empty until the option is given, then holds the converted Level.
  std::optional<Level> MaybeLevel;
  static const FieldList& Fields() {
    static const FieldList fields = {
        Field("Call", R"(long:"call")", &Callbacks::Call),
        Field("Ping", R"(long:"ping")", &Callbacks::Ping),
        Field("Lvl", R"(long:"level")", &Callbacks::Lvl),
        Field("MaybeLevel", R"(long:"maybe")", &Callbacks::MaybeLevel),
    };
    return fields;
  }
};

TEST(OptionParse, FunctionsAndOwnConversions) {
  Callbacks record;
  int pings = 0;
  record.Call = [&](Int v) -> base::ErrorPtr {
    // The value is recorded before the sign check, so a rejected negative number is in the list as
    // well. The returned error turns into an ErrMarshal for the flag.
    record.calls.push_back(v);
    return v < 0 ? base::NewError("negative") : nullptr;
  };
  record.Ping = [&] { pings++; };
  Parser parser("prog", None);
  ASSERT_EQ(parser.AddGroup("General Options", "", Record(record)).err, nullptr);

  Option* level = testing::FindLong(parser.Root(), "level");
  // Done before the parse, while Lvl still holds its preset 2, which MarshalFlag turns into
  // "high". The parse below sets it to 1.
  level->UpdateDefaultLiteral();
  EXPECT_EQ(level->DefaultLiteral(), "high");
  EXPECT_TRUE(level->CanArgument());

  auto r = parser.ParseArgs({"--call", "1", "--ping", "--level", "low", "--maybe", "high"});
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  EXPECT_EQ(record.calls, (std::vector<Int>{1}));
  EXPECT_EQ(pings, 1);
  EXPECT_EQ(record.Lvl.value, 1);
  ASSERT_TRUE(record.MaybeLevel.has_value());
  EXPECT_EQ(record.MaybeLevel->value, 2);

  struct Case {
    Words words;
    ErrorType type;
    std::string message;
  };
  // A separate "-3" is taken for an option here, unlike "-5" after --offset, because the field is
  // a function and not a number. Joined as "--call=-3" it reaches the function, which rejects it.
  const Case cases[] = {
      {{"--call=-3"}, ErrorType::ErrMarshal, "invalid argument for flag `--call': negative"},
      {{"--call", "-3"}, ErrorType::ErrExpectedArgument, "expected argument for flag `--call', but got option `-3'"},
      {{"--call=x"}, ErrorType::ErrMarshal,
       "invalid argument for flag `--call': strconv.ParseInt: parsing \"x\": invalid syntax"},
      {{"--level", "mid"}, ErrorType::ErrMarshal, "invalid argument for flag `--level' (expected Level): unknown level"},
      {{"--level", "-bad"}, ErrorType::ErrExpectedArgument, "no dashes please"},
      {{"--ping=1"}, ErrorType::ErrNoArgumentForBool, "bool flag `--ping' cannot have an argument"},
  };
  for (const auto& c : cases) {
    // The parser and record of the successful parse are used again, so values from earlier parses
    // are still stored. The rows therefore check nothing but the error.
    r = parser.ParseArgs(c.words);
    ASSERT_NE(r.err, nullptr) << c.words[0];
    EXPECT_TRUE(IsErrorType(r.err, c.type)) << r.err->Message();
    EXPECT_EQ(r.err->Message(), c.message);
  }
}

}  // namespace
}  // namespace quillmark::optionparser
