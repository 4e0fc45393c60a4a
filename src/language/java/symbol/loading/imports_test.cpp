// Imports and the member sources of a declaration's scope, on model packages
// built here: a library with java/lang and java/util, and own packages.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "language/java/symbol/java_lang_fixture_test.h"
#include "language/java/symbol/loading/dependency.h"
#include "language/java/symbol/transpiler.h"
#include "language/temp_dir_test.h"
#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {
namespace {

namespace errs = model::errors;
using testing::Field;
using testing::NewStruct;
using testing::PointerToClass;

// The name is stored as given, so a member needs its qualified form, such as "p/I//m". With the
// default modifier the function is not static. The body is an empty block rather than null.
mast::FunctionPtr NewFunction(const std::string& name, mast::Modifier modifier = mast::Modifier()) {
  auto f = std::make_shared<mast::Function>();
  f->Name = name;
  f->Modifier = modifier;
  f->Body = std::make_shared<mast::StatementBlock>();
  return f;
}

// The modifier is assigned, not combined, so static is the variable's whole modifier.
std::shared_ptr<mast::Variable> NewStatic(const std::string& name) {
  auto v = Field(name, mast::TypeInteger32);
  v->Modifier = mast::ModifierStatic;
  return v;
}

// The library: java/lang of the shared fixture, and java/util with List,
// ArrayList, and Collections (static emptyList and EMPTY, instance size and
// count).
std::shared_ptr<mast::Dependency> Library() {
  auto library = std::make_shared<mast::Dependency>();
  // The java/lang packages come first and java/util is added to the same table, so one dependency
  // carries both.
  library->Packages = testing::JavaLangFixture();
  (void)library->Packages.CreatePackageIfNotExists("java/util");
  library->Packages.AddDeclaration("java/util/List", NewStruct("java/util/List", mast::ModifierInterface));
  library->Packages.AddDeclaration("java/util/ArrayList", NewStruct("java/util/ArrayList"));
  // The struct is registered before it has members; they are added afterwards through the same
  // pointer, so the registered type gains them too.
  auto collections = NewStruct("java/util/Collections");
  library->Packages.AddDeclaration(collections->Name, collections);
  (void)collections->AddDeclaration(NewFunction("java/util/Collections//emptyList", mast::ModifierStatic));
  (void)collections->AddDeclaration(NewStatic("java/util/Collections//EMPTY"));
  (void)collections->AddDeclaration(NewFunction("java/util/Collections//size"));
  (void)collections->AddDeclaration(Field("count", mast::TypeInteger32));
  // SetUp records the same name, "stdlib", as the origin of each library package; the two strings
  // have to agree.
  library->MetaData["name"] = "stdlib";
  return library;
}

class ImportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto project = std::make_shared<model::Project>();
    project->Configuration = std::make_shared<model::ProjectConfiguration>();
    auto made = newTranspiler(dir_.path(), dir_.path(), project);
    ASSERT_EQ(made.err, nullptr);
    t_ = std::move(made.value);
    // The dependency scope is local to SetUp. What the tests need from it is handed to the
    // transpiler: the scope, in place of the one it was made with, and below that the packages.
    dependencyScope dependencies = newDependencyScope();
    dependencies.addDependency(Library());
    t_->Scope = dependencies.Scope;
    // Packages are entered under their paths in two tables: the one that finds a package and the
    // one that tells which dependency it came from. Own packages are created later by Package and
    // get no entry in the second.
    for (const auto& [path, pkg] : dependencies.Dependencies[0]->Packages) {
      t_->Packages[path] = pkg;
      t_->PackagePathsToDependencies[path] = "stdlib";
    }
    // A new level is pushed before the global mark is set, so the mark is set above the level that
    // the library was added to.
    t_->Scope->Push();
    t_->Scope->MarkGlobal();
  }

  // A type of an own package or nested in an own type, bound globally.
  mast::TypeStructPtr Own(const mast::DeclarationPtr& parent, const std::string& name,
                          mast::Modifier modifier = mast::Modifier()) {
    // The parent must be a composed declaration, such as a package or another struct, and the name
    // must already be qualified by it: "p/Outer" in a package, "p/Outer//Nested" in a type. The
    // type has to be both added to its parent and bound in the scope, since imports are resolved
    // by name and the tests compare the nodes found.
    auto s = NewStruct(name, modifier);
    EXPECT_EQ(std::dynamic_pointer_cast<mast::DeclarationComposed>(parent)->AddDeclaration(s), nullptr);
    t_->addDependencies(s, nullptr, parent);
    return s;
  }
  mast::PackagePtr Package(const std::string& path) { return t_->Packages.CreatePackageIfNotExists(path); }

  // A file of the package with the imports and top-level declarations, and
  // its context.
  fileDeclarationPtr File(const mast::PackagePtr& pkg, std::vector<importDeclaration> imports,
                          std::vector<mast::DeclarationPtr> declarations) {
    auto fd = std::make_shared<fileDeclaration>();
    fd->AnalyzeFile = std::make_shared<model::AnalyzeFile>();
    fd->AnalyzeFile->File = std::make_shared<model::ProjectFile>();
    // Files of one package share this path; they are told apart by their pointers, which are the
    // keys of the tables below.
    fd->AnalyzeFile->File->Path = pkg->Path + "/File.java";
    fd->Imports = std::move(imports);
    // The declarations are listed here and not added to the package: callers create them with Own
    // first.
    fd->Declarations = std::move(declarations);
    // Lookup goes from the file to its package and from there to the package's files, so it needs
    // both of these entries. The context is keyed by the AnalyzeFile, not by the file declaration.
    t_->PackageFiles[pkg].push_back(fd);
    t_->PackageOfFile[fd] = pkg;
    t_->Contexts[fd->AnalyzeFile] = NewContext(fd->AnalyzeFile);
    return fd;
  }

  // The name's binding with the package level and the file level of fd.
  mast::NodePtr Lookup(const fileDeclarationPtr& fd, const std::string& name) {
    // The level is remembered so that both levels pushed below can be dropped together, which lets
    // a test look up several names in turn without one lookup seeing the bindings of another.
    const int level = t_->Scope->CurrentScopeLevel();
    t_->Scope->Push();
    // The package's files go in below the file's own level. A binding made by the file itself thus
    // hides one from the package, while names that the file does not bind are still found further
    // out.
    t_->addPackageFilesToScope(t_->PackageFiles[t_->PackageOfFile[fd]]);
    t_->Scope->Push();
    // This is EXPECT and not ASSERT because a fatal assertion can return from void functions only.
    EXPECT_EQ(t_->addFileToScope(*fd, true), nullptr);
    mast::NodePtr node = t_->Scope->Get(name);
    t_->Scope->PopToScopeLevel(level);
    return node;
  }

  // Takes the qualified name, such as "java/util/List", and gives the node itself, so tests can
  // check identity and not just equal names.
  mast::NodePtr LibraryNode(const std::string& name) { return t_->Scope->Get(name); }

  // Declared before the transpiler, so it is destroyed after it and the directory outlasts its
  // user.
  language::testing::TempDir dir_;
  std::unique_ptr<transpiler> t_;
};

