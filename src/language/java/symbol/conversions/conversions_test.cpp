// The implicit conversion pass, the assignment and invocation conversions and
// the enum companions, as model texts of small trees built on the java/lang
// fixture.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "language/java/ast/names.h"
#include "language/java/symbol/conversion_fixture_test.h"
#include "language/java/symbol/conversions/conversions.h"
#include "language/java/symbol/declarations/types.h"
#include "language/java/symbol/java_lang_fixture_test.h"
#include "language/java/symbol/loading/symbols.h"
#include "language/java/symbol/tables.h"
#include "language/java/symbol/transpiler.h"
#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {
namespace {

namespace errs = model::errors;
using testing::boxing;
using testing::ConversionTest;
using testing::Field;
using testing::id;
using testing::kEmpty;
using testing::lit;
using testing::NewStruct;
using testing::PointerToClass;
using testing::Reference;

// Each row builds the declaration of v with the given type and initializer, runs the pass on it,
// and compares the text of the initializer that is left in the node. The marker in front of that
// text tells a completed conversion apart from a value the pass left alone, which the text by
// itself could not show for a literal.
TEST_F(ConversionTest, DeclarationsAndInitializers) {
  // The callee text of a boxing call. It is spliced into the expected strings, so a row such as
  // Integer x = 5 reads as this function applied to [5].
  const std::string integer = boxing("Integer", mast::TypeInteger32);
  const std::string byte = boxing("Byte", mast::TypeInteger8);
  const std::string object = "pointer(reference(java/lang/Object))";
  // want: the declared value after the pass; "=" when it then has exactly
  // the declared type, "!" when it keeps a type that differs.
  struct Case {
    std::string name;
    mast::TypePtr type;
    // The initializer before the pass. After it, the result is read from the declaration's
    // Value[0], since a replacement does not change this pointer.
    mast::ExpressionPtr value;
    std::string want;
  };
  // Three outcomes occur. A literal that fits a narrower type is retyped without a cast, so 65 + 2
  // folds to 67 and 32 * 32 to 1024. The constant name K stays a name and gets a cast. A constant
  // out of range is an error: 100 * 3 folds to 300, above 127, the largest int8 value. A variable
  // such as i is no constant, so narrowing it inserts nothing and reports nothing here.
  const std::vector<Case> cases = {
      {"int x = 5", mast::TypeInteger32, lit("5"), "= 5"},
      {"long x = 5", mast::TypeInteger64, lit("5"), "= cast(5, primitive(int, 64, false))"},
      {"double x = i", mast::TypeFloat64, id("i"), "= cast(i, primitive(float, 64, false))"},
      {"float x = l", mast::TypeFloat32, id("l"), "= cast(l, primitive(float, 32, false))"},
      {"int x = c", mast::TypeInteger32, id("c"), "= cast(c, primitive(int, 32, false))"},
      // Same width, but no widening in Java: never inserted.
      {"long x = d", mast::TypeInteger64, id("d"), "! d"},
      {"char x = i", mast::TypeCharacterUnsigned16, id("i"), "! i"},
      {"short x = c", mast::TypeInteger16, id("c"), "! c"},
      {"Integer x = 5", PointerToClass("java/lang/Integer"), lit("5"), "= call(" + integer + ", [5])"},
      {"int y = boxedInt", mast::TypeInteger32, id("boxedInt"), "= select(boxedInt, value)"},
      {"long y = boxedInt", mast::TypeInteger64, id("boxedInt"), "! boxedInt"},
      {"Object o = 5", PointerToClass("java/lang/Object"), lit("5"),
       "= cast(call(" + integer + ", [5]), " + object + ")"},
      {"Byte b = 10", PointerToClass("java/lang/Byte"), lit("10"), "= call(" + byte + ", [10])"},
      {"Long l = 5", PointerToClass("java/lang/Long"), lit("5"), "! 5"},
      {"byte b = 10", mast::TypeInteger8, lit("10"), "= 10"},
      {"char c = 65", mast::TypeCharacterUnsigned16, lit("65"), "= 65"},
      {"byte b = 300", mast::TypeInteger8, lit("300"), "error"},
      {"byte b = K", mast::TypeInteger8, id("K"), "= cast(K, primitive(int, 8, false))"},
      {"byte b = BIG", mast::TypeInteger8, id("BIG"), "error"},
      {"byte b = i", mast::TypeInteger8, id("i"), "! i"},
      // An operation on constants is a constant: folded, then narrowed.
      {"char c = 65 + 2", mast::TypeCharacterUnsigned16,
       mast::NewBinary(mast::ExpressionBinaryOperatorKind::Add, lit("65"), lit("2")), "= 67"},
      {"short s = 32 * 32", mast::TypeInteger16,
       mast::NewBinary(mast::ExpressionBinaryOperatorKind::Multiply, lit("32"), lit("32")), "= 1024"},
      {"byte b = 100 * 3", mast::TypeInteger8,
       mast::NewBinary(mast::ExpressionBinaryOperatorKind::Multiply, lit("100"), lit("3")), "error"},
      {"byte b = i + 1", mast::TypeInteger8,
       mast::NewBinary(mast::ExpressionBinaryOperatorKind::Add, id("i"), lit("1")), "! +(i, 1)"},
      {"Runnable r = task", Reference("p/Runnable"), id("task"), "= cast(task, reference(p/Runnable))"},
      {"Base b = derived", PointerToClass("p/Base"), id("derived"), "= cast(derived, pointer(reference(p/Base)))"},
      {"Base b = base", PointerToClass("p/Base"), id("base"), "= base"},
      {"Derived d = base", PointerToClass("p/Derived"), id("base"), "! base"},
  };
  for (const auto& c : cases) {
    // The downcast gives access to Value. The pass works on this same node, so d shows the
    // converted initializer afterwards.
    auto d = std::dynamic_pointer_cast<mast::StatementDeclaration>(declare("v", c.type, c.value));
    auto replaced = insertImplicitJavaCodeNode(*t_, d);
    // A row that wants an error ends here, because the value of a declaration whose conversion
    // failed has no defined text to compare.
    if (c.want == "error") {
      EXPECT_NE(replaced.err, nullptr) << c.name;
      continue;
    }
    ASSERT_EQ(replaced.err, nullptr) << c.name << ": " << replaced.err->Message();
    // A declaration is not itself replaced: the empty result says that the change, if there was
    // one, was made to its children.
    EXPECT_EQ(replaced.value, nullptr) << c.name;
    // The type is asked of the value as it now stands, with the scope at hand because a name such
    // as i has its type only there.
    auto type = d->Value[0]->ExpressionType(*t_->Scope);
    ASSERT_EQ(type.err, nullptr) << c.name;
    // CompareNodes yields 0 for equal nodes, so fits means exactly the declared type and not
    // merely one that Java could convert. For long x = d the value remains a double, fits is false
    // and the text becomes "! d".
    const bool fits = mast::CompareNodes(type.value, c.type) == 0;
    EXPECT_EQ(std::string(fits ? "= " : "! ") + d->Value[0]->String(), c.want) << c.name;
  }
  // A retyped literal is a new node: the shared one keeps its type.
  auto shared = lit("10");
  // The declaration holds the very node that shared points to, as two trees would that have a
  // literal in common.
  auto d = std::dynamic_pointer_cast<mast::StatementDeclaration>(declare("v", mast::TypeInteger8, shared));
  ASSERT_EQ(insertImplicitJavaCodeNode(*t_, d).err, nullptr);
  // This compares pointers, not texts: both literals print as 10, so only their identity shows
  // that a new node was made.
  EXPECT_NE(d->Value[0], shared);
  // The old literal must still be an int. Retyping it in place would turn it into an int8 in any
  // other tree that holds it.
  EXPECT_EQ(std::dynamic_pointer_cast<mast::Literal>(shared)->Type, mast::TypeInteger32);
}

// Covers the places other than a single initialized declaration where a value meets a declared
// type: null initializers, the default value of a field, and an assignment of several values at
// once.
TEST_F(ConversionTest, NullFieldsAndMultipleAssignments) {
  const std::string integer = boxing("Integer", mast::TypeInteger32);
  // null needs no conversion anywhere.
  for (const auto& type : {PointerToClass("java/lang/Object"), PointerToClass("java/lang/Integer"),
                           mast::TypePtr(Reference("p/Runnable"))}) {
    // The printed declaration must hold a bare nil for a plain class, a boxed class and an
    // interface alike. Neither a boxing call nor an up-cast may be wrapped around it.
    EXPECT_EQ(pass(declare("v", type, std::make_shared<mast::Nil>())),
              "declaration([v], [" + type->String() + "], [nil], public)");
  }
  auto field = Field("count", PointerToClass("java/lang/Integer"));
  // An int literal as the default of an Integer field calls for the same boxing as a declared
  // variable would.
  field->DefaultValue = lit("5");
  // The text of a variable leaves out its default value, so this line proves only that name and
  // type are untouched. The boxing is checked separately on the next line.
  EXPECT_EQ(pass(field), "variable(count, pointer(reference(java/lang/Integer)))");
  EXPECT_EQ(field->DefaultValue->String(), "call(" + integer + ", [5])");
  // X and Y are paired by position: X[0] takes Y[0], and so on. The pairs below need three
  // different conversions, so a mix-up of the indexes would show in the results.
  auto assign = std::make_shared<mast::StatementAssignmentMultiple>();
  assign->X.push_back(id("l"));
  assign->Y.push_back(id("i"));
  assign->X.push_back(id("boxedInt"));
  assign->Y.push_back(lit("7"));
  assign->X.push_back(id("i"));
  assign->Y.push_back(id("boxedInt"));
  ASSERT_EQ(insertImplicitJavaCodeNode(*t_, assign).err, nullptr);
  // The three values in turn: an int widened for a long variable, a literal boxed for an Integer
  // variable, and a box unboxed for an int variable.
  EXPECT_EQ(assign->Y[0]->String(), "cast(i, primitive(int, 64, false))");
  EXPECT_EQ(assign->Y[1]->String(), "call(" + integer + ", [7])");
  EXPECT_EQ(assign->Y[2]->String(), "select(boxedInt, value)");
}

// Runs the pass on the array literal alone and then on a declaration that holds it. The elements
// must be converted by the first run, and the second must not convert them again.
TEST_F(ConversionTest, ArrayInitializers) {
  const std::string integer = boxing("Integer", mast::TypeInteger32);
  struct Case {
    std::string name;
    mast::TypePtr element;
    std::vector<mast::ExpressionPtr> values;
    // The elements after the pass as value:type, separated by blanks, or "error". The type is
    // written out because a retyped literal prints the same as before: 1 as int8 and 1 as int32
    // are both "1".
    std::string want;
  };
  // Literals for a byte array are retyped, while those for long and double arrays are wrapped in
  // casts. In the row with a boolean, the first element is already cast when the visit ends, so
  // the 2 after it stays an int32.
  const std::vector<Case> cases = {
      {"byte[] a = {1, 2}", mast::TypeInteger8, {lit("1"), lit("2")}, "1:int8 2:int8"},
      {"byte[] a = {300}", mast::TypeInteger8, {lit("300")}, "error"},
      {"long[] a = {1, i}",
       mast::TypeInteger64,
       {lit("1"), id("i")},
       "cast(1, primitive(int, 64, false)):int64 cast(i, primitive(int, 64, false)):int64"},
      {"double[] a = {1, 2}",
       mast::TypeFloat64,
       {lit("1"), lit("2")},
       "cast(1, primitive(float, 64, false)):float64 cast(2, primitive(float, 64, false)):float64"},
      // An element that is no number ends the visit.
      {"long[] a = {1, b, 2}",
       mast::TypeInteger64,
       {lit("1"), lit("true", mast::TypeBoolean), lit("2")},
       "cast(1, primitive(int, 64, false)):int64 true:bool 2:int32"},
      {"Integer[] a = {1, 2}",
       PointerToClass("java/lang/Integer"),
       {lit("1"), lit("2")},
       "call(" + integer + ", [1]):Integer call(" + integer + ", [2]):Integer"},
  };
  for (const auto& c : cases) {
    auto value = array(c.element, c.values);
    // The typed pointer is kept because the pass edits the Values of this literal in place, and
    // they are read back below.
    auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(value);
    // The literal converts its elements wherever it stands (an argument, a
    // return value); the declaration's conversion after it changes nothing.
    auto replaced = insertImplicitJavaCodeNode(*t_, composite);
    if (c.want == "error") {
      EXPECT_NE(replaced.err, nullptr) << c.name;
      continue;
    }
    ASSERT_EQ(replaced.err, nullptr) << c.name << ": " << replaced.err->Message();
    // The same composite goes in again as an initializer. If this step were not idempotent, a long
    // element would end up with a cast around its cast, or an Integer element with two boxing
    // calls.
    auto declared = insertImplicitJavaCodeNode(*t_, declare("a", composite->Type, composite));
    ASSERT_EQ(declared.err, nullptr) << c.name << ": " << declared.err->Message();
    std::string got;
    for (const auto& v : composite->Values) {
      auto type = v->ExpressionType(*t_->Scope);
      ASSERT_EQ(type.err, nullptr);
      std::string text = type.value->String();
      for (auto [long_, short_] :
           std::vector<std::pair<std::string, std::string>>{{"primitive(int, 8, false)", "int8"},
                                                            {"primitive(int, 32, false)", "int32"},
                                                            {"primitive(int, 64, false)", "int64"},
                                                            {"primitive(float, 64, false)", "float64"},
                                                            {"primitive(bool, 0, false)", "bool"},
                                                            {"pointer(reference(java/lang/Integer))", "Integer"}}) {
        // Only a whole type text is shortened, never a part of it, and no short name equals a long
        // one, so at most one row applies. A type outside the table stays in its long form and
        // makes the comparison fail visibly.
        if (text == long_) text = short_;
      }
      got += (got.empty() ? "" : " ") + v->String() + ":" + text;
    }
    EXPECT_EQ(got, c.want) << c.name;
  }
}

// Covers unboxing and promotion for operators that only read their operand, and the steps ++ and
// -- on boxed variables. A step on a box must store a new box, give the right one of the old and
// new values, and evaluate the operand's parts once.
TEST_F(ConversionTest, UnaryOperatorsAndBoxedSteps) {
  using U = mast::ExpressionUnaryOperatorKind;
  const std::string integer = boxing("Integer", mast::TypeInteger32);
  const std::string boxedType = "pointer(reference(java/lang/Integer))";
  // class p/Holder { Integer count; }, Holder next(), int k(), Integer[] boxes.
  auto holder = newClass("p/Holder", PointerToClass("java/lang/Object"));
  (void)holder->AddDeclaration(Field("count", PointerToClass("java/lang/Integer")));
  // Two functions without parameters or bodies. The pass needs no more than their return types to
  // know what a call of them yields; as calls, they stand for operands whose evaluation may have
  // effects.
  for (auto [name, type] : std::vector<std::pair<std::string, mast::TypePtr>>{{"p/next", PointerToClass("p/Holder")},
                                                                              {"p/k", mast::TypeInteger32}}) {
    auto f = std::make_shared<mast::Function>();
    f->Name = name;
    // The result is a field without a name that carries only the return type, in the same form as
    // the unnamed results of the function literals expected below.
    f->Returns.push_back(Field("", type));
    t_->Scope->AddGlobal(name, f);
  }
  // An Integer[] variable. It gives an operand made of two parts, array and index, either of which
  // may be a call.
  auto boxes = std::make_shared<mast::TypeArray>();
  boxes->Type = PointerToClass("java/lang/Integer");
  boxes->IndexType = mast::TypeInteger32;
  t_->Scope->Add("boxes", Field("boxes", boxes));
  t_->Scope->Add("holder", Field("holder", PointerToClass("p/Holder")));
  auto callOf = [](const std::string& name) {
    auto c = std::make_shared<mast::Call>();
    c->Function = id(name);
    return c;
  };
  // Returns the base pointer type, so the table below can pass the result on as an operand without
  // a cast.
  auto indexOf = [](mast::ExpressionPtr element, mast::ExpressionPtr index) {
    auto e = std::make_shared<mast::ExpressionIndex>();
    e->Element = std::move(element);
    e->Index = std::move(index);
    return mast::ExpressionPtr(e);
  };
  auto select = [](mast::ExpressionPtr element, std::string selector) {
    auto s = std::make_shared<mast::ExpressionSelect>();
    s->Element = std::move(element);
    s->Selector = std::move(selector);
    return mast::ExpressionPtr(s);
  };
  // The postfix step of a plain operand: the first of the old box and the
  // assignment of the new one.
  auto first = [&](const std::string& x, const std::string& op) {
    // With boxedInt holding 5, the first argument yields the box of 5, the second stores a box of
    // 6 in boxedInt, and the function returns its first parameter, the box of 5. The order of the
    // arguments matters: with the assignment first, the old value would already be lost. Since x
    // is written out three times, this form suits only operands that can be evaluated repeatedly
    // without effect.
    return "call(function(<nil>, , [variable(@@qmk_old, " + boxedType + "), variable(@@qmk_new, " + boxedType +
           ")], [variable(, " + boxedType + ")], block([return([@@qmk_old])])), [" + x + ", =(" + x + ", call(" +
           integer + ", [" + op + "(select(" + x + ", value), 1)]))])";
  };
  // The step of an operand whose parts run once, as arguments.
  auto once = [&](const std::string& parameters, const std::string& operand, const std::string& result,
                  const std::string& arguments) {
    // The object or index is bound to a parameter, so next() or k() runs once as an argument
    // although the operand is read and written in the body. The body saves the old box, stores the
    // box of old plus 1 and returns result. That is @@qmk_old for a postfix step and the operand
    // itself, read again, for a prefix step.
    return "call(function(<nil>, , [" + parameters + "], [variable(, " + boxedType +
           ")], block([declaration([@@qmk_old], [" + boxedType + "], [" + operand + "], public), =(" + operand +
           ", call(" + integer + ", [+(select(@@qmk_old, value), 1)])), return([" + result + "])])), [" + arguments +
           "])";
  };
  struct Case {
    std::string name;
    U op;
    mast::ExpressionPtr operand;
    std::string want;
  };
  // A primitive step such as i++ stays as it is, and ~l needs no cast since long is not narrower
  // than int, whereas -c gets one. A prefix step on a plain boxed variable needs no function,
  // because the assignment already yields the new box. Steps on a Boolean or on an object that
  // boxes no number are reported as problems.
  const std::vector<Case> cases = {
      {"-boxedInt", U::Negate, id("boxedInt"), "-(select(boxedInt, value))"},
      {"!boxedBool", U::Not, id("boxedBool"), "!(select(boxedBool, value))"},
      {"-i", U::Negate, id("i"), "-(i)"},
      {"-c", U::Negate, id("c"), "-(cast(c, primitive(int, 32, false)))"},
      {"~l", U::Complement, id("l"), "~(l)"},
      {"i++", U::PostIncrement, id("i"), "x++(i)"},
      // A box is never changed: the variable gets a new box.
      {"++boxedInt", U::PreIncrement, id("boxedInt"),
       "=(boxedInt, call(" + integer + ", [+(select(boxedInt, value), 1)]))"},
      {"boxedInt++", U::PostIncrement, id("boxedInt"), first("boxedInt", "+")},
      {"boxedInt--", U::PostDecrement, id("boxedInt"), first("boxedInt", "-")},
      {"holder.count++", U::PostIncrement, select(id("holder"), "count"), first("select(holder, count)", "+")},
      {"boxes[i]++", U::PostIncrement, indexOf(id("boxes"), id("i")), first("index(boxes, i)", "+")},
      // The object and the index that have effects run once.
      {"next().count++", U::PostIncrement, select(callOf("p/next"), "count"),
       once("variable(@@qmk_r, pointer(reference(p/Holder)))", "select(@@qmk_r, count)", "@@qmk_old",
            "call(p/next, [])")},
      {"++next().count", U::PreIncrement, select(callOf("p/next"), "count"),
       once("variable(@@qmk_r, pointer(reference(p/Holder)))", "select(@@qmk_r, count)", "select(@@qmk_r, count)",
            "call(p/next, [])")},
      {"boxes[k()]++", U::PostIncrement, indexOf(id("boxes"), callOf("p/k")),
       once("variable(@@qmk_a, " + boxes->String() + "), variable(@@qmk_k, primitive(int, 32, false))",
            "index(@@qmk_a, @@qmk_k)", "@@qmk_old", "boxes, call(p/k, [])")},
      {"boxedBool++", U::PostIncrement, id("boxedBool"), "problem: illegal operator"},
      {"base++", U::PostIncrement, id("base"), "problem: illegal operator"},
  };
  // The operand nodes of the table are used once each, so edits made by one row cannot reach the
  // next.
  for (const auto& c : cases) EXPECT_EQ(passVerified(mast::NewUnary(c.op, c.operand)), c.want) << c.name;
}

// Arguments are converted to the parameter types of the called function, and returned values to
// the result type of the function the scope is currently in.
TEST_F(ConversionTest, CallArgumentsAndReturns) {
  // void g(long a, byte b, Object o)
  auto g = std::make_shared<mast::Function>();
  g->Name = "p/g";
  g->Parameters.push_back(Field("a", mast::TypeInteger64));
  // A byte parameter given the literal 10, which is an int. Invocation allows no constant
  // narrowing, so the argument must come out as a plain 10 with no cast.
  g->Parameters.push_back(Field("b", mast::TypeInteger8));
  g->Parameters.push_back(Field("o", PointerToClass("java/lang/Object")));
  t_->Scope->Add(g->Name, g);
  auto callOf = [](const std::string& name, std::vector<mast::ExpressionPtr> arguments) {
    auto c = std::make_shared<mast::Call>();
    c->Function = id(name);
    for (auto& a : arguments) c->Arguments.push_back(std::move(a));
    return c;
  };
  const std::string integer = boxing("Integer", mast::TypeInteger32);
  // Widened, never narrowed, boxed with the up-cast.
  EXPECT_EQ(pass(callOf("p/g", {id("i"), lit("10"), lit("5")})),
            "call(p/g, [cast(i, primitive(int, 64, false)), 10, cast(call(" + integer +
                ", [5]), pointer(reference(java/lang/Object)))])");
  // K would be narrowed with a cast if it initialized a byte variable, as the first test shows. As
  // an argument it must not be, so the text is searched for the absence of that cast.
  EXPECT_EQ(pass(callOf("p/g", {id("i"), id("K"), lit("5")})).find("K, primitive(int, 8"), std::string::npos);
  // An unknown callee gives a problem as the result of the pass, and so does a wrong number of
  // arguments on the next line, where one is passed for three parameters.
  EXPECT_EQ(pass(callOf("p/missing", {})), "problem: unknown function");
  EXPECT_EQ(pass(callOf("p/g", {id("i")})), "problem: call has incorrect amount of parameters");

  auto ret = [](mast::ExpressionPtr v) {
    auto r = std::make_shared<mast::StatementReturn>();
    // A null value stands for a bare return: Returns stays empty, and the pass has nothing to
    // convert.
    if (v != nullptr) r->Returns.push_back(std::move(v));
    return r;
  };
  // The int literal is widened because the function that the fixture has entered returns a long.
  EXPECT_EQ(pass(ret(lit("5"))), "return([cast(5, primitive(int, 64, false))])");
  EXPECT_EQ(pass(ret(nullptr)), "return([])");
  // A value returned from a function without result is reported.
  auto h = std::make_shared<mast::Function>();
  h->Name = "p/h";
  // Makes h the current function. It declares no result, so a return with a value has no type to
  // be converted to.
  t_->Scope->Call(h);
  // The text begins with "error" and not "problem": here the pass itself fails, whereas the
  // unknown function above came back as a problem.
  EXPECT_EQ(pass(ret(lit("5"))), "error: missing return type");
  // Leaves h again. This must balance the Call above, or the scope would go on taking h as the
  // current function.
  t_->Scope->Return();
}

// Overload resolution with the real invocation conversion: widening and
// boxing make candidates applicable, narrowing never does.
TEST_F(ConversionTest, OverloadsTakeTheInvocationConversion) {
  using Types = std::vector<mast::TypePtr>;
  const auto I = mast::TypeInteger32;
  const auto J = mast::TypeInteger64;
  const auto F = mast::TypeFloat32;
  const auto D = mast::TypeFloat64;
  const std::string integer = boxing("Integer", mast::TypeInteger32);
  struct Case {
    std::string name;
    // Label and parameter types of each overload. Several rows list the expected one last, so
    // taking the first applicable candidate would not pass.
    std::vector<std::pair<std::string, Types>> overloads;
    std::vector<mast::ExpressionPtr> arguments;
    std::string want;  // the label chosen and the arguments passed, or the error
  };
  // For max(int, long) the pair (int, int) is out, since the long cannot be narrowed. The long,
  // float and double pairs all accept both arguments by widening, and the long pair is the
  // closest. The other rows fix the order of preference: an exact type, then widening of a
  // primitive or up-cast of an object, and only then boxing or unboxing.
  const std::vector<Case> cases = {
      {"exact first", {{"long", {J}}, {"int", {I}}}, {lit("1")}, "int: 1"},
      {"long before float for an int",
       {{"float", {F}}, {"long", {J}}},
       {lit("1")},
       "long: cast(1, primitive(int, 64, false))"},
      {"max(int, long) takes max(long, long)",
       {{"ii", {I, I}}, {"jj", {J, J}}, {"ff", {F, F}}, {"dd", {D, D}}},
       {lit("1"), lit("2", J)},
       "jj: cast(1, primitive(int, 64, false)); 2"},
      {"char widens to int first",
       {{"long", {J}}, {"int", {I}}, {"double", {D}}},
       {lit("1", mast::TypeCharacterUnsigned16)},
       "int: cast(1, primitive(int, 32, false))"},
      {"never narrowed", {{"byte", {mast::TypeInteger8}}}, {lit("1")}, "unknown function"},
      {"widening before boxing",
       {{"Integer", {PointerToClass("java/lang/Integer")}}, {"long", {J}}},
       {lit("1")},
       "long: cast(1, primitive(int, 64, false))"},
      {"a class before unboxing",
       {{"int", {I}}, {"Object", {PointerToClass("java/lang/Object")}}},
       {id("boxedInt")},
       "Object: cast(boxedInt, pointer(reference(java/lang/Object)))"},
      {"boxed for a class",
       {{"Object", {PointerToClass("java/lang/Object")}}},
       {lit("5")},
       "Object: cast(call(" + integer + ", [5]), pointer(reference(java/lang/Object)))"},
      {"boxed for its own class",
       {{"Integer", {PointerToClass("java/lang/Integer")}}},
       {id("i")},
       "Integer: call(" + integer + ", [i])"},
      {"unboxed for a primitive", {{"int", {I}}}, {id("boxedInt")}, "int: select(boxedInt, value)"},
      {"the closest class",
       {{"Object", {PointerToClass("java/lang/Object")}}, {"Base", {PointerToClass("p/Base")}}},
       {id("derived")},
       "Base: cast(derived, pointer(reference(p/Base)))"},
      {"an interface by reference",
       {{"Runnable", {Reference("p/Runnable")}}},
       {id("task")},
       "Runnable: cast(task, reference(p/Runnable))"},
  };
  // Gives every row an owner class of its own, p/K1, p/K2 and so on, so that the overloads of one
  // row are no candidates in the next.
  int classes = 0;
  for (const auto& c : cases) {
    auto owner = NewStruct("p/K" + std::to_string(++classes));
    owner->Inherits.push_back(PointerToClass("java/lang/Object"));
    // Keyed by the address of the function, so the lookup below works only if resolution returns
    // the registered function itself and not a copy. The owner keeps the functions alive while the
    // map is in use.
    std::map<const mast::Function*, std::string> labels;
    for (const auto& [label, types] : c.overloads) {
      auto f = std::make_shared<mast::Function>();
      for (size_t k = 0; k < types.size(); ++k) f->Parameters.push_back(Field("a" + std::to_string(k), types[k]));
      // The overloads share the simple name f. The suffix derived from the parameter types makes
      // their full names differ, so they can be members of one class side by side.
      auto mangled = MangledName(*t_->Scope, owner->Name + "//f", f->Parameters);
      ASSERT_EQ(mangled.err, nullptr);
      f->Name = mangled.value;
      f->Receiver = Field("this", PointerToClass(owner->Name));
      f->Returns.push_back(Field("", mast::TypeInteger32));
      ASSERT_EQ(owner->AddDeclaration(f), nullptr);
      labels[f.get()] = label;
    }
    t_->Scope->AddDeclaration(owner);
    mast::Expressions arguments;
    for (const auto& a : c.arguments) arguments.push_back(a);
    // Resolution gets the simple name and the arguments as written. It returns both the chosen
    // function and the arguments already converted for it.
    resolvedCall chosen = t_->getFunction(owner, "f", {}, arguments);
    // With no applicable overload there is no function to look up in labels, so only the name of
    // the error is compared.
    if (chosen.function == nullptr) {
      ASSERT_NE(chosen.err, nullptr) << c.name;
      EXPECT_EQ(named(chosen.err), c.want) << c.name;
      continue;
    }
    ASSERT_EQ(chosen.err, nullptr) << c.name;
    // Builds text such as "jj: cast(1, primitive(int, 64, false)); 2". A wrong choice and a wrong
    // conversion thus fail in the same comparison.
    std::string got = labels[chosen.function.get()] + ":";
    for (size_t k = 0; k < chosen.arguments.size(); ++k) got += (k == 0 ? " " : "; ") + chosen.arguments[k]->String();
    EXPECT_EQ(got, c.want) << c.name;
  }
}

// A constructor call with a diamond must take its type arguments from the declared type, even when
// that is an interface of the created class. Two forms are tried: a call with an empty argument
// list, and one that resolution has already filled with Object.
TEST_F(ConversionTest, DiamondTakesTheDeclaredTypeArguments) {
  auto parameter = std::make_shared<mast::TypeGenericParameter>();
  parameter->Name = "E";
  parameter->Extends = PointerToClass("java/lang/Object");
  // Builds generic<argument>, used both for the class's own view of its parameter, such as
  // List<E>, and for a concrete type such as List<String>.
  auto instanceOf = [](const std::string& generic, mast::TypePtr argument) {
    auto instance = std::make_shared<mast::TypeGenericInstance>();
    instance->Type = Reference(generic);
    instance->TypeArguments.push_back(std::move(argument));
    return instance;
  };
  auto list = NewStruct("java/util/List", mast::ModifierInterface);
  list->TypeParameters.push_back(parameter);
  t_->Scope->AddDeclaration(list);
  auto arrayList = newClass("java/util/ArrayList", PointerToClass("java/lang/Object"));
  arrayList->TypeParameters.push_back(parameter);
  // ArrayList<E> implements List<E>. This link is what carries the String of a declared
  // List<String> over to the E of ArrayList.
  arrayList->Implements.push_back(instanceOf("java/util/List", Reference("E")));
  auto constructor = std::make_shared<mast::Function>();
  constructor->Name = "java/util/ArrayList//ArrayList!" + kEmpty;
  constructor->Modifier = mast::ModifierConstructor;
  constructor->TypeParameters.push_back(parameter);
  constructor->Parameters.SetPresent();
  auto result = std::make_shared<mast::TypePointer>();
  // The constructor returns a pointer to ArrayList<E>, so the type of the created object depends
  // on the argument chosen for E.
  result->Type = instanceOf("java/util/ArrayList", Reference("E"));
  constructor->Returns.push_back(Field("", result));
  t_->Scope->AddGlobal(constructor->Name, constructor);

  auto declared = std::make_shared<mast::TypePointer>();
  declared->Type = instanceOf("java/util/List", PointerToClass("java/lang/String"));
  auto diamond = std::make_shared<mast::Call>();
  diamond->Function = id(constructor->Name);
  // Present but empty: this marks the diamond. A list that is not present would mean a call
  // written without type arguments.
  diamond->TypeArguments.SetPresent();
  diamond->Arguments.SetPresent();
  // The object is made as ArrayList<String>, then referenced as the List.
  EXPECT_EQ(pass(declare("l", declared, diamond)), "declaration([l], [" + declared->String() + "], [cast(call(" +
                                                       constructor->Name + ", []), " + declared->String() +
                                                       ")], public)");
  // The text of a call does not show its type arguments, so the inferred String has to be read
  // from the call node itself, which the pass has filled in.
  std::string arguments;
  for (const auto& a : diamond->TypeArguments) arguments += a->String();
  EXPECT_EQ(arguments, "pointer(reference(java/lang/String))");

  // A written diamond comes out of overload resolution with the pointer to
  // Object for E: the declared type still decides, each time it is tried,
  // and a wildcard leaves the Object.
  auto wildcard = std::make_shared<mast::TypeWildcard>();
  // The argument in List<? extends Object>. It names no concrete type that could be taken for E.
  wildcard->DescendantOf = PointerToClass("java/lang/Object");
  auto anyList = std::make_shared<mast::TypePointer>();
  anyList->Type = instanceOf("java/util/List", wildcard);
  auto written = std::make_shared<mast::Call>();
  written->Function = id(constructor->Name);
  written->TypeArguments.push_back(PointerToClass("java/lang/Object"));
  written->Arguments.SetPresent();
  // Records that the Object in this call came from a diamond and was not written out. The recorded
  // list also keeps the starting arguments, which the call loses once a declared type has replaced
  // them.
  t_->DiamondCreations[written] = written->TypeArguments;
  // The order String, wildcard, String is deliberate to the check: the same call node is used
  // three times, so the wildcard must bring back the recorded Object instead of keeping the String
  // of the round before, and the last round must still be able to infer anew.
  for (const auto& [target, want] :
       std::vector<std::pair<mast::TypePtr, std::string>>{{declared, "pointer(reference(java/lang/String))"},
                                                          {anyList, "pointer(reference(java/lang/Object))"},
                                                          {declared, "pointer(reference(java/lang/String))"}}) {
    (void)pass(declare("w", target, written));
    ASSERT_EQ(written->TypeArguments.size(), 1U);
    EXPECT_EQ(written->TypeArguments[0]->String(), want) << target->String();
  }
}

// The enum p/Color (constants by name) with its companion as the enum
// handler leaves them, and the Java declaration behind it.
struct enumFixture {
  // The enum type of the model, which holds the constants by name only.
  std::shared_ptr<mast::TypeEnum> e;
  // The companion class, whose static fields hold one object for each constant.
  mast::TypeStructPtr c;
  // The Java declaration, whose entries give the order of the constants and their constructor
  // arguments.
  std::shared_ptr<jast::EnumDeclaration> d;
};

// Builds enum companions without the handlers that normally declare them. A test calls
// declareEnum, then signatures, then members, because each needs what the one before has put into
// the scope and the companion. Functions a test wants to count as written in the enum must be
// registered between the first two.
class EnumTest : public ConversionTest {
 protected:
  void SetUp() override {
    // Must come first, since the code below already registers functions in the scope of t_.
    ConversionTest::SetUp();
    // The String constructors of the standard library.
    for (const auto& parameter : {mast::TypePtr(mast::TypeString32WithUCS2), PointerToClass("java/lang/String")}) {
      auto constructor = std::make_shared<mast::Function>();
      // The suffix is the hash of the parameter type, so the constructor from a primitive string
      // and the one from a String object get different names. The generated bodies call both:
      // name() uses the first, and the text "null" shows the second callee.
      constructor->Name = "java/lang/String//String!" + mast::ManglingHash(parameter->String());
      constructor->Modifier = mast::ModifierConstructor;
      constructor->Parameters.push_back(Field("value", parameter));
      constructor->Returns.push_back(Field("", PointerToClass("java/lang/String")));
      t_->Scope->AddGlobal(constructor->Name, constructor);
    }
  }

