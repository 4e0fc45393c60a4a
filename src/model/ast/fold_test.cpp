// Constant folding: the fold table of operators, the tree driver, string
// index/slice/length folding in both string encodings, and the cast table.
#include <gtest/gtest.h>

#include "model/ast/fold.h"
#include "model/ast/kinds.h"
#include "model/ast/operators.h"
#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {
namespace {

using testing::Bin;
using testing::Ident;
using testing::Lit;
using testing::Un;

// The default type counts positions in bytes, as Go does; a row about Java strings passes
// TypeString32WithUCS2 instead, which counts UTF-16 units.
std::shared_ptr<Literal> Str(std::string v, TypePrimitivePtr t = TypeString64WithUTF8) { return Lit(std::move(v), t); }

// The single problem's message and severity, or "" when there is none.
std::string ProblemOf(const Evaluation& e) {
  // The size check below does not end the function: with two problems the test is marked failed,
  // and the text of the first is still returned for the caller's comparison.
  if (e.problems.empty()) return "";
  EXPECT_EQ(e.problems.size(), 1u);
  // An entry of another error type gives a text that no row expects, so it shows up as a failed
  // comparison instead of a null dereference.
  auto p = std::dynamic_pointer_cast<const errors::Problem>(e.problems[0]);
  if (p == nullptr) return "not a problem";
  // The severity is appended as its number, as in "divide by zero/3". In these tables 3 goes with
  // faults such as overflow or a bad index, and 4 with the milder cast overflow.
  return p->Text + "/" + std::to_string(p->Severity.value);
}

// One row for a node that is evaluated by itself. The text fields are bare pointers, so a string
// built at run time must outlive the table that points to it.
struct FoldCase {
  const char* name;
  ExpressionPtr expr;
  const char* value;        // the folded literal's value, "" when nothing folds
  TypePrimitivePtr type;    // the folded literal's type (null: not checked)
  const char* problem;      // "message/severity" or ""
};

// Calls each node's own Evaluate without the tree driver, so operands are given as leaves. Wrapped
// results keep the low bits of the type: uint8 200 + 100 = 300, and 300 - 256 = 44; int8 -128 / -1
// = 128, which wraps back to -128. A wrapped result comes with both a value and a problem, a
// division by zero with a problem alone.
TEST(Fold, OperatorTable) {
  // These two strings stay alive through the whole test because the rows keep the pointers that
  // c_str() gives.
  const std::string overflowAdd = std::string(errors::RuntimeExceptionOverflowAddition) + "/3";
  const std::string divZero = std::string(errors::RuntimeExceptionDivideByZero) + "/3";
  // Worked rows for the unary operators: -5 in uint8 is 256 - 5 = 251 and counts as overflow,
  // while -0 stays 0 without a problem. ~15 in uint8 is 255 - 15 = 240, and ~0 is -1 in a signed
  // type but the maximum in an unsigned one.
  const FoldCase cases[] = {
      {"int32 max + 1 wraps", Bin("+", Lit("2147483647", TypeInteger32), Lit("1", TypeInteger32)), "-2147483648",
       TypeInteger32, overflowAdd.c_str()},
      {"uint8 200 + 100 wraps", Bin("+", Lit("200", TypeIntegerUnsigned8), Lit("100", TypeIntegerUnsigned8)), "44",
       TypeIntegerUnsigned8, overflowAdd.c_str()},
      {"-7 / 2 truncates", Bin("/", Lit("-7", TypeInteger32), Lit("2", TypeInteger32)), "-3", TypeInteger32, ""},
      {"7 / 0", Bin("/", Lit("7", TypeInteger32), Lit("0", TypeInteger32)), "", nullptr, divZero.c_str()},
      {"x / 0", Bin("/", Ident("x"), Lit("0", TypeInteger32)), "", nullptr, divZero.c_str()},
      {"int8 -128 / -1 wraps", Bin("/", Lit("-128", TypeInteger8), Lit("-1", TypeInteger8)), "-128", TypeInteger8,
       "overflow of division/3"},
      {"3 - 5 int8", Bin("-", Lit("3", TypeInteger8), Lit("5", TypeInteger8)), "-2", TypeInteger8, ""},
      {"uint8 16 * 16 wraps", Bin("*", Lit("16", TypeIntegerUnsigned8), Lit("16", TypeIntegerUnsigned8)), "0",
       TypeIntegerUnsigned8, "overflow of multiplication/3"},
      {"12 & 10", Bin("&", Lit("12"), Lit("10")), "8", nullptr, ""},
      {"-1 ^ 1", Bin("^", Lit("-1"), Lit("1")), "-2", nullptr, ""},
      {"1 < 2", Bin("<", Lit("1"), Lit("2")), "true", TypeBoolean, ""},
      {"2 == 3", Bin("==", Lit("2"), Lit("3")), "false", TypeBoolean, ""},
      {"floats do not compare", Bin("==", Lit("1.0", TypeFloat64), Lit("1.0", TypeFloat64)), "", nullptr, ""},
      {"strings do not compare", Bin("==", Str("a"), Str("a")), "", nullptr, ""},
      {"true && false", Bin("&&", Lit("true", TypeBoolean), Lit("false", TypeBoolean)), "false", TypeBoolean, ""},
      {"false || true", Bin("||", Lit("false", TypeBoolean), Lit("true", TypeBoolean)), "true", TypeBoolean, ""},
      {"bool ^ is exclusive or", Bin("^", Lit("true", TypeBoolean), Lit("true", TypeBoolean)), "false", TypeBoolean,
       ""},
      {"ab + c", Bin("+", Str("ab"), Str("c")), "abc", TypeString64WithUTF8, ""},
      {"'a' + 1", Bin("+", Lit("'a'", TypeCharacterUnsigned8), Lit("1")), "'b'", TypeCharacterUnsigned8, ""},
      {"shift, mod, rem do not fold", Bin("<<", Lit("1"), Lit("2")), "", nullptr, ""},
      {"mod", Bin("mod", Lit("7"), Lit("2")), "", nullptr, ""},
      {"rem", Bin("rem", Lit("7"), Lit("2")), "", nullptr, ""},
      {"-uint8 5 wraps", Un("-", Lit("5", TypeIntegerUnsigned8)), "251", TypeIntegerUnsigned8,
       "overflow of negation/3"},
      {"-uint8 0", Un("-", Lit("0", TypeIntegerUnsigned8)), "0", TypeIntegerUnsigned8, ""},
      {"~uint64 0", Un("~", Lit("0", TypeIntegerUnsigned64)), "18446744073709551615", TypeIntegerUnsigned64, ""},
      {"~uint8 15", Un("~", Lit("15", TypeIntegerUnsigned8)), "240", TypeIntegerUnsigned8, ""},
      {"~int32 0", Un("~", Lit("0", TypeInteger32)), "-1", TypeInteger32, ""},
      {"!false", Un("!", Lit("false", TypeBoolean)), "true", TypeBoolean, ""},
      // A Go text holds one character per byte: "é" is U+00C3 U+00A9, four
      // bytes of UTF-8 in the model's text; "€" three such characters.
      {"len Go string counts bytes", Un("len", Str("\xc3\x83\xc2\xa9")), "2", TypeInteger64, ""},
      {"len Go euro sign", Un("len", Str("\xc3\xa2\xc2\x82\xc2\xac")), "3", TypeInteger64, ""},
      {"len Java string counts UTF-16 units", Un("len", Str("\xc3\xa9", TypeString32WithUCS2)), "1", TypeInteger32, ""},
      {"len Java surrogate pair", Un("len", Str("a\xf0\x9f\x98\x80", TypeString32WithUCS2)), "3", TypeInteger32, ""},
      {"len abc", Un("len", Str("abc")), "3", TypeInteger64, ""},
  };
  // One scope serves all rows. Nothing here binds x in it, and x / 0 is still reported, since the
  // zero divisor alone decides that.
  Scope scope = NewScope();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Evaluate belongs to the Evaluable interface, not to the ExpressionPtr the row holds. The
    // cast result is used unchecked, so a new row must hold a node that implements it.
    Evaluation e = dynamic_cast<Evaluable*>(c.expr.get())->Evaluate(scope);
    // An ASSERT leaves the whole test, so rows after a failing one do not run; the EXPECT checks
    // let the loop go on.
    ASSERT_EQ(e.err, nullptr);
    // Compared before the test for an empty value, so that rows which fold nothing, such as 7 / 0,
    // still have their problem checked.
    EXPECT_EQ(ProblemOf(e), c.problem);
    // An empty text stands for "no replacement", so this table cannot express a fold to the empty
    // string; the slice table uses nullptr for that reason.
    if (std::string(c.value).empty()) {
      EXPECT_EQ(e.value, nullptr);
      continue;
    }
    // Gives null both for a missing value and for a replacement that is no literal; the assertion
    // below catches either.
    auto lit = std::dynamic_pointer_cast<Literal>(e.value);
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(lit->Value, c.value);
    if (c.type != nullptr) {
      // Compares the types by content, with 0 for equal, so a type node at another address would
      // pass too.
      EXPECT_EQ(CompareNodes(lit->Type, c.type), 0);
    }
  }
}

