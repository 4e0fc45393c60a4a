// The implicit conversion pass, the assignment and invocation conversions and
// the enum companions, as model texts of small trees built on the java/lang
// fixture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "language/java/ast/names.h"
#include "language/java/symbol/conversions.h"
#include "language/java/symbol/java_lang_fixture_test.h"
#include "language/java/symbol/symbols.h"
#include "language/java/symbol/tables.h"
#include "language/java/symbol/transpiler.h"
#include "language/java/symbol/types.h"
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
using testing::Field;
using testing::NewStruct;
using testing::PointerToClass;
using testing::Reference;

// Feeds declarations with initializers to the implicit conversion pass and checks which
// conversions it inserts, which it leaves out and which values it refuses. The fixture builds a
// transpiler whose scope holds the java/lang classes, a small class hierarchy, typed variables and
// two int constants, and enters a function for the length of each test. The tests build a tree
// with the helpers, run insertImplicitJavaCodeNode on it and read the converted values back from
// that same tree. Both text and type are compared, because a literal can change its type without
// changing its text.
const std::string kEmpty = "d41d8cd98f00b204e9800998ecf8427e";

std::string boxing(const std::string& simpleName, const mast::TypePrimitivePtr& p) {
  return testing::BoxingConstructorName(simpleName, p);
}

// A literal is an int unless a type is given, like an integer literal without a suffix in Java.
// The value is passed as text, so a boolean is written as "true" together with the boolean type.
mast::ExpressionPtr lit(const std::string& v, const mast::TypePrimitivePtr& type = mast::TypeInteger32) {
  return mast::NewLiteral(v, type);
}
mast::ExpressionPtr id(const std::string& name) { return mast::NewIdentifier(name); }

// gtest makes a new fixture object for each test, so changes to the scope do not carry over. SetUp
// leaves f_ entered and TearDown returns from it, so the Call and the Return have to stay paired.
class ConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = newTranspiler("", "/tmp/project", std::make_shared<model::Project>());
    ASSERT_EQ(made.err, nullptr);
    t_ = std::move(made.value);
    mast::SymbolTable packages = testing::JavaLangFixture();
    // The parent links are added before the packages enter the scope. They give Integer and the
    // other classes a path to Object, which Object o = 5 needs to widen its box. Object itself is
    // skipped, as it would otherwise become its own parent.
    for (const auto& d : packages["java/lang"]->Declarations) {
      auto s = std::dynamic_pointer_cast<mast::TypeStruct>(d);
      if (s != nullptr && s->Name != "java/lang/Object") s->Inherits.push_back(PointerToClass("java/lang/Object"));
    }
    t_->Scope->AddDeclarations(packages);
    // The library packages stay at the level marked as global, and the push opens another level
    // for the types of the tests.
    t_->Scope->MarkGlobal();
    t_->Scope->Push();
    runnable_ = NewStruct("p/Runnable", mast::ModifierInterface);
    t_->Scope->AddDeclaration(runnable_);
    auto base = newClass("p/Base", PointerToClass("java/lang/Object"));
    auto derived = newClass("p/Derived", PointerToClass("p/Base"));
    auto task = newClass("p/Task", PointerToClass("java/lang/Object"));
    // Task reaches Runnable through its interface list and not through its parent, so Runnable r =
    // task tests a different route from Base b = derived.
    task->Implements.push_back(Reference("p/Runnable"));
    // The function whose body is translated: returns a long.
    f_ = std::make_shared<mast::Function>();
    f_->Name = "p/f";
    f_->Returns.push_back(Field("", mast::TypeInteger64));
    t_->Scope->Call(f_);
    for (auto [name, type] : std::vector<std::pair<std::string, mast::TypePtr>>{
             {"i", mast::TypeInteger32},
             {"l", mast::TypeInteger64},
             {"c", mast::TypeCharacterUnsigned16},
             {"d", mast::TypeFloat64},
             {"boxedInt", PointerToClass("java/lang/Integer")},
             {"boxedBool", PointerToClass("java/lang/Boolean")},
             {"base", PointerToClass("p/Base")},
             {"derived", PointerToClass("p/Derived")},
             {"task", PointerToClass("p/Task")},
         }) {
      t_->Scope->Add(name, Field(name, type));
    }
    // Final ints with a literal value, which lets the pass judge them by that value. K is 5 and
    // fits a byte, so byte b = K gets a cast; BIG is 300, above 127, so byte b = BIG is an error.
    // The plain variable i has no known value and is left unconverted.
    for (auto [name, value] : std::vector<std::pair<std::string, std::string>>{{"K", "5"}, {"BIG", "300"}}) {
      auto constant = Field(name, mast::TypeInteger32);
      constant->Modifier = mast::ModifierFinal;
      constant->DefaultValue = lit(value);
      t_->Scope->Add(name, constant);
    }
  }
  void TearDown() override { t_->Scope->Return(); }

  mast::TypeStructPtr newClass(const std::string& name, mast::TypePtr parent) {
    auto s = NewStruct(name);
    s->Inherits.push_back(std::move(parent));
    t_->Scope->AddDeclaration(s);
    return s;
  }

  // The node after the pass (its replacement when there is one), or the
  // error.
  std::string pass(const mast::NodePtr& n) {
    auto replaced = insertImplicitJavaCodeNode(*t_, n);
    if (!replaced.ok()) {
      // The prefix keeps two sorts of failure apart: an error that is a Problem with its own
      // severity, and any other error.
      auto problem = std::dynamic_pointer_cast<const errs::Problem>(replaced.err);
      return std::string(problem != nullptr ? "problem: " : "error: ") + replaced.err->Message();
    }
    // Without a replacement the node was changed in place, so n itself is the result to print.
    return (replaced.value != nullptr ? replaced.value : n)->String();
  }

  // Names, types and values are parallel lists in the statement. One entry goes into each, so
  // callers find the converted initializer at Value[0].
  static mast::StatementPtr declare(const std::string& name, mast::TypePtr type, mast::ExpressionPtr value) {
    auto d = std::make_shared<mast::StatementDeclaration>();
    d->Name.push_back(name);
    d->Type.push_back(std::move(type));
    d->Value.push_back(std::move(value));
    return d;
  }

  // The vector is a copy but its pointers are not, so the elements are still shared with the
  // caller's table until the pass puts other nodes in their place.
  static mast::ExpressionPtr array(mast::TypePtr element, std::vector<mast::ExpressionPtr> values) {
    auto type = std::make_shared<mast::TypeArray>();
    type->Type = std::move(element);
    type->IndexType = mast::TypeInteger32;
    auto composite = std::make_shared<mast::LiteralComposite>();
    composite->Type = type;
    for (auto& v : values) composite->Values.push_back(std::move(v));
    return composite;
  }

  std::unique_ptr<transpiler> t_;
  mast::TypeStructPtr runnable_;
  mast::FunctionPtr f_;
};

