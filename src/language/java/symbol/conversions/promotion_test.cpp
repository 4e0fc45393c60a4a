// Numeric promotion, reference widening, unboxing of operands and the
// conditional operator, as model texts of the conversion pass on small trees
// built on the java/lang fixture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "language/java/symbol/conversion_fixture_test.h"
#include "language/java/symbol/conversions/conversions.h"
#include "model/ast/builders.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"

namespace quillmark::language::java::symbol {
namespace {

using testing::boxing;
using testing::ConversionTest;
using testing::Field;
using testing::id;
using testing::lit;
using testing::PointerToClass;
using B = mast::ExpressionBinaryOperatorKind;

// Runs the conversion pass over small hand-built expression trees and checks the casts, unboxing
// and boxing it adds by comparing printed text. The fixture puts extra variables into the scope
// its base class prepares, so trees can name their operands by identifier. Binary operators, array
// indexes and lengths, and conditionals each have a table of operands with the text wanted
// afterwards, while the last test looks for failures instead of a fixed text. The pass either
// returns a replacement or changes the children of the node it was given, and the tests read
// whichever applies. The constants below are the type texts that the wanted casts are put together
// from.
const std::string kInt = "primitive(int, 32, false)";
// The name part is int for the 16, 32 and 64 bit types alike, so only the bit count tells a short
// from an int or a long.
const std::string kShort = "primitive(int, 16, false)";
const std::string kLong = "primitive(int, 64, false)";
const std::string kFloat = "primitive(float, 32, false)";
const std::string kDouble = "primitive(float, 64, false)";

// Joins text and builds no node: cast("i", kLong) gives cast(i, primitive(int, 64, false)). The
// first argument may itself be a printed expression such as select(m, value), which is how the
// tables write an unboxing followed by a widening.
std::string cast(const std::string& x, const std::string& type) { return "cast(" + x + ", " + type + ")"; }

// Adds the narrow, floating, boxed and generic variables that the tables need. Names used in the
// tables but not added here, such as i, l, c, d, boxedBool, base, derived and task, have to come
// from the base fixture.
class PromotionTest : public ConversionTest {
 protected:
  void SetUp() override {
    // Has to run first, because the loop below already adds to the scope behind t_.
    ConversionTest::SetUp();
    // m and n are two Integer variables, so rows that compare or assign boxes can have a different
    // operand on each side. str points to the String class while s has the model's own string
    // type; the rows for == depend on that difference, as str == "a" is refused and s == "a" is
    // kept as a plain comparison.
    for (auto [name, type] : std::vector<std::pair<std::string, mast::TypePtr>>{
             {"b", mast::TypeInteger8},
             {"b2", mast::TypeInteger8},
             {"sh", mast::TypeInteger16},
             {"f", mast::TypeFloat32},
             {"flag", mast::TypeBoolean},
             {"m", PointerToClass("java/lang/Integer")},
             {"n", PointerToClass("java/lang/Integer")},
             {"boxedByte", PointerToClass("java/lang/Byte")},
             {"boxedShort", PointerToClass("java/lang/Short")},
             {"boxedLong", PointerToClass("java/lang/Long")},
             {"str", PointerToClass("java/lang/String")},
             {"s", mast::TypeString32WithUCS2},
             {"obj", PointerToClass("java/lang/Object")},
         }) {
      t_->Scope->Add(name, Field(name, type));
    }
    // A type parameter bounded by Object. The row T == Object expects no cast on either side,
    // whereas Integer == Object expects the Integer pointer to be cast to Object.
    auto parameter = std::make_shared<mast::TypeGenericParameter>();
    parameter->Name = "T";
    parameter->Extends = PointerToClass("java/lang/Object");
    t_->Scope->Add("tp", Field("tp", parameter));
  }

