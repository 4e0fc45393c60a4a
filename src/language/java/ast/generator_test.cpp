// The Java code builder's unit bookkeeping and its conversions from the
// program model, checked through the printed Java text.
#include "language/java/ast/generator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <string>
#include <vector>

#include "executil/executil.h"
#include "language/java/ast/names.h"
#include "language/java/ast/printer.h"
#include "language/temp_dir_test.h"
#include "model/ast/builders.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::ast {
namespace {

namespace mast = model::ast;
using model::errors::ContainsError;

// Each call uses a formatter of its own, so no text carries over between nodes. The check is an
// EXPECT because the ASSERT macros return without a value and cannot be used in a function that
// returns a string.
std::string Printed(Node& node) {
  Formatter f;
  EXPECT_EQ(f.Format(node), nullptr);
  return f.Text();
}

// The scope, the project configuration and the mock builder are all passed as null.
// PackageAndImports checks that the generator then has a scope and a configuration of its own;
// without a mock builder, a value of an interface type is refused.
std::shared_ptr<Generator> NewTestGenerator() { return NewGenerator("/cache", nullptr, nullptr, nullptr); }

// The model spells a reference to a class as a pointer to its struct, so most class types in these
// tests go through here.
mast::TypePtr PointerTo(const mast::TypePtr& t) {
  auto p = std::make_shared<mast::TypePointer>();
  p->Type = t;
  return p;
}

TEST(GeneratorTest, ModifiersFollowTheVisibilityBits) {
  struct Case {
    mast::Modifier modifier;
    std::vector<std::string> want;
  };
  // Zero bits mean public and package-private prints no keyword at all. The inherited bit adds
  // protected, and on its own it does not suppress public, hence two keywords in the fifth row.
  // The implicit and constructor bits leave no trace in the output. Keywords are compared in
  // order, visibility first.
  const std::vector<Case> cases = {
      {0, {"public"}},
      {mast::ModifierVisibilityPackagePrivate | mast::ModifierVisibilityInherited, {"protected"}},
      {mast::ModifierVisibilityPackagePrivate, {}},
      {mast::ModifierVisibilityPrivate | mast::ModifierStatic | mast::ModifierFinal, {"private", "static", "final"}},
      {mast::ModifierVisibilityInherited, {"protected", "public"}},
      {mast::ModifierAbstract | mast::ModifierNative | mast::ModifierImplicit | mast::ModifierConstructor,
       {"public", "abstract", "native"}},
  };
  auto g = NewTestGenerator();
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const auto& m : g->ConvertToJavaModifier(c.modifier)) got.emplace_back(String(m->Keyword));
    EXPECT_EQ(got, c.want) << c.modifier.String();
  }
}

TEST(GeneratorTest, PackageAndImports) {
  auto g = NewTestGenerator();
  ASSERT_NE(g->Scope, nullptr);
  ASSERT_NE(g->ProjectConfiguration, nullptr);
  // An empty package name leaves the unit without a declaration, which is how Java spells the
  // default package.
  g->SetPackage("");
  EXPECT_EQ(g->CompilationUnit->PackageDeclaration, nullptr);
  g->SetPackage("com.example.app");
  ASSERT_NE(g->CompilationUnit->PackageDeclaration, nullptr);
  // A name is a chain read from its end: the node itself holds app, its qualifier example, and the
  // qualifier of that com. FullyQualifiedName walks the chain back into dotted text.
  const Name& name = *g->CompilationUnit->PackageDeclaration->Name;
  EXPECT_EQ(name.Identifier, "app");
  ASSERT_NE(name.Qualifier, nullptr);
  EXPECT_EQ(name.Qualifier->Identifier, "example");
  EXPECT_EQ(FullyQualifiedName(name), "com.example.app");

  // One flag drives both the static and the asterisk mark, so a static import made here covers all
  // members of the class. The dotted name sits undivided in a single identifier.
  auto import = [](std::string name, bool isStatic) {
    auto i = std::make_shared<ImportDeclaration>();
    i->Name = std::make_shared<Name>();
    i->Name->Identifier = std::move(name);
    i->IsStatic = isStatic;
    i->IsAsterisk = isStatic;
    return i;
  };
  g->AddImportDeclaration(import("org.junit.Assert", true));
  g->AddImportDeclaration(import("org.junit.Assert", true));
  // The same name without the static mark counts as a different import. Of the three additions the
  // second is a duplicate, so two entries remain.
  g->AddImportDeclaration(import("org.junit.Assert", false));
  EXPECT_EQ(g->CompilationUnit->Imports.size(), 2u);
}

TEST(GeneratorTest, ModelTypesAsJavaTypes) {
  auto g = NewTestGenerator();
  // A double slash separates a nested class from its outer class and a single slash separates
  // packages. Java writes a dot for both.
  auto pointToStruct = std::make_shared<mast::TypeStruct>();
  pointToStruct->Name = "com/example/Outer//Inner";
  // The leading @@ is dropped in Java because the struct inherits java/lang/Enum and nothing else,
  // the shape isEnumCompanion accepts. The parent is put behind a pointer to cover that form too.
  auto companion = std::make_shared<mast::TypeStruct>();
  companion->Name = "com/example/@@Color";
  auto enumReference = std::make_shared<mast::TypeReference>();
  enumReference->Name = "java/lang/Enum";
  companion->Inherits.push_back(PointerTo(enumReference));
  // The outer array's element is itself an array of 64-bit integers, so one pair of brackets is
  // printed per level. The static cast below relies on the element having just been made as an
  // array.
  auto array = std::make_shared<mast::TypeArray>();
  array->Type = std::make_shared<mast::TypeArray>();
  std::static_pointer_cast<mast::TypeArray>(array->Type)->Type = mast::TypeInteger64;

  const std::vector<std::pair<mast::TypePtr, std::string>> cases = {
      {mast::TypeInteger32, "int"},
      {mast::TypeCharacterUnsigned16, "char"},
      {mast::TypeBoolean, "boolean"},
      {mast::TypeFloat32, "float"},
      {mast::TypeInteger8, "byte"},
      {mast::TypeString32WithUCS2, "String"},
      {PointerTo(pointToStruct), "com.example.Outer.Inner"},
      {companion, "com.example.Color"},
      {array, "long[][]"},
  };
  for (const auto& [type, want] : cases) {
    // The error is asserted before the value is printed, since a failed conversion may leave no
    // node to dereference.
    auto got = g->ConvertTypeToJavaType(type);
    ASSERT_EQ(got.err, nullptr) << want << ": " << base::ErrorText(got.err);
    EXPECT_EQ(Printed(*got.value), want);
  }
  // Java has no unsigned int, so this type is refused, while the unsigned 16-bit character above
  // has an exact counterpart in char.
  auto unsignedInt = g->ConvertTypeToJavaType(mast::NewTypePrimitive(mast::TypePrimitiveKind::Int, 32, true));
  EXPECT_TRUE(ContainsError(unsignedInt.err, model::errors::ErrUnsupportedType)) << base::ErrorText(unsignedInt.err);
  auto unknown = std::make_shared<mast::TypeReference>();
  // Nothing was added to this generator's scope, so the reference cannot be followed to a type and
  // the conversion reports that instead of printing the name.
  unknown->Name = "com/example/Missing";
  auto unresolved = g->ConvertTypeToJavaType(unknown);
  EXPECT_TRUE(ContainsError(unresolved.err, model::errors::ErrUnresolvedType)) << base::ErrorText(unresolved.err);
}

