// The Java code builder's unit bookkeeping and its conversions from the
// program model, checked through the printed Java text.
#include "language/java/ast/generator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/java/ast/printer.h"
#include "model/ast/builders.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::ast {
namespace {

namespace mast = model::ast;
using model::errors::ContainsError;

std::string Printed(Node& node) {
  Formatter f;
  EXPECT_EQ(f.Format(node), nullptr);
  return f.Text();
}

std::shared_ptr<Generator> NewTestGenerator() { return NewGenerator("/cache", nullptr, nullptr, nullptr); }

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
  g->SetPackage("");
  EXPECT_EQ(g->CompilationUnit->PackageDeclaration, nullptr);
  g->SetPackage("com.example.app");
  ASSERT_NE(g->CompilationUnit->PackageDeclaration, nullptr);
  const Name& name = *g->CompilationUnit->PackageDeclaration->Name;
  EXPECT_EQ(name.Identifier, "app");
  ASSERT_NE(name.Qualifier, nullptr);
  EXPECT_EQ(name.Qualifier->Identifier, "example");
  EXPECT_EQ(FullyQualifiedName(name), "com.example.app");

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
  g->AddImportDeclaration(import("org.junit.Assert", false));
  EXPECT_EQ(g->CompilationUnit->Imports.size(), 2u);
}

TEST(GeneratorTest, ModelTypesAsJavaTypes) {
  auto g = NewTestGenerator();
  auto pointToStruct = std::make_shared<mast::TypeStruct>();
  pointToStruct->Name = "com/example/Outer//Inner";
  auto companion = std::make_shared<mast::TypeStruct>();
  companion->Name = "com/example/@@Color";
  auto enumReference = std::make_shared<mast::TypeReference>();
  enumReference->Name = "java/lang/Enum";
  companion->Inherits.push_back(PointerTo(enumReference));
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
    auto got = g->ConvertTypeToJavaType(type);
    ASSERT_EQ(got.err, nullptr) << want << ": " << base::ErrorText(got.err);
    EXPECT_EQ(Printed(*got.value), want);
  }
  auto unsignedInt = g->ConvertTypeToJavaType(mast::NewTypePrimitive(mast::TypePrimitiveKind::Int, 32, true));
  EXPECT_TRUE(ContainsError(unsignedInt.err, model::errors::ErrUnsupportedType)) << base::ErrorText(unsignedInt.err);
  auto unknown = std::make_shared<mast::TypeReference>();
  unknown->Name = "com/example/Missing";
  auto unresolved = g->ConvertTypeToJavaType(unknown);
  EXPECT_TRUE(ContainsError(unresolved.err, model::errors::ErrUnresolvedType)) << base::ErrorText(unresolved.err);
}

TEST(GeneratorTest, PrimitiveValuesAsJavaLiterals) {
  struct Case {
    mast::TypePrimitivePtr type;
    std::string value;
    std::string want;
  };
  const std::vector<Case> cases = {
      {mast::TypeInteger32, "-7", "-7"},
      {mast::TypeInteger64, "5", "5L"},
      {mast::TypeInteger8, "3", "3"},
      {mast::TypeBoolean, "1", "true"},
      {mast::TypeBoolean, "false", "false"},
      {mast::TypeCharacterUnsigned16, "65", "0x41"},
      {mast::TypeCharacterUnsigned16, "-1", "0xFFFF"},
      {mast::TypeCharacterUnsigned16, "0", "0x0"},
      {mast::TypeCharacterUnsigned16, "'a'", "'a'"},
      {mast::TypeCharacterUnsigned16, "'\\n'", "'\\n'"},
      {mast::TypeCharacterUnsigned16, "'\xc3\xa9'", "'\\u00e9'"},
      {mast::TypeCharacterUnsigned16, "'\\a'", "'\\u0007'"},
      {mast::TypeFloat64, "1.5", "1.5D"},
      {mast::TypeFloat32, "1.5", "1.5F"},
      {mast::TypeFloat32, "NaN", "Float.NaN"},
      {mast::TypeFloat64, "-Inf", "Double.NEGATIVE_INFINITY"},
  };
  auto g = NewTestGenerator();
  for (const auto& c : cases) {
    auto got = g->Literal(nullptr, c.type, mast::NewLiteral(c.value, c.type));
    ASSERT_EQ(got.err, nullptr) << c.value << ": " << base::ErrorText(got.err);
    EXPECT_TRUE(got.Setup.empty() && got.FollowUp.empty());
    EXPECT_EQ(Printed(*got.Expression), c.want) << c.value;
  }

  // The zero of a pointer is null; wrong shapes and texts fail.
  auto null = g->Literal(nullptr, PointerTo(mast::TypeInteger32), std::make_shared<mast::Nil>());
  ASSERT_EQ(null.err, nullptr);
  EXPECT_EQ(Printed(*null.Expression), "null");
  auto yes = g->Literal(nullptr, mast::TypeBoolean, mast::NewLiteral("yes", mast::TypeBoolean));
  EXPECT_NE(yes.err, nullptr);
  EXPECT_EQ(yes.Expression, nullptr);
  auto mismatch = g->Literal(nullptr, mast::TypeInteger32, mast::NewLiteral("true", mast::TypeBoolean));
  EXPECT_TRUE(ContainsError(mismatch.err, model::errors::ErrMalformedData)) << base::ErrorText(mismatch.err);
}

}  // namespace
}  // namespace quillmark::language::java::ast
