// The translation of Java type declarations: small source trees parsed by the
// built FrontendJava.jar and translated with the real type handlers, the
// model dumped after phases 1, 2 and 3. Member handlers that other parts of
// the translation provide are doubles here.
#include "language/java/symbol/declarations/types.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/golden_test.h"
#include "language/cache.h"
#include "language/java/ast/frontend.h"
#include "language/java/ast/names.h"
#include "language/java/symbol/java_lang_fixture_test.h"
#include "language/java/symbol/loading/symbols.h"
#include "language/java/symbol/loading_fixture_test.h"
#include "language/temp_dir_test.h"
#include "model/ast/names.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {
namespace {

using language::testing::TempDir;
using language::testing::WriteAll;
using testing::NewStruct;

const std::string kTestdata = QUILLMARK_SYMBOL_TESTDATA;

std::string TypeText(const mast::TypePtr& type) { return type == nullptr ? "-" : type->String(); }

// One line per declaration, members indented below their type.
void DumpDeclaration(std::ostringstream& out, const transpiler& t, const mast::DeclarationPtr& d, int depth) {
  out << std::string(static_cast<size_t>(depth) * 2, ' ');
  if (t.IsTaintedNode(mast::NodePtr(d))) out << "tainted ";
  if (auto p = std::dynamic_pointer_cast<mast::Package>(d)) {
    out << "package " << p->Path << "\n";
    return;
  }
  if (auto v = std::dynamic_pointer_cast<mast::Variable>(d)) {
    out << "var " << v->Name << " " << TypeText(v->Type) << "\n";
    return;
  }
  if (auto f = std::dynamic_pointer_cast<mast::Function>(d)) {
    out << "func " << f->Name << " [" << f->Modifier.String() << "]";
    // The results of generic functions only.
    for (const auto& p : f->TypeParameters) out << " <" << p->Name << ">";
    if (!f->TypeParameters.empty()) {
      for (const auto& r : f->Returns) out << " -> " << TypeText(r->Type);
    }
    out << "\n";
    return;
  }
  if (auto e = std::dynamic_pointer_cast<mast::TypeEnum>(d)) {
    out << "enum " << e->Name << " [" << e->Modifier.String() << "]";
    if (e->Enumerators.has_value()) {
      for (const auto& [name, value] : *e->Enumerators) out << " " << name;
    }
    out << "\n";
    return;
  }
  auto s = std::dynamic_pointer_cast<mast::TypeStruct>(d);
  if (s == nullptr) {
    out << mast::KindName(d->KindId()) << " " << d->DeclarationName() << "\n";
    return;
  }
  out << "struct " << s->Name << " [" << s->Modifier.String() << "]";
  for (const auto& p : s->TypeParameters) out << " <" << p->Name << " extends " << TypeText(p->Extends) << ">";
  for (const auto& i : s->Inherits) out << " inherits " << TypeText(i);
  for (const auto& i : s->Implements) out << " implements " << TypeText(i);
  out << "\n";
  for (const auto& m : s->Declarations) DumpDeclaration(out, t, m, depth + 1);
}

// The own packages (not those of the standard library) with their
// declarations.
std::string Dump(const transpiler& t) {
  std::ostringstream out;
  for (const auto& [path, pkg] : t.Packages) {
    if (path.rfind("java/", 0) == 0 || path == "java") continue;
    out << "package " << (path.empty() ? "(unnamed)" : path) << "\n";
    for (const auto& d : pkg->Declarations) DumpDeclaration(out, t, d, 1);
  }
  return out.str();
}

using testing::ProblemTexts;

void ExpectContains(const std::string& text, const std::string& part) {
  EXPECT_NE(text.find(part), std::string::npos) << part << "\nnot in\n" << text;
}

bool HasProblem(const std::vector<std::string>& texts, const std::string& part) {
  for (const auto& text : texts) {
    if (text.find(part) != std::string::npos) return true;
  }
  return false;
}

// The standard library of the tests: the java/lang fixture with Number and
// the interface Runnable.
std::shared_ptr<mast::Dependency> StandardLibrary() {
  auto library = std::make_shared<mast::Dependency>();
  library->Packages = testing::JavaLangFixture();
  library->Packages.AddDeclaration("java/lang/Number", NewStruct("java/lang/Number", mast::ModifierAbstract));
  library->Packages.AddDeclaration("java/lang/Runnable",
                                   NewStruct("java/lang/Runnable", mast::ModifierInterface | mast::ModifierAbstract));
  (void)library->Packages.CreatePackageIfNotExists("java/util");
  library->Packages.AddDeclaration("java/util/List", NewStruct("java/util/List", mast::ModifierInterface));
  return library;
}

// An enum as its two model types: the enum and its companion inheriting
// java/lang/Enum.
enumSignatureResult EnumDouble(transpiler& t, Context& ctx, const mast::DeclarationPtr& parent,
                               const std::shared_ptr<jast::EnumDeclaration>& d) {
  enumSignatureResult r;
  r.enumeration = std::make_shared<mast::TypeEnum>();
  r.enumeration->Name = mast::JoinDeclarationAndIdentifier(*parent, d->Name->Identifier);
  r.companion = NewStruct(jast::EnumCompanionName(r.enumeration->Name));
  r.companion->Inherits.push_back(testing::PointerToClass("java/lang/Enum"));
  for (const auto& type : {mast::DeclarationPtr(r.enumeration), mast::DeclarationPtr(r.companion)}) {
    EXPECT_EQ(std::dynamic_pointer_cast<mast::DeclarationComposed>(parent)->AddDeclaration(type), nullptr);
    t.FileOfDeclaration[mast::NodePtr(type)] = ctx.AnalyzeFile;
    t.addDependencies(type, d, parent);
  }
  return r;
}

// A method as a function of its parent named after it.
ErrorPtr MethodDouble(transpiler& t, Context& ctx, const mast::TypeStructPtr& parent,
                      const std::shared_ptr<jast::MethodDeclaration>& m, mast::Modifier modifier) {
  auto f = std::make_shared<mast::Function>();
  f->Name = parent->Name + "//" + m->Name->Identifier;
  f->Modifier = modifier;
  addFunction(t, ctx, f, parent, m);
  return nullptr;
}

// A constructor without parameters is recorded; one with parameters fails.
ErrorPtr ConstructorDouble(transpiler& t, Context& ctx, const mast::TypeStructPtr& parent,
                           const std::shared_ptr<jast::ConstructorDeclaration>& c) {
  if (!c->Parameters.empty()) return model::errors::NewInternalError(model::errors::ErrUnsupportedASTNode);
  auto f = std::make_shared<mast::Function>();
  f->Name = parent->Name + "//" + c->Name->Identifier;
  f->Modifier = mast::ModifierConstructor | mast::ModifierShim;
  addFunction(t, ctx, f, parent, c);
  return nullptr;
}

// Phase 3 of a function: it becomes a member of its parent.
ErrorPtr AddToParent(transpiler& t, Context&, const mast::TypeStructPtr& parent, const mast::FunctionPtr& f) {
  if (auto err = parent->AddDeclaration(f)) return err;
  t.Scope->AddGlobalIfNotExists(f->Name, f);
  return nullptr;
}

class JavaTypesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(testing::PrepareLoading(QUILLMARK_JAVA_JAR_DIR, cache_.path(), StandardLibrary()), nullptr);
    handlers_.Members.EnumSignature = EnumDouble;
    handlers_.Members.MethodSignature = MethodDouble;
    handlers_.Members.MethodResolveTypes = AddToParent;
    handlers_.Members.ConstructorSignature = ConstructorDouble;