// The two flags are static and on-demand, in that order. An on-demand path names the package or
// class without a trailing star.
importDeclaration Single(std::string path) { return {std::move(path), false, false}; }
importDeclaration OnDemand(std::string path) { return {std::move(path), false, true}; }
importDeclaration StaticOnDemand(std::string path) { return {std::move(path), true, true}; }

TEST_F(ImportsTest, WhichImportBindsASimpleName) {
  auto p = Package("p");
  auto ownList = Own(p, "p/List");
  auto q = Package("q");
  auto qList = Own(q, "q/List");
  auto qQueue = Own(q, "q/Queue");
  auto r = Package("r");
  auto rQueue = Own(r, "r/Queue");
  const mast::NodePtr utilList = LibraryNode("java/util/List");
  // Were this null, the cases that want the library's List would pass when nothing is bound at
  // all.
  ASSERT_NE(utilList, nullptr);

  struct Case {
    std::string name;
    mast::PackagePtr package;
    std::vector<importDeclaration> imports;
    std::string lookup;
    mast::NodePtr want;
  };
  // Package p has its own List but no Queue, and r has a Queue but no List. So "List" looked up
  // from p sets an own type against an import, while from r it can come from imports alone: with q
  // before java/util it is q/List, and with the two swapped it is java/util/List.
  const std::vector<Case> cases = {
      {"own type before an on-demand import", p, {OnDemand("java/util")}, "List", ownList},
      {"a single-type import before the own type", p, {Single("java/util/List")}, "List", utilList},
      {"single-type before on-demand", r, {Single("java/util/List"), OnDemand("q")}, "List", utilList},
      {"first of two on-demand imports", r, {OnDemand("q"), OnDemand("java/util")}, "List", qList},
      {"first of two on-demand imports, reversed", r, {OnDemand("java/util"), OnDemand("q")}, "List", utilList},
      {"same-package type before an on-demand import", r, {OnDemand("q")}, "Queue", rQueue},
      {"on-demand import of an own package", p, {OnDemand("q")}, "Queue", qQueue},
      {"on-demand import of a library class's statics needs static",
       p,
       {OnDemand("java/util/Collections")},
       "emptyList",
       nullptr},
  };
  // A file must list its package's types for the package level to bind them. A case with a package
  // missing here would make at() throw.
  const std::map<mast::PackagePtr, std::vector<mast::DeclarationPtr>> declarations = {
      {p, {ownList}}, {q, {qList, qQueue}}, {r, {rQueue}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fd = File(c.package, c.imports, declarations.at(c.package));
    EXPECT_EQ(Lookup(fd, c.lookup), c.want);
    // Without this, the next case of the same package would also load the files of the earlier
    // cases at the package level.
    t_->PackageFiles[c.package].clear();
  }
}

TEST_F(ImportsTest, StaticOnDemandImportBindsOnlyStatics) {
  auto p = Package("p");
  auto fd = File(p, {StaticOnDemand("java/util/Collections")}, {});
  EXPECT_NE(Lookup(fd, "emptyList"), nullptr);
  EXPECT_NE(Lookup(fd, "EMPTY"), nullptr);
  // The instance members are checked by simple name, whether they were declared with a qualified
  // name, as size was, or a plain one, as count was.
  EXPECT_EQ(Lookup(fd, "size"), nullptr);
  EXPECT_EQ(Lookup(fd, "count"), nullptr);
  // Without static imports resolved the file binds none of them.
  t_->Scope->Push();
  ASSERT_EQ(t_->addFileToScope(*fd, false), nullptr);
  // Get searches the outer levels too, so a null here also shows that the lookups above left no
  // binding behind.
  EXPECT_EQ(t_->Scope->Get("emptyList"), nullptr);
}

TEST_F(ImportsTest, SingleStaticImports) {
  auto p = Package("p");
  // An import separates class and member by a single slash, while the declaration's own name has
  // two: "java/util/Collections//emptyList".
  auto fd = File(p, {{"java/util/Collections/emptyList", true, false}}, {});
  EXPECT_NE(Lookup(fd, "emptyList"), nullptr);

  struct Case {
    importDeclaration import;
    ErrorPtr want;
  };
  // One error covers both mismatches: a member imported without static, and an instance member
  // imported with it. The last two entries differ in shape, a missing type and a missing package,
  // and give the same error as well.
  const std::vector<Case> failing = {
      {{"java/util/Collections/emptyList", false, false}, errs::ErrImportedNodeIsNotStatic},
      {{"java/util/Collections/size", true, false}, errs::ErrImportedNodeIsNotStatic},
      {{"a/b/Missing", false, false}, errs::ErrUnknownImport},
      {{"a/b", false, true}, errs::ErrUnknownImport},
  };
  for (const auto& c : failing) {
    SCOPED_TRACE(c.import.Path);
    // Calling resolveImport directly shows the error itself, before validateImports turns it into
    // a problem of the file.
    auto r = t_->resolveImport(c.import);
    ASSERT_NE(r.err, nullptr);
    EXPECT_TRUE(errs::ContainsError(r.err, c.want)) << base::ErrorText(r.err);
    auto problem = std::dynamic_pointer_cast<const errs::Problem>(r.err);
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(problem->Severity, errs::ProblemSeverityError);
  }
}

// A single static import of a member that a library type lacks resolves:
// the file keeps its methods and a use of the name is refused as not
// modelled. A missing member of an own type stays an unknown import.
TEST_F(ImportsTest, StaticImportOfAMemberTheLibraryLacks) {
  auto p = Package("p");
  auto own = Own(p, "p/Own");
  const importDeclaration missing{"java/util/Collections/nCopies", true, false};
  auto r = t_->resolveImport(missing);
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);

  // Both imports name a member that does not exist. They differ just in the owner, a library type
  // against an own one, so the single problem expected below must come from p/Own/absent.
  auto fd = File(p, {missing, {"p/Own/absent", true, false}}, {own});
  Context& ctx = *t_->Contexts[fd->AnalyzeFile];
  ASSERT_EQ(validateImports(*t_, ctx, *fd, true), nullptr);
  ASSERT_EQ(ctx.Problems.size(), 1U);
  EXPECT_TRUE(errs::ContainsError(ctx.Problems[0], errs::ErrUnknownImport)) << base::ErrorText(ctx.Problems[0]);

  const int level = t_->Scope->CurrentScopeLevel();
  t_->Scope->Push();
  // The refusal is looked up in the scope, so the file must be added, with static imports
  // resolved, before unmodelledStaticImport can find it.
  ASSERT_EQ(t_->addFileToScope(*fd, true), nullptr);
  auto refused = unmodelledStaticImport(*t_->Scope, "nCopies");
  ASSERT_NE(refused, nullptr);
  EXPECT_NE(base::ErrorText(refused).find("java.util.Collections.nCopies is not modelled"), std::string::npos)
      << base::ErrorText(refused);
  auto problem = std::dynamic_pointer_cast<const errs::Problem>(refused);
  ASSERT_NE(problem, nullptr);
  // Unsupported, not Error as for an unknown import: the name may well exist in Java, but the
  // library model has no declaration for it.
  EXPECT_EQ(problem->Severity, errs::ProblemSeverityUnsupported);
  EXPECT_EQ(unmodelledStaticImport(*t_->Scope, "emptyList"), nullptr);
  t_->Scope->PopToScopeLevel(level);
  // The refusal belongs to the file's level and goes when that level is popped, so it cannot reach
  // another file.
  EXPECT_EQ(unmodelledStaticImport(*t_->Scope, "nCopies"), nullptr);
}