TEST(GeneratorTest, PrimitiveValuesAsJavaLiterals) {
  // The value is the text the model's literal carries, and want is the Java source expected for it
  // under the given type.
  struct Case {
    mast::TypePrimitivePtr type;
    std::string value;
    std::string want;
  };
  const std::vector<Case> cases = {
      {mast::TypeInteger32, "-7", "-7"},
      {mast::TypeInteger64, "5", "5L"},
      {mast::TypeInteger8, "5", "((byte) 5)"},
      {mast::TypeInteger16, "-7", "((short) -7)"},
      {mast::TypeBoolean, "1", "true"},
      {mast::TypeBoolean, "false", "false"},
      {mast::TypeCharacterUnsigned16, "65", "((char) 0x41)"},
      {mast::TypeCharacterUnsigned16, "-1", "((char) 0xFFFF)"},
      {mast::TypeCharacterUnsigned16, "0", "((char) 0x0)"},
      {mast::TypeCharacterUnsigned16, "'a'", "'a'"},
      {mast::TypeCharacterUnsigned16, "'\\n'", "'\\n'"},
      {mast::TypeCharacterUnsigned16, "'\xc3\xa9'", "'\\u00e9'"},
      {mast::TypeCharacterUnsigned16, "'\\a'", "'\\u0007'"},
      {mast::TypeCharacterUnsigned16, "'\\x41'", "'\\u0041'"},
      {mast::TypeCharacterUnsigned16, "'\\x0a'", "'\\n'"},
      {mast::TypeCharacterUnsigned16, "'\\x27'", "'\\''"},
      {mast::TypeCharacterUnsigned16, "'\\x5c'", "'\\\\'"},
      {mast::TypeFloat64, "1.5", "1.5D"},
      {mast::TypeFloat32, "1.5", "1.5F"},
      {mast::TypeFloat32, "NaN", "Float.NaN"},
      {mast::TypeFloat64, "-Inf", "Double.NEGATIVE_INFINITY"},
      {mast::TypeFloat32, "+Inf", "Float.POSITIVE_INFINITY"},
      {mast::TypeFloat64, "-0", "-0D"},
      {mast::TypeString32WithUCS2, "say \"hi\"\t\\ \xc3\xa9 \xf0\x9f\x98\x80",
       "\"say \\\"hi\\\"\\t\\\\ \\u00e9 \\ud83d\\ude00\""},
      {mast::TypeString32WithUCS2, "", "\"\""},
  };
  auto g = NewTestGenerator();
  for (const auto& c : cases) {
    // The first argument is the expression the value will be stored in. Primitive values do not
    // need it, so null is enough here.
    auto got = g->Literal(nullptr, c.type, mast::NewLiteral(c.value, c.type));
    ASSERT_EQ(got.err, nullptr) << c.value << ": " << base::ErrorText(got.err);
    // A primitive is one expression, with no statements to run before or after it.
    EXPECT_TRUE(got.Setup.empty() && got.FollowUp.empty());
    EXPECT_EQ(Printed(*got.Expression), c.want) << c.value;
  }

  // The zero of a pointer is null; wrong shapes and texts fail.
  auto null = g->Literal(nullptr, PointerTo(mast::TypeInteger32), std::make_shared<mast::Nil>());
  ASSERT_EQ(null.err, nullptr);
  EXPECT_EQ(Printed(*null.Expression), "null");
  // A boolean accepts 1 or false, as the table shows, but not an arbitrary word. On failure no
  // expression is handed out, so a caller cannot print a half-made one.
  auto yes = g->Literal(nullptr, mast::TypeBoolean, mast::NewLiteral("yes", mast::TypeBoolean));
  EXPECT_NE(yes.err, nullptr);
  EXPECT_EQ(yes.Expression, nullptr);
  // The literal's own type is compared with the requested one: a boolean literal is not taken for
  // an int.
  auto mismatch = g->Literal(nullptr, mast::TypeInteger32, mast::NewLiteral("true", mast::TypeBoolean));
  EXPECT_TRUE(ContainsError(mismatch.err, model::errors::ErrMalformedData)) << base::ErrorText(mismatch.err);
}

// The fixture classes of the value and input tests: the enum com/example/Color
// with its companion, the classes com/example/Account and com/example/Config
// (static fields) and the interface com/example/Service.
struct Fixture {
  // Declared first because members are initialized in order and the constructor body fills this
  // generator's scope with the types below.
  std::shared_ptr<Generator> g = NewTestGenerator();
  std::shared_ptr<mast::TypeEnum> color = std::make_shared<mast::TypeEnum>();
  std::shared_ptr<mast::TypeStruct> companion = std::make_shared<mast::TypeStruct>();
  std::shared_ptr<mast::TypeStruct> account = std::make_shared<mast::TypeStruct>();
  std::shared_ptr<mast::TypeStruct> config = std::make_shared<mast::TypeStruct>();
  std::shared_ptr<mast::TypeStruct> service = std::make_shared<mast::TypeStruct>();
  std::shared_ptr<mast::TypeStruct> integer = std::make_shared<mast::TypeStruct>();
  // This struct is named in the constructor but not added to the scope; the tests hand it over
  // directly as a type.
  std::shared_ptr<mast::TypeStruct> classStruct = std::make_shared<mast::TypeStruct>();

  // The names are set before the types are registered, since each name is also the key under which
  // the scope finds its type.
  Fixture() {
    color->Name = "com/example/Color";
    companion->Name = "com/example/@@Color";
    auto enumReference = std::make_shared<mast::TypeReference>();
    enumReference->Name = "java/lang/Enum";
    companion->Inherits.push_back(PointerTo(enumReference));
    account->Name = "com/example/Account";
    config->Name = "com/example/Config";
    service->Name = "com/example/Service";
    // This bit is what separates Service from the other classes: its values are handed to the mock
    // builder instead of being constructed.
    service->Modifier = mast::ModifierInterface;
    integer->Name = "java/lang/Integer";
    classStruct->Name = "java/lang/Class";
    for (const auto& s : {companion, account, config, service, integer}) g->Scope->Add(s->Name, s);
    g->Scope->Add(color->Name, color);
    // The four statics each take a different path through GlobalAssignments: counter and name have
    // no default, limit has the default 10, and MAX is final.
    AddStatic("counter", mast::TypeInteger32, 0, nullptr);
    AddStatic("limit", mast::TypeInteger32, 0, mast::NewLiteral("10", mast::TypeInteger32));
    AddStatic("name", mast::TypeString32WithUCS2, 0, nullptr);
    AddStatic("MAX", mast::TypeInteger32, mast::ModifierFinal, nullptr);
    // AddStatic marks the variable static, so the modifier is cleared afterwards to leave an
    // instance field. GlobalAssignments must refuse it.
    auto instance = AddStatic("size", mast::TypeInteger32, 0, nullptr);
    instance->Modifier = 0;
  }

  // The full name joins class and field with a double slash, as in com/example/Config//counter. A
  // null default means the field starts at the zero of its type. The variable is returned so that
  // a test can read its name or change its modifiers.
  std::shared_ptr<mast::Variable> AddStatic(const std::string& name, const mast::TypePtr& type, mast::Modifier extra,
                                            mast::ExpressionPtr defaultValue) {
    auto v = std::make_shared<mast::Variable>();
    v->Name = config->Name + "//" + name;
    v->Type = type;
    v->Modifier = mast::ModifierStatic | extra;
    v->DefaultValue = std::move(defaultValue);
    g->Scope->Add(v->Name, v);
    return v;
  }