    // The real handlers, each phase's first call taking a dump of the model
    // as the previous phase left it.
    phaseHandlers real;
    phaseHandlers& h = handlers_.Phases;
    h.CompilationUnitSignature = [this, real](transpiler& t, Context& ctx,
                                              const std::shared_ptr<jast::CompilationUnit>& unit) {
      ErrorPtr err = real.CompilationUnitSignature(t, ctx, unit);
      imports_[ctx.AnalyzeFile->File->Path] = t.FileDeclarations[ctx.AnalyzeFile]->Imports;
      return err;
    };
    h.ResolveTypeDeclarations = [this, real](transpiler& t, Context& ctx, const mast::DeclarationPtr& d, bool b) {
      if (afterPhase_[1].empty()) afterPhase_[1] = Dump(t);
      auto r = real.ResolveTypeDeclarations(t, ctx, d, b);
      flags_[d->DeclarationName()] = r.first;
      return r;
    };
    auto phase = [this](int n, const phaseHandlers::kindHandler& handler) {
      return [this, n, handler](transpiler& t, Context& ctx, const mast::TypeStructPtr& ts) {
        if (afterPhase_[n - 1].empty()) {
          afterPhase_[n - 1] = Dump(t);
          for (const auto& [file, context] : t.Contexts) {
            if (t.IsTaintedFile(file)) taintedFiles_.push_back(file->File->Path);
          }
        }
        return handler(t, ctx, ts);
      };
    };
    h.InterfaceResolveTypes = phase(3, real.InterfaceResolveTypes);
    h.EnumResolveTypes = phase(3, real.EnumResolveTypes);
    h.ClassResolveTypes = phase(3, real.ClassResolveTypes);
    // Phase 4 only records the dump: the member bodies have no handlers here.
    auto skip = [this](transpiler& t, Context&, const mast::TypeStructPtr&) {
      if (afterPhase_[3].empty()) afterPhase_[3] = Dump(t);
      return ErrorPtr();
    };
    h.InterfaceBodies = h.EnumBodies = h.ClassBodies = skip;
  }

  static std::shared_ptr<model::AnalyzeProject> NewProject() { return testing::NewLoadingProject(); }

  // Writes the files and translates them; the problems' texts.
  std::vector<std::string> Translate(const std::map<std::string, std::string>& files) {
    for (const auto& [path, text] : files) WriteAll(dir_.path() + "/" + path, text);
    SymbolsAndPackagesResult r = Symbols(cache_.path(), dir_.path(), NewProject(), false, handlers_);
    EXPECT_EQ(r.err, nullptr) << base::ErrorText(r.err);
    return ProblemTexts(r.problems);
  }

  TempDir cache_;
  TempDir dir_;
  translationHandlers handlers_;
  std::map<int, std::string> afterPhase_;
  std::map<std::string, bool> flags_;
  // The files marked as failed when phase 3 begins.
  std::vector<std::string> taintedFiles_;
  std::map<std::string, std::vector<importDeclaration>> imports_;
};

