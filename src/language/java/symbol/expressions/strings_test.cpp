// String conversion, concatenation and the equality of string switches, as
// model texts of the conversion pass on small trees built on the java/lang
// fixture with the String members that the standard library declares.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "language/java/ast/names.h"
#include "language/java/symbol/conversion_fixture_test.h"
#include "language/java/symbol/conversions/conversions.h"
#include "language/java/symbol/types/overload.h"
#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"

namespace quillmark::language::java::symbol {
namespace {

using testing::ConversionTest;
using testing::Field;
using testing::id;
using testing::lit;
using testing::PointerToClass;
using testing::Reference;
using B = mast::ExpressionBinaryOperatorKind;

// Expected type texts are written out in full because the tests compare whole printed trees. A
// class type prints as a pointer to a reference.
const std::string kString = "pointer(reference(java/lang/String))";
const std::string kObject = "pointer(reference(java/lang/Object))";
// The text of the primitive string type.
const std::string kPrimitiveString = "primitive(string, 37, false)";

// Supplies the declarations that overload resolution needs to find, plus one variable per kind of
// operand. Functions are registered under the same mangled names that callName produces, so the
// expected texts can name the exact overload chosen.
class StringTest : public ConversionTest {
 protected:
  void SetUp() override {
    // Must run first, because the declarations below are added to the scope of t_. The tests also
    // use names that are not added here, such as l, c, d, boxedInt and base.
    ConversionTest::SetUp();
    // The String constructors.
    for (const auto& parameter : {mast::TypePtr(mast::TypeString32WithUCS2), PointerToClass("java/lang/String")}) {
      // Both constructors share one name and differ only in the hash of their parameter type. The
      // one that takes a primitive string is what boxing a literal resolves to.
      auto constructor = function("java/lang/String//String", {parameter}, PointerToClass("java/lang/String"));
      constructor->Modifier = mast::ModifierConstructor;
    }
    // String's methods, and the static string forms of values.
    for (const auto& parameter :
         {mast::TypePtr(mast::TypeString32WithUCS2), mast::TypePtr(mast::TypeCharacterUnsigned16),
          mast::TypePtr(mast::TypeBoolean), mast::TypePtr(mast::TypeFloat32), mast::TypePtr(mast::TypeFloat64),
          PointerToClass("java/lang/String"), PointerToClass("java/lang/Object")}) {
      // There is no overload for int or long, so an integer operand has to become text before it
      // can be an argument. Boxed numbers such as Integer match through the Object parameter.
      method("java/lang/String//internalConcat", parameter, PointerToClass("java/lang/String"));
    }
    method("java/lang/String//equals", PointerToClass("java/lang/Object"), mast::TypeBoolean);
    (void)function("java/lang/String//internalToString", {PointerToClass("java/lang/Object")},
                   mast::TypeString32WithUCS2);
    // These return String objects, whereas internalToString returns a primitive string. That
    // difference decides whether a converted operand can be joined with "+" or needs
    // "internalConcat".
    for (auto [boxed, primitive] :
         std::vector<std::pair<std::string, mast::TypePtr>>{{"Character", mast::TypeCharacterUnsigned16},
                                                            {"Boolean", mast::TypeBoolean},
                                                            {"Float", mast::TypeFloat32},
                                                            {"Double", mast::TypeFloat64}}) {
      (void)function("java/lang/" + boxed + "//toString", {primitive}, PointerToClass("java/lang/String"));
    }
    // enum p/Color with its companion's string form.
    auto color = std::make_shared<mast::TypeEnum>();
    color->Name = "p/Color";
    t_->Scope->AddDeclaration(color);
    (void)function(jast::EnumCompanionName("p/Color") + "//@@internalToString", {Reference("p/Color")},
                   mast::TypeString32WithUCS2);
    // A generic collection: class java/util/List<E>.
    auto list = newClass("java/util/List", PointerToClass("java/lang/Object"));
    auto parameter = std::make_shared<mast::TypeGenericParameter>();
    parameter->Name = "E";
    parameter->Extends = PointerToClass("java/lang/Object");
    list->TypeParameters.push_back(parameter);
    // List<String> is a generic instance and not a plain class, so convertToString finds no branch
    // for it. The variable list built from it drives the unsupported-type cases.
    auto instance = std::make_shared<mast::TypeGenericInstance>();
    instance->Type = Reference("java/util/List");
    instance->TypeArguments.push_back(PointerToClass("java/lang/String"));
    auto pointer = std::make_shared<mast::TypePointer>();
    pointer->Type = instance;

    for (auto [name, type] : std::vector<std::pair<std::string, mast::TypePtr>>{
             {"n", mast::TypeInteger32},
             {"b", mast::TypeBoolean},
             {"f", mast::TypeFloat32},
             {"s", mast::TypeString32WithUCS2},
             {"str", PointerToClass("java/lang/String")},
             {"color", Reference("p/Color")},
             {"list", pointer},
         }) {
      // The scope entry makes id("n") and the like resolve to the types listed above.
      t_->Scope->Add(name, Field(name, type));
    }
  }

