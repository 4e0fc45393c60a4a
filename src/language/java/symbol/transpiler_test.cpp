/*
 * Exercises the bookkeeping that the symbol transpiler does before it translates code: visibility
 * caps, the stack of open types, registered identifiers and declarations, scope lookup and source
 * locations. Tests obtain their transpiler from newTestTranspiler, which marks the scope global,
 * and build bare AST nodes with the small helpers. The nodes carry little more than a name, since
 * the checks turn on names, modifiers and parent links. Broken invariants are expected to raise an
 * InternalFailure, while ordinary failures come back as error values, so the two are checked in
 * different ways.
 */
#include "language/java/symbol/transpiler.h"

#include <gtest/gtest.h>

#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {
namespace {

namespace errs = model::errors;

std::unique_ptr<transpiler> newTestTranspiler() {
  auto t = newTranspiler("", "/tmp/project", std::make_shared<model::Project>());
  EXPECT_TRUE(t.ok());
  EXPECT_TRUE(t.value->Scope->KeepsOverloads());
  // addDependencies binds declarations at the global level and raises when that level is not
  // marked, so the mark is set here for the tests.
  t.value->Scope->MarkGlobal();
  // The unique_ptr is a member of the result, not a local of its own, so it has to be moved out
  // explicitly.
  return std::move(t.value);
}

mast::TypeStructPtr structType(const std::string& name, mast::Modifier modifier = mast::ModifierVisibilityPublic) {
  auto s = std::make_shared<mast::TypeStruct>();
  s->Name = name;
  s->Modifier = modifier;
  return s;
}

mast::FunctionPtr function(const std::string& name) {
  auto f = std::make_shared<mast::Function>();
  f->Name = name;
  return f;
}

std::shared_ptr<mast::Package> packageP() {
  auto p = std::make_shared<mast::Package>();
  p->Path = "p";
  return p;
}

// Expects fn to raise an InternalFailure whose text contains text.
template <class F>
void expectRaise(F fn, const std::string& text) {
  // Only InternalFailure is caught; an exception of another type leaves the helper and fails the
  // test by itself.
  try {
    fn();
    ADD_FAILURE() << "no raise";
  } catch (const base::InternalFailure& f) {
    EXPECT_NE(std::string(f.what()).find(text), std::string::npos) << f.what();
  }
}

constexpr mast::Modifier kPublic = mast::ModifierVisibilityPublic;
constexpr mast::Modifier kPackage = mast::ModifierVisibilityPackagePrivate;
constexpr mast::Modifier kPrivate = mast::ModifierVisibilityPrivate;
// Protected is the package-private bit 1 together with 16384, so its value is 16385 and a test for
// bit 1 alone does not tell the two apart.
constexpr mast::Modifier kProtected{1u | 16384u};

TEST(JavaTranspilerTest, MinVisibility) {
  const mast::Modifier staticFinal{mast::ModifierStatic | mast::ModifierFinal};
  struct Case {
    mast::Modifier a, b, want;
  };
  // The expected order from widest to narrowest is public, protected, package-private, private.
  // Static, final, abstract and interface bits must vanish from the result: protected static final
  // against public static final gives plain 16385.
  for (const auto& c : std::initializer_list<Case>{
           {kPublic, kPublic, kPublic},
           {kPublic, kProtected, kProtected},
           {kProtected, kPackage, kPackage},
           {kPrivate, kPublic, kPrivate},
           {kPublic | staticFinal, kProtected | staticFinal, kProtected},
           {kPrivate | staticFinal, kPublic, kPrivate},
           {kPackage | mast::ModifierInterface, kPublic | staticFinal, kPackage},
           {kPublic | staticFinal, kPublic | mast::ModifierAbstract, kPublic},
       }) {
    EXPECT_EQ(minVisibility(c.a, c.b).bits, c.want.bits) << c.a.bits << " " << c.b.bits;
    // The same pair is swapped, because the minimum must not depend on the order of its arguments.
    EXPECT_EQ(minVisibility(c.b, c.a).bits, c.want.bits) << c.b.bits << " " << c.a.bits;
  }
}

TEST(JavaTranspilerTest, NestedTypesCapTheirVisibility) {
  auto t = newTestTranspiler();
  auto caps = [&] {
    std::vector<uint32_t> out;
    for (auto m : t->MaxVisibilityStack) out.push_back(m.bits);
    return out;
  };
  {
    // The guards are named locals so that each type stays pushed until the block ends, where they
    // are destroyed in reverse order.
    TypeStackGuard outer(*t, structType("p/A", kPublic | mast::ModifierStatic));
    TypeStackGuard middle(*t, structType("p/A//B", kPackage));
    TypeStackGuard inner(*t, structType("p/A//B//C", kPublic));
    ASSERT_EQ(inner.err(), nullptr);
    // Each cap is the narrower of the type's own visibility and the cap around it: A gives 0, B
    // gives 1, and C, though public (0), stays at 1 because B encloses it.
    EXPECT_EQ(caps(), (std::vector<uint32_t>{0, 1, 1}));
    // An enum pushes no cap.
    auto e = std::make_shared<mast::TypeEnum>();
    e->Name = "p/A//B//C//E";
    TypeStackGuard enumeration(*t, e);
    // The enum counts as an open type, so the stacks now differ in height: four types but three
    // caps. Popping must keep that difference in mind.
    EXPECT_EQ(t->TypeStack.size(), 4u);
    EXPECT_EQ(caps().size(), 3u);
  }
  EXPECT_TRUE(t->TypeStack.empty());
  EXPECT_TRUE(t->MaxVisibilityStack.empty());
  {
    TypeStackGuard outer(*t, structType("p/P"));
    TypeStackGuard inner(*t, structType("p/P//Q", kProtected));
    // Under a public class the protected one keeps its full value, 1 + 16384 = 16385.
    EXPECT_EQ(caps(), (std::vector<uint32_t>{0, 16385}));
  }
  {
    TypeStackGuard outer(*t, structType("p/R", kPrivate));
    TypeStackGuard inner(*t, structType("p/R//S", kProtected));
    // Private is 2 and narrower than protected, so the outer cap of 2 is carried to the inner
    // class.
    EXPECT_EQ(caps(), (std::vector<uint32_t>{2, 2}));
  }
}

TEST(JavaTranspilerTest, CyclicPushChangesNothing) {
  auto t = newTestTranspiler();
  TypeStackGuard a(*t, structType("p/A"));
  TypeStackGuard b(*t, structType("p/A//B", kPackage));
  {
    // This is a new node with the name of the outermost open type, so the cycle must be found by
    // name, not by pointer, and below the top of the stack.
    TypeStackGuard again(*t, structType("p/A", kPrivate));
    EXPECT_TRUE(errs::ContainsError(again.err(), errs::ErrUnsupportedCyclicTypeDependency));
    EXPECT_NE(base::ErrorText(again.err()).find("p/A"), std::string::npos);
    EXPECT_EQ(t->TypeStack.size(), 2u);
    EXPECT_EQ(t->MaxVisibilityStack.size(), 2u);
  }
  // The guard whose push was refused has been destroyed by now and must not have popped a type
  // that belongs to another guard.
  EXPECT_EQ(t->TypeStack.size(), 2u);
  // The top cap is still the 1 of p/A//B; the refused private type would have brought a 2.
  EXPECT_EQ(t->MaxVisibilityStack.back().bits, 1u);
}

TEST(JavaTranspilerTest, GuardPopsWhenTheHandlerRaisesAndAnEmptyPopRaises) {
  auto t = newTestTranspiler();
  // The raise unwinds through the guard, whose destructor has to restore both stacks.
  EXPECT_THROW(
      {
        TypeStackGuard a(*t, structType("p/A"));
        base::Raise("handler failed");
      },
      base::InternalFailure);
  EXPECT_TRUE(t->TypeStack.empty());
  EXPECT_TRUE(t->MaxVisibilityStack.empty());
  expectRaise([&] { t->popType(); }, "empty type stack");
}

TEST(JavaTranspilerTest, IdentifiersAndOverloads) {
  auto t = newTestTranspiler();
  auto package = packageP();
  auto c = structType("p/C");
  auto nested = structType("p/C//Node");
  // The method shares its full name with the nested class, which is the clash that overloadsType
  // reports.
  auto method = function("p/C//Node");
  t->addIdentifier(package, c);
  t->addIdentifier(c, nested);
  t->addIdentifier(c, method);
  auto d = structType("p/D");
  auto m1 = function("p/D//Node");
  t->addIdentifier(d, m1);
  t->addIdentifier(d, function("p/D//other"));
  t->addIdentifier(d, function("p/D//Node"));

  EXPECT_TRUE(t->overloadsType(c, "Node"));
  EXPECT_FALSE(t->overloadsType(d, "Node"));
  // Two methods named Node are recorded as an overload, yet overloadsType stays false because no
  // type is among them.
  EXPECT_EQ(t->Overloads.find(d)->count("Node"), 1u);
  EXPECT_FALSE(t->overloadsType(d, "other"));
  EXPECT_FALSE(t->overloadsType(structType("p/E"), "Node"));
  EXPECT_FALSE(t->overloadsType(package, "C"));

  // Registration order, and parents only for members of types.
  std::vector<std::string> names;
  for (const auto& [name, list] : *t->Identifiers.find(d)) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"Node", "other"}));
  ASSERT_EQ(t->Identifiers.find(c)->find("Node")->size(), 2u);
  EXPECT_EQ(t->Identifiers.find(c)->find("Node")->at(0), nested);
  // The parent of p/C is a package, so no entry is made for it; the method's parent is a class and
  // is recorded.
  EXPECT_EQ(t->Parents.count(mast::NodePtr(c)), 0u);
  EXPECT_EQ(t->Parents.at(mast::NodePtr(method)), c);
}