TEST_F(ImportsTest, AnUnknownImportIsDroppedAndMarksTheFile) {
  auto p = Package("p");
  auto a = Own(p, "p/A");
  auto fd = File(p, {Single("a/b/Missing"), Single("java/util/List"), {"x/Y/z", true, false}}, {a});
  Context& ctx = *t_->Contexts[fd->AnalyzeFile];

  // Static imports are left for the walks that resolve them.
  ASSERT_EQ(validateImports(*t_, ctx, *fd, false), nullptr);
  ASSERT_EQ(ctx.Problems.size(), 1U);
  EXPECT_TRUE(errs::ContainsError(ctx.Problems[0], errs::ErrUnknownImport));
  auto problem = model::AsAnalyzeProblem(ctx.Problems[0]);
  ASSERT_NE(problem, nullptr);
  EXPECT_EQ(problem->Severity, errs::ProblemSeverityError);
  EXPECT_EQ(problem->Origin.File, fd->AnalyzeFile->File);
  // Of three imports the missing type is gone; the static one is kept although nothing declares
  // x/Y, because this call was told not to resolve static imports.
  ASSERT_EQ(fd->Imports.size(), 2U);
  EXPECT_EQ(fd->Imports[0].Path, "java/util/List");
  EXPECT_TRUE(t_->IsTaintedFile(fd->AnalyzeFile));

  ASSERT_EQ(validateImports(*t_, ctx, *fd, true), nullptr);
  // The second call works on the shortened list, so the missing type is not reported again: one
  // earlier problem plus the static import gives two, and java/util/List is the one import left.
  EXPECT_EQ(ctx.Problems.size(), 2U);
  ASSERT_EQ(fd->Imports.size(), 1U);
}