  // A function under its mangled name.
  mast::FunctionPtr function(const std::string& name, const std::vector<mast::TypePtr>& parameters,
                             mast::TypePtr result) {
    auto f = std::make_shared<mast::Function>();
    for (size_t i = 0; i < parameters.size(); ++i)
      f->Parameters.push_back(Field("a" + std::to_string(i), parameters[i]));
    // The parameters must be known by now, as their types go into the hash. The "!" between name
    // and hash is also what the label check of equalStrings looks for.
    f->Name = name + "!" + mangling(parameters);
    f->Returns.push_back(Field("", std::move(result)));
    // Registered under the mangled name, so overloads of one method do not overwrite each other.
    // The function is returned to let callers complete it, as with a constructor's modifier.
    t_->Scope->AddGlobal(f->Name, f);
    return f;
  }

  void method(const std::string& name, const mast::TypePtr& parameter, mast::TypePtr result) {
    auto f = function(name, {parameter}, std::move(result));
    // The receiver is set after registration and is not part of the hash, so callName needs only
    // the parameter types for methods and static functions alike.
    f->Receiver = Field("this", PointerToClass("java/lang/String"));
  }

  static std::string mangling(const std::vector<mast::TypePtr>& parameters) {
    std::string text;
    // The type texts are joined in parameter order before hashing, so the same types in another
    // order give another name.
    for (const auto& p : parameters) text += p->String();
    return mast::ManglingHash(text);
  }

