// Names, field accesses and multi-dimensional array creations as model texts
// of small trees built on the java/lang fixture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "language/java/ast/names.h"
#include "language/java/symbol/conversion_fixture_test.h"
#include "language/java/symbol/conversions/conversions.h"
#include "model/ast/builders.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"

namespace quillmark::language::java::symbol {
namespace {

using testing::ConversionTest;
using testing::Field;
using testing::id;
using testing::lit;
using testing::NewStruct;
using testing::PointerToClass;
using testing::Reference;

// An empty range for the accesses whose position does not matter; the range test passes one of its
// own.
const mast::location::CompactFileRange kRange{};

// SetUp adds a few types and variables to the translator t_ of the base fixture. Most tests here
// then desugar one access and compare the text of the result, so a change of type or name in SetUp
// shows up in the expected texts below.
class FieldAccessTest : public ConversionTest {
 protected:
  void SetUp() override {
    // Runs first, as everything after it declares into t_ and its scope.
    ConversionTest::SetUp();
    // class p/Outer { int a; class Middle { class Inner { int own; } } }
    outer_ = newClass("p/Outer", PointerToClass("java/lang/Object"));
    (void)outer_->AddDeclaration(Field("a", mast::TypeInteger32));
    // The three classes are built from the outside in, because newInner reads the name of the
    // enclosing class. Adding Middle to the declarations of outer_ is what makes it a member that
    // p/Outer.Middle can name.
    middle_ = newInner("p/Outer//Middle", outer_);
    (void)outer_->AddDeclaration(middle_);
    inner_ = newInner("p/Outer//Middle//Inner", middle_);
    (void)inner_->AddDeclaration(Field("own", mast::TypeInteger32));
    // A static field is declared under its full name, unlike the instance field a. An access to it
    // is expected as that bare name, without a select on an object.
    auto counter = Field("p/Outer//COUNT", mast::TypeInteger32);
    counter->Modifier = mast::ModifierStatic;
    (void)outer_->AddDeclaration(counter);
    // enum p/Color { RED; enum Shade {} }, the nested enum in the companion.
    color_ = std::make_shared<mast::TypeEnum>();
    // No constant is declared on the enum. The access to RED is still expected to give a literal
    // of the enum that holds the constant's name as a string.
    color_->Name = "p/Color";
    t_->Scope->AddDeclaration(color_);
    auto shade = std::make_shared<mast::TypeEnum>();
    // The nested enum is known to the scope by its companion name alone and is not a declaration
    // of color_, so a lookup of p/Color//Shade would not meet it.
    shade->Name = "p/@@Color//Shade";
    t_->Scope->AddDeclaration(shade);
    // class p/Box<T> { T item; }
    auto box = newClass("p/Box", PointerToClass("java/lang/Object"));
    // One parameter object serves both as the type parameter of the class and as the type of its
    // field item.
    auto parameter = std::make_shared<mast::TypeGenericParameter>();
    parameter->Name = "T";
    parameter->Extends = PointerToClass("java/lang/Object");
    box->TypeParameters.push_back(parameter);
    (void)box->AddDeclaration(Field("item", parameter));
    // The variable box is a pointer to Box<Integer>, so an access to item has to pass through the
    // pointer and the generic instance before it reaches the struct that declares the field.
    auto boxOfInteger = std::make_shared<mast::TypeGenericInstance>();
    boxOfInteger->Type = Reference("p/Box");
    boxOfInteger->TypeArguments.push_back(PointerToClass("java/lang/Integer"));
    auto pointer = std::make_shared<mast::TypePointer>();
    pointer->Type = boxOfInteger;
    // class p/Named { int x; class x {} }: the field is declared as "x!".
    auto named = newClass("p/Named", PointerToClass("java/lang/Object"));
    // The field and the nested class share the Java name x. Both are registered under that name
    // below, and the case for named expects the field to win and the text to carry its declared
    // name x!.
    auto x = Field("x!", mast::TypeInteger32);
    auto nested = NewStruct("p/Named//x");
    (void)named->AddDeclaration(x);
    (void)named->AddDeclaration(nested);
    t_->Scope->AddDeclaration(nested);
    t_->addIdentifier(named, Field("x", mast::TypeInteger32));
    t_->addIdentifier(named, nested);

    auto intArray = std::make_shared<mast::TypeArray>();
    intArray->Type = mast::TypeInteger32;
    intArray->IndexType = mast::TypeInteger32;
    // Each variable has a type that leads the access another way: array, built-in string, class
    // pointer, enum, generic instance. They are declared without a this, so the first test runs in
    // a static context.
    for (auto [name, type] : std::vector<std::pair<std::string, mast::TypePtr>>{
             {"arr", intArray},
             {"s", mast::TypeString32WithUCS2},
             {"str", PointerToClass("java/lang/String")},
             {"color", Reference("p/Color")},
             {"box", pointer},
             {"named", PointerToClass("p/Named")},
             {"outer", PointerToClass("p/Outer")},
         }) {
      t_->Scope->Add(name, Field(name, type));
    }
  }