// Covers the conversions of an initializer to its declared type. A pair that Java does not widen
// is not an error here: the value simply stays as it was, and the row records that its type still
// differs.
TEST_F(ConversionTest, DeclarationsAndInitializers) {
  const std::string integer = boxing("Integer", mast::TypeInteger32);
  const std::string byte = boxing("Byte", mast::TypeInteger8);
  const std::string object = "pointer(reference(java/lang/Object))";
  // want: the declared value after the pass; "=" when it then has exactly
  // the declared type, "!" when it keeps a type that differs.
  struct Case {
    std::string name;
    mast::TypePtr type;
    mast::ExpressionPtr value;
    std::string want;
  };
  // A fitting constant is treated by its form: the literal 10 is retyped to byte and prints
  // unchanged, while the name K gets a cast. Object o = 5 takes two steps, first the Integer box
  // and then the cast to Object. Long l = 5 gets neither, since the int would have to be widened
  // before it was boxed.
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
      {"Runnable r = task", Reference("p/Runnable"), id("task"), "= cast(task, reference(p/Runnable))"},
      {"Base b = derived", PointerToClass("p/Base"), id("derived"), "= cast(derived, pointer(reference(p/Base)))"},
      {"Base b = base", PointerToClass("p/Base"), id("base"), "= base"},
      {"Derived d = base", PointerToClass("p/Derived"), id("base"), "! base"},
  };
  for (const auto& c : cases) {
    auto d = std::dynamic_pointer_cast<mast::StatementDeclaration>(declare("v", c.type, c.value));
    auto replaced = insertImplicitJavaCodeNode(*t_, d);
    // Only the presence of an error is checked, and the row ends here because there is no
    // converted value to read.
    if (c.want == "error") {
      EXPECT_NE(replaced.err, nullptr) << c.name;
      continue;
    }
    ASSERT_EQ(replaced.err, nullptr) << c.name << ": " << replaced.err->Message();
    // The statement is changed in place, so the result is read from d and no replacement may come
    // back.
    EXPECT_EQ(replaced.value, nullptr) << c.name;
    auto type = d->Value[0]->ExpressionType(*t_->Scope);
    ASSERT_EQ(type.err, nullptr) << c.name;
    // Zero means the two types are equal. For long x = d the value is still a 64 bit float and the
    // target a 64 bit integer, so the row reads "! d".
    const bool fits = mast::CompareNodes(type.value, c.type) == 0;
    EXPECT_EQ(std::string(fits ? "= " : "! ") + d->Value[0]->String(), c.want) << c.name;
  }
  // A retyped literal is a new node: the shared one keeps its type.
  auto shared = lit("10");
  auto d = std::dynamic_pointer_cast<mast::StatementDeclaration>(declare("v", mast::TypeInteger8, shared));
  ASSERT_EQ(insertImplicitJavaCodeNode(*t_, d).err, nullptr);
  EXPECT_NE(d->Value[0], shared);
  // Compares pointers with the shared int type object, which shows that the original literal was
  // not retyped along with its copy.
  EXPECT_EQ(std::dynamic_pointer_cast<mast::Literal>(shared)->Type, mast::TypeInteger32);
}

