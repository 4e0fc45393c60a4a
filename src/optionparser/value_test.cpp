/*
 * Checks the conversion of option values from text and back, the rules for accepting a word as a
 * value, the display of names and defaults, and values taken from the environment. The first tests
 * share a fixture whose parser is bound to one record, so they set an option and read the result
 * either as text or from the record. The later ones build a fresh record and parser, and the
 * environment tests set the variable before either exists. Number, duration and type texts follow
 * Go's forms, down to the strconv error messages.
 */
#include <gtest/gtest.h>

#include "optionparser/optionparser.h"
#include "optionparser/testutil.h"

namespace quillmark::optionparser {
namespace {

using testing::FindLong;
using testing::ScopedEnv;

struct Kinds {
  bool Switch = false;
  int8_t I8 = 0;
  Int I = 0;
  Uint U = 0;
  Int Hex = 0;
  // Base 0 lets the prefix choose the base: 0xff gives 255 and 0b101 gives 5. It also admits
  // underscores, so 1_000 gives 1000.
  Int Any = 0;
  // The base "x" is no number. The scan accepts it all the same; the error appears when a value is
  // set, and quotes the base instead of the value.
  Int BadBase = 0;
  float F32 = 0;
  double F64 = 0;
  std::string S;
  base::Duration D{};
  std::vector<std::string> List;
  std::map<std::string, std::string> Map;
  std::optional<int> Ref;
  std::string Style;
  std::string Three;
  std::string One;
  std::vector<bool> Bools;

  static const FieldList& Fields() {
    static const FieldList fields = {
        Field("Switch", R"(short:"s" long:"switch")", &Kinds::Switch),
        Field("I8", R"(long:"i8")", &Kinds::I8),
        Field("I", R"(long:"int")", &Kinds::I),
        Field("U", R"(long:"uint")", &Kinds::U),
        Field("Hex", R"(long:"hex" base:"16")", &Kinds::Hex),
        Field("Any", R"(long:"any" base:"0")", &Kinds::Any),
        Field("BadBase", R"(long:"bad-base" base:"x")", &Kinds::BadBase),
        Field("F32", R"(long:"f32")", &Kinds::F32),
        Field("F64", R"(long:"f64")", &Kinds::F64),
        Field("S", R"(long:"string")", &Kinds::S),
        Field("D", R"(long:"duration")", &Kinds::D),
        Field("List", R"(long:"list")", &Kinds::List),
        Field("Map", R"(long:"map")", &Kinds::Map),
        Field("Ref", R"(long:"ref")", &Kinds::Ref),
        Field("Style", R"(long:"test-style" choice:"basic" choice:"table-driven-quillmark")", &Kinds::Style),
        Field("Three", R"(long:"three" choice:"first" choice:"second" choice:"third")", &Kinds::Three),
        Field("One", R"(long:"one" choice:"only")", &Kinds::One),
        Field("Bools", R"(long:"bools")", &Kinds::Bools),
    };
    return fields;
  }
};

class OptionValues : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can rely on the options
  // being present.
  void SetUp() override {
    auto r = parser.AddGroup("General Options", "", Record(kinds));
    ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  }
  Option& option(const std::string& name) {
    Option* o = FindLong(parser.Root(), name);
    if (o == nullptr) ADD_FAILURE() << "no option " << name;
    return *o;
  }
  // Sets each text in turn; the first failure's text, else the value's text form.
  std::string set(const std::string& name, std::initializer_list<std::string> texts) {
    Option& o = option(name);
    for (const auto& t : texts) {
      // Stops at the first refused text; values set by earlier texts stay in the record.
      if (auto err = o.Set(&t)) return "error: " + err->Message();
    }
    // The tag is passed along because output depends on it as well: with base 16 the stored 255 is
    // written as "ff".
    auto text = o.Value().ConvertToString(o.TagOf());
    return text.ok() ? text.value : "error: " + text.err->Message();
  }