TEST(JavaTranspilerTest, AddDependenciesRegistersAndBindsGlobally) {
  auto t = newTestTranspiler();
  auto package = packageP();
  auto outer = structType("p/A");
  auto inner = structType("p/A//B");
  t->addDependencies(outer, nullptr, package);
  t->addDependencies(inner, nullptr, outer);
  EXPECT_EQ(t->DeclarationsToResolve.size(), 2u);
  // A package as parent adds no dependency, whereas a nested class depends on the class around it.
  EXPECT_TRUE(t->Dependencies.at(mast::NodePtr(outer)).empty());
  EXPECT_EQ(t->Dependencies.at(mast::NodePtr(inner)).count(mast::NodePtr(outer)), 1u);
  EXPECT_EQ(t->Declarations.count(mast::NodePtr(inner)), 1u);
  EXPECT_EQ(t->Scope->Get("p/A//B"), mast::NodePtr(inner));
  // A different node with a name already bound is refused, so global names must be unique.
  expectRaise([&] { t->addDependencies(structType("p/A"), nullptr, package); }, "already defined in global scope level");

  t->Scope->UnmarkGlobal();
  // p/Z is a fresh name, which leaves the missing mark as the only cause of the raise.
  expectRaise([&] { t->addDependencies(structType("p/Z"), nullptr, package); }, "global scope level is not marked");
}