TEST_F(ImportsTest, ImportsThroughEnumsAndOuterClasses) {
  auto p = Package("p");
  // The enum p/E and its companion p/@@E holding the nested class Inner.
  auto e = std::make_shared<mast::TypeEnum>();
  // Own builds structs, so an enum is added to its parent and bound by hand.
  e->Name = "p/E";
  ASSERT_EQ(p->AddDeclaration(e), nullptr);
  t_->addDependencies(e, nullptr, p);
  auto companion = Own(p, "p/@@E");
  companion->Inherits.push_back(PointerToClass("java/lang/Enum"));
  // Inner hangs off the companion, so its qualified name contains "@@E", although the import below
  // is written p/E/Inner as in Java.
  auto inner = Own(companion, "p/@@E//Inner");

  auto outer = Own(p, "p/Outer");
  auto nested = Own(outer, "p/Outer//Nested");
  auto nestedEnum = std::make_shared<mast::TypeEnum>();
  nestedEnum->Name = "p/Outer//Color";
  ASSERT_EQ(outer->AddDeclaration(nestedEnum), nullptr);
  t_->addDependencies(nestedEnum, nullptr, outer);
  ASSERT_EQ(outer->AddDeclaration(NewFunction("p/Outer//method", mast::ModifierStatic)), nullptr);

  // An enum's qualifier resolves to its companion, where its nested types are declared. The flag
  // tells whether the name was found; an unknown qualifier is still joined with slashes, so {"x",
  // "y"} gives "x/y" and false.
  EXPECT_EQ(resolveJavaNameQualifier(*t_->Scope, {"p", "E"}), std::make_pair(std::string("p/@@E"), true));
  EXPECT_EQ(resolveJavaNameQualifier(*t_->Scope, {"p", "Outer"}), std::make_pair(std::string("p/Outer"), true));
  EXPECT_EQ(resolveJavaNameQualifier(*t_->Scope, {"x", "y"}), std::make_pair(std::string("x/y"), false));

  auto q = Package("q");
  // The file sits in another package and declares nothing, so these names can reach it through its
  // imports alone.
  auto fd = File(q, {Single("p/E/Inner"), OnDemand("p/Outer")}, {});
  EXPECT_EQ(Lookup(fd, "Inner"), inner);
  EXPECT_EQ(Lookup(fd, "Nested"), nested);
  EXPECT_EQ(Lookup(fd, "Color"), nestedEnum);
  // The method is static, yet an on-demand import without static takes in the nested types of a
  // class and not its methods.
  EXPECT_EQ(Lookup(fd, "method"), nullptr);
}