  // Declared ahead of parser, so it is built first and destroyed last; the options of parser write
  // into it.
  Kinds kinds;
  Parser parser{"prog", None};
};

TEST_F(OptionValues, ConversionPerKind) {
  struct Case {
    std::string option;
    std::initializer_list<std::string> texts;
    std::string want;
  };
  // The limits are chosen at the edge: int8 ends at 127, so 128 fails while -128 passes, and 1e39
  // exceeds the largest float, about 3.4e38. Base 16 refuses the 0x prefix. A map entry without a
  // colon gets an empty value, and a repeated key keeps its last value, so k:1, j:2, k:3 leaves
  // two entries, printed in key order.
  const Case cases[] = {
      {"switch", {""}, "true"},
      {"switch", {"T"}, "true"},
      {"switch", {"False"}, "false"},
      {"switch", {"yes"}, "error: strconv.ParseBool: parsing \"yes\": invalid syntax"},
      {"i8", {"-128"}, "-128"},
      {"i8", {"128"}, "error: strconv.ParseInt: parsing \"128\": value out of range"},
      {"int", {"-5"}, "-5"},
      {"uint", {"-1"}, "error: strconv.ParseUint: parsing \"-1\": invalid syntax"},
      {"hex", {"ff"}, "ff"},
      {"hex", {"0xff"}, "error: strconv.ParseInt: parsing \"0xff\": invalid syntax"},
      {"any", {"0xff"}, "255"},
      {"any", {"0b101"}, "5"},
      {"any", {"1_000"}, "1000"},
      {"bad-base", {"5"}, "error: strconv.ParseInt: parsing \"x\": invalid syntax"},
      {"f32", {"1e6"}, "1e+06"},
      {"f32", {"0.1"}, "0.1"},
      {"f32", {"1e39"}, "error: strconv.ParseFloat: parsing \"1e39\": value out of range"},
      {"f64", {"-INF"}, "-Inf"},
      {"f64", {"123456.5"}, "123456.5"},
      {"string", {"/abs/path"}, "/abs/path"},
      {"duration", {"1h30m"}, "1h30m0s"},
      {"duration", {"1500us"}, "1.5ms"},
      {"duration", {"3"}, "error: time: missing unit in duration \"3\""},
      {"list", {"a", "b"}, "[a, b]"},
      {"map", {"k:v:w"}, "{k:v:w}"},
      {"map", {"k"}, "{k:}"},
      {"map", {"k:1", "j:2", "k:3"}, "{j:2, k:3}"},
      {"ref", {"7"}, "7"},
      {"bools", {"true", "f"}, "[true, false]"},
  };
  for (const auto& c : cases) {
    Kinds fresh;
    // Assigns into the same object because the parser is bound to it. Only the record is reset;
    // the options are not rebuilt between cases.
    kinds = fresh;
    // The failure text reads the first entry of texts, so each case needs at least one, even if it
    // is an empty string.
    EXPECT_EQ(set(c.option, c.texts), c.want) << c.option << " " << *c.texts.begin();
  }
  kinds = Kinds{};
  (void)set("hex", {"ff"});
  // Looks at the stored number, since the text form "ff" would look the same had the input merely
  // been echoed: 15 * 16 + 15 = 255.
  EXPECT_EQ(kinds.Hex, 255);
  (void)set("ref", {"7"});
  ASSERT_TRUE(kinds.Ref.has_value());
  EXPECT_EQ(*kinds.Ref, 7);
}

TEST_F(OptionValues, Kinds) {
  EXPECT_TRUE(option("switch").IsBool());
  EXPECT_FALSE(option("switch").CanArgument());
  // A vector is judged by its element type, and an optional by the type it holds, as ref shows
  // below.
  EXPECT_TRUE(option("bools").IsBool());
  EXPECT_TRUE(option("int").IsSignedNumber());
  EXPECT_TRUE(option("f32").IsSignedNumber());
  EXPECT_FALSE(option("uint").IsSignedNumber());
  EXPECT_TRUE(option("ref").IsSignedNumber());
  EXPECT_EQ(option("uint").Value().TypeName(), "uint");
  EXPECT_EQ(option("int").Value().TypeName(), "int");
  EXPECT_EQ(option("i8").Value().TypeName(), "int8");
  EXPECT_EQ(option("list").Value().TypeName(), "[]string");
  EXPECT_EQ(option("map").Value().TypeName(), "map[string]string");
  // Type names use Go's spelling: an optional int appears as a pointer to int32, while the Int
  // alias appears as plain int.
  EXPECT_EQ(option("ref").Value().TypeName(), "*int32");
}

// The three options differ in the number of choices because the list is joined differently: one
// stands alone, two are joined by "or", and three use a comma before the final "or".
TEST_F(OptionValues, Choices) {
  EXPECT_EQ(set("test-style", {"other"}),
            "error: Invalid value `other' for option `--test-style'. Allowed values are: basic or "
            "table-driven-quillmark");
  EXPECT_EQ(set("three", {"fourth"}),
            "error: Invalid value `fourth' for option `--three'. Allowed values are: first, second or third");
  EXPECT_EQ(set("one", {"two"}), "error: Invalid value `two' for option `--one'. Allowed values are: only");
  EXPECT_TRUE(option("one").IsSet());  // counts as set even when refused
  EXPECT_EQ(set("test-style", {"basic"}), "basic");
}

TEST_F(OptionValues, ValidValueFromNextWord) {
  struct Case {
    std::string option;
    std::string text;
    bool valid;
  };
  // A word that looks like an option is refused as a value, except that a signed number option
  // accepts a negative number: -5 passes for int but not for string. A bare "-", a bare "--" and
  // "---x" do not count as options, and neither do words with a leading slash.
  const Case cases[] = {
      {"int", "-5", true},        {"int", "-x", false},        {"f64", "-0.5", true},
      {"string", "-5", false},    {"string", "--name", false}, {"string", "-", true},
      {"string", "/", true},      {"string", "---x", true},    {"string", "word", true},
      {"string", "/tmp", true},   {"string", "/tmp/dir", true}, {"string", "--", true},
  };
  for (const auto& c : cases) {
    auto err = option(c.option).IsValidValue(c.text);
    EXPECT_EQ(err == nullptr, c.valid) << c.option << " " << c.text;
  }
  EXPECT_EQ(option("string").IsValidValue("--name")->Message(),
            "expected argument for flag `--string', but got option `--name'");
}

// Mixes defaults given by tag with values preset in the members. Preset and Timeout have no
// default tag, so their literals can come only from the initial values below.
struct Names {
  bool Verbose = false;
  bool Quiet = false;
  bool Only = false;
  std::string Tab;
  std::vector<std::string> Words;
  std::vector<std::string> Preset{"x", "y"};
  Uint Timeout = 30;

