// Tests of the solver answer reader.
#include "parser/smtlibv2.h"

#include <gtest/gtest.h>

#include <chrono>

#include "base/format.h"
#include "mathutil/mathutil.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::parser {
namespace {

using model::errors::ContainsError;

// Checks the answer reader through text alone, mostly with tables of input beside the expected
// rendering or error. Tests that need items first run their text through one shared helper, which
// records a failure without stopping the test and still hands on the group's item. Results are
// then compared as one-line texts, except where sharing matters and the item pointers themselves
// are compared. Expected errors are usually searched for inside the returned error, while a few
// comparisons demand the very same error pointer. The tests share no state, so their order does
// not matter.
ItemPtr Parse(std::string_view text) {
  Group group = ParseSMTLibv2ParenthesisGroup(text);
  EXPECT_EQ(group.err, nullptr) << base::ErrorText(group.err);
  return group.item;
}

// Entries come out in the map's key order (ItemLess), not in store order, so expected texts must
// list keys sorted. Each entry ends in a blank, which separates it from the default; a null
// default is written as "none".
std::string Entries(const AssociativeArray& array) {
  std::string out;
  for (const auto& [key, value] : array.entries) out += key->String() + "->" + value->String() + " ";
  out += "default=" + (array.defaultValue ? array.defaultValue->String() : std::string("none"));
  return out;
}

TEST(ParseOutputTest, ReadsTheExampleAnswerWithModel) {
  for (const char* eol : {"\n", "\r\n"}) {
    // The values list x_0 before s_0 and the model lists them the other way round, so a result can
    // only be right when the two are joined by name. The value of s_0 also carries a doubled
    // quote, which has to stay doubled.
    std::string answer = std::string("sat") + eol + "((x_0 #x00000005)" + eol + " (s_0 \"a\"\"b\"))" + eol + "(" +
                         eol + "  (define-fun s_0 () String" + eol + "    \"a\"\"b\")" + eol +
                         "  (define-fun x_0 () (_ BitVec 32)" + eol + "    #x00000005)" + eol + ")" + eol;
    ParsedOutput out = ParseSMTLibv2Output(answer);
    ASSERT_EQ(out.err, nullptr) << base::ErrorText(out.err);
    EXPECT_TRUE(out.satisfiable);
    // Counted before the lookups below, because operator[] on the map inserts a null item for a
    // name that is absent.
    ASSERT_EQ(out.values.size(), 2u);
    EXPECT_EQ(out.values["s_0"]->Text(), "\"a\"\"b\"");
    EXPECT_EQ(out.values["x_0"]->Text(), "#x00000005");
    // A mapping keeps only parameters, sort and body; "define-fun" and the name are dropped. The
    // body is therefore element 2, which the pointer comparison below relies on.
    EXPECT_EQ(out.mappings["s_0"]->String(), "(() String \"a\"\"b\")");
    EXPECT_EQ(out.mappings["x_0"]->String(), "(() (_ BitVec 32) #x00000005)");
    // The values are the model's own items.
    EXPECT_EQ(out.values["x_0"], out.mappings["x_0"]->Items()[2]);
  }
}

// The satisfiable flag is checked for failures too. An answer that starts with "sat" and then has
// a broken group keeps the flag true beside its error, whereas an error line directly after "sat"
// leaves it false. Text after "unsat" is not treated as a failure.
TEST(ParseOutputTest, Verdicts) {
  struct Case {
    const char* answer;
    bool satisfiable;
    base::ErrorPtr err;
  };
  const Case cases[] = {
      {"sat", true, nullptr},
      {"SAT\n", true, nullptr},
      {"Sat\r\n", true, nullptr},
      {"sat \n", false, ErrResultHeaderNotFound},
      {"unsat\n(error \"line 3 column 10: model is not available\")\n", false, nullptr},
      {"UNSAT", false, nullptr},
      {"unknown\n", false, ErrResultUnknown},
      {"timeout\n", false, ErrTimeout},
      {"(error \"line 1 column 2: bad\")\nsat\n", false, ErrErroredFormula},
      {"sat\n(error \"line 2 column 1: bad\")\n", false, ErrErroredFormula},
      // An error line after the values is not seen by the error test; it is read as the model.
      {"sat\n((x 1))\n(error \"line 3 column 1: model is not available\")\n", true, ErrNotAFunction},
      {"", false, ErrResultHeaderNotFound},
      {"success\n", false, ErrResultHeaderNotFound},
      {"sat\n((x 1) (y 2 3))", true, ErrNotAKeyValuePair},
      {"sat\n(((f x) 1))", true, ErrKeyIsNotAString},
      {"sat\n((x 1))\n((define-const x Int 1))", true, ErrNotAFunction},
      {"sat\n((x 1))\n((define-fun y () Int 1))", true, model::errors::ErrInvalidEncodingForData},
      {"sat\n((x 1)", true, ErrUnterminatedGroup},
      {"sat\n((x \"open))", true, ErrUnterminatedGroup},
  };
  for (const auto& c : cases) {
    ParsedOutput out = ParseSMTLibv2Output(c.answer);
    EXPECT_EQ(out.satisfiable, c.satisfiable) << c.answer;
    // A null expectation means success and is compared directly; other errors may arrive wrapped,
    // so they are searched for within the result.
    if (c.err == nullptr) {
      EXPECT_EQ(out.err, nullptr) << c.answer << ": " << base::ErrorText(out.err);
    } else {
      EXPECT_TRUE(ContainsError(out.err, c.err)) << c.answer << ": " << base::ErrorText(out.err);
    }
  }
}

TEST(ParseOutputTest, ValueTables) {
  // The first answer of a name wins; without a model the get-value items stay.
  ParsedOutput out = ParseSMTLibv2Output("sat\n((x #x01) (x #x02) (|a,b| true) (s \"a\"\"(b\"))\n");
  ASSERT_EQ(out.err, nullptr);
  EXPECT_EQ(out.values["x"]->Text(), "#x01");
  // The bars around the symbol are gone from the key, while the comma inside them stays part of
  // the name.
  EXPECT_EQ(out.values["a,b"]->Text(), "true");
  // The literal holds a doubled quote and an opening parenthesis. Neither may end the literal or
  // open a group, or the parentheses after it would no longer balance.
  EXPECT_EQ(out.values["s"]->Text(), "\"a\"\"(b\"");
  EXPECT_TRUE(out.mappings.empty());

  // A later definition of a name replaces an earlier one.
  out = ParseSMTLibv2Output("sat\n((x 1))\n((define-fun x () Int 1) (define-fun x () Int 2))");
  ASSERT_EQ(out.err, nullptr);
  // The get-value answer says 1 and the model says 1, then 2. Getting 2 shows both rules at once:
  // the model's body replaces the answered value, and the last definition is the one used.
  EXPECT_EQ(out.values["x"]->Text(), "2");
}

// In the nested case below, the second binding makes a equal to 2, so b becomes (h 2) and the body
// (k b a) turns into (k (h 2) 2). The let lists themselves vanish from the result.
TEST(GroupTest, LetIsResolved) {
  ItemPtr item = Parse("(let ((a!1 x)) (f a!1 a!1))");
  EXPECT_EQ(item->String(), "(f x x)");
  EXPECT_EQ(item->Items()[1], item->Items()[2]);  // the same bound item in both places

  // Nested lets, an inner binding that uses an outer name, and a later binding that wins.
  EXPECT_EQ(Parse("(g (let ((a 1) (a 2)) (let ((b (h a))) (k b a))))")->String(), "(g (k (h 2) 2))");

  struct Case {
    const char* text;
    base::ErrorPtr err;
  };
  // The let cases break one part each: no body, a body that is a bare name, a binding that is no
  // list, a binding of three elements, and a bound name that is a list. A bare name fails as the
  // body even when it is bound.
  const Case bad[] = {
      {"(let ((a 1)))", ErrUnexpectedItemCount},
      {"(let ((a 1)) a)", ErrExpectedGroup},
      {"(let (a) (f a))", ErrExpectedGroup},
      {"(let ((a 1 2)) (f a))", ErrUnexpectedItemCount},
      {"(let (((a) 1)) (f a))", ErrExpectedString},
      {"no group here", ErrUnterminatedGroup},
  };
  for (const auto& c : bad) {
    // Calls the reader directly, since the Parse helper would report the expected error as a test
    // failure.
    Group group = ParseSMTLibv2ParenthesisGroup(c.text);
    EXPECT_TRUE(ContainsError(group.err, c.err)) << c.text << ": " << base::ErrorText(group.err);
  }
}

TEST(GroupTest, LetScopes) {
  struct Case {
    const char* text;
    const char* want;
  };
  // In the parallel case, y is bound to x while x still means the outer 1, and the body then sees
  // the new x as 2, which gives (f 1 2). In the case after it, a is bound to the plain text b
  // before b gets a value, so a stays b and only the direct use of b becomes 2.
  const Case cases[] = {
      // An inner binding hides an outer one of the same name, inside the inner body only.
      {"(let ((a 1)) (f (let ((a 2)) (g a)) a))", "(f (g 2) 1)"},
      // Bindings are parallel: their values see the names outside the let.
      {"(let ((x 1)) (let ((x 2) (y x)) (f y x)))", "(f 1 2)"},
      // A bound value is not read again for names bound later.
      {"(let ((a b)) (let ((b 2)) (f a b)))", "(f b 2)"},
      {"(f (let ((a 1)) (g a)) a)", "(f (g 1) a)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.text)->String(), c.want) << c.text;
}

TEST(GroupTest, DeepNestingIsReadWithoutRecursion) {
  // Plain lists, far deeper than any call stack would take.
  const size_t depth = 100000;
  std::string text = std::string(depth, '(') + "x" + std::string(depth, ')');
  ItemPtr item = Parse(text);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->String(), text);
  // As error data, the deep part is shown as its text.
  std::string data = base::Sprintf("%v", {*item});
  // Asks for 99,800 parentheses in a row before the x rather than the full 100,000, which leaves
  // room for the outermost levels to be rendered in another form.
  EXPECT_NE(data.find(std::string(depth - 200, '(') + "x"), std::string::npos);

  // A store chain under one let per level, as the solver prints large arrays
  // (the solver test reads a real one of 25,000 levels).
  const int levels = 5000;
  // Holds the array expression that the next level stores into: first the constant array,
  // afterwards the name bound by the level before.
  std::string lets = "((as const (Array (_ BitVec 64) (_ BitVec 8))) #x00)";
  std::string chain;
  for (int i = 1; i <= levels; ++i) {
    char entry[64];
    // Level i stores the value i % 256 at key i, with the key written as 16 hex digits. The
    // closing parenthesis in the format ends the store, so the code that appends the entry must
    // not close it again.
    std::snprintf(entry, sizeof entry, " #x%016x #x%02x)", i, i % 256);
    if (i < levels) {
      chain += "(let ((a!" + std::to_string(i) + " (store " + lets + entry + ")) ";
      lets = "a!" + std::to_string(i);
    } else {
      // The last level is the innermost body, not a binding. The 4,999 levels before it each left
      // one let open, so exactly levels - 1 parentheses close the text.
      chain += "(store " + lets + entry + std::string(static_cast<size_t>(levels - 1), ')');
    }
  }
  item = Parse(chain);
  ASSERT_NE(item, nullptr);
  // The keys run from 1 to 5,000, so the list needs 5,001 elements, and index 0, which no store
  // sets, must show the default #x00.
  auto list = SMTLibv2InterpretListValues(item, true, levels + 1, {});
  ASSERT_EQ(list.err, nullptr) << base::ErrorText(list.err);
  EXPECT_EQ(list.value[0]->Text(), "#x00");
  EXPECT_EQ(list.value[1]->Text(), "#x01");
  EXPECT_EQ(list.value[static_cast<size_t>(levels)]->Text(), "#x88");  // 5000 % 256
}

TEST(GroupTest, LetBindingsAreSharedNotCopied) {
  // Each level uses the previous binding twice: the answer is a chain of 60
  // shared items, whose tree form would have 2^60 leaves.
  const int levels = 60;
  std::string text = "(let ((a0 x)) ";
  for (int i = 1; i < levels; ++i) {
    // Level 1 reads (f a0 a0), level 2 reads (f a1 a1), and so on, so written out in full the term
    // doubles at each step.
    text += "(let ((a" + std::to_string(i) + " (f a" + std::to_string(i - 1) + " a" + std::to_string(i - 1) + "))) ";
  }
  // The binding of a0 and the 59 from the loop make 60 open lets, all closed here.
  text += "(g a" + std::to_string(levels - 1) + ")" + std::string(static_cast<size_t>(levels), ')');
  // Copies would never finish; the bound leaves room for a loaded machine.
  auto start = std::chrono::steady_clock::now();
  ItemPtr item = Parse(text);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  ASSERT_NE(item, nullptr);
  ItemPtr level = item->Items()[1];
  int depth = 0;
  // Follows the first operand down from the value of a59. Both operands must be the same pointer
  // at each level; equal text would not prove sharing. After 59 lists the walk reaches x.
  while (level->IsList()) {
    ASSERT_EQ(level->Items().size(), 3u);
    ASSERT_EQ(level->Items()[1], level->Items()[2]);
    level = level->Items()[1];
    ++depth;
  }
  EXPECT_EQ(depth, levels - 1);
  EXPECT_EQ(level->Text(), "x");
}

TEST(GroupTest, AtomsStringsAndQuotedSymbols) {
  // One input for several scanning rules: text before the first parenthesis is skipped, a tab and
  // the byte 0xA0 separate items without becoming any, and a parenthesis inside a string literal
  // or between bars does not close the group.
  ItemPtr item = Parse("junk ( a\t\"x \"\" ) y\"\xA0(b |c d)|) )");
  ASSERT_EQ(item->Items().size(), 3u);
  EXPECT_EQ(item->Items()[0]->Text(), "a");
  EXPECT_EQ(item->Items()[1]->Text(), "\"x \"\" ) y\"");
  // The quoted symbol's text is "c d)" without its bars, so the rendering seems to have one
  // parenthesis too many; the last one closes the list.
  EXPECT_EQ(item->Items()[2]->String(), "(b c d))");
}

TEST(ArrayTest, StoreChainsConstantsAndFunctions) {
  Mappings mappings;
  // Built by hand in the shape a parsed model gives: parameters, sort, body. The as-array case
  // finds it under the name k!0 and reads the ite chain in its body as entries.
  mappings["k!0"] = Parse("(((x!0 (_ BitVec 64))) (Array (_ BitVec 64) (_ BitVec 8)) "
                          "(ite (= x!0 #x0000000000000001) #x41 #x00))");
  struct Case {
    const char* value;
    const char* entries;
  };
  // Where key #x01 is stored twice, the outer #x0b hides the inner #x0a. For boolean bodies, an
  // "or" of equalities lists the true indices over a default of false, and an "and" of negated
  // ones lists the false indices over true. The constant may stand on either side of "=".
  const Case cases[] = {
      {"(store (store ((as const (Array (_ BitVec 64) (_ BitVec 8))) #x00) #x0000000000000001 #x41) "
       "#x0000000000000000 #x42)",
       "#x0000000000000000->#x42 #x0000000000000001->#x41 default=#x00"},
      {"(_ as-array k!0)", "#x0000000000000001->#x41 default=#x00"},
      {"(store (store ((as const (Array (_ BitVec 8) (_ BitVec 8))) #x00) #x01 #x0a) #x01 #x0b)",
       "#x01->#x0b default=#x00"},
      {"((as const (Array (_ BitVec 8) (_ BitVec 8))) #x00)", "default=#x00"},
      {"(lambda ((x String)) (ite (= x \"a\") #x01 (ite (= x \"b\") #x02 (mk #x00))))",
       "\"a\"->#x01 \"b\"->#x02 default=(mk #x00)"},
      {"(store ((as const (Array P Int)) 0) (mk 1) 5)", "(mk 1)->5 default=0"},
      // A boolean array as the set of its true or of its false indices.
      {"(lambda ((x!0 (_ BitVec 32))) (or (= x!0 #x00000400) (= #x00000007 x!0)))",
       "#x00000007->true #x00000400->true default=false"},
      {"(lambda ((x!0 (_ BitVec 32))) (= x!0 #x00000001))", "#x00000001->true default=false"},
      {"(lambda ((x!0 (_ BitVec 32))) (not (= x!0 #x00000002)))", "#x00000002->false default=true"},
      {"(lambda ((x!0 (_ BitVec 32))) (and (not (= x!0 #x00000002)) (not (= x!0 #x00000003))))",
       "#x00000002->false #x00000003->false default=true"},
  };
  for (const auto& c : cases) {
    // With isDynamic set the entry count is not held against the size, so -1 does no harm here.
    AssociativeArray array = SMTLibv2InterpretAssociativeArray(Parse(c.value), true, -1, mappings);
    ASSERT_EQ(array.err, nullptr) << c.value << ": " << base::ErrorText(array.err);
    EXPECT_EQ(Entries(array), c.entries) << c.value;
  }

  struct Bad {
    const char* value;
    base::ErrorPtr err;
  };
  const Bad bad[] = {
      {"()", ErrEmptyArrayItem},
      {"(store x #x01)", ErrArrayStoreItemInvalid},
      {"(store x #x01 #x02)", ErrArrayStoreItemInvalid},
      {"(lambda ((x Int)) 0)", ErrInvalidArrayModel},
      {"(lambda ((x String)))", ErrInvalidLambda},
      {"(lambda ((x String)) (ite (= y \"a\") 1 0))", ErrInvalidArrayModel},
      {"(lambda ((x!0 (_ BitVec 32))) (or (= x!0 #x01) (< x!0 #x05)))", ErrInvalidArrayModel},
      {"(_ as-array k!9)", ErrInvalidArrayModel},
      {"(_ as-array)", ErrInvalidArrayModel},
      {"(select a b)", ErrUnknownCommand},
      {"((as const (Array Int Int)) 0 1)", ErrDefaultArrayItemInvalid},
      {"(store (store ((as const (Array (_ BitVec 8) (_ BitVec 8))) #x00) #x01 #x01) #x02 #x02)",
       ErrItemCountExceedsStaticArraySize},
  };
  for (const auto& c : bad) {
    // All of these run as a fixed array of size 1. Only the last case gets as far as two entries,
    // so it alone fails on the count; the others fail on their form.
    AssociativeArray array = SMTLibv2InterpretAssociativeArray(Parse(c.value), false, 1, mappings);
    EXPECT_TRUE(ContainsError(array.err, c.err)) << c.value << ": " << base::ErrorText(array.err);
  }
  EXPECT_EQ(SMTLibv2InterpretAssociativeArray(Parse("()"), true, 0, mappings).err, ErrEmptyArrayItem);
}

TEST(ArrayTest, ListValues) {
  ItemPtr value = Parse(
      "(store (store ((as const (Array (_ BitVec 64) (_ BitVec 8))) #x00) #x0000000000000001 #x41) "
      "#x0000000000000000 #x42)");
  auto list = SMTLibv2InterpretListValues(value, false, 3, {});
  ASSERT_EQ(list.err, nullptr) << base::ErrorText(list.err);
  ASSERT_EQ(list.value.size(), 3u);
  // Key 0 comes from the outer store and key 1 from the inner one, so position follows the key and
  // not the nesting. Index 2 has no store and takes the default.
  EXPECT_EQ(list.value[0]->Text(), "#x42");
  EXPECT_EQ(list.value[1]->Text(), "#x41");
  EXPECT_EQ(list.value[2]->Text(), "#x00");

  // Keys past the size are ignored for dynamic arrays.
  ItemPtr three = Parse("(store (store (store ((as const (Array (_ BitVec 64) Int)) 0) #x00 1) #x01 2) #x05 3)");
  list = SMTLibv2InterpretListValues(three, true, 2, {});
  ASSERT_EQ(list.err, nullptr);
  // Keys 0 and 1 give the elements 1 and 2, joined as "12"; key 5 lies past the size of 2 and is
  // dropped.
  EXPECT_EQ(list.value[0]->Text() + list.value[1]->Text(), "12");
  // The same value as a fixed array fails, because its three entries exceed the size of 2.
  EXPECT_TRUE(ContainsError(SMTLibv2InterpretListValues(three, false, 2, {}).err, ErrItemCountExceedsStaticArraySize));

  // Only a default: copies of it; no default at all: null elements.
  list = SMTLibv2InterpretListValues(Parse("((as const (Array (_ BitVec 64) Int)) 0)"), false, 3, {});
  ASSERT_EQ(list.err, nullptr);
  for (const auto& item : list.value) EXPECT_EQ(item->Text(), "0");
  // This value has neither stores nor a default, so the list has its full length but holds null
  // pointers. Users of the list must test an element before reading it.
  list = SMTLibv2InterpretListValues(Parse("(as x y)"), true, 2, {});
  ASSERT_EQ(list.err, nullptr);
  EXPECT_EQ(list.value, (std::vector<ItemPtr>{nullptr, nullptr}));

  EXPECT_TRUE(SMTLibv2InterpretListValues(value, false, 0, {}).value.empty());
  EXPECT_TRUE(ContainsError(SMTLibv2InterpretListValues(value, false, -1, {}).err, model::errors::ErrInvalidArraySize));
  EXPECT_EQ(SMTLibv2InterpretListValues(Parse("(store (as x y) #x 1)"), true, 2, {}).err, ErrArrayStoreItemInvalid);
  // The key has 17 hex digits. Its value is only 1, but the width of the literal decides, and 68
  // bits are more than 64.
  EXPECT_TRUE(ContainsError(
      SMTLibv2InterpretListValues(Parse("(store (as x y) #x00000000000000001 1)"), true, 2, {}).err, mathutil::ErrOverflow));
}

TEST(ArrayTest, ListValueKeys) {
  struct Case {
    const char* key;
    int index;  // -1: ignored (at or past the size)
    base::ErrorPtr err;
  };
  // Bit-vector keys are limited by their digits, 16 hex or 64 binary, and decimal keys by their
  // value: 18446744073709551615 is 2^64 - 1 and still fits, one more overflows. Keys count as
  // unsigned, so #xffffffffffffffff is a huge index to ignore and not -1. With a size of 4, #b100
  // is the first index past the end.
  const Case cases[] = {
      {"#x02", 2, nullptr},
      {"#x0000000000000003", 3, nullptr},
      {"#b11", 3, nullptr},
      {"#b0000000000000000000000000000000000000000000000000000000000000001", 1, nullptr},
      {"2", 2, nullptr},
      {"0", 0, nullptr},
      {"#x8000000000000000", -1, nullptr},
      {"#xffffffffffffffff", -1, nullptr},
      {"18446744073709551615", -1, nullptr},
      {"#b100", -1, nullptr},
      {"#x00000000000000001", 0, mathutil::ErrOverflow},
      {"#b00000000000000000000000000000000000000000000000000000000000000001", 0, mathutil::ErrOverflow},
      {"18446744073709551616", 0, mathutil::ErrOverflow},
      {"#b", 0, ErrArrayStoreItemInvalid},
      {"#b102", 0, ErrArrayStoreItemInvalid},
      {"-1", 0, ErrArrayStoreItemInvalid},
      {"\"a\"", 0, ErrArrayStoreItemInvalid},
      {"(mk 1)", 0, ErrArrayStoreItemInvalid},
  };
  for (const auto& c : cases) {
    std::string text = std::string("(store ((as const (Array I Int)) 0) ") + c.key + " 7)";
    auto list = SMTLibv2InterpretListValues(Parse(text), true, 4, {});
    if (c.err != nullptr) {
      EXPECT_TRUE(ContainsError(list.err, c.err)) << c.key << ": " << base::ErrorText(list.err);
      continue;
    }
    ASSERT_EQ(list.err, nullptr) << c.key << ": " << base::ErrorText(list.err);
    std::string got;
    for (const auto& item : list.value) got += item->Text();
    // Four defaults with the stored 7 placed at the expected index: key #b11 gives "0007", and an
    // ignored key leaves "0000".
    std::string want = "0000";
    if (c.index >= 0) want[static_cast<size_t>(c.index)] = '7';
    EXPECT_EQ(got, want) << c.key;
  }

  // A size no list can be made for is refused before anything is allocated.
  auto huge = SMTLibv2InterpretListValues(Parse("((as const (Array I Int)) 0)"), true, int64_t{1} << 40, {});
  // The request is for 2^40 elements, far above ListValuesSizeLimit, which is 2^24.
  EXPECT_TRUE(ContainsError(huge.err, model::errors::ErrTestGenerationOutOfMemoryWithProgramData))
      << base::ErrorText(huge.err);
  EXPECT_TRUE(huge.value.empty());
}

TEST(StringTest, QuotingAndReading) {
  struct Case {
    std::string text;
    std::string literal;
  };
  const Case cases[] = {
      {"a\"b", "\"a\"\"b\""},
      {"\t", "\"\\u0009\""},
      {"\\u", "\"\\u005cu\""},
      {"\\x", "\"\\x\""},
      {"\xC3\xA9", "\"\\u00e9\""},
      {std::string("\0~\x7f", 3), "\"\\u0000~\\u007f\""},
      {"", "\"\""},
  };
  for (const auto& c : cases) {
    auto quoted = SMTLibv2StringFromGo(c.text);
    ASSERT_EQ(quoted.err, nullptr);
    EXPECT_EQ(quoted.value, c.literal);
    // Reads back what was just quoted, so each row checks both directions and the pair must
    // restore the exact bytes.
    auto back = SMTLibv2StringToGo(quoted.value);
    ASSERT_EQ(back.err, nullptr);
    EXPECT_EQ(back.value, c.text);
  }
  EXPECT_EQ(SMTLibv2StringFromGo("\xE2\x82\xAC").err, ErrUnsupportedUnicode);  // U+20AC
  EXPECT_EQ(SMTLibv2StringFromGo("\xFF").err, ErrUnsupportedUnicode);          // invalid byte: U+FFFD

  // The forms the solver prints back.
  const Case read[] = {
      {std::string("a\xC3\xA9\t\\u\0x", 8), "\"a\\u{e9}\\u{9}\\u\\u{0}x\""},
      {"\xF0\x9F\x98\x80", "\"\\u{1f600}\""},
      {"\xEF\xBF\xBD", "\"\\u{d800}\""},
      {"\\u{}\\u{123456}\\u{12\\u12g", "\"\\u{}\\u{123456}\\u{12\\u12g\""},
      {"\\", "\"\\\""},
  };
  for (const auto& c : read) {
    auto text = SMTLibv2StringToGo(c.literal);
    ASSERT_EQ(text.err, nullptr) << c.literal;
    EXPECT_EQ(text.value, c.text) << c.literal;
  }
  // A literal needs both outer quotes, and inner quotes must come in pairs. The last text has
  // three inner quotes: one pair and one left over.
  for (const char* bad : {"", "\"", "abc", "\"a\"b\"", "\"a\"\"\"\""}) {
    EXPECT_EQ(SMTLibv2StringToGo(bad).err, ErrSMTLibv2IllformedString) << bad;
  }
}

}  // namespace
}  // namespace quillmark::parser