TEST_F(JavaTypesTest, SignaturesOfClassesInterfacesAndAnnotations) {
  auto problems = Translate({
      {"geo/Shapes.java", "package geo; public class Shape {} class Circle {}"},
      {"ok/Shape.java", "package ok; public class Shape {}"},
      {"a/b/c/X.java", "package a.b.c; class X {}"},
      {"a/b/c/Y.java", "package a.b.c; class Y {}"},
      {"a/b/d/Z.java", "package a.b.d; class Z {}"},
      {"NoPackage.java", "class Loose {}"},
      {"p/Outer.java", "package p; class Outer { class Inner {} static class Nested {} interface I { class InI {} } }"},
      {"p/Box.java", "package p; class Box<T extends Number> {}"},
      {"p/Ann.java", "package p; @interface Ann { int a(); String b() default \"x\"; int C = 1; class N {} }"},
      {"p/Mods.java", "package p; class M { abstract static class X {} }"},
      {"imp/Imports.java",
       "package imp; import java.util.*; import java.util.List; import static java.lang.Math.max; class Imports {}"},
  });
  // Nothing resolved yet: type parameters bound by the placeholder; the
  // package chain linked (a holds a/b, which holds a/b/c and then a/b/d);
  // the public class of a file of another name left out.
  EXPECT_EQ(afterPhase_[1],
            "package (unnamed)\n"
            "  struct Loose [package]\n"
            "package a\n"
            "  package a/b\n"
            "package a/b\n"
            "  package a/b/c\n"
            "  package a/b/d\n"
            "package a/b/c\n"
            "  struct a/b/c/X [package]\n"
            "  struct a/b/c/Y [package]\n"
            "package a/b/d\n"
            "  struct a/b/d/Z [package]\n"
            "package geo\n"
            "  struct geo/Circle [package]\n"
            "package imp\n"
            "  struct imp/Imports [package]\n"
            "package ok\n"
            "  struct ok/Shape [public]\n"
            "package p\n"
            "  struct p/Ann [abstract|package|interface]\n"
            "  struct p/Box [package] <T extends pointer(reference(@@TemporaryForwardReferences))>\n"
            "  struct p/M [package]\n"
            "    struct p/M//X [abstract|package|static]\n"
            "  struct p/Outer [package]\n"
            "    struct p/Outer//Inner [package]\n"
            "      var @@outer pointer(reference(p/Outer))\n"
            "    struct p/Outer//Nested [package|static]\n"
            "    struct p/Outer//I [abstract|package|interface]\n"
            "      struct p/Outer//I//InI [package|static]\n");
  // Phase 2 resolves the bound; phase 3 makes the recorded functions
  // members (the annotation's two members, the implicit constructor pairs).
  ExpectContains(afterPhase_[2],
                 "struct p/Box [package] <T extends pointer(reference(java/lang/Number))> inherits "
                 "pointer(reference(java/lang/Object))\n");
  ExpectContains(afterPhase_[3],
                 "  struct p/Ann [abstract|package|interface] inherits "
                 "pointer(reference(java/lang/Object))\n"
                 "    func p/Ann//a [abstract|package]\n"
                 "    func p/Ann//b [package]\n");
  ExpectContains(afterPhase_[3],
                 "    struct p/Outer//Inner [package] inherits pointer(reference(java/lang/Object))\n"
                 "      var @@outer pointer(reference(p/Outer))\n"
                 "      func p/Outer//Inner//Inner [constructor|implicit|package]\n"
                 "      func p/Outer//Inner//@@constructor [implicit|private]\n");
  EXPECT_TRUE(
      HasProblem(problems, "geo/Shapes.java: (error) Internal error: public class name does not match file name"))
      << ::testing::PrintToString(problems);

  // Single-type and static imports first, then on-demand ones.
  const auto& imports = imports_["imp/Imports.java"];
  ASSERT_EQ(imports.size(), 3U);
  EXPECT_EQ(imports[0].Path, "java/util/List");
  EXPECT_FALSE(imports[0].Static || imports[0].Wildcard);
  EXPECT_EQ(imports[1].Path, "java/lang/Math/max");
  EXPECT_TRUE(imports[1].Static && !imports[1].Wildcard);
  EXPECT_EQ(imports[2].Path, "java/util");
  EXPECT_TRUE(imports[2].Wildcard && !imports[2].Static);
}

