// Tests of the Java names, the boxing tables and the helpers on model classes.
#include "language/java/ast/names.h"

#include <gtest/gtest.h>

#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::ast {
namespace {

namespace m = model::ast;
using m::testing::Func;
using m::testing::Ref;
using m::testing::Struct;

// Pins the results of the Java name conversions, tables and class helpers with GoogleTest. Most
// tests run a table of inputs through one helper and attach the input to the failure message, so a
// broken row can be identified. The boxing tables are checked against each other in both
// directions, and the parent lookup runs on a small scope built within its test. Failure cases
// look for the expected error in the returned value, as these helpers do not throw.
TEST(JavaNames, PackagePaths) {
  const std::pair<const char*, const char*> cases[] = {
      {"a/b//C//D", "a.b.C.D"},
      {"java/util/Map//Entry", "java.util.Map.Entry"},
      {"Plain", "Plain"},
      {"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(ConvertPackagePathToJavaPackagePath(in), want) << in;
  EXPECT_EQ(ConvertTypeNameToJVMTypeName("com/example/Outer//Inner"), "com.example.Outer$Inner");
  EXPECT_EQ(ConvertTypeNameToJVMTypeName("com/example/MyException"), "com.example.MyException");
}

TEST(JavaNames, EnumAndCompanionNames) {
  // The row "a/b/" has an empty last element: the mark is inserted at position 4, the very end,
  // and EnumName must remove it again.
  const std::pair<const char*, const char*> cases[] = {
      {"pkg/Color", "pkg/@@Color"},
      {"pkg/Outer//Color", "pkg/Outer//@@Color"},
      {"Color", "@@Color"},
      {"a/b/", "a/b/@@"},
  };
  for (const auto& [name, companion] : cases) {
    EXPECT_EQ(EnumCompanionName(name), companion) << name;
    // The round trip shows that EnumName undoes EnumCompanionName for every row.
    EXPECT_EQ(EnumName(EnumCompanionName(name)), name) << name;
  }
  EXPECT_EQ(EnumName("pkg/@@Color"), "pkg/Color");
  EXPECT_EQ(EnumName("pkg/Color"), "pkg/Color");        // no "@@": unchanged
  EXPECT_EQ(EnumName("@@pkg/Color"), "@@pkg/Color");    // only the last element counts
}

TEST(JavaNames, ShadowConstructors) {
  // Stands in for the overload suffix that follows "!" in a function name.
  const std::string hash(32, 'a');
  struct Case {
    std::string name;
    m::Modifier modifier;
    bool shadow;
  };
  // The accepted rows vary the suffix (full, empty, absent) and add a visibility bit. The rejected
  // ones lack either the implicit bit or the constructor element, so both conditions are shown to
  // be needed.
  const Case cases[] = {
      {"pkg/T//@@constructor!" + hash, m::ModifierImplicit, true},
      {"pkg/T//@@constructor!", m::ModifierImplicit, true},
      {"pkg/T//@@constructor", m::Modifier(m::ModifierImplicit | m::ModifierVisibilityPrivate), true},
      {"pkg/T//@@constructor", m::ModifierShimmed, false},  // without the implicit bit
      {"pkg/T//T!" + hash, m::ModifierImplicit, false},
      {"pkg/T//@@init", m::ModifierImplicit, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsShadowConstructor(*Func(c.name, nullptr, c.modifier)), c.shadow) << c.name;
  }
}

TEST(JavaNames, ZeroValues) {
  struct Case {
    m::TypePrimitivePtr type;
    std::string want;
  };
  const Case cases[] = {
      {m::TypeInteger32, "0"},
      {m::TypeInteger64, "0"},  // the kind decides, not the size
      {m::NewTypePrimitive(m::TypePrimitiveKind::Int, 8, true), "0"},
      {m::TypeBoolean, "false"},
      {m::TypeCharacterUnsigned16, std::string("'\0'", 3)},
      {m::TypeFloat32, "0.0"},
      {m::TypeFloat64, "0.0"},
      {m::TypeString32WithUCS2, "\"\""},
  };
  for (const auto& c : cases) {
    auto got = ZeroValue(c.type);
    // Stops the test on an error, before the value is read.
    ASSERT_EQ(got.err, nullptr);
    EXPECT_EQ(got.value, c.want) << c.type->String();
  }
  // Kind None reaches the default case of ZeroValue, the same path a null type takes.
  auto none = ZeroValue(m::NewTypePrimitive(m::TypePrimitiveKind::None, 0, false));
  EXPECT_TRUE(model::errors::ContainsError(none.err, model::errors::ErrUnsupportedType));
}

TEST(JavaNames, BoxingTables) {
  EXPECT_EQ(JavaBoxedTypeToPrimitiveType().size(), 9u);
  // Equal sizes show that no two boxing classes share a key, since the derived table would have
  // dropped one of them.
  EXPECT_EQ(JavaPrimitiveTypeToBoxedType().size(), 9u);
  // Compares pointers, so the table must hold the predefined type object itself and not merely an
  // equal one.
  EXPECT_EQ(JavaBoxedTypeToPrimitiveType().at("java/lang/Character"), m::TypeCharacterUnsigned16);
  EXPECT_EQ(JavaBoxedTypeToPrimitiveType().at("java/lang/String"), m::TypeString32WithUCS2);
  EXPECT_FALSE(JavaBoxedTypeToPrimitiveType().contains("java/lang/Object"));
  EXPECT_FALSE(JavaBoxedTypeToPrimitiveType().contains("java/lang/Number"));
  // Both ways round for every entry, also for new records of the same types
  // (as a decoded cache makes them).
  for (const auto& [name, type] : JavaBoxedTypeToPrimitiveType()) {
    EXPECT_EQ(BoxedTypeOf(*type), name);
    // The new record has another address but the same kind, size and signedness, so this fails if
    // the lookup ever depends on identity.
    EXPECT_EQ(BoxedTypeOf(*m::NewTypePrimitive(type->Kind, type->Size, type->Unsigned)), name);
  }
  // Differs from the type boxed by Integer in signedness, which is part of the key, so nothing is
  // found.
  EXPECT_EQ(BoxedTypeOf(*m::TypeIntegerUnsigned32), "");
  EXPECT_EQ(BoxedTypeOf(*m::TypeString64WithUTF8), "");

  EXPECT_EQ(JavaPrimitiveTypeToTypeKind().size(), 8u);
  EXPECT_EQ(JavaPrimitiveTypeToTypeKind().at(PrimitiveTypePrimitive::Character), "char");
  EXPECT_EQ(JavaPrimitiveTypeToTypeKind().at(PrimitiveTypePrimitive::Integer), "int");
  // None has no keyword, so calling at() with it would throw; code that may meet it has to test
  // first.
  EXPECT_FALSE(JavaPrimitiveTypeToTypeKind().contains(PrimitiveTypePrimitive::None));
}

TEST(JavaNames, SharedValues) {
  EXPECT_EQ(ThisIdentifier->Name, "this");
  EXPECT_EQ(TypeReferenceClassJavaLangObject->Name, "java/lang/Object");
  // The spelling is pinned because names of this form are stored in the model and compared as
  // text.
  EXPECT_EQ(ConstructorIdentifier, "@@constructor");
  EXPECT_EQ(StaticInitializerIdentifier, "@@init_static");
}

TEST(JavaNames, ParentOfClass) {
  m::Scope scope = m::NewScope();
  auto parent = Struct("p/Parent");
  // The parent must be in the scope under its qualified name, because the child holds only a
  // reference to it.
  scope.Add("p/Parent", parent);

  auto child = Struct("p/Child");
  child->Inherits.push_back(Ref("p/Parent"));
  auto found = GetParentOfClass(scope, child);
  ASSERT_EQ(found.err, nullptr) << base::ErrorText(found.err);
  // The lookup returns the registered struct itself, not a copy.
  EXPECT_EQ(found.structure, parent);
  // The reference is not generic, so there is no instance to report.
  EXPECT_EQ(found.instance, nullptr);

  // The class is not added to the scope: with nothing inherited, the helper returns before any
  // lookup.
  auto root = GetParentOfClass(scope, Struct("p/Root"));
  EXPECT_EQ(root.err, nullptr);
  EXPECT_EQ(root.structure, nullptr);

  // An interface fails even when it extends nothing.
  auto iface = GetParentOfClass(scope, Struct("p/I", m::ModifierInterface));
  EXPECT_TRUE(model::errors::ContainsError(iface.err, model::errors::ErrUnexpectedInterface));

  // The same parent listed twice still counts as two, because the helper looks at the number of
  // entries and not at what they name.
  auto twice = Struct("p/Twice");
  twice->Inherits.push_back(Ref("p/Parent"));
  twice->Inherits.push_back(Ref("p/Parent"));
  EXPECT_TRUE(model::errors::ContainsError(GetParentOfClass(scope, twice).err,
                                           model::errors::ErrUnsupportedMultipleInheritance));

  // A single parent passes the count check, so the error here comes from resolving a name the
  // scope does not hold. Only its presence is tested, not its kind.
  auto unknown = Struct("p/Orphan");
  unknown->Inherits.push_back(Ref("p/Missing"));
  EXPECT_NE(GetParentOfClass(scope, unknown).err, nullptr);
}

}  // namespace
}  // namespace quillmark::language::java::ast