  // RED of Color as a value of the enum and of its companion.
  static mast::ExpressionPtr EnumValue(const std::string& constant) {
    auto c = std::make_shared<mast::LiteralComposite>();
    c->Values.push_back(mast::NewLiteral(constant, mast::TypeString32WithUCS2));
    return c;
  }
  static mast::ExpressionPtr FieldValue(const std::string& field, mast::ExpressionPtr value) {
    auto f = std::make_shared<mast::ExpressionFieldValue>();
    f->Field = field;
    f->Value = std::move(value);
    return f;
  }
  // The type may be null, which is how the parent parts of the class and integer values below are
  // written.
  static mast::ExpressionPtr Composite(const mast::TypePtr& type, std::vector<mast::ExpressionPtr> values) {
    auto c = std::make_shared<mast::LiteralComposite>();
    c->Type = type;
    for (auto& v : values) c->Values.push_back(std::move(v));
    return c;
  }
  // A companion does not hold the constant directly: its field @@value holds a reference to the
  // enum value, so a reader has to step through the field and the reference to reach RED.
  mast::ExpressionPtr CompanionValue(const std::string& constant) const {
    return Composite(
        companion,
        {FieldValue("@@value", mast::NewUnary(mast::ExpressionUnaryOperatorKind::Reference, EnumValue(constant)))});
  }
  static mast::ExpressionPtr String(const char* s) { return mast::NewLiteral(s, mast::TypeString32WithUCS2); }
  // The class object of java.util.List as the class model holds it.
  mast::ExpressionPtr ClassValue() const {
    return Composite(classStruct,
                     {FieldValue("@java/lang/Object", Composite(nullptr, {})),
                      FieldValue("internalTypeName", String("java/util/List")),
                      FieldValue("name", String("java.util.List")), FieldValue("simpleName", String("List"))});
  }
  // The second field is left to the caller so that a test can also build an Integer whose field is
  // not called value and check that it is refused.
  mast::ExpressionPtr Boxed(mast::ExpressionPtr second) const {
    return Composite(integer, {FieldValue("@java/lang/Number", Composite(nullptr, {})), std::move(second)});
  }
};

// The statements are joined without a separator since the printer ends each one with its own line
// break.
std::string Statements(const std::vector<StatementPtr>& statements) {
  std::string out;
  for (const auto& s : statements) out += Printed(*s);
  return out;
}

TEST(GeneratorTest, UniqueNamesNeverRepeatBetweenResets) {
  auto g = NewTestGenerator();
  // The first request gets the plain name and numbering starts at 2, so there is no value1.
  EXPECT_EQ(g->UniqueName("value"), "value");
  EXPECT_EQ(g->UniqueName("value"), "value2");
  EXPECT_EQ(g->UniqueName("value"), "value3");
  EXPECT_EQ(g->GetOuterName(), "outerClass");
  EXPECT_EQ(g->GetOuterName(), "outerClass2");
  // A name handed out from another base is not handed out again.
  EXPECT_EQ(g->UniqueName("value2"), "value22");
  // The reset forgets the plain names as well as the numbering of the outer-class names, so every
  // test method starts from the unnumbered forms.
  g->ResetForTestCase();
  EXPECT_EQ(g->UniqueName("value"), "value");
  EXPECT_EQ(g->GetOuterName(), "outerClass");

  // Parameters a and a2, then a receiver of type Account.
  g->ResetForTestCase();
  EXPECT_EQ(g->UniqueName("a"), "a");
  EXPECT_EQ(g->UniqueName("a2"), "a2");
  // The counter for a would give a2, but that name was requested directly before, so it is
  // skipped. The next request goes on from there with a4.
  EXPECT_EQ(g->UniqueName("a"), "a3");
  EXPECT_EQ(g->UniqueName("a"), "a4");
  g->ResetForTestCase();
  EXPECT_EQ(g->UniqueName("x"), "x");
  EXPECT_EQ(g->UniqueName("x"), "x2");
  // Here x2 came from the base x and is then requested as a base itself. Only the absence of a
  // repeat is checked, not the form of the new name.
  EXPECT_NE(g->UniqueName("x2"), "x2");
}

TEST(GeneratorTest, PrintedUnitHoldsPackageImportsAndThrowsOnce) {
  auto g = NewTestGenerator();
  g->SetPackage("com.example");
  // The two flags are the static and the asterisk mark. The repeated import must show up once in
  // the text, while the static and the plain import of Assert both stay.
  g->AddImport("org.junit.Test", false, false);
  g->AddImport("org.junit.Test", false, false);
  g->AddImport("org.junit.Assert", true, true);
  g->AddImport("org.junit.Assert", false, false);
  auto c = Generator::ClassDeclaration("AccountQuillmarkTest");
  g->AddType(c);
  g->CurrentClass = c;
  auto method = std::make_shared<MethodDeclaration>();
  method->Modifiers = g->ConvertToJavaModifier(0);
  method->Annotations.push_back(Generator::MarkerAnnotation("Test"));
  method->Type = std::make_shared<VoidType>();
  method->Name = Generator::SimpleName("testDeposit");
  method->Body = std::make_shared<BlockStmt>();
  c->Members.push_back(method);
  // AddThrows writes into the current function, so this has to be set before the calls below.
  g->CurrentFunction = method;
  g->AddThrows("java.io.IOException");
  g->AddThrows("Exception");
  g->AddThrows("java.io.IOException");
  method->Body->Statements.push_back(Generator::EmptyLineStatement());
  method->Body->Statements.push_back(Generator::WrapExpressionToStatement(
      Generator::Call("assertEquals", {}, {Generator::IntegerLiteral("1"), Generator::IntegerLiteral("1")})));
  auto text = g->Format();
  ASSERT_EQ(text.err, nullptr) << base::ErrorText(text.err);
  // The imports are added with Test first but are printed with the static one at the top and the
  // rest by name. Exception precedes java.io.IOException in the throws clause because capital
  // letters sort before small ones. The empty-line statement prints a bare line break without
  // indentation.
  EXPECT_EQ(text.value,
            "package com.example;\n\n"
            "import static org.junit.Assert.*;\n"
            "import org.junit.Assert;\n"
            "import org.junit.Test;\n\n"
            "public class AccountQuillmarkTest {\n"
            "\t@Test\n"
            "\tpublic void testDeposit() throws Exception, java.io.IOException {\n"
            "\n"
            "\t\tassertEquals(1, 1);\n"
            "\t}\n"
            "}\n");
  // Throws entries keep the order of their first addition; the printer sorts.
  ASSERT_EQ(method->ThrownExceptions.size(), 2u);
  EXPECT_EQ(Printed(*method->ThrownExceptions[0]), "java.io.IOException");
  // The shared nodes are made once.
  EXPECT_EQ(Generator::True(), Generator::True());
  // These checks compare pointers, so equal means the very same node. A caller must not change
  // such a node, because the change would show wherever else it is used.
  EXPECT_EQ(Generator::Null(), Generator::Null());
  EXPECT_EQ(Generator::EmptyLineStatement(), Generator::EmptyLineStatement());
}

TEST(GeneratorTest, JavaSymbolPackageAndName) {
  Fixture f;
  struct Case {
    std::string fqn;
    std::string scope;  // printed, "" for none
    std::string name;
  };
  // The name is cut at its last separator. What stands before it becomes the scope, be it a
  // package or an outer class, and a name without a separator has none. In the last row @@Color is
  // found in the fixture's scope as an enum companion and loses its prefix.
  const std::vector<Case> cases = {
      {"java/lang/String", "java.lang", "String"},
      {"java/util/Map//Entry", "java.util.Map", "Entry"},
      {"Foo", "", "Foo"},
      {"com/example/@@Color//Inner", "com.example.Color", "Inner"},
  };
  for (const auto& c : cases) {
    auto got = f.g->JavaSymbolPackageAndName(c.fqn);
    ASSERT_EQ(got.err, nullptr) << c.fqn << ": " << base::ErrorText(got.err);
    // A missing scope is a null pointer and cannot be printed, so it is compared as empty text.
    EXPECT_EQ(got.Scope == nullptr ? "" : Printed(*got.Scope), c.scope) << c.fqn;
    EXPECT_EQ(got.Name, c.name) << c.fqn;
  }
  // A made-up name that is no enum companion has no Java form.
  auto notEnum = std::make_shared<mast::TypeStruct>();
  // This struct inherits nothing, so it fails the enum-companion test although it is known to the
  // scope. The error comes from the outer part of the name; run alone would be a valid Java name.
  notEnum->Name = "com/example/@@lambda";
  f.g->Scope->Add(notEnum->Name, notEnum);
  auto got = f.g->JavaSymbolPackageAndName("com/example/@@lambda//run");
  EXPECT_TRUE(ContainsError(got.err, model::errors::ErrNotAnEnumCompanion)) << base::ErrorText(got.err);
}