  // A non-static nested class of enclosing, with its "@@outer" field.
  mast::TypeStructPtr newInner(const std::string& name, const mast::TypeStructPtr& enclosing) {
    // The link to the enclosing object is an ordinary field that points to the enclosing class. An
    // unqualified name found further out is expected as a chain of selects on this field.
    auto s = newClass(name, PointerToClass("java/lang/Object"));
    (void)s->AddDeclaration(Field(std::string(jast::OuterIdentifier), PointerToClass(enclosing->Name)));
    // The same relation for the translator, keyed by the struct object itself and not by its name.
    t_->OuterTypeOfInnerClass[mast::TypePtr(s)] = std::dynamic_pointer_cast<mast::TypeNamed>(
        Reference(enclosing->Name));
    return s;
  }

  std::string access(const mast::ExpressionPtr& element, const std::string& field) {
    // A failed access becomes text as well, which lets one table hold results and refusals: the
    // latter start with "problem:" or "error:".
    return text(desugarFieldAccess(*t_, element, field, kRange));
  }

  // Kept beyond SetUp so that a test can bind a type itself to a name, as the one on this does
  // with outer_.
  mast::TypeStructPtr outer_, middle_, inner_;
  std::shared_ptr<mast::TypeEnum> color_;
};

TEST_F(FieldAccessTest, NamesInAStaticContext) {
  struct Case {
    std::string name;
    mast::ExpressionPtr element;
    std::string field;
    std::string want;
  };
  // A length is a number and has no members, so any field asked of it must be refused.
  auto lengthOfS = mast::NewUnary(mast::ExpressionUnaryOperatorKind::Length, id("s"));
  // A null element stands for a name without qualifier. For length the two kinds of receiver
  // differ: the array arr is checked for null first, giving len(ensure_not_nil(arr)), while the
  // built-in string s gives a plain len(s).
  const std::vector<Case> cases = {
      {"local", nullptr, "i", "i"},
      {"a type by its name", nullptr, "java/lang/String", "java/lang/String"},
      {"unknown name", nullptr, "nothing", "problem: unknown identifier"},
      {"unknown qualifier", id("nothing"), "x", "problem: unknown identifier"},
      {"package member", id("java/lang"), "Integer", "java/lang/Integer"},
      {"missing package member", id("java/lang"), "Nothing", "problem: unknown type"},
      {"static field", id("p/Outer"), "COUNT", "p/Outer//COUNT"},
      {"instance field", id("outer"), "a", "select(outer, a)"},
      {"nested type", id("p/Outer"), "Middle", "p/Outer//Middle"},
      {"unknown field", id("outer"), "b", "problem: unknown field"},
      {"array length", nullptr, "arr", "arr"},
      {"array length", id("arr"), "length", "len(ensure_not_nil(arr))"},
      {"other array field", id("arr"), "size", "problem: unknown field"},
      {"string length", id("s"), "length", "len(s)"},
      {"other string field", id("s"), "size", "problem: unknown field"},
      {"length of a length", lengthOfS, "x", "error: unsupported type"},
      {"enum constant", id("p/Color"), "RED", R"(&(composite(reference(p/Color), ["RED"])))"},
      {"enum nested in an enum", id("p/Color"), "Shade", "p/@@Color//Shade"},
      {"member of an enum value", id("color"), "ordinal", "select(color, ordinal)"},
      {"member of a constant", mast::NewUnary(mast::ExpressionUnaryOperatorKind::Reference, id("color")), "ordinal",
       "select(&(color), ordinal)"},
      {"enum behind another operator", mast::NewUnary(mast::ExpressionUnaryOperatorKind::NeverNil, id("color")), "RED",
       "error: unsupported operator"},
      {"field of a generic instance", id("box"), "item", "select(box, item)"},
      {"field named like a nested type", id("named"), "x", "select(named, x!)"},
  };
  // Taken before the first access, so that a scope left open by one case, a refused one included,
  // shows at that case.
  const int level = t_->Scope->CurrentScopeLevel();
  for (const auto& c : cases) {
    EXPECT_EQ(access(c.element, c.field), c.want) << c.name;
    EXPECT_EQ(t_->Scope->CurrentScopeLevel(), level) << c.name;
  }
}

TEST_F(FieldAccessTest, TheResultCarriesTheRangeOfTheAccess) {
  mast::location::CompactFileRange range;
  range.Start = mast::location::CompactFileLocation(7);
  range.End = mast::location::CompactFileLocation(9);
  // Four different shapes of result: an identifier, a select, a length and the address of a
  // literal. Each is built on its own path and has to be given the range there.
  for (auto [element, field] : std::vector<std::pair<mast::ExpressionPtr, std::string>>{
           {nullptr, "i"}, {id("outer"), "a"}, {id("arr"), "length"}, {id("p/Color"), "RED"}}) {
    auto r = desugarFieldAccess(*t_, element, field, range);
    // Stops the test before the value of a failed access is read.
    ASSERT_EQ(r.err, nullptr) << field;
    EXPECT_EQ(r.value->CompactFileRange, range) << field;
  }
}

TEST_F(FieldAccessTest, MembersOfThisAndOfEnclosingInstances) {
  t_->Scope->Push();
  // The new level holds only this, so the Pop further down takes it away and the next part can
  // bind this to another class.
  t_->Scope->Add("this", Field("this", PointerToClass("p/Outer//Middle//Inner")));
  // A local variable is found before the members of this are tried.
  EXPECT_EQ(access(nullptr, "i"), "i");
  EXPECT_EQ(access(nullptr, "own"), "select(this, own)");
  // The field of the enclosing class two levels up.
  EXPECT_EQ(access(nullptr, "a"), "select(select(select(this, @@outer), @@outer), a)");
  // With this in scope an unresolved name is reported as an unknown field, whereas the static
  // context above reports an unknown identifier.
  EXPECT_EQ(access(nullptr, "missing"), "problem: unknown field");
  t_->Scope->Pop();

  t_->Scope->Push();
  t_->Scope->Add("this", Field("this", PointerToClass("p/Outer//Middle")));
  // Starting one class further out takes one @@outer step less.
  EXPECT_EQ(access(nullptr, "a"), "select(select(this, @@outer), a)");
  t_->Scope->Pop();

  t_->Scope->Push();
  // Here this names a type and not a variable, which has to be refused before any member is looked
  // up on it.
  t_->Scope->Add("this", outer_);
  EXPECT_EQ(access(nullptr, "a"), "problem: not a variable");
  t_->Scope->Pop();
}

TEST_F(FieldAccessTest, MultidimensionalArrayCreation) {
  // Wraps from the inside: arrayOf(arrayOf(int)) is int[][], whose text names the outer array
  // first.
  auto arrayOf = [](mast::TypePtr element) {
    auto a = std::make_shared<mast::TypeArray>();
    a->Type = std::move(element);
    a->IndexType = mast::TypeInteger32;
    return mast::TypePtr(a);
  };
  // The texts with short type names.
  auto shortened = [](std::string s) {
    for (auto [from, to] :
         std::vector<std::pair<std::string, std::string>>{{"primitive(int, 32, false)", "int"},
                                                          {"pointer(reference(java/lang/String))", "String"},
                                                          {"%!s(<nil>)", "-"}}) {
      // The search goes on behind the inserted text, so a replacement is not scanned again.
      for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
      }
    }
    return s;
  };
  struct Case {
    std::string name;
    mast::TypePtr type;
    mast::Expressions dimensions;
    std::string want;
  };
  // Three kinds of want: a text starting with "call(" must match in whole, "error" asks for a
  // failure, and another text has to occur somewhere in the result. For int[2][3] the function
  // gets n0 = 2 and n1 = 3, makes the outer array, then for i0 = 0 and 1 makes a row of 3 and sets
  // its elements to 0 one by one.
  const std::vector<Case> cases = {
      {"new int[2][3]",
       arrayOf(arrayOf(mast::TypeInteger32)),
       {lit("2"), lit("3")},
       "call(function(<nil>, , [variable(@@qmk_n0, int), variable(@@qmk_n1, int)], "
       "[variable(, array(array(int, int, 0), int, 0))], block(["
       "declaration([@@qmk_out], [array(array(int, int, 0), int, 0)], [nil], public), "
       "=(@@qmk_out, make(array(array(int, int, 0), int, 0), @@qmk_n0)), "
       "declaration([@@qmk_i0], [int], [0], public), "
       "loop(<(@@qmk_i0, @@qmk_n0), block(["
       "=(index(@@qmk_out, @@qmk_i0), make(array(int, int, 0), @@qmk_n1)), "
       "declaration([@@qmk_i1], [int], [0], public), "
       "loop(<(@@qmk_i1, @@qmk_n1), block([=(index(index(@@qmk_out, @@qmk_i0), @@qmk_i1), 0)]), "
       "=(@@qmk_i1, +(@@qmk_i1, 1)), -)]), =(@@qmk_i0, +(@@qmk_i0, 1)), -), "
       "return([@@qmk_out])])), [2, 3])"},
      // Rows without a size are the made array's null elements: no loop.
      {"new String[4][]",
       arrayOf(arrayOf(PointerToClass("java/lang/String"))),
       {lit("4")},
       "call(function(<nil>, , [variable(@@qmk_n0, int)], [variable(, array(array(String, int, 0), int, 0))], "
       "block([declaration([@@qmk_out], [array(array(String, int, 0), int, 0)], [nil], public), "
       "=(@@qmk_out, make(array(array(String, int, 0), int, 0), @@qmk_n0)), "
       "return([@@qmk_out])])), [4])"},
      {"new String[2][3] of objects",
       arrayOf(arrayOf(PointerToClass("java/lang/String"))),
       {lit("2"), lit("3")},
       "=(index(index(@@qmk_out, @@qmk_i0), @@qmk_i1), nil)"},
      {"new int[a][b][c]",
       arrayOf(arrayOf(arrayOf(mast::TypeInteger32))),
       {id("i"), id("K"), mast::NewUnary(mast::ExpressionUnaryOperatorKind::Negate, id("i"))},
       "loop(<(@@qmk_i2, @@qmk_n2), block([=(index(index(index(@@qmk_out, @@qmk_i0), @@qmk_i1), @@qmk_i2), 0)])"},
      {"no zero value", arrayOf(arrayOf(Reference("p/Missing"))), {lit("1"), lit("2")}, "error"},
  };
  Context ctx;
  for (const auto& c : cases) {
    auto made = createMultidimensionalArrayMake(*t_, ctx, c.type, c.dimensions, std::nullopt);
    if (c.want == "error") {
      EXPECT_NE(made.err, nullptr) << c.name;
      // A failed creation has no call to look into.
      continue;
    }
    // The message is built only when the assertion fails, so a null error is not dereferenced
    // here.
    ASSERT_EQ(made.err, nullptr) << c.name << ": " << made.err->Message();
    const std::string got = shortened(made.value->String());
    if (c.want.rfind("call(", 0) == 0) {
      EXPECT_EQ(got, c.want) << c.name;
    } else {
      EXPECT_NE(got.find(c.want), std::string::npos) << c.name << ": " << got;
    }
    // Each dimension is evaluated once, before any array is made: it is an
    // argument of the call and appears nowhere in the function.
    auto call = std::dynamic_pointer_cast<mast::Call>(made.value);
    ASSERT_NE(call, nullptr) << c.name;
    ASSERT_EQ(call->Arguments.size(), c.dimensions.size()) << c.name;
    // Compares pointers: the call must hold the very dimension nodes it was given, not copies of
    // them.
    for (size_t i = 0; i < c.dimensions.size(); ++i) EXPECT_EQ(call->Arguments[i], c.dimensions[i]) << c.name;
    auto f = std::dynamic_pointer_cast<mast::Function>(call->Function);
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_TRUE(f->Name.empty()) << c.name;
    EXPECT_EQ(f->Parameters.size(), c.dimensions.size()) << c.name;
    // The texts of the third and second dimension of new int[a][b][c]. A plain i could not be
    // searched for, as generated names such as @@qmk_i0 contain it.
    EXPECT_EQ(f->Body->String().find("-(i)"), std::string::npos) << c.name;
    EXPECT_EQ(f->Body->String().find("K"), std::string::npos) << c.name;
  }

  // The call goes through the pass as any call: a char dimension is widened.
  auto made = createMultidimensionalArrayMake(*t_, ctx, arrayOf(arrayOf(mast::TypeInteger32)), {id("c"), lit("2")},
                                              std::nullopt);
  ASSERT_EQ(made.err, nullptr);
  // The step works in place: the cast is read below from the same call object, not from the
  // returned result.
  ASSERT_EQ(insertImplicitJavaCodeNode(*t_, made.value).err, nullptr);
  auto call = std::dynamic_pointer_cast<mast::Call>(made.value);
  EXPECT_EQ(call->Arguments[0]->String(), "cast(c, primitive(int, 32, false))");
  // The model takes the call as it is: every type fits.
  ErrorPtr err = made.value->Verify(*t_->Scope);
  EXPECT_EQ(err, nullptr) << err->Message();
}

}  // namespace
}  // namespace quillmark::language::java::symbol
