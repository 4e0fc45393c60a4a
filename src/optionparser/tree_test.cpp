/*
 * Checks how a record described by tags is scanned into options, groups, commands and positional
 * arguments. A record's static Fields() table pairs members with tag text; Record() passes the
 * record to Parser::AddGroup, whose result holds either an error or the new group. The tests then
 * walk the tree from that group or from parser.Root(), and look into the record itself for what
 * the scan and the parse wrote there. A record is declared before its parser, so it outlives it.
 * Messages are compared word for word, so rewording one in the parser breaks a test here.
 */
#include <gtest/gtest.h>

#include "optionparser/optionparser.h"
#include "optionparser/testutil.h"

namespace quillmark::optionparser {
namespace {

using testing::FindLong;

// A record with one field of the given tag and type.
template <class T, int N = 0>
struct One {
  T Value{};
  // Static because the static Fields() has no instance to read from. It must be set before the
  // first Fields() call, which builds the table from it.
  static inline std::string tag;
  static const FieldList& Fields() {
    // Built once per instantiation. N exists to make distinct types: One<std::string, 1> and
    // One<std::string, 2> have separate tags and tables, while a repeated pair of T and N would
    // get the table built for the earlier tag.
    static const FieldList fields = {Field("Value", tag, &One::Value)};
    return fields;
  }
};

// Scans a one-field record and returns just the error, where null means the tag was accepted. Give
// each new tag an N not yet used with that T.
template <class T, int N>
base::ErrorPtr scanOne(const std::string& tag) {
  One<T, N>::tag = tag;
  static One<T, N> record;
  Parser parser("prog", None);
  return parser.AddGroup("General Options", "", Record(record)).err;
}

TEST(OptionScan, OptionDeclarationErrors) {
  auto err = scanOne<std::string, 1>(R"(short:"ab")");
  ASSERT_NE(err, nullptr);
  EXPECT_TRUE(IsErrorType(err, ErrorType::ErrShortNameTooLong));
  EXPECT_EQ(err->Message(), "short names can only be 1 character long, not `ab'");

  // The limit counts characters, not bytes: ü takes two bytes in UTF-8 and still passes. The extra
  // parentheses keep the macro from splitting its arguments at the template's comma.
  EXPECT_EQ((scanOne<std::string, 2>(R"(short:"ü")")), nullptr);

  err = scanOne<bool, 3>(R"(short:"v" long:"verbose" default:"true")");
  ASSERT_NE(err, nullptr);
  EXPECT_TRUE(IsErrorType(err, ErrorType::ErrInvalidTag));
  EXPECT_EQ(err->Message(),
            "boolean flag `-v/verbose' may not have default values, they always default to `false' and can only be "
            "turned on");

  // The raw string leaves a backslash and a q in the tag, which is no valid escape inside the
  // quoted value. The tag as a whole is refused although its long name is well formed.
  err = scanOne<std::string, 4>(R"(long:"x" description:"bad \q")");
  ASSERT_NE(err, nullptr);
  EXPECT_TRUE(IsErrorType(err, ErrorType::ErrTag));
}

// Reused as a merged record, a pointer target and a group. B spells out "false" for hidden and
// required to show that an option reads the word as false, unlike a command or positional-args in
// Tree.
struct Inner {
  std::string A;
  std::string B;
  static const FieldList& Fields() {
    static const FieldList fields = {
        Field("A", R"(long:"a")", &Inner::A),
        Field("B", R"(long:"b" hidden:"false" required:"false")", &Inner::B),
    };
    return fields;
  }
};

// Has a field but no option name, so scanning it yields no option. That is what keeps a null
// pointer to it null in Outer.
struct Empty {
  std::string NotAnOption;
  static const FieldList& Fields() {
    static const FieldList fields = {Field("NotAnOption", R"(description:"no names")", &Empty::NotAnOption)};
    return fields;
  }
};

// Puts nested records between plain options so that the resulting order shows where their fields
// land. Skipped has a long name, yet its no-flag entry keeps it out of the options.
struct Outer {
  std::string First;
  Inner Merged;  // no group, command or positional-args: merged in place
  std::string Last;
  std::string IniOnly;
  std::string Skipped;
  std::shared_ptr<Inner> Filled;  // null, yields options: receives a fresh record
  std::shared_ptr<Empty> StaysNull;  // null, yields nothing