// Each element is converted to the element type of the array, and the result lists every value
// together with its type, as in "1:int8 2:int8".
TEST_F(ConversionTest, ArrayInitializers) {
  const std::string integer = boxing("Integer", mast::TypeInteger32);
  struct Case {
    std::string name;
    mast::TypePtr element;
    std::vector<mast::ExpressionPtr> values;
    std::string want;
  };
  // In {1, b, 2} the first element is cast to long, the boolean is left alone, and the 2 after it
  // stays an int because the visit has ended by then.
  const std::vector<Case> cases = {
      {"byte[] a = {1, 2}", mast::TypeInteger8, {lit("1"), lit("2")}, "1:int8 2:int8"},
      {"byte[] a = {300}", mast::TypeInteger8, {lit("300")}, "error"},
      {"long[] a = {1, i}", mast::TypeInteger64, {lit("1"), id("i")},
       "cast(1, primitive(int, 64, false)):int64 cast(i, primitive(int, 64, false)):int64"},
      {"double[] a = {1, 2}", mast::TypeFloat64, {lit("1"), lit("2")},
       "cast(1, primitive(float, 64, false)):float64 cast(2, primitive(float, 64, false)):float64"},
      // An element that is no number ends the visit.
      {"long[] a = {1, b, 2}", mast::TypeInteger64, {lit("1"), lit("true", mast::TypeBoolean), lit("2")},
       "cast(1, primitive(int, 64, false)):int64 true:bool 2:int32"},
      {"Integer[] a = {1, 2}", PointerToClass("java/lang/Integer"), {lit("1"), lit("2")},
       "call(" + integer + ", [1]):Integer call(" + integer + ", [2]):Integer"},
  };
  for (const auto& c : cases) {
    auto value = array(c.element, c.values);
    auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(value);
    // The declaration converts the initializer; the literal alone boxes it.
    auto replaced = insertImplicitJavaCodeNode(*t_, composite);
    // Must succeed for {300} too: the range of a byte is checked only when the declaration is
    // converted.
    ASSERT_EQ(replaced.err, nullptr) << c.name;
    // This is a second pass over the same literal. For Integer[] the first one has already boxed
    // the elements, so the wanted text with a single call around each number also shows that they
    // are not boxed twice.
    auto declared = insertImplicitJavaCodeNode(*t_, declare("a", composite->Type, composite));
    if (c.want == "error") {
      EXPECT_NE(declared.err, nullptr) << c.name;
      continue;
    }
    ASSERT_EQ(declared.err, nullptr) << c.name << ": " << declared.err->Message();
    std::string got;
    for (const auto& v : composite->Values) {
      auto type = v->ExpressionType(*t_->Scope);
      ASSERT_EQ(type.err, nullptr);
      std::string text = type.value->String();
      // Swaps the long type text for a short label. No label equals a later long text, so at most
      // one entry applies, and a type that is not listed keeps its full text.
      for (auto [long_, short_] : std::vector<std::pair<std::string, std::string>>{
               {"primitive(int, 8, false)", "int8"},
               {"primitive(int, 32, false)", "int32"},
               {"primitive(int, 64, false)", "int64"},
               {"primitive(float, 64, false)", "float64"},
               {"primitive(bool, 0, false)", "bool"},
               {"pointer(reference(java/lang/Integer))", "Integer"}}) {
        if (text == long_) text = short_;
      }
      got += (got.empty() ? "" : " ") + v->String() + ":" + text;
    }
    EXPECT_EQ(got, c.want) << c.name;
  }
}

}  // namespace
}  // namespace quillmark::language::java::symbol