TEST_F(ImportsTest, MemberSourcesOfAClass) {
  auto p = Package("p");
  // interface I { m(); n(); i(); }  class S { static m; static n; static s; }
  // class C extends S implements I { static m; f (instance); static g; }
  auto i = Own(p, "p/I", mast::ModifierInterface);
  auto iM = NewFunction("p/I//m");
  auto iN = NewFunction("p/I//n");
  auto iI = NewFunction("p/I//i");
  for (const auto& f : {iM, iN, iI}) ASSERT_EQ(i->AddDeclaration(f), nullptr);
  i->Inherits.push_back(PointerToClass("java/lang/Object"));
  auto s = Own(p, "p/S");
  auto sM = NewStatic("p/S//m");
  auto sN = NewFunction("p/S//n");
  auto sS = NewStatic("p/S//s");
  for (const mast::DeclarationPtr& d : std::vector<mast::DeclarationPtr>{sM, sN, sS}) {
    ASSERT_EQ(s->AddDeclaration(d), nullptr);
  }
  auto c = Own(p, "p/C");
  c->Inherits.push_back(PointerToClass("p/S"));
  // The interface is given as a plain reference by name, unlike the superclass, so it has to be
  // resolved through the scope.
  auto implemented = std::make_shared<mast::TypeReference>();
  implemented->Name = "p/I";
  c->Implements.push_back(implemented);
  // Neither this function nor p/S//n has the static modifier, and both are still bound: instance
  // members are left out for fields, not for methods.
  auto cM = NewFunction("p/C//m");
  auto cF = Field("f", mast::TypeInteger32);
  auto cG = NewStatic("p/C//g");
  auto constructor = NewFunction("p/C//C", mast::ModifierConstructor);
  for (const mast::DeclarationPtr& d : std::vector<mast::DeclarationPtr>{cM, cF, cG, constructor}) {
    ASSERT_EQ(c->AddDeclaration(d), nullptr);
  }

  t_->Scope->Push();
  ASSERT_EQ(t_->addDeclarationsToScope(c), nullptr);
  struct Case {
    std::string name;
    mast::NodePtr want;
  };
  const std::vector<Case> cases = {
      {"m", cM},                // own before superclass and interface
      {"n", sN},                // superclass before interface
      {"s", sS},                // superclass static field
      {"i", iI},                // interface member
      {"g", cG},                // own static field
      {"f", nullptr},           // instance fields are never bound
      {"p/C//C", constructor},  // constructors by qualified name
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // GetLocal looks at the level just filled and no further, so a binding from an outer level
    // cannot satisfy a case.
    EXPECT_EQ(t_->Scope->GetLocal(k.name), k.want);
  }
  t_->Scope->Pop();

  // An interface takes its own members and those of java/lang/Object.
  t_->Scope->Push();
  ASSERT_EQ(t_->addDeclarationsToScope(i), nullptr);
  EXPECT_EQ(t_->Scope->GetLocal("m"), iM);
  t_->Scope->Pop();

  // A tainted member is not bound; a tainted class binds nothing.
  t_->Taint(cM, nullptr);
  t_->Scope->Push();
  ASSERT_EQ(t_->addDeclarationsToScope(c), nullptr);
  // With C's own m tainted, the next source in order supplies the name, which is the static field
  // of S and not the method of I.
  EXPECT_EQ(t_->Scope->GetLocal("m"), sM);
  t_->Scope->Pop();
  // Taint stays on the node for the rest of the test, so the class is tainted last, after the
  // checks that need its members.
  t_->Taint(c, nullptr);
  t_->Scope->Push();
  ASSERT_EQ(t_->addDeclarationsToScope(c), nullptr);
  EXPECT_EQ(t_->Scope->GetLocal("g"), nullptr);
  t_->Scope->Pop();
}