TEST(GeneratorTest, VariableDeclarations) {
  Fixture f;
  // This local struct hides the fixture's one and adds the type parameter T. T is bound to Integer
  // below, so a type argument could be written, yet a variable of java.lang.Class is expected to
  // be declared raw.
  auto classStruct = std::make_shared<mast::TypeStruct>();
  classStruct->Name = "java/lang/Class";
  auto t = std::make_shared<mast::TypeGenericParameter>();
  t->Name = "T";
  classStruct->TypeParameters.push_back(t);
  f.g->Scope->Push();
  f.g->Scope->Add("T", PointerTo(f.integer));
  auto raw = f.g->VariableDeclaration(PointerTo(classStruct), "type");
  ASSERT_EQ(raw.err, nullptr) << base::ErrorText(raw.err);
  EXPECT_EQ(Printed(*raw.value->Type), "java.lang.Class");
  f.g->Scope->Pop();

  // Names the model makes up have no Java spelling.
  auto lambda = std::make_shared<mast::TypeStruct>();
  lambda->Name = "com/example/@@lambda";
  // The @ sign cannot occur in a Java identifier, whether at the start or inside. The third pair
  // has a valid variable name but a type whose name is made up, which fails with the same error.
  for (const auto& [type, name] : std::vector<std::pair<mast::TypePtr, std::string>>{
           {mast::TypeInteger32, "@@value"}, {mast::TypeInteger32, "a@b"}, {lambda, "f"}}) {
    auto got = f.g->VariableDeclaration(type, name);
    EXPECT_TRUE(ContainsError(got.err, model::errors::ErrMalformedData)) << name << base::ErrorText(got.err);
  }
  EXPECT_FALSE(invalidIdentifier("value"));

  // The companion prints as the enum itself on both sides: as the variable's type and, by way of
  // its @@value field, as the constant.
  auto declared = f.g->VariableDeclarationWithAssignment(f.companion, "color", f.CompanionValue("RED"));
  ASSERT_EQ(declared.err, nullptr) << base::ErrorText(declared.err);
  EXPECT_EQ(Statements(declared.Statements), "com.example.Color color = com.example.Color.RED;\n");
}

TEST(GeneratorTest, GlobalAssignmentsSkipFinalAndDefaultFields) {
  Fixture f;
  // The map is sorted by key, so counter is written before name whatever the order here. MAX is
  // dropped because it is final, and limit because its value 10 equals its default, which leaves
  // two of the four.
  std::map<std::string, mast::ExpressionPtr> values = {
      {"com/example/Config//name", mast::NewLiteral("x", mast::TypeString32WithUCS2)},
      {"com/example/Config//counter", mast::NewLiteral("3", mast::TypeInteger32)},
      {"com/example/Config//limit", mast::NewLiteral("10", mast::TypeInteger32)},
      {"com/example/Config//MAX", mast::NewLiteral("4", mast::TypeInteger32)},
  };
  auto got = f.g->GlobalAssignments(values);
  ASSERT_EQ(got.err, nullptr) << base::ErrorText(got.err);
  EXPECT_EQ(Statements(got.Statements), "com.example.Config.counter = 3;\ncom.example.Config.name = \"x\";\n");

  // At their zero values or defaults nothing is written.
  auto none = f.g->GlobalAssignments({{"com/example/Config//counter", mast::NewLiteral("0", mast::TypeInteger32)},
                                      {"com/example/Config//name", mast::NewLiteral("", mast::TypeString32WithUCS2)}});
  ASSERT_EQ(none.err, nullptr);
  EXPECT_TRUE(none.Statements.empty());

  // The field exists in the scope but lacks the static bit, so there is no class-level target to
  // assign to and the whole request fails.
  auto instance = f.g->GlobalAssignments({{"com/example/Config//size", mast::NewLiteral("1", mast::TypeInteger32)}});
  EXPECT_TRUE(ContainsError(instance.err, model::errors::ErrNotAStaticVariable)) << base::ErrorText(instance.err);
  // A field the test cannot reach needs reflection, which is off by default.
  auto hidden = f.AddStatic("secret", mast::TypeInteger32, mast::ModifierVisibilityPrivate, nullptr);
  auto test = std::make_shared<mast::Function>();
  test->Name = "com/example/ConfigQuillmarkTest//testRun";
  // Entering this function makes access count from ConfigQuillmarkTest. That is a different class
  // from Config, so the private field is out of reach.
  f.g->Scope->Call(test);
  auto refused = f.g->GlobalAssignments({{hidden->Name, mast::NewLiteral("1", mast::TypeInteger32)}});
  EXPECT_TRUE(ContainsError(refused.err, model::errors::ErrTestGenerationNoSetterAndReflectionDisabled))
      << base::ErrorText(refused.err);
  // GlobalAssignments leaves final fields out silently, so the assignment is requested directly
  // here to show that the lower step refuses them with an error.
  auto finalField = std::dynamic_pointer_cast<mast::Variable>(f.g->Scope->Get("com/example/Config//MAX"));
  auto final = f.g->VariableAssignment(nullptr, nullptr, finalField, mast::NewLiteral("1", mast::TypeInteger32));
  EXPECT_TRUE(ContainsError(final.err, model::errors::ErrCannotAssignToFinalField)) << base::ErrorText(final.err);
  // A name the scope does not know is an error, not a field to be skipped.
  auto unknown = f.g->GlobalAssignments({{"com/example/Config//gone", mast::NewLiteral("1", mast::TypeInteger32)}});
  EXPECT_TRUE(ContainsError(unknown.err, model::errors::ErrUnknownNode)) << base::ErrorText(unknown.err);

  // A method body gains the assignments after its statements.
  auto method = MainMethod("args");
  f.g->CurrentFunction = method;
  // An empty map succeeds and leaves the body untouched. The second call appends counter and name,
  // the two assignments that survive the filtering checked at the top of this test.
  EXPECT_EQ(AddGlobalDeclarationsToCurrentFunction(*f.g, {}), nullptr);
  EXPECT_TRUE(method->Body->Statements.empty());
  EXPECT_EQ(AddGlobalDeclarationsToCurrentFunction(*f.g, values), nullptr);
  EXPECT_EQ(method->Body->Statements.size(), 2u);
}

TEST(GeneratorTest, ModelTypesOfClassesAndGenerics) {
  Fixture f;
  auto list = std::make_shared<mast::TypeStruct>();
  list->Name = "java/util/List";
  // A generic instance carries its arguments itself, so List<Integer> converts without any binding
  // in the scope. Box below only declares T and depends on one.
  auto instance = std::make_shared<mast::TypeGenericInstance>();
  instance->Type = PointerTo(list);
  instance->TypeArguments.push_back(PointerTo(f.integer));
  auto box = std::make_shared<mast::TypeStruct>();
  box->Name = "com/example/Box";
  auto t = std::make_shared<mast::TypeGenericParameter>();
  t->Name = "T";
  box->TypeParameters.push_back(t);

  auto got = f.g->ConvertTypeToJavaType(instance);
  ASSERT_EQ(got.err, nullptr) << base::ErrorText(got.err);
  EXPECT_EQ(Printed(*got.value), "java.util.List<java.lang.Integer>");
  got = f.g->ConvertTypeToJavaType(f.color);
  ASSERT_EQ(got.err, nullptr);
  EXPECT_EQ(Printed(*got.value), "com.example.Color");

  // T is written as what the scope binds it to, and refused while unbound.
  auto unbound = f.g->ConvertTypeToJavaType(box);
  EXPECT_NE(unbound.err, nullptr);
  // The binding is put on a scope level of its own, so that Pop removes it and T is unbound again
  // for whatever follows.
  f.g->Scope->Push();
  f.g->Scope->Add("T", PointerTo(f.integer));
  got = f.g->ConvertTypeToJavaType(box);
  ASSERT_EQ(got.err, nullptr) << base::ErrorText(got.err);
  EXPECT_EQ(Printed(*got.value), "com.example.Box<java.lang.Integer>");
  f.g->Scope->Pop();

  // The model's built-in map is refused even though both of its parts have Java types.
  auto map = std::make_shared<mast::TypeMap>();
  map->KeyType = mast::TypeInteger32;
  map->ValueType = mast::TypeInteger32;
  auto refused = f.g->ConvertTypeToJavaType(map);
  EXPECT_TRUE(ContainsError(refused.err, model::errors::ErrUnsupportedType)) << base::ErrorText(refused.err);
}