  static const FieldList& Fields() {
    static const FieldList fields = {
        Field("Verbose", R"(short:"v" long:"verbose")", &Names::Verbose),
        Field("Quiet", R"(long:"quiet")", &Names::Quiet),
        Field("Only", R"(short:"o")", &Names::Only),
        Field("Tab", R"(long:"tab" default:"a	b")", &Names::Tab),
        Field("Words", R"(long:"words" default:"a b" default:"x")", &Names::Words),
        Field("Preset", R"(long:"preset")", &Names::Preset),
        Field("Timeout", R"(long:"timeout")", &Names::Timeout),
    };
    return fields;
  }
};

TEST(OptionNames, DisplayFormsAndDefaultLiterals) {
  Names names;
  Parser parser("prog", None);
  ASSERT_EQ(parser.AddGroup("General Options", "", Record(names)).err, nullptr);
  // Fetched by position, as Only has no long name for FindLong to search. The indexes follow the
  // order of the field table, so a new field belongs after these three.
  Option& verbose = *parser.Root().OwnGroup().Groups()[0]->Options()[0];
  Option& quiet = *parser.Root().OwnGroup().Groups()[0]->Options()[1];
  Option& only = *parser.Root().OwnGroup().Groups()[0]->Options()[2];
  EXPECT_EQ(verbose.String(), "-v, --verbose");
  EXPECT_EQ(quiet.String(), "--quiet");
  EXPECT_EQ(only.String(), "-o");
  EXPECT_EQ(verbose.ShortAndLongName(), "-v/verbose");
  EXPECT_EQ(quiet.ShortAndLongName(), "quiet");

  // The literals must be computed before they are read below. The walk starts at the root and
  // reaches the options inside the added group.
  parser.Root().EachOption([](Command&, Group&, Option& o) { o.UpdateDefaultLiteral(); });
  // A default containing a tab is quoted and escaped, whereas "a b" with a plain space stays as it
  // is. Several defaults are joined by a comma and a space.
  EXPECT_EQ(FindLong(parser.Root(), "tab")->DefaultLiteral(), "\"a\\tb\"");
  EXPECT_EQ(FindLong(parser.Root(), "words")->DefaultLiteral(), "a b, x");
  EXPECT_EQ(FindLong(parser.Root(), "preset")->DefaultLiteral(), "[x, y]");
  EXPECT_EQ(FindLong(parser.Root(), "timeout")->DefaultLiteral(), "30");
  // A switch that starts as false shows no default at all.
  EXPECT_EQ(verbose.DefaultLiteral(), "");
}

// Split and Whole read the same variable, so the delimiter is the only difference between their
// results.
struct EnvRecord {
  bool Debug = false;
  Int Count = 0;
  std::vector<std::string> Split;
  std::vector<std::string> Whole;