TEST_F(ImportsTest, MemberSourceErrors) {
  auto p = Package("p");
  auto i = Own(p, "p/I", mast::ModifierInterface);
  auto c = Own(p, "p/C");
  auto notInterface = Own(p, "p/D");
  // D is a plain class placed where an interface belongs, so the error arises only when C's
  // implemented types are followed.
  c->Implements.push_back(PointerToClass("p/D"));
  declaredNames names;
  t_->Scope->Push();
  // The two helpers are called with the wrong kind of type on purpose: each refuses the other's
  // kind with its own error.
  EXPECT_TRUE(errs::ContainsError(t_->addTypeStructDeclarationsToScope(i, names), errs::ErrUnexpectedInterface));
  EXPECT_TRUE(errs::ContainsError(t_->addTypeInterfaceDeclarationsToScope(c, names), errs::ErrNotAnInterface));
  EXPECT_TRUE(errs::ContainsError(t_->addDeclarationsToScope(c), errs::ErrNotAnInterface));
  EXPECT_TRUE(errs::ContainsError(t_->addDeclarationsToScope(p), errs::ErrUnknownNodeType));
  t_->Scope->Pop();
  (void)notInterface;
}

TEST_F(ImportsTest, AFileWithoutContextEndsTheWalk) {
  auto p = Package("p");
  auto fd = File(p, {}, {Own(p, "p/A")});
  t_->Contexts.erase(fd->AnalyzeFile);
  // The order is set by hand because the test calls the walk directly. java/lang has no files
  // here, so the walk has to get past it to reach p.
  t_->PackageOrder = {"java/lang", "p"};
  const int level = t_->Scope->CurrentScopeLevel();
  ErrorPtr err = t_->walkFilesAndDeclarations(false, validateImports, nullptr);
  EXPECT_TRUE(errs::ContainsError(err, errs::ErrMissingContextObject));
  EXPECT_NE(base::ErrorText(err).find("p/File.java"), std::string::npos);
  // The walk must restore the scope level when it stops on an error too, or later lookups would
  // see the bindings of the failed file.
  EXPECT_EQ(t_->Scope->CurrentScopeLevel(), level);
}

TEST_F(ImportsTest, DefaultImportsOfTheStandardLibrary) {
  const int level = t_->Scope->CurrentScopeLevel();
  ASSERT_EQ(t_->loadDefaultImportsOfStandardLibrary(), nullptr);
  // Unlike the walk, this call leaves its level in place, so the default imports stay visible to
  // whatever is pushed on top.
  EXPECT_EQ(t_->Scope->CurrentScopeLevel(), level + 1);
  EXPECT_EQ(t_->Scope->GetLocal("String"), LibraryNode("java/lang/String"));
  // java/util is in the library but is not imported by default.
  EXPECT_EQ(t_->Scope->GetLocal("List"), nullptr);

  // Without a java/lang package the import is unknown.
  auto project = std::make_shared<model::Project>();
  // A second transpiler is needed because SetUp gave the first one the library's packages; this
  // one receives none.
  auto made = newTranspiler(dir_.path(), dir_.path(), project);
  ASSERT_EQ(made.err, nullptr);
  EXPECT_TRUE(errs::ContainsError(made.value->loadDefaultImportsOfStandardLibrary(), errs::ErrUnknownImport));
}

}  // namespace
}  // namespace quillmark::language::java::symbol