TEST(GeneratorTest, ValuesOfStructsArraysAndPointers) {
  Fixture f;
  const auto& classStruct = f.classStruct;
  auto classValue = f.ClassValue();
  // This array has no size set, while the next has a fixed size of 2. The difference decides
  // whether nil is accepted and whether two array types match.
  auto dynamicArray = std::make_shared<mast::TypeArray>();
  dynamicArray->Type = mast::TypeInteger32;
  auto fixedArray = std::make_shared<mast::TypeArray>();
  fixedArray->Type = mast::TypeInteger32;
  fixedArray->Size = 2;
  auto ints = Fixture::Composite(
      dynamicArray, {mast::NewLiteral("1", mast::TypeInteger32), mast::NewLiteral("-2", mast::TypeInteger32)});
  // A pointer's value is the reference operator applied to the value it points to, so pointer
  // cases wrap their composite in this.
  auto reference = [](mast::ExpressionPtr x) {
    return mast::NewUnary(mast::ExpressionUnaryOperatorKind::Reference, std::move(x));
  };
  auto nil = std::make_shared<mast::Nil>();

  struct Case {
    std::string name;
    mast::TypePtr type;
    mast::ExpressionPtr value;
    std::string want;  // printed, or the error text
  };
  // A nil array becomes null only when its size is open. In the row with another type the two
  // elements would fit the fixed size of 2, but the composite is typed as the open array and is
  // refused. The boxed integer is read from the field called value; under the name other it counts
  // as malformed. The unsigned int has no Java type, as ModelTypesAsJavaTypes shows, yet its value
  // can still be written.
  const std::vector<Case> cases = {
      {"enum", f.color, Fixture::EnumValue("RED"), "com.example.Color.RED"},
      {"companion", f.companion, f.CompanionValue("RED"), "com.example.Color.RED"},
      {"pointer to companion", PointerTo(f.companion), reference(f.CompanionValue("GREEN")), "com.example.Color.GREEN"},
      {"boxed", PointerTo(f.integer),
       reference(f.Boxed(Fixture::FieldValue("value", mast::NewLiteral("5", mast::TypeInteger32)))), "5"},
      {"boxed without value", f.integer,
       f.Boxed(Fixture::FieldValue("other", mast::NewLiteral("5", mast::TypeInteger32))), "malformed data"},
      {"class", classStruct, classValue, "java.util.List.class"},
      {"nil pointer", PointerTo(f.account), nil, "null"},
      {"array", dynamicArray, ints, "{ 1, -2 }"},
      {"nil array", dynamicArray, nil, "null"},
      {"nil fixed array", fixedArray, nil, "type does not support nil values"},
      {"no array", dynamicArray, nullptr, "malformed data"},
      {"array of another type", fixedArray, ints, "malformed data"},
      {"interface without mocks", f.service, nil, "mock generator is not defined"},
      {"object of a class without constructors", f.account, Fixture::Composite(f.account, {}),
       "no supported constructor available"},
      {"unsigned", mast::NewTypePrimitive(mast::TypePrimitiveKind::Int, 32, true),
       mast::NewLiteral("1", mast::NewTypePrimitive(mast::TypePrimitiveKind::Int, 32, true)), "1"},
  };
  for (const auto& c : cases) {
    auto got = f.g->Literal(Generator::Identifier("v"), c.type, c.value);
    // An error text only has to contain want, since further detail may surround it. A case that
    // should succeed but fails is still caught, because its Java text does not occur in the error.
    if (got.err != nullptr) {
      EXPECT_NE(base::ErrorText(got.err).find(c.want), std::string::npos) << c.name << ": " << base::ErrorText(got.err);
      EXPECT_EQ(got.Expression, nullptr);
      continue;
    }
    EXPECT_EQ(Printed(*got.Expression), c.want) << c.name;
  }
  // The message must quote the rejected text, so that a reader can tell which value was at fault.
  auto yes = f.g->Literal(nullptr, mast::TypeBoolean, mast::NewLiteral("yes", mast::TypeBoolean));
  EXPECT_NE(base::ErrorText(yes.err).find("yes"), std::string::npos) << base::ErrorText(yes.err);

  // Without a default value the literal falls back to the zero of the type, here 0 for an int.
  auto zero = std::make_shared<mast::Variable>();
  zero->Name = "n";
  zero->Type = mast::TypeInteger32;
  auto literal = f.g->DefaultOrZeroValueLiteral(*zero);
  ASSERT_EQ(literal.err, nullptr) << base::ErrorText(literal.err);
  EXPECT_EQ(Printed(*literal.Expression), "0");
}

// An array longer than any input is one the code made: written at its
// length, then the elements that differ from the default; refused when many
// do. A shorter one keeps its initializer.
TEST(GeneratorTest, LongArraysAreWrittenAtTheirLength) {
  Fixture f;
  auto ints = std::make_shared<mast::TypeArray>();
  ints->Type = mast::TypeInteger32;
  // Every element starts as 0 and the last ones, as many as set says, become -1. With a length of
  // 600 and two set, the indexes are 599 and 598.
  auto filled = [&](std::size_t length, std::size_t set) {
    std::vector<mast::ExpressionPtr> values(length, mast::NewLiteral("0", mast::TypeInteger32));
    for (std::size_t i = 0; i < set; ++i) values[length - 1 - i] = mast::NewLiteral("-1", mast::TypeInteger32);
    return Fixture::Composite(ints, values);
  };
  struct Case {
    std::string name;
    mast::ExpressionPtr value;
    std::string want;  // the statements and the expression, or the error text
  };
  // With all 600 elements at the default the creation alone is enough and needs no local. Two
  // differing elements need a local array, one assignment each and then its name as the
  // expression. With 65 the statements are refused. At 511 elements the array is still written as
  // an initializer list.
  const std::vector<Case> cases = {
      {"all default", filled(600, 0), "new int[600]"},
      {"two set", filled(600, 2), "int[] made = new int[600];\nmade[598] = -1;\nmade[599] = -1;\nmade"},
      {"many set", filled(600, 65), "out of memory"},
      {"as short as an input", filled(511, 0), "{ 0, 0, 0, "},
  };
  for (const auto& c : cases) {
    auto got = f.g->Literal(nullptr, ints, c.value);
    if (got.err != nullptr) {
      EXPECT_NE(base::ErrorText(got.err).find(c.want), std::string::npos) << c.name << ": " << base::ErrorText(got.err);
      continue;
    }
    std::string printed;
    for (const auto& statement : got.Setup) printed += Printed(*statement);
    printed += Printed(*got.Expression);
    // Only as much text as the expectation holds is compared, so the list of 511 zeros need not be
    // spelled out. The statements come first, then the expression.
    EXPECT_EQ(printed.substr(0, c.want.size()), c.want) << c.name << ": " << printed.substr(0, 200);
  }
  // A field's array is created whole the same way.
  auto field = f.g->ArrayCreation(ints, filled(4096, 0), "bufItem");
  ASSERT_EQ(field.err, nullptr) << base::ErrorText(field.err);
  EXPECT_EQ(Printed(*field.Expression), "new int[4096]");
}