// EXPECT_EQ on shared pointers compares addresses, so this pins down node identity: comparisons
// and boolean operators return the shared constants. Changing a folded node in place would
// therefore change it for every other holder.
TEST(Fold, SharedConstantsAndIdentity) {
  Scope scope = NewScope();
  EXPECT_EQ(Bin("<", Lit("1"), Lit("2"))->Evaluate(scope).value, defaultConstantTrue);
  EXPECT_EQ(Bin("&&", Lit("true", TypeBoolean), Lit("false", TypeBoolean))->Evaluate(scope).value,
            defaultConstantFalse);
  // Unary plus makes no new literal; its operand comes back as the very same node.
  auto x = Lit("5");
  EXPECT_EQ(Un("+", x)->Evaluate(scope).value, x);
}

// Two layers are expected: reading "abc" as an integer gives an InternalError around
// ErrInvalidEncodingForData, and the comparison wraps that in a second one. Code that looks for
// the cause has to unwrap twice.
TEST(Fold, MalformedLiteralInComparisonIsNestedInternalError) {
  Scope scope = NewScope();
  Evaluation e = Bin("<", Lit("abc"), Lit("2"))->Evaluate(scope);
  ASSERT_NE(e.err, nullptr);
  auto outer = std::dynamic_pointer_cast<const errors::InternalError>(e.err);
  ASSERT_NE(outer, nullptr);
  auto inner = std::dynamic_pointer_cast<const errors::InternalError>(outer->Err());
  ASSERT_NE(inner, nullptr);
  // Compares with the shared error object itself, so the innermost cause must be that object and
  // not a copy with the same text.
  EXPECT_EQ(inner->Err(), errors::ErrInvalidEncodingForData);
}