TEST(JavaTranspilerTest, GetTypeFromScopePassesOverVariables) {
  auto t = newTestTranspiler();
  auto outerClass = structType("Outer");
  t->Scope->AddGlobal("Outer", outerClass);
  t->Scope->Push();
  auto variable = std::make_shared<mast::Variable>();
  variable->Name = "Outer";
  variable->Type = model::ast::TypeInteger32;
  // The variable hides the class at the inner level; a type lookup has to go past it to the global
  // binding.
  t->Scope->Add("Outer", variable);
  auto found = t->GetTypeFromScope("Outer");
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(mast::NodePtr(found.value), mast::NodePtr(outerClass));
  auto missing = t->GetTypeFromScope("Missing");
  // An unknown name is an ordinary error that carries the name, not a raise.
  EXPECT_TRUE(errs::ContainsError(missing.err, errs::ErrUnknownType));
  EXPECT_NE(base::ErrorText(missing.err).find("Missing"), std::string::npos);
}

TEST(JavaTranspilerTest, Location) {
  auto t = newTestTranspiler();
  auto package = packageP();
  std::vector<std::shared_ptr<Context>> contexts;
  for (const char* path : {"p/A.java", "p/B.java"}) {
    auto file = std::make_shared<model::AnalyzeFile>();
    file->File = std::make_shared<model::ProjectFile>();
    file->File->Path = path;
    auto declaration = std::make_shared<fileDeclaration>();
    declaration->AnalyzeFile = file;
    // A location needs the package of its file, reached through the file's declaration, so both
    // maps are filled.
    t->FileDeclarations[file] = declaration;
    t->PackageOfFile[declaration] = package;
    contexts.push_back(NewContext(file));
  }
  EXPECT_EQ(t->location(*contexts[0], std::nullopt), mast::location::NoCompactFileRange);
  jast::Range range{3, 5, 7, 9};
  auto a = t->location(*contexts[0], range);
  EXPECT_NE(a, mast::location::NoCompactFileRange);
  // Equal ranges in two files of one package compare equal, so a location does not tell which file
  // it came from.
  EXPECT_EQ(a, t->location(*contexts[1], range));
  EXPECT_EQ(a.Range().Start.Line, 3);
  EXPECT_EQ(a.Range().End.Column, 9);

  auto stray = std::make_shared<model::AnalyzeFile>();
  stray->File = std::make_shared<model::ProjectFile>();
  stray->File->Path = "p/Stray.java";
  // The stray file is in neither map: asking for a real range raises with its path.
  expectRaise([&] { (void)t->location(*NewContext(stray), range); }, "p/Stray.java");
  // Without a range no package is needed, so even the stray file gets an answer.
  EXPECT_EQ(t->location(*NewContext(stray), std::nullopt), mast::location::NoCompactFileRange);
}

}  // namespace
}  // namespace quillmark::language::java::symbol