  static const FieldList& Fields() {
    static const FieldList fields = {
        Field("First", R"(long:"first")", &Outer::First),
        Field("Merged", "", &Outer::Merged),
        Field("Last", R"(long:"last")", &Outer::Last),
        Field("IniOnly", R"(ini-name:"ini" default:"d")", &Outer::IniOnly),
        Field("Skipped", R"(long:"skipped" no-flag:"x")", &Outer::Skipped),
        Field("Filled", R"(group:"Filled" namespace:"f")", &Outer::Filled),
        Field("StaysNull", "", &Outer::StaysNull),
    };
    return fields;
  }
};

TEST(OptionScan, FieldsJoinTheGroupInDeclarationOrder) {
  Outer outer;
  Parser parser("prog", None);
  auto r = parser.AddGroup("General Options", "", Record(outer));
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  std::vector<std::string> names;
  for (const auto& o : r.value->Options()) names.push_back(o->FieldName());
  // A and B stand where Merged was declared. The options of Filled are absent because its group
  // tag puts them in a subgroup.
  EXPECT_EQ(names, (std::vector<std::string>{"First", "A", "B", "Last", "IniOnly"}));
  const Option& b = *r.value->Options()[2];
  EXPECT_FALSE(b.Hidden);
  EXPECT_FALSE(b.Required);

  ASSERT_NE(outer.Filled, nullptr);
  EXPECT_EQ(outer.StaysNull, nullptr);
  ASSERT_EQ(r.value->Groups().size(), 1U);
  // The namespace and the long name are joined by a dot: "f" and "a" give "f.a", which is also the
  // lookup key.
  EXPECT_EQ(r.value->Groups()[0]->Options()[0]->LongNameWithNamespace(), "f.a");

  // An option without names is in no lookup but receives its default.
  auto lookup = parser.Root().MakeLookup();
  EXPECT_EQ(lookup.longNames.count("ini"), 0U);
  EXPECT_EQ(lookup.longNames.count("f.a"), 1U);
  // Only --f.a is given, so IniOnly can get its "d" from nothing but its default, while "v"
  // reaches the record that the scan created for Filled.
  ASSERT_EQ(parser.ParseArgs({"--f.a", "v"}).err, nullptr);
  EXPECT_EQ(outer.IniOnly, "d");
  EXPECT_EQ(outer.Filled->A, "v");
}

struct TwoGroups {
  Inner G1;
  Inner G2;
  static const FieldList& Fields() {
    static const FieldList fields = {
        Field("G1", R"(group:"One")", &TwoGroups::G1),
        Field("G2", R"(group:"Two")", &TwoGroups::G2),
    };
    return fields;
  }
};

// Same shape as TwoGroups, but the namespaces turn the two clashing names into one.a and two.a.
struct TwoNamespaces {
  Inner G1;
  Inner G2;
  static const FieldList& Fields() {
    static const FieldList fields = {
        Field("G1", R"(group:"One" namespace:"one")", &TwoNamespaces::G1),
        Field("G2", R"(group:"Two" namespace:"two")", &TwoNamespaces::G2),
    };
    return fields;
  }
};

// The long names differ, so the shared short name is the only clash.
struct ShortTwice {
  bool X = false;
  bool Y = false;
  static const FieldList& Fields() {
    static const FieldList fields = {
        Field("X", R"(short:"x" long:"ex")", &ShortTwice::X),
        Field("Y", R"(short:"x" long:"why")", &ShortTwice::Y),
    };
    return fields;
  }
};

TEST(OptionScan, Duplicates) {
  {
    TwoGroups record;  // same long names, no namespace
    Parser parser("prog", None);
    auto err = parser.AddGroup("General Options", "", Record(record)).err;
    ASSERT_NE(err, nullptr);
    EXPECT_TRUE(IsErrorType(err, ErrorType::ErrDuplicatedFlag));
    // The names a and b both occur twice; the error is about a, the first of them.
    EXPECT_EQ(err->Message(), "option `--a' uses the same long name as option `--a'");
    EXPECT_TRUE(parser.Root().OwnGroup().Groups().empty());  // nothing attached
  }
  {
    TwoNamespaces record;
    Parser parser("prog", None);
    EXPECT_EQ(parser.AddGroup("General Options", "", Record(record)).err, nullptr);
    EXPECT_NE(FindLong(parser.Root(), "two.a"), nullptr);
  }
  {
    ShortTwice record;
    Parser parser("prog", None);
    auto err = parser.AddGroup("General Options", "", Record(record)).err;
    ASSERT_NE(err, nullptr);
    // The later option is named first and the one it collides with second, each with its short and
    // long name.
    EXPECT_EQ(err->Message(), "option `-x, --why' uses the same short name as option `-x, --ex'");
  }
}

struct Sub {
  std::string A;
  static const FieldList& Fields() {
    static const FieldList fields = {Field("A", R"(long:"a")", &Sub::A)};
    return fields;
  }
};

// Covers the forms of the required text: a lone number is a minimum, "1-3" a range, "-3" a range
// whose minimum falls back to 1, and text without numbers gives a minimum of 1 and no maximum.
struct Positionals {
  std::string Two;
  std::vector<std::string> Range;
  std::vector<std::string> NegativeStart;
  std::vector<std::string> Words;
  std::string NotRequired;
  static const FieldList& Fields() {
    static const FieldList fields = {
        Field("Two", R"(required:"2" positional-arg-name:"two")", &Positionals::Two),
        Field("Range", R"(required:"1-3")", &Positionals::Range),
        Field("NegativeStart", R"(required:"-3")", &Positionals::NegativeStart),
        Field("Words", R"(required:"x-y")", &Positionals::Words),
        Field("NotRequired", R"(required:"false")", &Positionals::NotRequired),
    };
    return fields;
  }
};

struct Tree {
  std::string A;
  Sub Update;
  Sub Upper;
  Sub Secret;
  Positionals Args;
  static const FieldList& Fields() {
    static const FieldList fields = {
        Field("A", R"(long:"a")", &Tree::A),
        Field("Update", R"(command:"update" alias:"up" alias:"u")", &Tree::Update),
        Field("Upper", R"(command:"Zeta")", &Tree::Upper),
        Field("Secret", R"(command:"secret" hidden:"false")", &Tree::Secret),
        Field("Args", R"(positional-args:"yes" required:"false")", &Tree::Args),
    };
    return fields;
  }
};

TEST(OptionScan, CommandsAndPositionalArguments) {
  Tree tree;
  Parser parser("prog", None);
  ASSERT_EQ(parser.AddGroup("General Options", "", Record(tree)).err, nullptr);
  Command& root = parser.Root();
  ASSERT_EQ(root.Commands().size(), 3U);
  EXPECT_EQ(root.Find("up"), root.Commands()[0].get());
  // Names and aliases match exactly: neither another letter case nor a prefix finds the command.
  EXPECT_EQ(root.Find("Up"), nullptr);
  EXPECT_EQ(root.Find("upd"), nullptr);
  EXPECT_TRUE(root.Commands()[2]->Hidden());  // "false" still hides a command

  std::vector<std::string> visible;
  for (const Command* c : root.SortedVisibleCommands()) visible.push_back(c->Name);
  // Upper-case letters sort before lower-case ones, so Zeta comes ahead of update although it is
  // declared after it.
  EXPECT_EQ(visible, (std::vector<std::string>{"Zeta", "update"}));
  auto lookup = root.MakeLookup();
  // Hiding affects the visible list only; the command can still be looked up by name.
  EXPECT_EQ(lookup.commands.count("secret"), 1U);
  EXPECT_EQ(lookup.commands.count("u"), 1U);

  // A sub-command may reuse its parent's option name; its own wins in its lookup.
  auto subLookup = root.Commands()[0]->MakeLookup();
  EXPECT_EQ(subLookup.longNames.at("a"), root.Commands()[0]->OwnGroup().Options()[0].get());
  EXPECT_EQ(lookup.longNames.at("a"), FindLong(root, "a"));

  // As with hidden on a command, the presence of required counts here, not its text "false".
  EXPECT_TRUE(root.ArgsRequired);
  ASSERT_EQ(root.Args().size(), 5U);
  struct Want {
    std::string name;
    int min, max;
  };
  // A maximum of -1 stands for a tag that sets no upper bound. The first name comes from
  // positional-arg-name, the others from the field.
  const Want want[] = {{"two", 2, -1}, {"Range", 1, 3}, {"NegativeStart", 1, 3}, {"Words", 1, -1},
                       {"NotRequired", 1, -1}};
  for (size_t i = 0; i < 5; i++) {
    EXPECT_EQ(root.Args()[i]->Name, want[i].name);
    EXPECT_EQ(root.Args()[i]->Required, want[i].min) << want[i].name;
    EXPECT_EQ(root.Args()[i]->RequiredMaximum, want[i].max) << want[i].name;
  }
  // Required of 2 does not make a plain string field take the remaining words; a vector field
  // does.
  EXPECT_FALSE(root.Args()[0]->IsRemaining());
  EXPECT_TRUE(root.Args()[1]->IsRemaining());
}

}  // namespace
}  // namespace quillmark::optionparser