// Uses the free function Evaluate, which walks the tree, where the table tests call a single
// node's member. The order matters: 2 * 3 must become 6 before 1 + 6 can fold to 7.
TEST(Fold, DriverFoldsNestedExpressionsBottomUp) {
  Scope scope = NewScope();
  // 1 + 2 * 3 folds to 7 in one run.
  auto nested = Bin("+", Lit("1"), Bin("*", Lit("2"), Lit("3")));
  Evaluation e = Evaluate(scope, nested);
  ASSERT_EQ(e.err, nullptr);
  auto lit = std::dynamic_pointer_cast<Literal>(e.value);
  ASSERT_NE(lit, nullptr);
  EXPECT_EQ(lit->Value, "7");
  EXPECT_TRUE(e.problems.empty());

  // Nothing foldable: no replacement, no problems.
  Evaluation none = Evaluate(scope, Bin("+", Ident("a"), Ident("b")));
  EXPECT_EQ(none.value, nullptr);
  EXPECT_TRUE(none.problems.empty());

  // A non-foldable root over a foldable child comes back as a new root over
  // the folded child; the expression handed in stays as it was.
  auto root = Bin("+", Ident("a"), Bin("-", Lit("5"), Lit("2")));
  // 5 - 2 folds to 3, but a has no value, so the sum itself stays. The non-null value here means
  // "something below changed", not "the root became a literal".
  Evaluation changed = Evaluate(scope, root);
  ASSERT_NE(changed.value, nullptr);
  EXPECT_NE(changed.value, root);
  EXPECT_EQ(changed.value->String(), "+(a, 3)");
  // The input may be shared with other trees, so folding must build new nodes along the changed
  // path and leave the old ones alone.
  EXPECT_EQ(root->String(), "+(a, -(5, 2))");

  // Problems come up from below; x / 0 stays as it is.
  auto division = Bin("/", Ident("x"), Bin("-", Lit("1"), Lit("1")));
  // 1 - 1 becomes 0 first, and only then does the division see a zero divisor. The result thus
  // carries both a rebuilt tree and a problem, with no error.
  Evaluation withProblem = Evaluate(scope, division);
  EXPECT_EQ(withProblem.err, nullptr);
  ASSERT_NE(withProblem.value, nullptr);
  EXPECT_EQ(withProblem.value->String(), "/(x, 0)");
  EXPECT_EQ(ProblemOf(withProblem), "divide by zero/3");
}