  enumFixture declareEnum(const std::string& name, const std::vector<std::string>& constants) {
    enumFixture f;
    f.d = std::make_shared<jast::EnumDeclaration>();
    f.d->Name = std::make_shared<jast::SimpleName>();
    f.d->Name->Identifier = mast::FunctionName(name);
    f.e = std::make_shared<mast::TypeEnum>();
    f.e->Name = name;
    // Creates the map even when there are no constants, so an enum without any has an empty map
    // and not an absent one.
    f.e->Enumerators.emplace();
    for (const auto& constant : constants) {
      auto entry = std::make_shared<jast::EnumConstantDeclaration>();
      entry->Name = std::make_shared<jast::SimpleName>();
      entry->Name->Identifier = constant;
      // The position in Entries becomes the ordinal: RED at index 0 and GREEN at index 1. The map
      // below records only the names.
      f.d->Entries.push_back(entry);
      (*f.e->Enumerators)[constant] = nullptr;
    }
    f.c = NewStruct(jast::EnumCompanionName(name));
    // The generated name() reads its string through this base class, as the select of
    // @java/lang/Enum in the expected texts shows.
    f.c->Inherits.push_back(PointerToClass("java/lang/Enum"));
    // Links the model enum to its Java declaration. The order of the constants is looked up
    // through this entry, and without it there would be no declaration to read them from.
    t_->Declarations[f.e] = std::shared_ptr<const jast::Node>(f.d);
    t_->Scope->AddGlobal(f.e->Name, f.e);
    t_->Scope->AddGlobal(f.c->Name, f.c);
    return f;
  }