TEST_F(JavaTypesTest, AClassBesideAPackageOfItsNameKeepsTheName) {
  // The class a/b comes first (files in name order): the file of package
  // a.b is reported and nothing raises.
  auto problems = Translate({{"a/b.java", "package a; class b {}"}, {"a/b/C.java", "package a.b; class C {}"}});
  EXPECT_TRUE(HasProblem(problems, "a/b/C.java: (internal) Internal error: name is already defined"))
      << ::testing::PrintToString(problems);
  ExpectContains(afterPhase_[1], "package a\n  struct a/b [package]\n");
}

TEST_F(JavaTypesTest, APackageBesideAClassOfItsNameKeepsTheName) {
  auto problems = Translate({{"a/a/C.java", "package a.a; class C {}"}, {"a/b.java", "package a; class a {}"}});
  EXPECT_TRUE(HasProblem(problems, "a/b.java: (internal) Internal error: name is already defined"))
      << ::testing::PrintToString(problems);
}

TEST_F(JavaTypesTest, SupertypesAndMemberTypes) {
  auto problems = Translate({
      {"p/A.java", "package p; class A extends Object {}"},
      {"p/R.java", "package p; class R implements Runnable {}"},
      {"p/I.java", "package p; interface I {}"},
      {"p/J.java", "package p; interface J extends I, Runnable {}"},
      {"p/K.java", "package p; class K { K() {} K(int x) {} } class L { L(int x) {} }"},
      {"p/N.java", "package p; @interface N {}"},
      {"p/E.java", "package p; enum E implements Runnable { X }"},
      {"p/Order.java", "package p; class Order extends First {} class First {}"},
      {"p/F.java", "package p; final class F {} class G extends F {}"},
      {"p/Box.java", "package p; class Box<T> {}"},
      {"cyc/C1.java", "package cyc; class C1 extends C2 {}"},
      {"cyc/C2.java", "package cyc; class C2 extends C1 {}"},
  });
  const std::string& after2 = afterPhase_[2];
  const std::string object = "pointer(reference(java/lang/Object))";
  for (const std::string& line : std::vector<std::string>{
           "  struct p/A [package] inherits " + object + "\n",
           "  struct p/R [package] inherits " + object + " implements reference(java/lang/Runnable)\n",
           "  struct p/I [abstract|package|interface] inherits " + object + "\n",
           "  struct p/J [abstract|package|interface] inherits reference(p/I) inherits reference(java/lang/Runnable)\n",
           "  struct p/N [abstract|package|interface] inherits " + object + "\n",
           // The companion keeps java/lang/Enum; the enum is left as it was.
           "  enum p/E [public]\n  struct p/@@E [public] inherits pointer(reference(java/lang/Enum)) implements "
           "reference(java/lang/Runnable)\n",
           "  struct p/Order [package] inherits pointer(reference(p/First))\n",
           "  struct p/Box [package] <T extends " + object + "> inherits " + object + "\n",
           // The class on which the cycle closes keeps no supertype.
           "  tainted struct cyc/C2 [package]\n",
       }) {
    ExpectContains(after2, line);
  }
  // p/First is resolved inside p/Order's handler and skipped later.
  EXPECT_TRUE(flags_["p/Order"]);
  EXPECT_FALSE(flags_["p/First"]);
  EXPECT_FALSE(flags_["p/A"]);

  // One cycle problem, on the file of the class that was handled first; a
  // problem of severity error marks both files.
  std::vector<std::string> cyclic;
  for (const auto& text : problems) {
    if (text.find("inheritance is cyclic") != std::string::npos) cyclic.push_back(text);
  }
  EXPECT_EQ(cyclic.size(), 1U) << ::testing::PrintToString(problems);
  EXPECT_TRUE(HasProblem(problems, "cyc/C1.java: (error)")) << ::testing::PrintToString(problems);
  EXPECT_EQ(taintedFiles_, (std::vector<std::string>{"cyc/C1.java", "cyc/C2.java", "p/F.java"}));
  EXPECT_TRUE(HasProblem(problems, "p/F.java: (error) Internal error: cannot inherit from final class"))
      << ::testing::PrintToString(problems);

  // A class with one good constructor gets no implicit one; a class whose
  // only constructor fails does.
  ExpectContains(afterPhase_[3],
                 "  struct p/K [package] inherits " + object + "\n    func p/K//K [constructor|public]\n  ");
  ExpectContains(afterPhase_[3], "  struct p/L [package] inherits " + object +
                                     "\n    func p/L//L [constructor|implicit|package]\n"
                                     "    func p/L//@@constructor [implicit|private]\n");

  // The implicit constructors of a generic class are generic.
  ExpectContains(afterPhase_[3],
                 "    func p/Box//Box [constructor|implicit|package] <T> -> "
                 "pointer(genericInstance(reference(p/Box), [reference(T)]))\n");
}