  // The call text of a mangled function.
  static std::string callName(const std::string& name, const std::vector<mast::TypePtr>& parameters) {
    // Has to build names just as function does; if the two differed, the expected texts would name
    // functions that were never declared.
    return name + "!" + mangling(parameters);
  }
};

// Runs each "+" through the whole conversion pass, so the cases also cover sums that concatStrings
// declines, where the operator has to come out unchanged.
TEST_F(StringTest, Concatenation) {
  // The literal "x" boxed as a String, which is the receiver in every case where "x" is on the
  // left and "internalConcat" is called.
  const std::string boxLiteral = "call(" + callName("java/lang/String//String", {mast::TypeString32WithUCS2}) +
                                 ", [\"x\"])";
  // The text stops after the opening bracket of the argument list, so each case appends its
  // argument and "])".
  auto concat = [&](const mast::TypePtr& parameter) {
    return "call(select(" + boxLiteral + ", " +
           mast::FunctionName(callName("java/lang/String//internalConcat", {parameter})) + "), [";
  };
  const std::string toStringObject = callName("java/lang/String//internalToString",
                                              {PointerToClass("java/lang/Object")});
  // Builds a new node on each call, so no two cases share a tree.
  auto x = [] { return lit("x", mast::TypeString32WithUCS2); };
  struct Case {
    std::string name;
    mast::ExpressionPtr x;
    mast::ExpressionPtr y;
    std::string want;
  };
  // The cases follow the branches of concatStrings. Integers, null, plain objects and enum
  // constants on the right become primitive strings and keep the "+"; chars, booleans, floats,
  // boxed values and Strings are passed to "internalConcat". The order matters: "x" + n is a "+",
  // but n + "x" boxes the converted n and calls the method, because "x" on the right is directly
  // concatable. In str + n the left String first passes through internalToString and is then boxed
  // again.
  const std::vector<Case> cases = {
      {"literal + literal", x(), lit("y", mast::TypeString32WithUCS2), R"(+("x", "y"))"},
      {"literal + int", x(), id("n"), "+(\"x\", convert(n, " + kPrimitiveString + "))"},
      {"literal + long", x(), id("l"), "+(\"x\", convert(l, " + kPrimitiveString + "))"},
      {"literal + char", x(), id("c"), concat(mast::TypeCharacterUnsigned16) + "c])"},
      {"literal + boolean", x(), id("b"), concat(mast::TypeBoolean) + "b])"},
      {"literal + float", x(), id("f"), concat(mast::TypeFloat32) + "f])"},
      {"literal + double", x(), id("d"), concat(mast::TypeFloat64) + "d])"},
      {"literal + Integer", x(), id("boxedInt"),
       concat(PointerToClass("java/lang/Object")) + "cast(boxedInt, " + kObject + ")])"},
      {"literal + String", x(), id("str"), concat(PointerToClass("java/lang/String")) + "str])"},
      {"literal + null", x(), std::make_shared<mast::Nil>(), R"(+("x", "null"))"},
      {"literal + object", x(), id("base"), "+(\"x\", call(" + toStringObject + ", [cast(base, " + kObject + ")]))"},
      {"literal + enum constant", x(), id("color"),
       "+(\"x\", call(" + callName("p/@@Color//@@internalToString", {Reference("p/Color")}) + ", [color]))"},
      {"int + literal", id("n"), x(),
       "call(select(call(" + callName("java/lang/String//String", {mast::TypeString32WithUCS2}) + ", [convert(n, " +
           kPrimitiveString + ")]), " +
           mast::FunctionName(callName("java/lang/String//internalConcat", {mast::TypeString32WithUCS2})) +
           "), [\"x\"])"},
      {"String + int", id("str"), id("n"),
       "call(select(call(" + callName("java/lang/String//String", {mast::TypeString32WithUCS2}) + ", [call(" +
           toStringObject + ", [cast(str, " + kObject + ")])]), " +
           mast::FunctionName(callName("java/lang/String//internalConcat", {mast::TypeString32WithUCS2})) +
           "), [convert(n, " + kPrimitiveString + ")])"},
      {"1 + 2", lit("1"), lit("2"), "+(1, 2)"},
      {"literal + collection", x(), id("list"), "error: unsupported type"},
  };
  // A failure is printed with the name of its case, and the remaining cases still run.
  for (const auto& c : cases) EXPECT_EQ(passVerified(mast::NewBinary(B::Add, c.x, c.y)), c.want) << c.name;
}

TEST_F(StringTest, ConversionToString) {
  struct Case {
    std::string name;
    mast::ExpressionPtr in;
    std::string want;
  };
  // Calls the conversion directly, without a "+" around it, which shows results that a
  // concatenation hides: a char turns into a toString call here, but is passed on unconverted when
  // it stands to the right of "x".
  const std::vector<Case> cases = {
      {"null", std::make_shared<mast::Nil>(), R"("null")"},
      {"int", id("n"), "convert(n, " + kPrimitiveString + ")"},
      {"string", id("s"), "s"},
      {"char", id("c"),
       "call(" + callName("java/lang/Character//toString", {mast::TypeCharacterUnsigned16}) + ", [c])"},
      {"double", id("d"), "call(" + callName("java/lang/Double//toString", {mast::TypeFloat64}) + ", [d])"},
      {"collection", id("list"), "error: unsupported type"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(convertToString(*t_, c.in)), c.want) << c.name;

  // The three positive cases are a primitive with a boxed class, a primitive string and a boxed
  // object. The negative ones are values that need converting first: an integer, a plain object,
  // an enum constant and null, which has no type.
  EXPECT_TRUE(isDirectlyConcatable(*t_, id("c")));
  EXPECT_TRUE(isDirectlyConcatable(*t_, id("s")));
  EXPECT_TRUE(isDirectlyConcatable(*t_, id("boxedInt")));
  EXPECT_FALSE(isDirectlyConcatable(*t_, id("n")));
  EXPECT_FALSE(isDirectlyConcatable(*t_, id("base")));
  EXPECT_FALSE(isDirectlyConcatable(*t_, id("color")));
  EXPECT_FALSE(isDirectlyConcatable(*t_, std::make_shared<mast::Nil>()));
}

// Covers the combinations of selector and label by form, since the form of each side decides
// whether a nil check, a field access or no rewriting at all is needed.
TEST_F(StringTest, SwitchLabels) {
  auto label = [] { return lit("a", mast::TypeString32WithUCS2); };
  // A label as it looks once boxed. The constructor's name must be the mangled one, because
  // labelText recognises the call by its prefix including the "!".
  auto boxed = [&] {
    auto call = std::make_shared<mast::Call>();
    call->Function = mast::NewIdentifier(callName("java/lang/String//String", {mast::TypeString32WithUCS2}));
    call->Arguments.push_back(label());
    return call;
  };
  // Over a String object, the characters are compared: those of the
  // checked selector with the label's literal, or a String label's value.
  EXPECT_EQ(text(equalStrings(*t_, id("str"), label())), "==(select(ensure_not_nil(str), value), \"a\")");
  // The label's constructor call disappears, so the result is the same as for the bare literal
  // above.
  EXPECT_EQ(text(equalStrings(*t_, id("str"), boxed())), "==(select(ensure_not_nil(str), value), \"a\")");
  // With no literal to extract, the label is read through its value field. Only the selector gets
  // the nil check, although both sides are the same variable.
  EXPECT_EQ(text(equalStrings(*t_, id("str"), id("str"))),
            "==(select(ensure_not_nil(str), value), select(str, value))");
  // The String label alone is enough to trigger the rewriting, and the primitive selector is then
  // used without check or field access.
  EXPECT_EQ(text(equalStrings(*t_, id("s"), boxed())), "==(s, \"a\")");
  // Over a primitive string, the labels stay.
  EXPECT_EQ(text(equalStrings(*t_, id("s"), label())), "none");
  // A primitive selector with a String label is boxed first.
  EXPECT_EQ(text(boxLeftPrimitiveString(*t_, id("s"), id("str"))),
            "call(" + callName("java/lang/String//String", {mast::TypeString32WithUCS2}) + ", [s])");
  // An int next to a String object is neither string form, so the result is an error and not the
  // "none" of two primitive strings.
  EXPECT_EQ(text(boxLeftPrimitiveString(*t_, id("str"), id("n"))), "error: unsupported type");
}

}  // namespace
}  // namespace quillmark::language::java::symbol