  static const FieldList& Fields() {
    static const FieldList fields = {
        Field("Debug", R"(long:"debug" env:"QM_OPTS_TEST_DEBUG")", &EnvRecord::Debug),
        Field("Count", R"(long:"count" env:"QM_OPTS_TEST_COUNT")", &EnvRecord::Count),
        Field("Split", R"(long:"split" env:"QM_OPTS_TEST_LIST" env-delim:",")", &EnvRecord::Split),
        Field("Whole", R"(long:"whole" env:"QM_OPTS_TEST_LIST")", &EnvRecord::Whole),
    };
    return fields;
  }
};

TEST(OptionEnvironment, SwitchTakesTheEnvironmentWord) {
  struct Case {
    std::optional<std::string> value;
    bool want;
    std::string err;
  };
  // An unset variable and an empty one differ: nullopt leaves the switch off, while an empty value
  // turns it on. Words that mean false turn it off, and "yes" is no boolean word and is an error.
  const Case cases[] = {
      {std::nullopt, false, ""}, {"", true, ""},       {"1", true, ""},  {"0", false, ""},
      {"f", false, ""},          {"false", false, ""}, {"FALSE", false, ""},
      {"yes", false, "strconv.ParseBool: parsing \"yes\": invalid syntax"},
  };
  for (const auto& c : cases) {
    // Comes before the parser so that the variable already has its value during the scan as well
    // as in ClearDefault.
    ScopedEnv env("QM_OPTS_TEST_DEBUG", c.value);
    EnvRecord record;
    Parser parser("prog", None);
    ASSERT_EQ(parser.AddGroup("General Options", "", Record(record)).err, nullptr);
    auto err = FindLong(parser.Root(), "debug")->ClearDefault();
    // A null error prints as "<nil>", which lets one comparison serve both outcomes. ClearDefault
    // returns the bare conversion message; a full parse adds the variable's name and the expected
    // type to it.
    EXPECT_EQ(base::ErrorText(err), c.err.empty() ? "<nil>" : c.err) << c.value.value_or("unset");
    EXPECT_EQ(record.Debug, c.want) << c.value.value_or("unset");
  }
}

// An empty value is enough for a switch but is no integer. It is not treated as unset, so the
// parse fails even without arguments.
TEST(OptionEnvironment, EmptyValueForIntegerFailsInTheParse) {
  ScopedEnv env("QM_OPTS_TEST_COUNT", "");
  EnvRecord record;
  Parser parser("prog", None);
  ASSERT_EQ(parser.AddGroup("General Options", "", Record(record)).err, nullptr);
  auto r = parser.ParseArgs({});
  ASSERT_NE(r.err, nullptr);
  EXPECT_TRUE(IsErrorType(r.err, ErrorType::ErrMarshal));
  EXPECT_EQ(r.err->Message(),
            "invalid value of the environment variable QM_OPTS_TEST_COUNT (expected int): strconv.ParseInt: parsing "
            "\"\": invalid syntax");
}

TEST(OptionEnvironment, DelimiterSplitsEveryOccurrence) {
  ScopedEnv env("QM_OPTS_TEST_LIST", "a,,b");
  EnvRecord record;
  Parser parser("prog", None);
  ASSERT_EQ(parser.AddGroup("General Options", "", Record(record)).err, nullptr);
  auto r = parser.ParseArgs({});
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  // Two delimiters in a row keep the empty piece between them, so "a,,b" gives three elements.
  // Without a delimiter the whole text becomes a single element.
  EXPECT_EQ(record.Split, (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(record.Whole, (std::vector<std::string>{"a,,b"}));
  // A value from the environment counts as set, although no argument named the option.
  EXPECT_TRUE(FindLong(parser.Root(), "split")->IsSet());
}

}  // namespace
}  // namespace quillmark::optionparser