// Answers every mock with a call of mock(Type.class) and records where the
// value goes.
class FakeMocks final : public MockGenerator {
 public:
  // A plain pointer that owns nothing. It is set by SetGenerator, must not be null when Mock runs,
  // and is valid only as long as the generator lives.
  Generator* generator = nullptr;
  std::vector<std::string> elements;
  void SetGenerator(Generator& g) override { generator = &g; }
  // The result is made of a before call, the mock expression and an after call, each naming the
  // element, so a test can see both the place and the order of every part. A failed type
  // conversion is passed on in the result's error.
  LiteralResult Mock(const ExpressionPtr& element, const std::shared_ptr<mast::TypeStruct>& typ,
                     const mast::ExpressionPtr&) override {
    const std::string name = Printed(*element);
    elements.push_back(name);
    auto type = generator->ConvertTypeToJavaType(typ);
    // The name is captured by reference, which holds because the lambda is used only within this
    // call.
    auto step = [&name](const char* what) {
      return std::vector<StatementPtr>{
          Generator::WrapExpressionToStatement(Generator::Call(what, {}, {Generator::StringLiteral(name)}))};
    };
    return {step("before"), Generator::Call("mock", {}, {Generator::ClassExpr(type.value)}), step("after"), type.err};
  }
  // The fake records no verifications, so there is nothing to hand over.
  std::vector<StatementPtr> PopVerifyStatements() override { return {}; }
};

TEST(GeneratorTest, InterfaceValuesGoToTheMockBuilder) {
  Fixture f;
  auto mocks = std::make_shared<FakeMocks>();
  // The new generator shares the fixture's scope and so knows Service. It also registers itself
  // with the mock builder, which the next check confirms and which Mock depends on.
  auto g = NewGenerator("", f.g->Scope, nullptr, mocks);
  EXPECT_EQ(mocks->generator, g.get());
  // A nil pointer is written as null before the mock builder is asked. The list of elements
  // checked below therefore holds s once, although two values were converted.
  auto null = g->Literal(Generator::Identifier("s"), PointerTo(f.service), std::make_shared<mast::Nil>());
  ASSERT_EQ(null.err, nullptr) << base::ErrorText(null.err);
  EXPECT_EQ(Printed(*null.Expression), "null");
  auto mocked = g->Literal(
      Generator::Identifier("s"), PointerTo(f.service),
      mast::NewUnary(mast::ExpressionUnaryOperatorKind::Reference, Fixture::Composite(f.service, {})));
  ASSERT_EQ(mocked.err, nullptr) << base::ErrorText(mocked.err);
  EXPECT_EQ(Printed(*mocked.Expression), "mock(com.example.Service.class)");
  EXPECT_EQ(mocks->elements, std::vector<std::string>{"s"});
  EXPECT_EQ(Statements(mocked.Setup), "before(\"s\");\n");

  // An array of two mocked values: the setup and follow-up statements of
  // both, the first element's first, and the two expressions in order.
  auto services = std::make_shared<mast::TypeArray>();
  services->Type = PointerTo(f.service);
  auto element = mast::NewUnary(mast::ExpressionUnaryOperatorKind::Reference, Fixture::Composite(f.service, {}));
  // The same value is used twice but gets two separate mocks, because each element is converted at
  // its own place, list[0] and then list[1].
  auto array = g->Literal(Generator::Identifier("list"), services, Fixture::Composite(services, {element, element}));
  ASSERT_EQ(array.err, nullptr) << base::ErrorText(array.err);
  EXPECT_EQ(Statements(array.Setup), "before(\"list[0]\");\nbefore(\"list[1]\");\n");
  EXPECT_EQ(Statements(array.FollowUp), "after(\"list[0]\");\nafter(\"list[1]\");\n");
  EXPECT_EQ(Printed(*array.Expression), "{ mock(com.example.Service.class), mock(com.example.Service.class) }");

  // A generic instance binds its arguments only while the value is written.
  auto holder = std::make_shared<mast::TypeStruct>();
  holder->Name = "com/example/Holder";
  holder->Modifier = mast::ModifierInterface;
  auto t = std::make_shared<mast::TypeGenericParameter>();
  t->Name = "T";
  holder->TypeParameters.push_back(t);
  g->Scope->Add(holder->Name, holder);
  auto instance = std::make_shared<mast::TypeGenericInstance>();
  instance->Type = holder;
  instance->TypeArguments.push_back(PointerTo(f.integer));
  // The level is remembered because converting a generic instance opens a scope level for T. If it
  // were left open, T would stay bound for later values.
  const int level = g->Scope->CurrentScopeLevel();
  // This is the failing path: nil is no composite for an instance, and the level still has to be
  // back where it was when the error returns.
  auto notComposite = g->Literal(nullptr, instance, std::make_shared<mast::Nil>());
  EXPECT_TRUE(ContainsError(notComposite.err, model::errors::ErrNotALiteralComposite));
  EXPECT_EQ(g->Scope->CurrentScopeLevel(), level);
  // The composite carries no type of its own, so the generic instance alone decides what is built.
  auto held = g->Literal(Generator::Identifier("h"), instance, Fixture::Composite(nullptr, {}));
  ASSERT_EQ(held.err, nullptr) << base::ErrorText(held.err);
  // The fake spells the type as converted while T is bound.
  EXPECT_EQ(Printed(*held.Expression), "mock(com.example.Holder<java.lang.Integer>.class)");
  EXPECT_EQ(g->Scope->CurrentScopeLevel(), level);
}

TEST(GeneratorTest, OuterClassValues) {
  Fixture f;
  auto inner = std::make_shared<mast::TypeStruct>();
  inner->Name = "com/example/Account//Entry";
  // The enclosing object is stored like a field, under the reserved name OuterIdentifier, as a
  // reference to an Account.
  auto withOuter = Fixture::Composite(
      inner,
      {Fixture::FieldValue(std::string(OuterIdentifier), mast::NewUnary(mast::ExpressionUnaryOperatorKind::Reference,
                                                                        Fixture::Composite(f.account, {})))});
  // An inner value without that field is not an error. The caller has to look at the value to
  // learn whether there is an outer object to declare.
  auto none = f.g->outerClassValue(inner, Fixture::Composite(inner, {}));
  EXPECT_EQ(none.err, nullptr);
  EXPECT_EQ(none.Value, nullptr);
  // Each successful call takes a fresh name, even for the same input, so two inner objects in one
  // method can have separate outer variables.
  auto first = f.g->outerClassValue(inner, withOuter);
  auto second = f.g->outerClassValue(inner, withOuter);
  ASSERT_EQ(second.err, nullptr) << base::ErrorText(second.err);
  EXPECT_EQ(first.Name, "outerClass");
  EXPECT_EQ(second.Name, "outerClass2");
  // The value was a reference, but the type that comes back is the Account struct itself, compared
  // here by identity.
  EXPECT_EQ(second.Type, f.account);
  // An interface is refused even though the value passed holds an outer object.
  auto interfaceOuter = f.g->outerClassValue(f.service, withOuter);
  EXPECT_TRUE(ContainsError(interfaceOuter.err, model::errors::ErrUnexpectedInterface));
}