TEST_F(JavaTypesTest, AnUnknownSupertypeIsObjectWhileStubbing) {
  WriteAll(dir_.path() + "/p/A.java", "package p; class A extends Unknown {}");
  auto loaded = loadDependencies(cache_.path(), dir_.path(), true, false);
  ASSERT_EQ(loaded.err, nullptr);
  signaturesResult r = signaturesWithDependencies(cache_.path(), &loaded.scope, dir_.path(), NewProject(), true,
                                                  handlers_);
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  EXPECT_FALSE(HasProblem(ProblemTexts(r.problems), "p/A.java")) << ::testing::PrintToString(ProblemTexts(r.problems));
  ExpectContains(afterPhase_[2], "struct p/A [package] inherits pointer(reference(java/lang/Object))\n");
}

// Enums with the real enum handler, as phase 3 leaves them: the enum type
// and its companion in the enclosing declaration, the members of the enum's
// body in the companion (written constructors under the companion's simple
// name), the members every enum has, and the problems of the files (phase 4
// has no handlers here).
TEST_F(JavaTypesTest, EnumDeclarationsOfTheFixtureProject) {
  handlers_.Members.EnumSignature = handleEnumDeclarationSignature;
  // A field as a variable of its parent named after its first declarator.
  handlers_.Members.FieldSignature = [](transpiler&, Context&, const mast::TypeStructPtr& parent,
                                        const std::shared_ptr<jast::FieldDeclaration>& f) {
    return parent->AddDeclaration(testing::Field(f->Variables[0]->Name->Identifier, nullptr));
  };
  handlers_.Members.FieldResolveTypes = [](transpiler&, Context&, const mast::TypeStructPtr&,
                                           const mast::VariablePtr&) { return ErrorPtr(); };
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kTestdata + "/enums")) {
    if (entry.path().extension() != ".java") continue;
    std::ifstream in(entry.path());
    std::ostringstream text;
    text << in.rdbuf();
    files[std::filesystem::relative(entry.path(), kTestdata + "/enums").string()] = text.str();
  }
  std::vector<std::string> problems = Translate(files);
  std::string got = afterPhase_[3] + "--- problems\n";
  for (const auto& p : problems) {
    if (p.rfind("p/", 0) == 0) got += p + "\n";
  }
  base::testing::ExpectGolden(kTestdata + "/enums/signatures.golden", got);
}

// A private top-level enum is refused like a private top-level class; the
// parser takes no such declaration, so it is built by hand.
TEST_F(JavaTypesTest, PrivateTopLevelEnumIsRefused) {
  auto made = newTranspiler("", "/tmp/project", std::make_shared<model::Project>());
  ASSERT_TRUE(made.ok());
  transpiler& t = *made.value;
  auto d = std::make_shared<jast::EnumDeclaration>();
  d->Name = std::make_shared<jast::SimpleName>();
  d->Name->Identifier = "E";
  auto modifier = std::make_shared<jast::Modifier>();
  modifier->Keyword = jast::ModifierKeyword::Private;
  d->Modifiers.push_back(modifier);
  Context ctx;
  enumSignatureResult r = handleEnumDeclarationSignature(t, ctx, t.Packages.CreatePackageIfNotExists("p"), d);
  EXPECT_EQ(r.enumeration, nullptr);
  ASSERT_NE(r.err, nullptr);
  EXPECT_TRUE(model::errors::ContainsError(r.err, model::errors::ErrIllegalModifier)) << base::ErrorText(r.err);
}

}  // namespace
}  // namespace quillmark::language::java::symbol
