// Tests of the term printer and the builders.
#include "model/smtlib/smtlib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::smtlib {
namespace {

// Checks the text that terms, command lines and query forms produce against hand-written SMT-LIB.
// The indented printer chooses between one line and several by a list's stored width, so several
// layout tests pin the width first and the line breaks after it. Short atoms come from A, and
// AtomOfWidth pads a list to an exact width. No solver runs here, so the expected strings alone
// guard the syntax, and a changed builder form has to be changed here as well.
TermPtr A(const char* s) { return Atom(s); }

// An atom of n bytes.
TermPtr AtomOfWidth(size_t n) { return Atom(std::string(n, 'a')); }

TEST(TermTest, PrintsTheAssertExampleIndented) {
  TermPtr x = A("x_0"), y = A("y_0"), z = A("z_0");
  TermPtr term = List(A("assert"), And({BitVectorSignedLess(x, BitVectorLiteralHex("0000000a")),
                                        BitVectorSignedGreater(y, BitVectorLiteralHex("00000000")),
                                        Equals(z, BitVectorAdd(x, y)), Distinct({x, y})}));
  // The conjunction takes 94 bytes: 2 parentheses, 3 for "and", 4 blanks, and children of 22, 22,
  // 23 and 18. The outer list adds 2 parentheses, "assert" and a blank, which makes 103. Both
  // lists are therefore too wide for one line, while the four comparisons fit.
  EXPECT_EQ(term->width(), 103);
  EXPECT_EQ(term->width(), static_cast<int64_t>(term->StringOneLine().size()));
  const std::string expected =
      "(assert\n"
      "  (and\n"
      "    (bvslt x_0 #x0000000a)\n"
      "    (bvsgt y_0 #x00000000)\n"
      "    (= z_0 (bvadd x_0 y_0))\n"
      "    (distinct x_0 y_0)))";
  EXPECT_EQ(term->String(), expected);
  // Child 0 is the "assert" atom and child 1 the conjunction, so the builder must wrap the same
  // body again and add just the line break.
  EXPECT_EQ(Assert(term->Children()[1]), expected + "\n");
}

TEST(TermTest, WideListWhoseFirstChildIsAListOpensAlone) {
  Terms pairs;
  int n = 0;
  for (const char* name : {"x_0", "y_0", "z_0", "u_0", "v_0"}) {
    // The counter stays at one digit, so each literal keeps eight hex digits and each pair is 16
    // bytes wide.
    pairs.push_back(List(A(name), BitVectorLiteralHex("0000000" + std::to_string(++n))));
  }
  TermPtr term = List(pairs);
  // Five pairs of 16 bytes, 4 blanks between them and 2 parentheses give 86. No atom heads this
  // list, so the opening parenthesis stands on a line of its own.
  EXPECT_EQ(term->width(), 86);
  EXPECT_EQ(term->String(),
            "(\n"
            "  (x_0 #x00000001)\n"
            "  (y_0 #x00000002)\n"
            "  (z_0 #x00000003)\n"
            "  (u_0 #x00000004)\n"
            "  (v_0 #x00000005))");
}

TEST(TermTest, WidthLimitAndAtoms) {
  EXPECT_EQ(List()->width(), 2);
  EXPECT_EQ(List()->String(), "()");
  EXPECT_FALSE(List()->IsAtom());
  EXPECT_TRUE(A("x")->IsAtom());

  // (f <atom>): 2 + 1 + 1 + n bytes.
  TermPtr narrow = List(A("f"), AtomOfWidth(75));
  // One byte more than the narrow list moves the width from 79 to 80. This pins the limit as
  // exclusive: 79 still prints on one line, 80 is broken up.
  TermPtr wide = List(A("f"), AtomOfWidth(76));
  ASSERT_EQ(narrow->width(), 79);
  ASSERT_EQ(wide->width(), 80);
  EXPECT_EQ(narrow->String(), narrow->StringOneLine());
  EXPECT_EQ(wide->String(), "(f\n  " + std::string(76, 'a') + ")");

  // A long atom is never broken; a narrow list inside a wide one stays on one line.
  TermPtr longAtom = AtomOfWidth(120);
  EXPECT_EQ(longAtom->String(), std::string(120, 'a'));
  // The outer list is 100 bytes wide and breaks, but (h x) has 5 and is judged by its own width.
  TermPtr nested = List(A("g"), List(A("h"), A("x")), AtomOfWidth(90));
  EXPECT_EQ(nested->String(), "(g\n  (h x)\n  " + std::string(90, 'a') + ")");

  // Closing parentheses of nested wide lists gather on the last line.
  TermPtr deep = List(A("p"), List(A("q"), AtomOfWidth(85)));
  EXPECT_EQ(deep->String(), "(p\n  (q\n    " + std::string(85, 'a') + "))");
}

// A chain of thousands of nested wide lists (the element stores of a long
// table) is indented down to a fixed depth and printed on one line below it,
// so its text grows with its length, not with the square of its depth.
TEST(TermTest, DeepChainsStayLinear) {
  TermPtr chain = A("base");
  // Each round adds 90 bytes: two parentheses, "store", three blanks and two atoms of 40. The
  // chain ends at 4 + 3000 * 90 = 270004 bytes on one line.
  for (int i = 0; i < 3000; ++i) chain = List(A("store"), chain, AtomOfWidth(40), AtomOfWidth(40));
  const std::string text = chain->String();
  // With every level indented, three child lines per level would need about 27 million blanks in
  // total, far above this bound of 540008 bytes.
  EXPECT_LT(text.size(), 2 * static_cast<size_t>(chain->width()));
  // Down to the limit every level is on its own line, indented by its depth.
  EXPECT_EQ(text.rfind("(store\n", 0), 0U);
  EXPECT_NE(text.find("\n" + std::string(2 * deepestIndentedLevel, ' ') + "(store\n"), std::string::npos);
  // The first list past the limit still gets its own indented line, but its nested lists follow on
  // that same line. The next check makes sure that no line is indented deeper.
  const std::string deeper = "\n" + std::string(2 * (deepestIndentedLevel + 1), ' ') + "(store (store ";
  EXPECT_NE(text.find(deeper), std::string::npos);
  EXPECT_EQ(text.find("\n" + std::string(2 * (deepestIndentedLevel + 2), ' ')), std::string::npos);
  // The same term, all the same.
  std::string flat = text;
  std::string squeezed;
  for (char c : flat) {
    if (c == '\n') c = ' ';
    // Line breaks have just become blanks, so a break and the indentation after it shrink to a
    // single blank. A blank right after an opening parenthesis goes too, since the one-line form
    // has none there.
    if (c == ' ' && !squeezed.empty() && (squeezed.back() == ' ' || squeezed.back() == '(')) continue;
    squeezed += c;
  }
  EXPECT_EQ(squeezed, chain->StringOneLine());
}

TEST(TermTest, CommandsEndWithOneLineBreak) {
  TermPtr x = A("x");
  EXPECT_EQ(CheckSat, "(check-sat)\n");
  EXPECT_EQ(GetModel, "(get-model)\n");
  EXPECT_EQ(AssertSoft(x, 3), "(assert-soft x :weight 3)\n");
  EXPECT_EQ(DeclareConstant(x, TypeBitVector(32)), "(declare-const x (_ BitVec 32))\n");
  EXPECT_EQ(DefineConstant(x, TypeBool, True), "(define-const x Bool true)\n");
  // An empty list prints as "()", which is how a function without parameters is written.
  EXPECT_EQ(DefineFunction(A("f"), List(), TypeBool, False), "(define-fun f () Bool false)\n");
  EXPECT_EQ(DefineFunctionRecursive(A("f"), List(), TypeBool, False), "(define-fun-rec f () Bool false)\n");
  EXPECT_EQ(DefineFunctionsRecursive(List(), List()), "(define-funs-rec () ())\n");
  EXPECT_EQ(DeclareDatatypes(List(), List()), "(declare-datatypes () ())\n");
  EXPECT_EQ(GetValue({x, A("y")}), "(get-value (x y))\n");
  EXPECT_EQ(Minimize(x), "(minimize x)\n");
  EXPECT_EQ(Maximize(x), "(maximize x)\n");
  EXPECT_EQ(SetOption(A(":produce-models"), True), "(set-option :produce-models true)\n");
  EXPECT_EQ(Comment("a comment"), "; a comment\n");
}

TEST(TermTest, BuildersPrintTheirForms) {
  TermPtr x = A("x"), y = A("y"), z = A("z"), s = A("s"), p = A("p");
  // Argument order and rounding modes are the easy things to get wrong here. The prefix and suffix
  // builders take the whole text first but print the candidate first. Addition, division and
  // conversions to floating point carry RNE, conversions to bit-vectors carry RTZ, and fp.rem
  // takes no rounding mode.
  const std::pair<TermPtr, const char*> cases[] = {
      {TypeBitVector(32), "(_ BitVec 32)"},
      {StringHasPrefix(s, p), "(str.prefixof p s)"},
      {StringHasSuffix(s, p), "(str.suffixof p s)"},
      {FloatingPointAddition(x, y), "(fp.add RNE x y)"},
      {FloatingPointDivision(x, y), "(fp.div RNE x y)"},
      {FloatingPointRemainder(x, y), "(fp.rem x y)"},
      {BitVectorExtract(7, 0, x), "((_ extract 7 0) x)"},
      {BitVectorExtendWithSignBit(24, x), "((_ sign_extend 24) x)"},
      {BitVectorExtendWithZero(24, x), "((_ zero_extend 24) x)"},
      {ConvertBitVectorToInt(8, x), "((_ bv2int 8) x)"},
      {ConvertBitVectorToNat(x), "(bv2nat x)"},
      {ConvertIntToBitVector(8, x), "((_ int2bv 8) x)"},
      {ConvertToFloatingPoint(8, 24, x), "((_ to_fp 8 24) RNE x)"},
      {ConvertUnsignedBitVectorToFloatingPoint(11, 53, x), "((_ to_fp_unsigned 11 53) RNE x)"},
      {ConvertFloatingPointToSignedBitVector(32, x), "((_ fp.to_sbv 32) RTZ x)"},
      {ConvertFloatingPointToUnsignedBitVector(32, x), "((_ fp.to_ubv 32) RTZ x)"},
      {AsConstant(TypeArray(TypeBitVector(64), TypeBitVector(8)), A("#x00")),
       "((as const (Array (_ BitVec 64) (_ BitVec 8))) #x00)"},
      {FloatLiteral("0", "01111111", "00000000000000000000000"), "(fp #b0 #b01111111 #b00000000000000000000000)"},
      {BitVectorLiteralBinary("101"), "#b101"},
      {StringLiteral(""), "\"\""},
      {StringLiteral("-"), "\"-\""},
      {If(x, y, z), "(ite x y z)"},
      {Let(List(List(x, y)), z), "(let ((x y)) z)"},
      {And({}), "(and)"},
      {ArrayStore(x, y, z), "(store x y z)"},
      {StringIndexOf(x, y, z), "(str.indexof x y z)"},
      {StringSubstring(x, y, z), "(str.substr x y z)"},
      {BitVectorNegation(x), "(bvneg x)"},
      {ParameterizedConstructors(List(A("T")), List()), "(par (T) ())"},
  };
  for (const auto& [term, text] : cases) {
    EXPECT_EQ(term->StringOneLine(), text);
    // The width is summed while a term is built, apart from printing, so it is compared with the
    // real length for each form.
    EXPECT_EQ(term->width(), static_cast<int64_t>(std::string(text).size())) << text;
  }
}

TEST(TermTest, SharedTermsAndRejectedInput) {
  // Comparing two TermPtr values compares addresses, so these checks demand the shared object
  // itself and not merely a term with equal text.
  EXPECT_EQ(BooleanLiteral(true), True);
  EXPECT_EQ(BooleanLiteral(false), False);
  EXPECT_EQ(TypeFloat(32), TypeFloat32);
  EXPECT_EQ(TypeFloat(128), TypeFloat128);
  // The error inside the failure has to be inspected, which a plain EXPECT_THROW would not do.
  // FAIL ends the test when nothing is raised.
  try {
    (void)TypeFloat(80);
    FAIL() << "no raise";
  } catch (const base::InternalFailure& failure) {
    EXPECT_TRUE(errors::ContainsError(failure.error(), errors::ErrUnsupportedDataType));
  }
  try {
    (void)GetValue({});
    FAIL() << "no raise";
  } catch (const base::InternalFailure& failure) {
    EXPECT_TRUE(errors::ContainsError(failure.error(), errors::ErrUnsupportedOperand));
  }
}

TEST(TermTest, NamesFromTheAnalysedCodeCannotChangeTheScript) {
  EXPECT_EQ(Symbol("@Tmain.Point")->Value(), "@Tmain.Point");
  EXPECT_EQ(Symbol("x_0")->Value(), "x_0");
  EXPECT_EQ(Symbol("a,b")->Value(), "|a,b|");
  // Between bars, blanks and parentheses are part of the symbol, so this name stays one token and
  // cannot close the command around it.
  EXPECT_EQ(Symbol("x) (assert false")->Value(), "|x) (assert false|");
  EXPECT_EQ(Symbol("0x")->Value(), "|0x|");
  // The letter outside ASCII is not in the simple set, so the name is quoted, with its bytes
  // unchanged.
  EXPECT_EQ(Symbol("naïve")->Value(), "|naïve|");
  for (const char* bad : {"", "a|b", "a\\b"}) {
    EXPECT_THROW((void)Symbol(bad), base::InternalFailure) << bad;
  }
  // Each line break character becomes one blank, so "\r\n" leaves two blanks before "end".
  EXPECT_EQ(Comment("line one\n(assert false)\r\nend"), "; line one (assert false)  end\n");
}

// Queries that differ in the names of their own constants alone share one
// form; a change of structure, of a constant of the prelude's or of a
// literal's text does not.
TEST(TermTest, FormsAreEqualUpToDeclaredNames) {
  // Here x_3 occurs both as a declared name and inside a string literal. Only the name may be
  // replaced; the doubled quotes keep the literal open up to its real end.
  const std::string first =
      "(declare-fun f ((_ BitVec 8)) Bool)\n(declare-const x_3 (_ BitVec 32))\n(declare-const |y 2| String)\n"
      "; path 7f00\n(assert (and (bvslt x_3 #x00000005) (= |y 2| \"x_3 \"\"q\"\"\") (f ((_ extract 7 0) x_3))))\n"
      "(check-sat)\n";
  // Apart from the new names, this text drops the comment, changes the layout and writes x_9
  // between bars in one place. Bars do not make a different symbol, so the form must stay the
  // same. The string literal still says x_3.
  const std::string renamed =
      "(declare-fun f ((_ BitVec 8)) Bool)\n(declare-const x_9 (_ BitVec 32))\n(declare-const y_1 String)\n"
      "(assert\n  (and\n    (bvslt |x_9| #x00000005)\n    (= y_1 \"x_3 \"\"q\"\"\")\n    (f ((_ extract 7 0) x_9))))\n"
      "(check-sat)\n";
  EXPECT_EQ(FormUpToDeclaredNames(first), FormUpToDeclaredNames(renamed));
  struct Case {
    const char* name;
    std::string from, to;
  };
  // Each case changes one place in the first query. In the last one, the third declared name gives
  // way to the second while both declarations remain, so only the use differs.
  const std::vector<Case> different = {
      {"a literal", "#x00000005", "#x00000006"},
      {"a text", "\"x_3 \"\"q\"\"\"", "\"x_4 \"\"q\"\"\""},
      {"an operator", "bvslt", "bvsle"},
      {"two names made one", "(= |y 2|", "(= x_3"},
  };
  for (const auto& c : different) {
    SCOPED_TRACE(c.name);
    std::string changed = first;
    const auto at = changed.find(c.from);
    // A pattern that is not found must stop the test here, because replace would throw on npos.
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, c.from.size(), c.to);
    EXPECT_NE(FormUpToDeclaredNames(first), FormUpToDeclaredNames(changed));
  }
  // The names declared second and first swapped: the order tells them apart.
  EXPECT_NE(FormUpToDeclaredNames("(declare-const a Int)(declare-const b Int)(assert (< a b))"),
            FormUpToDeclaredNames("(declare-const a Int)(declare-const b Int)(assert (< b a))"));
}

}  // namespace
}  // namespace quillmark::model::smtlib