TEST(GeneratorTest, TestInputs) {
  Fixture f;
  auto param = [](const std::string& name, const mast::TypePtr& type) {
    auto v = std::make_shared<mast::Variable>();
    v->Name = name;
    v->Type = type;
    return v;
  };
  auto one = mast::NewLiteral("1", mast::TypeInteger32);

  // Receivers are named by their type's initial, after the parameters.
  EXPECT_EQ(f.g->UniqueName("a"), "a");
  auto account = InitializeVariableOfType(*f.g, PointerTo(f.account), std::make_shared<mast::Nil>());
  ASSERT_EQ(account.err, nullptr) << base::ErrorText(account.err);
  EXPECT_EQ(account.Name, "a2");
  EXPECT_EQ(Statements(account.Statements), "com.example.Account a2 = null;\n");
  // The initial comes from Color, not from the @@ in front of the companion's name.
  auto color = InitializeVariableOfType(*f.g, f.companion, f.CompanionValue("RED"));
  ASSERT_EQ(color.err, nullptr) << base::ErrorText(color.err);
  EXPECT_EQ(color.Name, "c");
  // A primitive has no type name to take an initial from, so no variable can be named.
  auto unnamed = InitializeVariableOfType(*f.g, mast::TypeInteger32, one);
  EXPECT_TRUE(ContainsError(unnamed.err, model::errors::ErrNotATypeNamed)) << base::ErrorText(unnamed.err);

  // The enclosing instance and an enum method's own value are no arguments.
  auto inner = InitializeParameters(*f.g, {param("@@outer", PointerTo(f.account)), param("x", mast::TypeInteger32)},
                                    {"outer", "x"}, false, {std::make_shared<mast::Nil>(), one});
  ASSERT_EQ(inner.err, nullptr) << base::ErrorText(inner.err);
  EXPECT_EQ(Statements(inner.Statements), "int x = 1;\n");
  ASSERT_EQ(inner.Arguments.size(), 1u);
  EXPECT_EQ(Printed(*inner.Arguments[0]), "x");
  // The flag says the first parameter is the enum value the method is called on, so self gets
  // neither a declaration nor an argument. The literal for n is typed as a 32-bit integer, but the
  // parameter decides the spelling, hence 1L.
  auto enumMethod = InitializeParameters(*f.g, {param("self", f.companion), param("n", mast::TypeInteger64)},
                                         {"self", "n"}, true, {f.CompanionValue("RED"), one});
  ASSERT_EQ(enumMethod.err, nullptr) << base::ErrorText(enumMethod.err);
  EXPECT_EQ(Statements(enumMethod.Statements), "long n = 1L;\n");
  // Three parameters with two values cannot be paired, and the mismatch is refused instead of
  // leaving one parameter without a value.
  auto mismatch = InitializeParameters(
      *f.g, {param("a", mast::TypeInteger32), param("b", mast::TypeInteger32), param("c", mast::TypeInteger32)},
      {"a", "b", "c"}, false, {one, one});
  EXPECT_TRUE(ContainsError(mismatch.err, model::errors::ErrMalformedData)) << base::ErrorText(mismatch.err);

  auto main = MainMethod("args");
  EXPECT_EQ(Printed(*main), "public static void main(java.lang.String[] args) {}\n");
}