  // Phases 1 and 3 of the companion: its implicit members, the functions
  // with their suffixes as members of the companion.
  void signatures(const enumFixture& f) {
    Context ctx;
    // Phase 1 must run first: it registers the functions that the loop below fetches for the
    // companion.
    ASSERT_EQ(enumCompanionSignature(*t_, ctx, f.e, f.c), nullptr);
    for (const auto& function : *t_->TypeFunctions.find(f.c)) {
      auto name = MangledName(*t_->Scope, function->Name, function->Parameters);
      ASSERT_EQ(name.err, nullptr);
      // The function is renamed in place before it is added, so the companion and the global scope
      // both know it under its suffixed name.
      function->Name = name.value;
      ASSERT_EQ(f.c->AddDeclaration(function), nullptr);
      t_->Scope->AddGlobal(function->Name, function);
    }
    // Runs after the loop, when the functions declared so far are members of the companion. It
    // adds a method only if none of that name exists, so a toString of the enum's own is kept.
    ErrorPtr err = enumCompanionSignatureBaseClass(*t_, ctx, f.e, f.c);
    ASSERT_EQ(err, nullptr) << named(err);
  }

  // Every member of the companion, a line each; implicit functions with the
  // statements of their bodies.
  std::string members(const enumFixture& f) {
    Context ctx;
    std::string out;
    for (const auto& d : f.c->Declarations.Items()) {
      auto v = std::dynamic_pointer_cast<mast::Variable>(d);
      if (v != nullptr) {
        // The modifiers are printed as the number of their bits, so a changed flag shows up as a
        // different number in the expected text.
        out += "field " + v->Name + " " + v->Type->String() + " " + std::to_string(v->Modifier.bits) + "\n";
        continue;
      }
      // A companion built here has only variables and functions as members, so whatever is not a
      // variable is used as a function without a null check.
      auto fn = std::dynamic_pointer_cast<mast::Function>(d);
      std::string params;
      for (const auto& p : fn->Parameters) params += (params.empty() ? "" : ", ") + p->Name;
      out += "function " + fn->Name + "(" + params + ") " + std::to_string(fn->Modifier.bits) + "\n";
      // Cuts a full name down to the key that enumMethodStatements expects:
      // p/@@Color//values!<hash> gives values. A name without '!' stays whole, because find then
      // returns npos.
      std::string simple = mast::FunctionName(fn->Name);
      simple = simple.substr(0, simple.find('!'));
      // A function that already has a body is printed with it. Only the others have their
      // statements generated below.
      if (fn->Body != nullptr) {
        for (const auto& s : fn->Body->List) out += "  " + s->String() + "\n";
        continue;
      }
      // For these members only the signature line is printed, and no statements are requested.
      if (fn->IsConstructor() || simple == "@@constructor" || simple == "compareTo" || simple == "equals" ||
          simple == "ordinal") {
        continue;
      }
      // An instance method is entered first, so that this and the parameters resolve while its
      // statements are built. Static members have no receiver and skip this.
      if (fn->Receiver != nullptr) {
        EXPECT_EQ(fn->ScopeVisit(*t_->Scope), nullptr);
      }
      auto built = enumMethodStatements(*t_, ctx, simple, f.e, f.c);
      // Leaves the method before the result is examined, so the scope is balanced even when
      // building the statements has failed.
      if (fn->Receiver != nullptr) fn->ScopeExit(*t_->Scope);
      // A failure becomes a line of the text and does not end the test, which lets a test expect
      // it, as the one with constructor arguments does.
      if (!built.ok()) {
        out += "  error: " + built.err->Message() + "\n";
        continue;
      }
      for (const auto& s : built.value) out += "  " + s->String() + "\n";
    }
    return out;
  }
};

// Pins the complete companion of an enum with constants: the members, their order, their modifiers
// and the generated statements.
TEST_F(EnumTest, ColorWithTwoConstants) {
  auto color = declareEnum("p/Color", {"RED", "GREEN"});
  signatures(color);
  // In each switch the case with no condition is the default, which throws. @@box tests for nil
  // before it dereferences the value, then compares values; @@unbox compares the object with the
  // static fields, that is, by identity. The initializer passes ordinals 0 and 1 in declaration
  // order. @@internalToString turns nil into "null" and otherwise boxes the value and calls
  // toString on the companion object.
  EXPECT_EQ(members(color), R"(field @@value reference(p/Color) 0
field p/@@Color//RED pointer(reference(p/@@Color)) 74
field p/@@Color//GREEN pointer(reference(p/@@Color)) 74
function p/@@Color//@@Color!49c67bd88e5c649c9b1aa4d3b9b9bf75(@@value, @@ordinal, @@name) 38
function p/@@Color//@@constructor!49c67bd88e5c649c9b1aa4d3b9b9bf75(@@value, @@ordinal, @@name) 34
function p/@@Color//@@init_static!d41d8cd98f00b204e9800998ecf8427e() 168
  =(p/@@Color//RED, call(p/@@Color//@@Color!49c67bd88e5c649c9b1aa4d3b9b9bf75, [composite(reference(p/Color), ["RED"]), 0, "RED"]))
  =(p/@@Color//GREEN, call(p/@@Color//@@Color!49c67bd88e5c649c9b1aa4d3b9b9bf75, [composite(reference(p/Color), ["GREEN"]), 1, "GREEN"]))
function p/@@Color//@@box!125f5d44e25c214ecdf8540afbceb418(@@value) 40
  if(==(@@value, nil), block([return([nil])]), %!s(<nil>))
  switch([case([], block([throw(call(java/lang/IllegalArgumentException//IllegalArgumentException!d41d8cd98f00b204e9800998ecf8427e, []))])), case([==(*(@@value), composite(reference(p/Color), ["RED"]))], block([return([p/@@Color//RED])])), case([==(*(@@value), composite(reference(p/Color), ["GREEN"]))], block([return([p/@@Color//GREEN])]))])
function p/@@Color//@@unbox!69f4e9cbf8d8720b6baf88285b3a789f(@@object) 40
  if(==(@@object, nil), block([return([nil])]), %!s(<nil>))
  switch([case([], block([throw(call(java/lang/IllegalArgumentException//IllegalArgumentException!d41d8cd98f00b204e9800998ecf8427e, []))])), case([==(@@object, p/@@Color//RED)], block([return([&(composite(reference(p/Color), ["RED"]))])])), case([==(@@object, p/@@Color//GREEN)], block([return([&(composite(reference(p/Color), ["GREEN"]))])]))])
function p/@@Color//valueOf!efbb7192f0412fb225b1065a0117385c(@@name) 40
  switch([case([], block([throw(call(java/lang/IllegalArgumentException//IllegalArgumentException!d41d8cd98f00b204e9800998ecf8427e, []))])), case([==(select(@@name, value), "RED")], block([return([&(composite(reference(p/Color), ["RED"]))])])), case([==(select(@@name, value), "GREEN")], block([return([&(composite(reference(p/Color), ["GREEN"]))])]))])
function p/@@Color//values!d41d8cd98f00b204e9800998ecf8427e() 40
  return([composite(array(pointer(reference(p/Color)), primitive(int, 32, false), 0), [&(composite(reference(p/Color), ["RED"])), &(composite(reference(p/Color), ["GREEN"]))])])
function p/@@Color//compareTo!d41d8cd98f00b204e9800998ecf8427e(o) 32
function p/@@Color//equals!d41d8cd98f00b204e9800998ecf8427e(o) 32
function p/@@Color//name!d41d8cd98f00b204e9800998ecf8427e() 32
  return([call(java/lang/String//String!efbb7192f0412fb225b1065a0117385c, [select(select(this, @java/lang/Enum), name)])])
function p/@@Color//ordinal!d41d8cd98f00b204e9800998ecf8427e() 32
function p/@@Color//toString!d41d8cd98f00b204e9800998ecf8427e() 32
  return([call(java/lang/String//String!efbb7192f0412fb225b1065a0117385c, [select(select(this, @java/lang/Enum), name)])])
function p/@@Color//@@internalToString!125f5d44e25c214ecdf8540afbceb418(x) 32
  if(==(x, nil), block([return([call(java/lang/String//String!9abf27636a492e46fe858f34bef8e9eb, ["null"])])]), %!s(<nil>))
  return([call(select(call(p/@@Color//@@box!125f5d44e25c214ecdf8540afbceb418, [x]), toString!d41d8cd98f00b204e9800998ecf8427e), [])])
)");
}

// With no constants there are no companion objects, so @@box and @@unbox must be missing and
// nothing may refer to them.
TEST_F(EnumTest, WithoutConstants) {
  auto empty = declareEnum("p/Empty", {});
  signatures(empty);
  // The initializer has no statements, values returns an empty array, and valueOf keeps only its
  // throwing default. @@internalToString cannot box its argument, so it returns "null" without a
  // test.
  EXPECT_EQ(members(empty), R"(field @@value reference(p/Empty) 0
function p/@@Empty//@@Empty!6e0a33c7c762dd58f7ead9797e8c5383(@@value, @@ordinal, @@name) 38
function p/@@Empty//@@constructor!6e0a33c7c762dd58f7ead9797e8c5383(@@value, @@ordinal, @@name) 34
function p/@@Empty//@@init_static!d41d8cd98f00b204e9800998ecf8427e() 168
function p/@@Empty//valueOf!efbb7192f0412fb225b1065a0117385c(@@name) 40
  switch([case([], block([throw(call(java/lang/IllegalArgumentException//IllegalArgumentException!d41d8cd98f00b204e9800998ecf8427e, []))]))])
function p/@@Empty//values!d41d8cd98f00b204e9800998ecf8427e() 40
  return([composite(array(pointer(reference(p/Empty)), primitive(int, 32, false), 0), [])])
function p/@@Empty//compareTo!d41d8cd98f00b204e9800998ecf8427e(o) 32
function p/@@Empty//equals!d41d8cd98f00b204e9800998ecf8427e(o) 32
function p/@@Empty//name!d41d8cd98f00b204e9800998ecf8427e() 32
  return([call(java/lang/String//String!efbb7192f0412fb225b1065a0117385c, [select(select(this, @java/lang/Enum), name)])])
function p/@@Empty//ordinal!d41d8cd98f00b204e9800998ecf8427e() 32
function p/@@Empty//toString!d41d8cd98f00b204e9800998ecf8427e() 32
  return([call(java/lang/String//String!efbb7192f0412fb225b1065a0117385c, [select(select(this, @java/lang/Enum), name)])])
function p/@@Empty//@@internalToString!afd895189a16e3e6fe799e9275ce0a32(x) 32
  return([call(java/lang/String//String!9abf27636a492e46fe858f34bef8e9eb, ["null"])])
)");
  // Its values have no boxing.
  auto boxed = enumBoxingCall(*t_, empty.e, id("x"));
  // No error together with no expression means that there is nothing to convert to. A caller has
  // to check the value as well as the error before using it.
  ASSERT_EQ(boxed.err, nullptr);
  EXPECT_EQ(boxed.value, nullptr);
}

// A constructor written in the enum replaces the implicit pair, and the arguments of a constant
// follow the three that the companion adds itself.
TEST_F(EnumTest, WrittenConstructorAndArguments) {
  auto color = declareEnum("p/Rgb", {"RED"});
  // Makes the constant RED(...). The literal's content does not matter here, because the handlers
  // installed below supply the translated arguments.
  color.d->Entries[0]->Arguments.push_back(std::make_shared<jast::IntegerLiteralExpr>());
  // Color(int rgb), as the constructor handler declares it.
  mast::Function constructor;
  // The name has no suffix yet: signatures adds it from the parameter types, as it does for the
  // implicit functions.
  constructor.Name = "p/@@Rgb//@@Rgb";
  constructor.Modifier = mast::Modifier(mast::ModifierConstructor | mast::ModifierVisibilityPrivate);
  // Value, ordinal and name come first and the written parameter last. The initializer passes its
  // arguments in the same order, so RED yields its enum value, 0, "RED" and then 255.
  constructor.Parameters.push_back(Field("@@value", Reference("p/Rgb")));
  constructor.Parameters.push_back(Field("@@ordinal", mast::TypeInteger32));
  constructor.Parameters.push_back(Field("@@name", mast::TypeString32WithUCS2));
  constructor.Parameters.push_back(Field("rgb", mast::TypeInteger32));
  constructor.Returns.push_back(Field("", PointerToClass("p/@@Rgb")));
  Context ctx;
  (void)addImplicitFunctionSignature(*t_, ctx, color.c, constructor);
  // A failing translation of constant arguments fails the initializer.
  t_->Handlers.Members.EnumArguments = [](transpiler&, Context&,
                                          const std::vector<std::shared_ptr<jast::Expression>>&) {
    // The error must travel from this handler through enumMethodStatements into the text, where it
    // appears as a line of @@init_static.
    return base::Result<mast::Expressions>(base::NewError("no arguments here"));
  };
  signatures(color);
  std::string text = members(color);
  EXPECT_NE(text.find("error: "), std::string::npos) << text;
  // Since a constructor was registered before phase 1, the implicit constructor pair is left out,
  // and with it @@constructor.
  EXPECT_EQ(text.find("@@constructor"), std::string::npos) << text;
  // Swaps in a handler that succeeds. The companion need not be rebuilt, because members generates
  // the statements anew on every call and stores none of them.
  t_->Handlers.Members.EnumArguments = [](transpiler&, Context&,
                                          const std::vector<std::shared_ptr<jast::Expression>>&) {
    mast::Expressions out;
    out.push_back(lit("255"));
    return base::Result<mast::Expressions>(out);
  };
  text = members(color);
  EXPECT_NE(
      text.find(
          R"(  =(p/@@Rgb//RED, call(p/@@Rgb//@@Rgb!078afd2de5be2dacdf92c3a838f63bbe, [composite(reference(p/Rgb), ["RED"]), 0, "RED", 255])))"),
      std::string::npos)
      << text;
}

// A toString declared in the enum must suppress the implicit one and still be the one that
// @@internalToString calls.
TEST_F(EnumTest, OwnToString) {
  auto color = declareEnum("p/Named", {"A"});
  mast::Function toString;
  toString.Name = "p/@@Named//toString";
  toString.Receiver = Field("this", PointerToClass("p/@@Named"));
  toString.Parameters.SetPresent();
  toString.Returns.push_back(Field("", PointerToClass("java/lang/String")));
  // An empty body marks the function as written, so members prints this body and asks for no
  // generated statements.
  toString.Body = std::make_shared<mast::StatementBlock>();
  Context ctx;
  (void)addImplicitFunctionSignature(*t_, ctx, color.c, toString);
  signatures(color);
  std::string text = members(color);
  // The implicit toString would appear with the modifier number 32. The declared one has no
  // modifiers set, so its line does not match this text.
  EXPECT_EQ(text.find("function p/@@Named//toString!" + kEmpty + "() 32"), std::string::npos) << text;
  // The call selects toString on the boxed companion object by name and suffix, so it reaches
  // whichever toString the companion has.
  EXPECT_NE(text.find("return([call(select(call(p/@@Named//@@box!6bdc141fbde4d2abd85f1bc32491610b, [x]), "
                      "toString!" +
                      kEmpty + "), [])])"),
            std::string::npos)
      << text;
}

// An enum value is boxed into its companion object wherever an object is needed: for a variable of
// a class type and as the receiver of a method call.
TEST_F(EnumTest, EnumValuesAsObjects) {
  auto color = declareEnum("p/Color", {"RED", "GREEN"});
  signatures(color);
  // The suffix comes from the parameter of @@box, a pointer to the enum type, so the name is
  // rebuilt here from that type's text.
  const std::string box = "p/@@Color//@@box!" + mast::ManglingHash("pointer(reference(p/Color))");
  // Builds a new tree on each call, since the pass edits the nodes it is given and the checks
  // below must not share them.
  auto red = [] { return mast::NewUnary(mast::ExpressionUnaryOperatorKind::Reference, enumValue("p/Color", "RED")); };
  // Two steps are needed for Object, and for Enum below: boxing gives a p/@@Color, and the cast
  // then goes up to the declared class.
  EXPECT_EQ(pass(declare("o", PointerToClass("java/lang/Object"), red())),
            "declaration([o], [pointer(reference(java/lang/Object))], [cast(call(" + box +
                ", [&(composite(reference(p/Color), [\"RED\"]))]), pointer(reference(java/lang/Object)))], public)");
  EXPECT_EQ(pass(declare("e", PointerToClass("java/lang/Enum"), red())),
            "declaration([e], [pointer(reference(java/lang/Enum))], [cast(call(" + box +
                ", [&(composite(reference(p/Color), [\"RED\"]))]), pointer(reference(java/lang/Enum)))], public)");
  // The companion class is exactly what @@box returns, so no cast may follow the call.
  EXPECT_EQ(pass(declare("c", PointerToClass("p/@@Color"), red())),
            "declaration([c], [pointer(reference(p/@@Color))], [call(" + box +
                ", [&(composite(reference(p/Color), [\"RED\"]))])], public)");
  // A method called on a constant is called on its companion object.
  auto select = std::make_shared<mast::ExpressionSelect>();
  select->Element = red();
  select->Selector = "name!" + kEmpty;
  // Only the element of the select is replaced. The selector keeps its suffix, so it still names
  // the method, now looked up on the companion object.
  EXPECT_EQ(pass(select),
            "select(call(" + box + ", [&(composite(reference(p/Color), [\"RED\"]))]), name!" + kEmpty + ")");
  auto other = NewStruct("p/Other");
  // A class that is neither an enum nor the companion of one is an error, unlike the enum without
  // constants, which gives no expression and no error.
  EXPECT_EQ(named(enumBoxingCall(*t_, other, red()).err), "unsupported type");
}

}  // namespace
}  // namespace quillmark::language::java::symbol