  // Moves the three parts into the new node and returns it as a general expression, so it can
  // stand in a table beside the results of other builders. A caller that wants to read the
  // branches back has to cast it down again.
  static mast::ExpressionPtr conditional(mast::ExpressionPtr condition, mast::ExpressionPtr then,
                                         mast::ExpressionPtr otherwise) {
    auto c = std::make_shared<mast::ExpressionConditional>();
    c->Condition = std::move(condition);
    c->Then = std::move(then);
    c->Else = std::move(otherwise);
    return c;
  }
};

// Arithmetic brings both sides to a common type that is at least int, so even byte + byte gets two
// casts. A comparison of two operands with the same narrow type is left alone: b < b2 has no cast,
// but b < sh casts both sides to int.
TEST_F(PromotionTest, BinaryOperands) {
  // The wanted text is the whole printed node, or the error text where the pass is expected to
  // refuse the operator, so one comparison serves both kinds of row.
  struct Case {
    std::string name;
    B op;
    mast::ExpressionPtr x;
    mast::ExpressionPtr y;
    std::string want;
  };
  // A shift converts its count to the promoted type of the left operand and masks it with that
  // type's width less one, 31 for int and 63 for long. A constant count already in range gets no
  // mask: i << 2 stays as it is, i << 33 becomes 33 & 31, which is 1, and l << 33 needs just the
  // cast to long because 33 is below 64.
  const std::vector<Case> cases = {
      {"byte + byte", B::Add, id("b"), id("b2"), "+(" + cast("b", kInt) + ", " + cast("b2", kInt) + ")"},
      {"byte < byte", B::Less, id("b"), id("b2"), "<(b, b2)"},
      {"byte << byte", B::ShiftLeft, id("b"), id("b2"), "<<(" + cast("b", kInt) + ", &(" + cast("b2", kInt) + ", 31))"},
      {"byte + short", B::Add, id("b"), id("sh"), "+(" + cast("b", kInt) + ", " + cast("sh", kInt) + ")"},
      {"byte < short", B::Less, id("b"), id("sh"), "<(" + cast("b", kInt) + ", " + cast("sh", kInt) + ")"},
      {"int + long", B::Add, id("i"), id("l"), "+(" + cast("i", kLong) + ", l)"},
      {"long + int", B::Add, id("l"), id("i"), "+(l, " + cast("i", kLong) + ")"},
      {"int << long", B::ShiftLeft, id("i"), id("l"), "<<(i, &(" + cast("l", kInt) + ", 31))"},
      {"long << int", B::ShiftLeft, id("l"), id("i"), "<<(l, &(" + cast("i", kLong) + ", 63))"},
      // Java shifts by the low bits of the count: a negative or large count
      // still shifts.
      {"long >>> long", B::ShiftRightUnsigned, id("l"), id("l"), ">>>(l, &(l, 63))"},
      {"int >> int", B::ShiftRight, id("i"), id("i"), ">>(i, &(i, 31))"},
      {"int << 2", B::ShiftLeft, id("i"), lit("2"), "<<(i, 2)"},
      {"int << 33", B::ShiftLeft, id("i"), lit("33"), "<<(i, &(33, 31))"},
      {"long << 33", B::ShiftLeft, id("l"), lit("33"), "<<(l, " + cast("33", kLong) + ")"},
      {"float + long", B::Add, id("f"), id("l"), "+(f, " + cast("l", kFloat) + ")"},
      {"long + float", B::Add, id("l"), id("f"), "+(" + cast("l", kFloat) + ", f)"},
      {"int * float", B::Multiply, id("i"), id("f"), "*(" + cast("i", kFloat) + ", f)"},
      {"float * int", B::Multiply, id("f"), id("i"), "*(f, " + cast("i", kFloat) + ")"},
      {"long + double", B::Add, id("l"), id("d"), "+(" + cast("l", kDouble) + ", d)"},
      {"double + long", B::Add, id("d"), id("l"), "+(d, " + cast("l", kDouble) + ")"},
      {"float + double", B::Add, id("f"), id("d"), "+(" + cast("f", kDouble) + ", d)"},
      {"int + char", B::Add, id("i"), id("c"), "+(i, " + cast("c", kInt) + ")"},
      {"char + char", B::Add, id("c"), id("c"), "+(" + cast("c", kInt) + ", " + cast("c", kInt) + ")"},
      {"char == char", B::Equal, id("c"), id("c"), "==(c, c)"},
      {"int == long", B::Equal, id("i"), id("l"), "==(" + cast("i", kLong) + ", l)"},
      {"int + int", B::Add, id("i"), id("i"), "+(i, i)"},
      {"flag && flag", B::And, id("flag"), id("flag"), "&&(flag, flag)"},
      // Boxed operands are unboxed, then promoted.
      {"Integer + 1", B::Add, id("m"), lit("1"), "+(select(m, value), 1)"},
      {"Integer < Integer", B::Less, id("m"), id("n"), "<(select(m, value), select(n, value))"},
      {"Integer == int", B::Equal, id("m"), id("i"), "==(select(m, value), i)"},
      {"Integer == long", B::Equal, id("m"), id("l"), "==(" + cast("select(m, value)", kLong) + ", l)"},
      {"Byte + Byte", B::Add, id("boxedByte"), id("boxedByte"),
       "+(" + cast("select(boxedByte, value)", kInt) + ", " + cast("select(boxedByte, value)", kInt) + ")"},
      {"Integer == null", B::Equal, id("m"), std::make_shared<mast::Nil>(), "==(m, nil)"},
      // Java compares two boxes by reference: left out as unsupported.
      {"Integer == Integer", B::Equal, id("m"), id("n"), "unsupported: unsupported operator"},
      {"Integer != Integer", B::NotEqual, id("m"), id("n"), "unsupported: unsupported operator"},
      {"Boolean == Boolean", B::Equal, id("boxedBool"), id("boxedBool"), "unsupported: unsupported operator"},
      {"String == literal", B::Equal, id("str"), lit("a", mast::TypeString32WithUCS2),
       "unsupported: unsupported operator"},
      {"string == literal", B::Equal, id("s"), lit("a", mast::TypeString32WithUCS2), R"(==(s, "a"))"},
      // Objects of related classes.
      {"derived == base", B::Equal, id("derived"), id("base"),
       "==(" + cast("derived", "pointer(reference(p/Base))") + ", base)"},
      {"base != derived", B::NotEqual, id("base"), id("derived"),
       "!=(base, " + cast("derived", "pointer(reference(p/Base))") + ")"},
      {"base == task", B::Equal, id("base"), id("task"), "==(base, task)"},
      {"T == Object", B::Equal, id("tp"), id("obj"), "==(tp, obj)"},
      {"T == T", B::Equal, id("tp"), id("tp"), "==(tp, tp)"},
      {"Integer == Object", B::Equal, id("m"), id("obj"),
       "==(" + cast("m", "pointer(reference(java/lang/Object))") + ", obj)"},
      // An assignment used as a value: the value converted to the target.
      {"l = i", B::Assign, id("l"), id("i"), "=(l, " + cast("i", kLong) + ")"},
      {"i = Integer", B::Assign, id("i"), id("m"), "=(i, select(m, value))"},
      {"Integer = 5", B::Assign, id("m"), lit("5"), "=(m, call(" + boxing("Integer", mast::TypeInteger32) + ", [5]))"},
      {"Integer = Integer", B::Assign, id("m"), id("n"), "=(m, n)"},
      {"base = derived", B::Assign, id("base"), id("derived"),
       "=(base, " + cast("derived", "pointer(reference(p/Base))") + ")"},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the row name tells which one failed.
  for (const auto& c : cases) EXPECT_EQ(pass(mast::NewBinary(c.op, c.x, c.y)), c.want) << c.name;

  // The value of a boxed step is a box like any other.
  auto step = insertImplicitJavaCodeNode(*t_,
                                         mast::NewUnary(mast::ExpressionUnaryOperatorKind::PostIncrement, id("m")));
  // The result is dereferenced below, so a failed conversion has to end the test here.
  ASSERT_EQ(step.err, nullptr);
  // The pass answers m++ on a box with a replacement node, so the sum is built on step.value and
  // not on the original unary node. The cast is needed because the pass returns a general node
  // while the builder takes expressions.
  auto sum = mast::NewBinary(B::Add, std::dynamic_pointer_cast<mast::Expression>(step.value), id("l"));
  // The order matters: the value is first selected from the box the step yields, then the int is
  // cast to long to match l. The text of the step is taken from the node itself, so this check
  // does not depend on how the increment is written out.
  ASSERT_EQ(pass(sum), "+(" + cast("select(" + step.value->String() + ", value)", kLong) + ", l)");
}

// An array index and the length in an array creation are expected to be converted alike, so each
// row has one wanted text for both. Narrow integers and char are raised to int, while a long is
// passed through and not narrowed.
TEST_F(PromotionTest, IndexesAndLengths) {
  auto array = std::make_shared<mast::TypeArray>();
  array->Type = mast::TypeInteger32;
  array->IndexType = mast::TypeInteger32;
  // The index nodes refer to arr by name, so it has to be in scope before the rows run.
  t_->Scope->Add("arr", Field("arr", array));
  struct Case {
    std::string name;
    mast::ExpressionPtr index;
    std::string want;
  };
  // The Byte row needs two steps: select(boxedByte, value) reads an 8 bit value, which is then
  // cast to 32 bits. An Integer stops after the first step because its value is an int already.
  const std::vector<Case> cases = {
      {"Integer", id("m"), "select(m, value)"},
      {"byte", id("b"), cast("b", kInt)},
      {"Byte", id("boxedByte"), cast("select(boxedByte, value)", kInt)},
      {"char", id("c"), cast("c", kInt)},
      {"int", id("i"), "i"},
      {"long", id("l"), "l"},
      // Long is no index type in Java: not unboxed here.
      {"Long", id("boxedLong"), "boxedLong"},
  };
  for (const auto& c : cases) {
    auto index = std::make_shared<mast::ExpressionIndex>();
    index->Element = id("arr");
    index->Index = c.index;
    EXPECT_EQ(pass(index), "index(arr, " + c.want + ")") << c.name;
    auto make = std::make_shared<mast::Make>();
    make->Type = array;
    // This is the same operand object the index node above was given. The pass therefore has to
    // wrap it in a new node and leave the operand itself unchanged, or the first conversion would
    // show up in the second.
    make->Length = c.index;
    // Any replacement is ignored here, since the converted length is read from make itself on the
    // next line.
    ASSERT_EQ(insertImplicitJavaCodeNode(*t_, make).err, nullptr) << c.name;
    EXPECT_EQ(make->Length->String(), c.want) << c.name;
  }
}

// Numeric branches are unboxed and widened to one type, but two Integer branches stay boxes.
// Beside null it goes the other way: the 1 is boxed, as null has no primitive form. The condition
// is converted independently of the branches, so a Boolean there is unboxed whatever they hold.
TEST_F(PromotionTest, Conditionals) {
  const std::string integer = boxing("Integer", mast::TypeInteger32);
  // Makes a new null node for each use, so no two trees handed to the pass share one.
  auto nil = [] { return std::make_shared<mast::Nil>(); };
  struct Case {
    std::string name;
    mast::ExpressionPtr condition;
    mast::ExpressionPtr then;
    mast::ExpressionPtr otherwise;
    std::string want;  // condition; then; else
  };
  // For a constant beside a narrow type the range decides. 7 fits a short, so both branches stay
  // as they are; 300 is above the byte maximum of 127 and -1 is below the char minimum of 0, so in
  // those rows the variable is cast to int and the constant, an int already, is unchanged.
  const std::vector<Case> cases = {
      {"Boolean c ? 1 : 2", id("boxedBool"), lit("1"), lit("2"), "select(boxedBool, value); 1; 2"},
      {"1 : 2", id("flag"), lit("1"), lit("2"), "flag; 1; 2"},
      // A primitive meeting its own box has the primitive type.
      {"1 : Integer", id("flag"), lit("1"), id("m"), "flag; 1; select(m, value)"},
      {"Integer : 1", id("flag"), id("m"), lit("1"), "flag; select(m, value); 1"},
      {"Integer : Integer", id("flag"), id("m"), id("n"), "flag; m; n"},
      {"byte : short", id("flag"), id("b"), id("sh"), "flag; " + cast("b", kShort) + "; sh"},
      {"byte : Short", id("flag"), id("b"), id("boxedShort"),
       "flag; " + cast("b", kShort) + "; select(boxedShort, value)"},
      {"Byte : short", id("flag"), id("boxedByte"), id("sh"),
       "flag; " + cast("select(boxedByte, value)", kShort) + "; sh"},
      {"Byte : Short", id("flag"), id("boxedByte"), id("boxedShort"),
       "flag; " + cast("select(boxedByte, value)", kShort) + "; select(boxedShort, value)"},
      {"short : byte", id("flag"), id("sh"), id("b"), "flag; sh; " + cast("b", kShort)},
      {"Short : byte", id("flag"), id("boxedShort"), id("b"), "flag; select(boxedShort, value); " + cast("b", kShort)},
      {"short : Byte", id("flag"), id("sh"), id("boxedByte"), "flag; sh; " + cast("select(boxedByte, value)", kShort)},
      {"Short : Byte", id("flag"), id("boxedShort"), id("boxedByte"),
       "flag; select(boxedShort, value); " + cast("select(boxedByte, value)", kShort)},
      {"byte : int", id("flag"), id("b"), id("i"), "flag; " + cast("b", kInt) + "; i"},
      {"char : byte", id("flag"), id("c"), id("b"), "flag; " + cast("c", kInt) + "; " + cast("b", kInt)},
      {"1 : 2L", id("flag"), lit("1"), lit("2", mast::TypeInteger64), "flag; " + cast("1", kLong) + "; 2"},
      {"1 : null", id("flag"), lit("1"), nil(), "flag; call(" + integer + ", [1]); nil"},
      {"null : 1", id("flag"), nil(), lit("1"), "flag; nil; call(" + integer + ", [1])"},
      {"null : base", id("flag"), nil(), id("base"), "flag; nil; base"},
      // A byte, short or char keeps its type beside an int constant it
      // holds (b ? 'a' : 0 is a char); otherwise both are promoted.
      {"short : 7", id("flag"), id("sh"), lit("7"), "flag; sh; 7"},
      {"-1 : byte", id("flag"), lit("-1"), id("b"), "flag; -1; b"},
      {"char : 0", id("flag"), id("c"), lit("0"), "flag; c; 0"},
      {"byte : 300", id("flag"), id("b"), lit("300"), "flag; " + cast("b", kInt) + "; 300"},
      {"char : -1", id("flag"), id("c"), lit("-1"), "flag; " + cast("c", kInt) + "; -1"},
  };
  for (const auto& c : cases) {
    // The concrete type is needed again because the condition and both branches are read from n
    // after the pass.
    auto n = std::dynamic_pointer_cast<mast::ExpressionConditional>(conditional(c.condition, c.then, c.otherwise));
    auto replaced = insertImplicitJavaCodeNode(*t_, n);
    // The streamed message is evaluated only when the assertion fails, which is when err is not
    // null, so a passing row does not dereference a null error.
    ASSERT_EQ(replaced.err, nullptr) << c.name << ": " << replaced.err->Message();
    // A conditional is converted in place: the node stays and its parts are exchanged. With a
    // replacement, n would no longer be the result and the next check would read the wrong tree.
    EXPECT_EQ(replaced.value, nullptr) << c.name;
    EXPECT_EQ(n->Condition->String() + "; " + n->Then->String() + "; " + n->Else->String(), c.want) << c.name;
  }
}

// The nodes the pass builds are well typed in the model: both operands of a
// binary operator, and both branches of a conditional, have one type.
TEST_F(PromotionTest, ConvertedNodesVerify) {
  using U = mast::ExpressionUnaryOperatorKind;
  // These rows are checked for validity and not for spelling, which the tables above cannot show.
  // Rows such as long + float, byte << long and char : long start with two different types, so a
  // cast left out on one side would leave the node badly typed.
  const std::vector<std::pair<std::string, mast::ExpressionPtr>> nodes = {
      {"byte + short", mast::NewBinary(B::Add, id("b"), id("sh"))},
      {"int + long", mast::NewBinary(B::Add, id("i"), id("l"))},
      {"long + float", mast::NewBinary(B::Add, id("l"), id("f"))},
      {"char * double", mast::NewBinary(B::Multiply, id("c"), id("d"))},
      {"byte << long", mast::NewBinary(B::ShiftLeft, id("b"), id("l"))},
      {"long >> char", mast::NewBinary(B::ShiftRight, id("l"), id("c"))},
      {"Integer - long", mast::NewBinary(B::Subtract, id("m"), id("l"))},
      {"Byte + Short", mast::NewBinary(B::Add, id("boxedByte"), id("boxedShort"))},
      {"derived == base", mast::NewBinary(B::Equal, id("derived"), id("base"))},
      {"l = i", mast::NewBinary(B::Assign, id("l"), id("i"))},
      {"-Byte", mast::NewUnary(U::Negate, id("boxedByte"))},
      {"1 : Integer", conditional(id("flag"), lit("1"), id("m"))},
      {"Byte : short", conditional(id("boxedBool"), id("boxedByte"), id("sh"))},
      {"char : long", conditional(id("flag"), id("c"), id("l"))},
      {"short : 7", conditional(id("flag"), id("sh"), lit("7"))},
      {"char : 0", conditional(id("flag"), id("c"), lit("0"))},
      {"1 : null", conditional(id("flag"), lit("1"), std::make_shared<mast::Nil>())},
      {"++Integer", mast::NewUnary(U::PreIncrement, id("m"))},
      {"Integer--", mast::NewUnary(U::PostDecrement, id("m"))},
  };
  // Without the pass, mixed operands do not verify.
  EXPECT_NE(mast::NewBinary(B::Add, id("i"), id("l"))->Verify(*t_->Scope), nullptr);
  for (const auto& [name, node] : nodes) {
    const std::string got = passVerified(node);
    // A colon anywhere in the returned text counts as a failure, so a node whose valid text
    // contains one cannot be added to this table.
    EXPECT_EQ(got.find(':'), std::string::npos) << name << ": " << got;
  }
}

}  // namespace
}  // namespace quillmark::language::java::symbol