// A test class built from every value form and from one input case per
// method compiles with javac against the fixture classes it uses.
TEST(GeneratorTest, GeneratedClassCompilesWithJavac) {
  Fixture f;
  auto& g = *f.g;
  const auto& account = f.account;
  // The default 10 is the same value that is assigned below, so total must not appear in the
  // generated text.
  auto total = f.AddStatic("total", mast::TypeInteger64, 0, mast::NewLiteral("10", mast::TypeInteger64));
  const auto& classStruct = f.classStruct;
  auto string = Fixture::String;
  auto classValue = f.ClassValue();
  auto ints = std::make_shared<mast::TypeArray>();
  ints->Type = mast::TypeInteger32;
  auto boxed = [&f](const char* v) {
    return f.Boxed(Fixture::FieldValue("value", mast::NewLiteral(v, mast::TypeInteger32)));
  };
  auto literal = [](const char* v, const mast::TypePrimitivePtr& t) { return mast::NewLiteral(v, t); };

  g.SetPackage("com.example");
  auto c = Generator::ClassDeclaration("AccountQuillmarkTest");
  g.AddType(c);
  g.CurrentClass = c;
  // Makes a public void method, adds it to the class and makes it current, so that assignments
  // land in its body. The reset comes with each new method because local names only need to be
  // unique within one.
  auto newMethod = [&](const std::string& name) {
    auto method = std::make_shared<MethodDeclaration>();
    method->Modifiers = g.ConvertToJavaModifier(0);
    method->Type = std::make_shared<VoidType>();
    method->Name = Generator::SimpleName(name);
    method->Body = std::make_shared<BlockStmt>();
    c->Members.push_back(method);
    g.CurrentFunction = method;
    g.ResetForTestCase();
    return method;
  };

  // One local per value form.
  auto values = newMethod("values");
  // Several of these would print well but fail in javac if they were escaped carelessly. A
  // carriage return or a quote written as a unicode escape would end the char literal early. The
  // string ends in a backslash followed by u000a as plain text; its backslash has to be doubled,
  // or Java would read a line break inside the string.
  const std::vector<std::pair<mast::TypePtr, mast::ExpressionPtr>> locals = {
      {mast::TypeInteger32, literal("-7", mast::TypeInteger32)},
      {mast::TypeInteger64, literal("5", mast::TypeInteger64)},
      {mast::TypeInteger8, literal("-128", mast::TypeInteger8)},
      {mast::TypeInteger16, literal("-7", mast::TypeInteger16)},
      {mast::TypeCharacterUnsigned16, literal("65", mast::TypeCharacterUnsigned16)},
      {mast::TypeCharacterUnsigned16, literal("-1", mast::TypeCharacterUnsigned16)},
      {mast::TypeCharacterUnsigned16, literal("'\\n'", mast::TypeCharacterUnsigned16)},
      {mast::TypeCharacterUnsigned16, literal("'\\x41'", mast::TypeCharacterUnsigned16)},
      {mast::TypeCharacterUnsigned16, literal("'\\x0d'", mast::TypeCharacterUnsigned16)},
      {mast::TypeCharacterUnsigned16, literal("'\\x27'", mast::TypeCharacterUnsigned16)},
      {mast::TypeCharacterUnsigned16, literal("'\xc3\xa9'", mast::TypeCharacterUnsigned16)},
      {mast::TypeBoolean, literal("1", mast::TypeBoolean)},
      {mast::TypeFloat64, literal("1.5", mast::TypeFloat64)},
      {mast::TypeFloat32, literal("-0", mast::TypeFloat32)},
      {mast::TypeFloat32, literal("NaN", mast::TypeFloat32)},
      {mast::TypeFloat64, literal("-Inf", mast::TypeFloat64)},
      {mast::TypeString32WithUCS2, string("say \"hi\"\t\\ \xc3\xa9 \xf0\x9f\x98\x80 */ \\u000a")},
      {f.color, Fixture::EnumValue("RED")},
      {PointerTo(f.companion), mast::NewUnary(mast::ExpressionUnaryOperatorKind::Reference, f.CompanionValue("GREEN"))},
      {PointerTo(f.integer), mast::NewUnary(mast::ExpressionUnaryOperatorKind::Reference, boxed("5"))},
      {PointerTo(f.integer), std::make_shared<mast::Nil>()},
      {classStruct, classValue},
      {ints, Fixture::Composite(ints, {literal("1", mast::TypeInteger32), literal("-2", mast::TypeInteger32)})},
      {ints, std::make_shared<mast::Nil>()},
      {PointerTo(account), std::make_shared<mast::Nil>()},
  };
  for (const auto& [type, value] : locals) {
    // The locals share one base name, so they become value, value2, value3 and so on, and the
    // method has no duplicate variables.
    auto statements = g.VariableDeclarationWithAssignment(type, g.UniqueName("value"), value);
    ASSERT_EQ(statements.err, nullptr) << base::ErrorText(statements.err);
    for (const auto& s : statements.Statements) values->Body->Statements.push_back(s);
  }
  // Bytes keep their type in a generic call.
  auto bytes = g.Literal(nullptr, mast::TypeInteger8, literal("5", mast::TypeInteger8));
  ASSERT_EQ(bytes.err, nullptr);
  auto list = std::make_shared<VariableDeclarator>();
  list->Type = Generator::ClassOrInterface("java.util.List", {Generator::ClassOrInterface("java.lang.Byte", {})});
  list->Name = Generator::SimpleName("bytes");
  list->Initializer = Generator::MethodCall(Generator::Identifier("java.util.Arrays"), Generator::SimpleName("asList"),
                                            {}, {bytes.Expression});
  auto declaration = std::make_shared<VariableDeclarationExpr>();
  declaration->Variables.push_back(list);
  values->Body->Statements.push_back(Generator::WrapExpressionToStatement(declaration));

  // One input case: static fields, the receiver, the arguments and the call.
  auto call = newMethod("testDeposit");
  std::vector<std::shared_ptr<mast::Variable>> parameters;
  std::vector<std::string> names;
  std::vector<mast::ExpressionPtr> arguments;
  // The three lists are filled together so that one index means the same parameter in each. The
  // name is reserved here, before the receiver is named, so the receiver has to keep clear of the
  // parameters.
  auto add = [&](const std::string& name, const mast::TypePtr& type, mast::ExpressionPtr value) {
    auto v = std::make_shared<mast::Variable>();
    v->Name = name;
    v->Type = type;
    parameters.push_back(v);
    names.push_back(g.UniqueName(name));
    arguments.push_back(std::move(value));
  };
  add("amount", mast::TypeInteger32, literal("3", mast::TypeInteger32));
  add("fee", mast::TypeInteger64, literal("1", mast::TypeInteger64));
  add("flags", mast::TypeInteger8, literal("5", mast::TypeInteger8));
  add("code", mast::TypeInteger16, literal("-7", mast::TypeInteger16));
  add("letter", mast::TypeCharacterUnsigned16, literal("65", mast::TypeCharacterUnsigned16));
  add("open", mast::TypeBoolean, literal("0", mast::TypeBoolean));
  add("rate", mast::TypeFloat64, literal("+Inf", mast::TypeFloat64));
  add("share", mast::TypeFloat32, literal("0.25", mast::TypeFloat32));
  // The line break in the value has to come out as an escape, since a Java string literal cannot
  // span two lines.
  add("note", mast::TypeString32WithUCS2, string("a\nb"));
  add("color", f.companion, f.CompanionValue("RED"));
  add("bonus", PointerTo(f.integer), mast::NewUnary(mast::ExpressionUnaryOperatorKind::Reference, boxed("7")));
  add("history", ints, std::make_shared<mast::Nil>());
  ASSERT_EQ(
      AddGlobalDeclarationsToCurrentFunction(g, {{"com/example/Config//counter", literal("3", mast::TypeInteger32)},
                                                 {"com/example/Config//name", string("x")},
                                                 {total->Name, literal("10", mast::TypeInteger64)},
                                                 {"com/example/Config//MAX", literal("5", mast::TypeInteger32)}}),
      nullptr);
  // A null receiver is enough because the class is only compiled, not run; the call on it would
  // throw at run time.
  auto receiver = InitializeVariableOfType(g, PointerTo(account), std::make_shared<mast::Nil>());
  ASSERT_EQ(receiver.err, nullptr) << base::ErrorText(receiver.err);
  auto inputs = InitializeParameters(g, parameters, names, false, arguments);
  ASSERT_EQ(inputs.err, nullptr) << base::ErrorText(inputs.err);
  auto& body = call->Body->Statements;
  // The declarations have to precede the call that uses them. The static assignments are already
  // in this list, as the generator wrote them there itself.
  body.insert(body.end(), receiver.Statements.begin(), receiver.Statements.end());
  body.insert(body.end(), inputs.Statements.begin(), inputs.Statements.end());
  body.push_back(Generator::EmptyLineStatement());
  body.push_back(Generator::WrapExpressionToStatement(Generator::MethodCall(
      Generator::Identifier(receiver.Name), Generator::SimpleName("deposit"), {}, inputs.Arguments)));

  // The enclosing instance of an inner class is declared before it.
  auto entry = std::make_shared<mast::TypeStruct>();
  entry->Name = "com/example/Account//Entry";
  auto outer = std::make_shared<mast::Variable>();
  outer->Name = std::string(OuterIdentifier);
  outer->Type = PointerTo(account);
  entry->Declarations.push_back(outer);
  // The creation starts without a scope and with the full class name. In the result it hangs on
  // outerClass and names just Entry, because Java allows only a simple name after a qualified new.
  auto creation = Generator::ObjectCreation(nullptr, {}, Generator::ClassOrInterface("com.example.Account.Entry", {}),
                                            {});
  auto declared = g.VariableDeclarationWithInitializer(PointerTo(entry), "entry", creation);
  ASSERT_EQ(declared.err, nullptr) << base::ErrorText(declared.err);
  EXPECT_EQ(Statements(declared.Statements),
            "com.example.Account outerClass = new com.example.Account();\n"
            "com.example.Account.Entry entry = outerClass.new Entry();\n");
  body.insert(body.end(), declared.Statements.begin(), declared.Statements.end());

  auto text = g.Format();
  ASSERT_EQ(text.err, nullptr) << base::ErrorText(text.err);
  // The loop variable is unsigned so that a byte from 0x80 up is seen as large, not negative. Pure
  // ASCII makes the file read the same under whichever encoding javac assumes.
  for (unsigned char ch : text.value) ASSERT_LT(ch, 0x80) << "generated Java is ASCII";
  EXPECT_NE(text.value.find("com.example.Config.counter = 3;"), std::string::npos) << text.value;
  // The names of the skipped fields must not occur anywhere in the text, not merely be missing
  // from the assignments.
  EXPECT_EQ(text.value.find("MAX"), std::string::npos) << text.value;
  EXPECT_EQ(text.value.find("total"), std::string::npos) << text.value;
  EXPECT_NE(text.value.find("com.example.Account a = null;"), std::string::npos) << text.value;
  EXPECT_NE(
      text.value.find("a.deposit(amount, fee, flags, code, letter, open, rate, share, note, color, bonus, history);"),
      std::string::npos)
      << text.value;

  language::testing::TempDir root;
  // The fixture path is relative to the working directory, so the test has to be started where
  // testdata/generator can be found.
  const std::string fixture = std::filesystem::absolute("testdata/generator").string();
  std::filesystem::create_directories(root.path() + "/com/example");
  const std::string file = root.path() + "/com/example/AccountQuillmarkTest.java";
  // The stream is a temporary that closes at the end of this statement, so the whole text is on
  // disk before javac reads it.
  std::ofstream(file) << text.value;
  executil::Command javac;
  // Only the generated file is named. The classes it uses are found through the source path and
  // compiled along with it, and the class files go into the temporary directory.
  javac.Cmd = {"javac", "-Xlint:none", "-sourcepath", fixture, "-d", root.path() + "/classes", file};
  javac.Capture = true;
  // A failed compilation is judged by the exit status below, where the compiler's output and the
  // generated source can be shown together. An error from Run itself is checked separately.
  javac.IgnoreExitError = true;
  javac.Timeout = std::chrono::minutes(5);
  auto run = executil::Run(javac);
  ASSERT_EQ(run.err, nullptr) << base::ErrorText(run.err);
  ASSERT_TRUE(run.value.has_value());
  EXPECT_EQ(run.value->ExitStatus, 0) << run.value->StdOut << run.value->StdErr << text.value;
}
}  // namespace
}  // namespace quillmark::language::java::ast