// Builds a bare index node, with just the two fields that the fold is tested on.
std::shared_ptr<ExpressionIndex> Index(ExpressionPtr element, ExpressionPtr index) {
  auto n = std::make_shared<ExpressionIndex>();
  n->Element = std::move(element);
  n->Index = std::move(index);
  return n;
}
// Both bounds are set here; slices with an omitted bound are not covered by these tests.
std::shared_ptr<ExpressionSlice> Slice(ExpressionPtr element, ExpressionPtr begin, ExpressionPtr end) {
  auto n = std::make_shared<ExpressionSlice>();
  n->Element = std::move(element);
  n->Begin = std::move(begin);
  n->End = std::move(end);
  return n;
}

// Positions follow the string's type: é is one unit in the UCS-2 type, so index 1 is already out
// of range, while the four-byte text for Go's "é" holds two positions, 0 and 1. A bad index yields
// a problem and no value.
TEST(Fold, StringIndex) {
  Scope scope = NewScope();
  // The index is kept as text because it becomes the literal's decimal value, which also allows
  // -1.
  struct Case {
    ExpressionPtr element;
    const char* index;
    const char* value;  // "" when nothing folds
    bool outOfRange;
  } cases[] = {
      {Str("abc"), "0", "'a'", false},
      {Str("\tx"), "1", "'x'", false},
      {Str("\tx"), "0", "'\\t'", false},
      {Str("abc"), "3", "", true},
      {Str("abc"), "-1", "", true},
      {Str("\xc3\xa9", TypeString32WithUCS2), "0", "'\xc3\xa9'", false},  // Java: the character é
      {Str("\xc3\xa9", TypeString32WithUCS2), "1", "", true},
      {Str("\xc3\x83\xc2\xa9"), "1", "'\xc2\xa9'", false},  // Go "é": the second byte, 0xa9 (©)
      {Str("\xc3\x83\xc2\xa9"), "2", "", true},
      {Ident("s"), "0", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.element->String()) + "[" + c.index + "]");
    Evaluation e = Index(c.element, Lit(c.index))->Evaluate(scope);
    ASSERT_EQ(e.err, nullptr);
    // A row that does not fold need not have a problem: for the identifier s the length is
    // unknown, so nothing can be reported.
    EXPECT_EQ(ProblemOf(e), c.outOfRange ? "index out of range/3" : "");
    if (std::string(c.value).empty()) {
      EXPECT_EQ(e.value, nullptr);
      continue;
    }
    auto lit = std::dynamic_pointer_cast<Literal>(e.value);
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(lit->Value, c.value);
    // The result has this one character type for both string encodings, also for the Java rows,
    // and it must be the shared type object.
    EXPECT_EQ(lit->Type, TypeCharacterUnsigned8);
  }
  // A char index and a non-literal index fold nothing.
  EXPECT_EQ(Index(Str("abc"), Lit("'a'", TypeCharacterUnsigned8))->Evaluate(scope).value, nullptr);
  EXPECT_EQ(Index(Str("abc"), Ident("i"))->Evaluate(scope).value, nullptr);
}

