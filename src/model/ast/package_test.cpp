/*
 * Exercises package nodes and the symbol table that files declarations into them. The package
 * tests cover ordering, dependency lists, verification and duplicate names; the table test builds
 * one table step by step, so its later cases rely on the types filed earlier. Errors come back in
 * two ways: package methods return them, while the table raises them and RaisedError turns them
 * back into values. Both kinds are then searched for the expected cause with ContainsError.
 */
#include <gtest/gtest.h>

#include "model/ast/package.h"
#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {
namespace {

using namespace testing;  // NOLINT

// Gives nullptr when fn returns normally, so a missing refusal shows up as a failed expectation.
// Exceptions other than InternalFailure pass through to the test framework.
ErrorPtr RaisedError(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const base::InternalFailure& f) {
    return f.error();
  }
  return nullptr;
}

TEST(Package, CompareIsAConsistentOrder) {
  auto shorter = Pkg("p");
  shorter->Declarations.push_back(Var("p/a", Int32()));
  auto longer = Pkg("p");
  longer->Declarations = NodeList<Declaration>{Var("p/a", Int32()), Var("p/b", Int32())};
  // The two packages share path and first declaration, so the extra declaration alone decides the
  // order.
  EXPECT_EQ(shorter->Compare(longer.get()), -1);
  EXPECT_EQ(longer->Compare(shorter.get()), 1);
  EXPECT_EQ(Pkg("a")->Compare(Pkg("b").get()), -1);

  // Different languages with equal counts: one order, whichever side asks.
  auto golang = Pkg("p");
  golang->AddDependency("golang", "fmt");
  auto java = Pkg("p");
  java->AddDependency("java", "java/lang");
  EXPECT_EQ(golang->Compare(java.get()), -java->Compare(golang.get()));
  // Needed beside the symmetry check above, which would also hold if both comparisons gave 0.
  EXPECT_NE(golang->Compare(java.get()), 0);
  auto golangToo = Pkg("p");
  golangToo->AddDependency("golang", "fmt");
  EXPECT_EQ(golang->Compare(golangToo.get()), 0);
  golangToo->AddDependency("golang", "os");
  EXPECT_EQ(golang->Compare(golangToo.get()), -1);
}

TEST(Package, DependenciesAndVerify) {
  Scope scope = NewScope();
  auto p = Pkg("p");
  p->AddDependency("golang", "fmt");
  p->AddDependency("golang", "fmt");
  EXPECT_EQ((*p->Dependencies)["golang"], std::vector<std::string>{"fmt"});
  EXPECT_EQ(p->Verify(scope), nullptr);

  auto empty = Pkg("p");
  // Set directly, because AddDependency cannot leave an empty map behind.
  empty->Dependencies.emplace();
  EXPECT_TRUE(errors::ContainsError(empty->Verify(scope), errors::ErrEmptyButNotNil));

  auto twice = Pkg("p");
  // Written past AddDependency, which would drop the second "a".
  twice->Dependencies.emplace();
  (*twice->Dependencies)["golang"] = {"a", "a"};
  EXPECT_TRUE(errors::ContainsError(twice->Verify(scope), errors::ErrNameAlreadyDefined));

  auto nested = Pkg("p");
  nested->Declarations.push_back(Pkg("p/q"));
  EXPECT_TRUE(errors::ContainsError(nested->Verify(scope), errors::ErrSubpackageCannotBeDeclaredInPackage));

  auto failing = Pkg("p");
  // The null type is found by the variable's own Verify, whose error the package hands on.
  failing->Declarations.push_back(Var("p/x", nullptr, ModifierStatic));
  EXPECT_TRUE(errors::ContainsError(failing->Verify(scope), errors::ErrMissingType));
}

TEST(Package, AddDeclarationRefusesDuplicates) {
  auto p = Pkg("p");
  EXPECT_EQ(p->AddDeclaration(Var("p/x", Int32())), nullptr);
  // A second node with the same name: the clash is decided by name and not by identity.
  EXPECT_TRUE(errors::ContainsError(p->AddDeclaration(Var("p/x", Int32())), errors::ErrNameAlreadyDefined));
  EXPECT_EQ(p->Declarations.size(), 1u);
}

TEST(SymbolTable, FilesDeclarationsIntoPackagesAndTypes) {
  SymbolTable table;
  auto str = Struct("java/lang/String");
  table.AddDeclaration("java/lang/String", str);
  ASSERT_EQ(table.count("java/lang"), 1u);
  EXPECT_EQ(table["java/lang"]->Path, "java/lang");
  EXPECT_EQ(table["java/lang"]->Declarations.size(), 1u);

  // The "//" sends the method into String, so the package still holds one declaration.
  auto method = Func("java/lang/String//nativeCharAt", Ref("java/lang/String"));
  table.AddDeclaration(method->Name, method);
  EXPECT_EQ(table["java/lang"]->Declarations.size(), 1u);
  EXPECT_EQ(str->Declarations.size(), 1u);

  auto inner = Struct("java/lang/String//Inner");
  table.AddDeclaration(inner->Name, inner);
  // Two levels deep: String and then Inner must be found, which is why inner is filed first.
  auto innerField = Var("java/lang/String//Inner//x", Int32(), ModifierStatic);
  table.AddDeclaration(innerField->Name, innerField);
  EXPECT_EQ(inner->Declarations.size(), 1u);

  // A name without a slash belongs to the package with the empty path.
  auto top = Func("main");
  table.AddDeclaration("main", top);
  EXPECT_EQ(table[""]->Declarations.size(), 1u);

  // Refusals raise compound errors.
  auto missing = Var("java/lang/Missing//x", Int32(), ModifierStatic);
  // The package exists but has no type Missing, so the search for the container fails before the
  // variable is filed.
  auto err = RaisedError([&] { table.AddDeclaration(missing->Name, missing); });
  ASSERT_NE(base::As<errors::CompoundError>(err), nullptr);
  EXPECT_TRUE(errors::ContainsError(err, errors::ErrUnknownNode));

  auto iface = Struct("java/lang/Runnable", Modifier(ModifierInterface | ModifierAbstract));
  table.AddDeclaration(iface->Name, iface);
  // Runnable is refused as an interface before Nested is searched for; otherwise the cause would
  // be ErrUnknownNode.
  err = RaisedError([&] { table.AddDeclaration("java/lang/Runnable//Nested//x", Var("x", Int32())); });
  EXPECT_TRUE(errors::ContainsError(err, errors::ErrUnknownType));

  // Here the refusal comes from String's own AddDeclaration, and the table raises the error it
  // returned.
  err = RaisedError([&] { table.AddDeclaration(method->Name, method); });
  EXPECT_TRUE(errors::ContainsError(err, errors::ErrNameAlreadyDefined));
}

}  // namespace
}  // namespace quillmark::model::ast