// Slices are half-open, so [1:3] of "abcde" is "bc" and [5:5] is a valid empty slice. Bounds that
// are negative, reversed or too large fold nothing and, unlike a bad index, report no problem.
TEST(Fold, StringSlice) {
  Scope scope = NewScope();
  // The emoji takes two UTF-16 units. [0:1] would cut it in half, which UTF-8 cannot hold, so
  // nothing folds; [1:3] after the leading a takes both halves and folds.
  struct Case {
    TypePrimitivePtr type;
    const char* value;
    const char* begin;
    const char* end;
    const char* folded;  // nullptr when nothing folds
  } cases[] = {
      {TypeString64WithUTF8, "abcde", "1", "3", "bc"},
      {TypeString64WithUTF8, "abcde", "1", "9", nullptr},
      {TypeString64WithUTF8, "abcde", "-1", "2", nullptr},
      {TypeString64WithUTF8, "abcde", "3", "2", nullptr},
      {TypeString64WithUTF8, "abcde", "5", "5", ""},
      // Go "éa" (bytes c3 a9 61): positions count the bytes.
      {TypeString64WithUTF8, "\xc3\x83\xc2\xa9\x61", "1", "3", "\xc2\xa9\x61"},
      {TypeString64WithUTF8, "\xc3\x83\xc2\xa9\x61", "3", "3", ""},
      {TypeString64WithUTF8, "\xc3\x83\xc2\xa9\x61", "2", "4", nullptr},
      {TypeString32WithUCS2, "\xc3\xa9x", "1", "2", "x"},
      {TypeString32WithUCS2, "\xf0\x9f\x98\x80", "0", "1", nullptr},  // half a surrogate pair
      {TypeString32WithUCS2, "a\xf0\x9f\x98\x80", "1", "3", "\xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + "[" + c.begin + ":" + c.end + "]");
    auto s = Str(c.value, c.type);
    Evaluation e = Slice(s, Lit(c.begin), Lit(c.end))->Evaluate(scope);
    ASSERT_EQ(e.err, nullptr);
    EXPECT_TRUE(e.problems.empty());
    // Tests the pointer and not the text, because "" is a real result here, as for [5:5].
    if (c.folded == nullptr) {
      EXPECT_EQ(e.value, nullptr);
      continue;
    }
    auto lit = std::dynamic_pointer_cast<Literal>(e.value);
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(lit->Value, c.folded);
    // The slice keeps the operand's own type object, and with it the way its positions are
    // counted.
    EXPECT_EQ(lit->Type, c.type);
  }
}

// Type is the target of the cast; the source type is taken from the literal in x.
std::shared_ptr<ExpressionCast> Cast(ExpressionPtr x, TypePtr t) {
  auto n = std::make_shared<ExpressionCast>();
  n->X = std::move(x);
  n->Type = std::move(t);
  return n;
}

// A value that does not fit is reduced to the target's width and reported: 300 - 256 = 44, -1 +
// 2^32 = 4294967295, 200 - 256 = -56. Casts between integers and characters change just the
// spelling, 97 to 'a' and back, and casts from or to a float fold nothing.
TEST(Fold, CastTable) {
  Scope scope = NewScope();
  struct Case {
    const char* value;
    TypePrimitivePtr from;
    TypePrimitivePtr into;
    const char* folded;  // nullptr when nothing folds
    bool warning;
  } cases[] = {
      {"5", TypeInteger32, TypeInteger64, "5", false},
      {"300", TypeInteger32, TypeInteger8, "44", true},
      {"100", TypeInteger32, TypeInteger8, "100", false},
      {"-1", TypeInteger32, TypeIntegerUnsigned32, "4294967295", true},
      {"200", TypeIntegerUnsigned8, TypeInteger8, "-56", true},
      {"97", TypeInteger32, TypeCharacterUnsigned8, "'a'", false},
      {"'a'", TypeCharacterUnsigned8, TypeInteger32, "97", false},
      {"1.5", TypeFloat64, TypeInteger32, nullptr, false},
      {"5", TypeInteger32, TypeFloat64, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " to " + c.into->String());
    Evaluation e = Cast(Lit(c.value, c.from), c.into)->Evaluate(scope);
    ASSERT_EQ(e.err, nullptr);
    // Cast overflow has severity 4, where the arithmetic overflows above have 3, since the two are
    // reported as different kinds of finding.
    EXPECT_EQ(ProblemOf(e), c.warning ? "overflow of cast/4" : "");
    if (c.folded == nullptr) {
      EXPECT_EQ(e.value, nullptr);
      continue;
    }
    auto lit = std::dynamic_pointer_cast<Literal>(e.value);
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(lit->Value, c.folded);
    EXPECT_EQ(lit->Type, c.into);
  }
  // A same-type cast returns the very same literal node.
  auto five = Lit("5", TypeInteger32);
  // Compares addresses: with nothing to convert, no new literal is made.
  EXPECT_EQ(Cast(five, TypeInteger32)->Evaluate(scope).value, five);
}

// A character holds every code unit of its width, also those that are no
// code point: surrogate halves ('\ud800') and 32-bit values past U+10FFFF.
TEST(Fold, CharactersHoldEveryCodeUnit) {
  Scope scope = NewScope();
  const std::string overflowAdd = std::string(errors::RuntimeExceptionOverflowAddition) + "/3";
  const auto char16 = TypeCharacterUnsigned16;
  const FoldCase cases[] = {
      {"(char)0xD800", Cast(Lit("55296", TypeInteger32), char16), "'\\ud800'", char16, ""},
      {"(char)0xDFFF", Cast(Lit("57343", TypeInteger32), char16), "'\\udfff'", char16, ""},
      {"(char)0x10000 wraps", Cast(Lit("65536", TypeInteger32), char16), "0", char16, "overflow of cast/4"},
      {"55295 + 1", Bin("+", Lit("55295", char16), Lit("1", char16)), "'\\ud800'", char16, ""},
      {"'\\uD800' + 1 reads either case", Bin("+", Lit("'\\uD800'", char16), Lit("1", char16)), "'\\ud801'", char16,
       ""},
      {"'\\udfff' + 1 leaves the surrogates", Bin("+", Lit("'\\udfff'", char16), Lit("1", char16)), "57344", char16,
       ""},
      {"65535 + 1 wraps", Bin("+", Lit("65535", char16), Lit("1", char16)), "0", char16, overflowAdd.c_str()},
      {"'\\ud800' == 55296", Bin("==", Lit("'\\ud800'", char16), Lit("55296", char16)), "true", TypeBoolean, ""},
      {"char32 past U+10FFFF", Bin("+", Lit("1114111", TypeCharacter32), Lit("1", TypeCharacter32)), "1114112",
       TypeCharacter32, ""},
      {"char32 max + 1 wraps", Bin("+", Lit("2147483647", TypeCharacter32), Lit("1", TypeCharacter32)), "-2147483648",
       TypeCharacter32, overflowAdd.c_str()},
  };
  // There is no branch for an empty value, as each row of this table folds to a literal.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Evaluation e = dynamic_cast<Evaluable*>(c.expr.get())->Evaluate(scope);
    ASSERT_EQ(e.err, nullptr) << base::ErrorText(e.err);
    EXPECT_EQ(ProblemOf(e), c.problem);
    auto lit = std::dynamic_pointer_cast<Literal>(e.value);
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(lit->Value, c.value);
    EXPECT_EQ(CompareNodes(lit->Type, c.type), 0);
    // The == row gives a boolean and is skipped. For the others, Verify must accept the spelling
    // that folding produced, including escapes and negative decimals, or a folded tree would fail
    // verification later.
    if (lit->Type->Kind == TypePrimitiveKind::Char) {
      EXPECT_EQ(lit->Verify(scope), nullptr) << lit->Value;
    }
  }
  // The maxima use the same spelling rules: 255 is the quoted character U+00FF, two bytes in
  // UTF-8, while 65535 and 2147483647 are plain decimal.
  const std::vector<std::pair<TypePrimitivePtr, std::string>> maxima = {
      {TypeCharacter32, "2147483647"}, {TypeCharacterUnsigned16, "65535"}, {TypeCharacterUnsigned8, "'\xc3\xbf'"}};
  for (const auto& [type, max] : maxima) {
    auto r = type->MaxValue();
    // Must come before the two checks below, which dereference the value.
    ASSERT_EQ(r.err, nullptr) << type->String();
    EXPECT_EQ(r.value->Value, max);
    EXPECT_EQ(r.value->Type, type);
  }
}

// Conversion to a string turns the integer 42 into its decimal text "42", typed as the requested
// string type. Character and boolean literals are left unfolded.
TEST(Fold, Convert) {
  Scope scope = NewScope();
  auto convert = [](ExpressionPtr x, TypePtr t) {
    auto n = std::make_shared<ExpressionConvert>();
    n->X = std::move(x);
    n->Type = std::move(t);
    return n;
  };
  auto e = convert(Lit("42", TypeInteger32), TypeString32WithUCS2)->Evaluate(scope);
  ASSERT_EQ(e.err, nullptr);
  auto lit = std::dynamic_pointer_cast<Literal>(e.value);
  ASSERT_NE(lit, nullptr);
  EXPECT_EQ(lit->Value, "42");
  EXPECT_EQ(lit->Type, TypeString32WithUCS2);
  EXPECT_EQ(convert(Lit("'a'", TypeCharacterUnsigned8), TypeString32WithUCS2)->Evaluate(scope).value, nullptr);
  // No value means that the conversion stays in the tree as it is.
  EXPECT_EQ(convert(Lit("true", TypeBoolean), TypeString32WithUCS2)->Evaluate(scope).value, nullptr);
}

}  // namespace
}  // namespace quillmark::model::ast
