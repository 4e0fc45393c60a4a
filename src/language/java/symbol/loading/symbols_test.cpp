// Loading Java projects: the fixture trees of testdata parsed by the built
// FrontendJava.jar, with recording handlers in place of the translation.
#include "language/java/symbol/loading/symbols.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "language/cache.h"
#include "language/java/ast/frontend.h"
#include "language/java/symbol/java_lang_fixture_test.h"
#include "language/java/symbol/loading_fixture_test.h"
#include "language/java/symbol/recording_handlers_test.h"
#include "language/temp_dir_test.h"
#include "model/ast/names.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {
namespace {

namespace errs = model::errors;
using language::testing::TempDir;
using language::testing::WriteAll;
using testing::ErrorProblem;
using testing::NewStruct;
using testing::Recorder;
using testing::Slashes;
using testing::StandardLibrary;

mast::FunctionPtr NewMethod(const std::string& name, mast::Modifier modifier = mast::Modifier()) {
  auto f = std::make_shared<mast::Function>();
  f->Name = name;
  f->Modifier = modifier;
  f->Receiver = testing::Field("this", testing::PointerToClass(mast::SymbolDeclaringClass(name)));
  f->Parameters.push_back(testing::Field("x", mast::TypeInteger32));
  if (!modifier.IsAbstract()) f->Body = std::make_shared<mast::StatementBlock>();
  return f;
}

// A fetched library providing one package with one class.
std::shared_ptr<mast::Dependency> Library(const std::string& name, const std::string& package,
                                          const std::string& type) {
  auto library = std::make_shared<mast::Dependency>();
  (void)library->Packages.CreatePackageIfNotExists(package);
  library->Packages.AddDeclaration(package + "/" + type, NewStruct(package + "/" + type));
  library->MetaData["name"] = name;
  return library;
}

using testing::ProblemTexts;

class SymbolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(testing::PrepareLoading(QUILLMARK_JAVA_JAR_DIR, cache_.path(), StandardLibrary()), nullptr);
  }

  static std::shared_ptr<model::AnalyzeProject> NewProject() { return testing::NewLoadingProject(); }

  static std::vector<std::string> FileNames(const FilesWithSymbols& files) {
    std::vector<std::string> out;
    for (const auto& [name, file] : files) out.push_back(name);
    return out;
  }

  // The events of one phase ("1", "2", "3", "4").
  std::vector<std::string> Phase(const std::string& phase) const {
    std::vector<std::string> out;
    for (const auto& e : recorder_.events) {
      if (e.rfind(phase, 0) == 0) out.push_back(e);
    }
    return out;
  }

  TempDir cache_;
  Recorder recorder_;
};

TEST_F(SymbolsTest, PhasesPackagesFilesAndDeclarationsInOrder) {
  auto project = NewProject();
  recorder_.failResolveTypes = {"a/Bad"};
  auto loaded = loadDependencies(cache_.path(), "testdata/project", true, false);
  ASSERT_EQ(loaded.err, nullptr);
  loaded.scope.addDependency(Library("lib/org-sources", "org/lib", "Tool"));
  loaded.scope.addDependency(Library("lib/a-top", "zz/top", "Thing"));

  SymbolsAndPackagesResult r = symbolsWithDependencies(cache_.path(), &loaded.scope, "testdata/project", project, false,
                                                       recorder_.handlers());
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);

  // The whole tree without its generated test class; the file that does not
  // parse is known through its problem.
  EXPECT_EQ(FileNames(r.files), (std::vector<std::string>{"a/A.java", "a/Bad.java", "b/B.java", "c/Broken.java"}));
  EXPECT_EQ(r.files["c/Broken.java"]->File->File->Package, "c");

  // Levels: dependencies, default imports, global, package, file, then one
  // per declaration and nesting depth.
  EXPECT_EQ(Phase("1"), (std::vector<std::string>{"1 a/A.java @3", "1 a/Bad.java @3", "1 b/B.java @3"}));
  EXPECT_EQ(Phase("2"), (std::vector<std::string>{"2 a/A @6", "2 a/A//Inner @7", "2 a/A//Inner//Deep @8",
                                                  "2 a/A//Shape @7", "2 a/Bad @6", "2 b/B @6"}));
  EXPECT_EQ(Phase("3"), (std::vector<std::string>{"3c a/A @6", "3c a/A//Inner @7", "3c a/A//Inner//Deep @8",
                                                  "3i a/A//Shape @7", "3c a/Bad @6", "3c b/B @6"}));
  // a/Bad failed with an error: its whole file is skipped from then on.
  EXPECT_EQ(Phase("4"), (std::vector<std::string>{"4c a/A @6", "4c a/A//Inner @7", "4c a/A//Inner//Deep @8",
                                                  "4i a/A//Shape @7", "4c b/B @6"}));

  // Own packages only, each depending on the standard library and the
  // libraries its imports name, sorted.
  std::vector<std::string> packages;
  for (const auto& [path, pkg] : r.packages) packages.push_back(path);
  EXPECT_EQ(packages, (std::vector<std::string>{"a", "b"}));
  using Dependencies = std::map<std::string, std::vector<std::string>>;
  EXPECT_EQ(r.packages["a"]->Dependencies, (Dependencies{{"java", {"stdlib"}}}));
  EXPECT_EQ(r.packages["b"]->Dependencies, (Dependencies{{"java", {"lib/a-top", "lib/org-sources", "stdlib"}}}));

  // The failing declaration is removed with its file's declarations.
  std::vector<std::string> kept;
  for (const auto& d : r.packages["a"]->Declarations) kept.push_back(d->DeclarationName());
  EXPECT_EQ(kept, (std::vector<std::string>{"a/A"}));
  EXPECT_TRUE(project->Project->Configuration->TestGeneration.AllowReflectionForFields);
}

TEST_F(SymbolsTest, AnAdditionalTypeRenewsTheDeclarationLevel) {
  // a/A resolves a nested type in phase 2: its level is made anew with it,
  // so its nested declarations see it, and it is walked like them.
  recorder_.resolveExtra = {"a/A"};
  auto project = NewProject();
  project->Project->Configuration->FilteredPaths = {"a/A.java"};
  SymbolsAndPackagesResult r = Symbols(cache_.path(), "testdata/project", project, false, recorder_.handlers());
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  EXPECT_EQ(Phase("2"), (std::vector<std::string>{"2 a/A @6", "2 a/A//Inner @7 sees Extra",
                                                  "2 a/A//Inner//Deep @8 sees Extra", "2 a/A//Shape @7 sees Extra",
                                                  "2 a/A//Extra @7 sees Extra", "2 a/Bad @6", "2 b/B @6"}));
}

TEST_F(SymbolsTest, ReflectionForFieldsIsOnUnlessTheUserChose) {
  for (const bool chosen : {false, true}) {
    auto project = NewProject();
    auto& generation = project->Project->Configuration->TestGeneration;
    generation.AllowReflectionForFieldsSet = chosen;
    project->Project->Configuration->FilteredPaths = {"b/B.java"};
    SymbolsAndPackagesResult r = Symbols(cache_.path(), "testdata/project", project, false, recorder_.handlers());
    ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
    EXPECT_EQ(generation.AllowReflectionForFields, !chosen);
  }
}

TEST_F(SymbolsTest, ProblemsInTheirOrder) {
  TempDir dir;
  std::filesystem::copy("testdata/project", dir.path(), std::filesystem::copy_options::recursive);
  // Fetching meets a list entry that names no folder: a dependency problem.
  WriteAll(dir.path() + "/.quillmark/settings.json", R"({"Code": {"FetchDependencies": true}})");
  WriteAll(dir.path() + "/.quillmark/dependencies", "missing-folder\n");
  recorder_.failSignature = {"a/A.java"};
  recorder_.failResolveTypes = {"a/Bad"};

  SymbolsAndPackagesResult r = Symbols(cache_.path(), dir.path(), NewProject(), false, recorder_.handlers());
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  std::vector<std::string> texts = ProblemTexts(r.problems);
  ASSERT_EQ(texts.size(), 6U) << ::testing::PrintToString(texts);
  // Dependencies, parsing, phase 1, then the files' own problems in file order.
  EXPECT_NE(texts[0].find("not a dependency folder"), std::string::npos) << texts[0];
  EXPECT_EQ(texts[1].rfind("c/Broken.java: ", 0), 0U) << texts[1];
  EXPECT_EQ(texts[2], "a/A.java: (error) signature of a/A.java");
  EXPECT_EQ(texts[3], "a/Bad.java: (error) types of a/Bad");
  EXPECT_NE(texts[4].find("b/B.java: "), std::string::npos);
  EXPECT_NE(texts[4].find("unknown import"), std::string::npos);
  EXPECT_NE(texts[5].find("unknown import"), std::string::npos);
}

TEST_F(SymbolsTest, AnUnimplementedAbstractMethodCostsTheInstanceMethods) {
  // b/B implements a/A//Shape, whose abstract method it lacks, and
  // declares a field twice; the abstract class a/Bad lacks the method too,
  // which is allowed. The gap refuses B's instance method by name and leaves
  // its static one; the field declared twice still fails the type.
  recorder_.onType = [](const mast::TypeStructPtr& ts) {
    auto shape = std::make_shared<mast::TypeReference>();
    shape->Name = "a/A//Shape";
    if (ts->Name == "a/A//Shape") {
      ASSERT_EQ(ts->AddDeclaration(NewMethod("a/A//Shape//area", mast::ModifierAbstract)), nullptr);
    } else if (ts->Name == "b/B") {
      ts->Implements.push_back(shape);
      ASSERT_EQ(ts->AddDeclaration(NewMethod("b/B//size")), nullptr);
      ASSERT_EQ(ts->AddDeclaration(NewMethod("b/B//make", mast::ModifierStatic)), nullptr);
      ts->Declarations.push_back(testing::Field("twice", mast::TypeInteger32));
      ts->Declarations.push_back(testing::Field("twice", mast::TypeInteger32));
    } else if (ts->Name == "a/Bad") {
      ts->Modifier = mast::ModifierAbstract;
      ts->Implements.push_back(shape);
    }
  };
  auto loaded = loadDependencies(cache_.path(), "testdata/project", true, false);
  ASSERT_EQ(loaded.err, nullptr);
  loaded.scope.addDependency(Library("lib/org-sources", "org/lib", "Tool"));
  loaded.scope.addDependency(Library("lib/a-top", "zz/top", "Thing"));
  SymbolsAndPackagesResult r = symbolsWithDependencies(cache_.path(), &loaded.scope, "testdata/project", NewProject(),
                                                       false, recorder_.handlers());
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);

  std::vector<ErrorPtr> unimplemented;
  for (const auto& p : r.problems) {
    if (errs::ContainsError(p, errs::ErrAbstractMethodIsNotImplemented)) unimplemented.push_back(p);
  }
  ASSERT_EQ(unimplemented.size(), 1U) << ::testing::PrintToString(ProblemTexts(r.problems));
  // Both checks run: the type's own verification reports too.
  std::vector<std::string> ofB;
  for (const auto& text : ProblemTexts(r.problems)) {
    if (text.rfind("b/B.java: ", 0) == 0) ofB.push_back(text);
  }
  EXPECT_EQ(ofB.size(), 2U) << ::testing::PrintToString(ofB);
  auto problem = model::AsAnalyzeProblem(unimplemented[0]);
  ASSERT_NE(problem, nullptr);
  EXPECT_EQ(problem->Severity, errs::ProblemSeverityUnsupported);
  EXPECT_EQ(problem->Origin.File->Path, "b/B.java");
  EXPECT_EQ(problem->FunctionName.substr(0, problem->FunctionName.find('!')), "b/B//size");
  EXPECT_NE(base::ErrorText(unimplemented[0]).find("b.B does not implement area"), std::string::npos)
      << base::ErrorText(unimplemented[0]);
  EXPECT_TRUE(r.packages["b"]->Declarations.empty());
  EXPECT_EQ(r.packages["a"]->Declarations.size(), 2U);
}

TEST_F(SymbolsTest, FilteredPaths) {
  auto project = NewProject();
  auto& configuration = *project->Project->Configuration;
  configuration.FilteredPaths = {"b",           "a/A.java", "a/AQuillmarkTest.java",
                                 "b/notes.txt", "a/A.java", "a/../a/Bad.java"};
  SymbolsAndPackagesResult r = Symbols(cache_.path(), "testdata/project", project, false, recorder_.handlers());
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  EXPECT_EQ(FileNames(r.files),
            (std::vector<std::string>{"a/A.java", "a/AQuillmarkTest.java", "a/Bad.java", "b/B.java"}));
  EXPECT_EQ(Phase("1"), (std::vector<std::string>{"1 a/A.java @3", "1 a/AQuillmarkTest.java @3", "1 a/Bad.java @3",
                                                  "1 b/B.java @3"}));
  EXPECT_TRUE(std::is_sorted(configuration.FilteredPaths.begin(), configuration.FilteredPaths.end()));
  EXPECT_EQ(configuration.FilteredPaths.size(), 6U);
}

TEST_F(SymbolsTest, AFilteredFileIsTranslatedWithTheRestOfItsSourceRoot) {
  // What a/A.java uses of its project must resolve: the other files of the
  // source root go through the phases too, and their declarations are in
  // the packages, but the run lists only a/A.java and none of their
  // problems (a syntax error in c, unknown imports in b).
  auto project = NewProject();
  project->Project->Configuration->FilteredPaths = {"a/A.java"};
  SymbolsAndPackagesResult r = Symbols(cache_.path(), "testdata/project", project, false, recorder_.handlers());
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  EXPECT_EQ(FileNames(r.files), (std::vector<std::string>{"a/A.java"}));
  EXPECT_EQ(Phase("1"), (std::vector<std::string>{"1 a/A.java @3", "1 a/Bad.java @3", "1 b/B.java @3"}));
  EXPECT_EQ(Phase("4"), (std::vector<std::string>{"4c a/A @6", "4c a/A//Inner @7", "4c a/A//Inner//Deep @8",
                                                  "4i a/A//Shape @7", "4c a/Bad @6"}));
  EXPECT_TRUE(r.problems.empty()) << ::testing::PrintToString(ProblemTexts(r.problems));
  EXPECT_EQ(r.packages.count("b"), 1U);

  // A failure of a selected file is still its problem; the same failure of
  // a file that only resolves names is not.
  recorder_ = Recorder();
  recorder_.failResolveTypes = {"a/Bad", "a/A"};
  project = NewProject();
  project->Project->Configuration->FilteredPaths = {"a/Bad.java"};
  r = Symbols(cache_.path(), "testdata/project", project, false, recorder_.handlers());
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  EXPECT_EQ(ProblemTexts(r.problems), (std::vector<std::string>{"a/Bad.java: (error) types of a/Bad"}));
}

TEST_F(SymbolsTest, FilteredPathsNeverLeaveTheSourceRoot) {
  auto project = NewProject();
  project->Project->Configuration->FilteredPaths = {"../x", "/etc", "a/../../project/a", "c/..", "a", ""};
  SymbolsAndPackagesResult r = Symbols(cache_.path(), "testdata/project", project, false, recorder_.handlers());
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  // "c/.." and "" are the root itself, which holds the generated test class
  // too.
  EXPECT_EQ(FileNames(r.files),
            (std::vector<std::string>{"a/A.java", "a/AQuillmarkTest.java", "a/Bad.java", "b/B.java", "c/Broken.java"}));
  std::vector<std::string> refused;
  for (const auto& p : r.problems) {
    if (errs::ContainsError(p, ErrFilteredPathOutsideSourceRoot)) refused.push_back(base::ErrorText(p));
  }
  ASSERT_EQ(refused.size(), 3U) << ::testing::PrintToString(ProblemTexts(r.problems));
  // In the sorted order of the list.
  EXPECT_NE(refused[0].find("../x"), std::string::npos);
  EXPECT_NE(refused[1].find("/etc"), std::string::npos);
  EXPECT_NE(refused[2].find("a/../../project/a"), std::string::npos);
}

TEST_F(SymbolsTest, ParseProblemsBelowFilteredPaths) {
  // A syntax error below a filtered folder names the file relative to the
  // source root, with the package read from the file.
  auto project = NewProject();
  project->Project->Configuration->FilteredPaths = {"c"};
  SymbolsAndPackagesResult r = Symbols(cache_.path(), "testdata/project", project, false, recorder_.handlers());
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  ASSERT_EQ(r.problems.size(), 1U);
  auto problem = model::AsAnalyzeProblem(r.problems[0]);
  ASSERT_NE(problem, nullptr);
  EXPECT_EQ(problem->File, "c/Broken.java");
  ASSERT_NE(problem->Origin.File, nullptr);
  EXPECT_EQ(problem->Origin.File->Path, "c/Broken.java");
  EXPECT_EQ(problem->Origin.File->Package, "c");
  EXPECT_EQ(problem->Origin.Project, project->Project);
  EXPECT_EQ(problem->Origin.Fetch, project->Fetch);

  // Outside the configured filters the problem is dropped.
  project = NewProject();
  project->Project->Configuration->FilteredPaths = {"c"};
  project->Project->Configuration->Filters = {model::AnalyzeFilter("a/**", "")};
  r = Symbols(cache_.path(), "testdata/project", project, false, recorder_.handlers());
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  EXPECT_TRUE(r.problems.empty()) << ::testing::PrintToString(ProblemTexts(r.problems));
}

TEST_F(SymbolsTest, TheSourceCharsetReachesTheParser) {
  // The file is ISO-8859-1 and its pom says so: read as UTF-8 the class
  // name would not be a Java identifier.
  auto project = NewProject();
  SymbolsAndPackagesResult r = Symbols(cache_.path(), "testdata/charset", project, false, recorder_.handlers());
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  EXPECT_TRUE(r.problems.empty()) << ::testing::PrintToString(ProblemTexts(r.problems));
  EXPECT_EQ(recorder_.typeNames, (std::vector<std::string>{"d/Caf\u00e9"}));
  EXPECT_EQ(project->Project->Configuration->Code.SourceCharsetArgument, "ISO-8859-1");
}

TEST_F(SymbolsTest, DefaultImportsWithoutTheStandardLibrary) {
  // The project's own java/lang is imported on demand after phase 1, one
  // level inside the global level.
  auto project = NewProject();
  project->Project->Configuration->Code.DoNotLoadStandardLibrary = true;
  SymbolsAndPackagesResult r = Symbols(cache_.path(), "testdata/ownlang", project, false, recorder_.handlers());
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  EXPECT_EQ(recorder_.objectIn["p/P"], "java/lang/Object");
  EXPECT_EQ(Phase("2"), (std::vector<std::string>{"2 java/lang/Object @6", "2 p/P @6"}));
  using Dependencies = std::map<std::string, std::vector<std::string>>;
  EXPECT_EQ(r.packages["p"]->Dependencies, (Dependencies{{"java", {"stdlib"}}}));

  // Without any java/lang there is no default import and the run goes on.
  recorder_ = Recorder();
  project = NewProject();
  project->Project->Configuration->Code.DoNotLoadStandardLibrary = true;
  TempDir withoutLang;
  std::filesystem::copy("testdata/ownlang/p", withoutLang.path() + "/p", std::filesystem::copy_options::recursive);
  r = Symbols(cache_.path(), withoutLang.path(), project, false, recorder_.handlers());
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  EXPECT_EQ(Phase("2"), (std::vector<std::string>{"2 p/P @5"}));
  EXPECT_EQ(recorder_.objectIn["p/P"], "");
}

TEST(Packages, ImplicitPackageNodesAndLocalPackages) {
  TempDir dir;
  auto made = newTranspiler(dir.path(), dir.path(), std::make_shared<model::Project>());
  ASSERT_EQ(made.err, nullptr);
  transpiler& t = *made.value;
  // "a" holds only its link to "a/b"; "a/b" a type and "lib" a library type.
  auto a = t.Packages.CreatePackageIfNotExists("a");
  auto ab = t.Packages.CreatePackageIfNotExists("a/b");
  ASSERT_EQ(a->AddDeclaration(ab), nullptr);
  ASSERT_EQ(ab->AddDeclaration(NewStruct("a/b/C")), nullptr);
  auto lib = t.Packages.CreatePackageIfNotExists("lib");
  ASSERT_EQ(lib->AddDeclaration(NewStruct("lib/L")), nullptr);
  t.PackagePathsToDependencies["lib"] = "stdlib";
  t.PackageOrder = {"a", "a/b", "lib"};

  t.removeImplicitPackageNodes();
  EXPECT_EQ(t.PackageOrder, (std::vector<std::string>{"a/b", "lib"}));
  EXPECT_EQ(t.Packages.count("a"), 0U);
  mast::SymbolTable local = t.packagesOfLocalRepository();
  ASSERT_EQ(local.size(), 1U);
  EXPECT_EQ(local.begin()->first, "a/b");
}

TEST_F(SymbolsTest, EmptyAndMissingProjects) {
  EXPECT_EQ(Symbols(cache_.path(), "", NewProject(), true, recorder_.handlers()).err, nullptr);
  EXPECT_EQ(Symbols(cache_.path(), "testdata/project", nullptr, true, recorder_.handlers()).err, nullptr);
  SymbolsAndPackagesResult r = Symbols(cache_.path(), "testdata/missing", NewProject(), true, recorder_.handlers());
  EXPECT_TRUE(errs::ContainsError(r.err, errs::ErrNoSuchFileOrDirectory));
  EXPECT_NE(base::ErrorText(r.err).find("testdata/missing"), std::string::npos);

  // A project without Java sources where the front end looks (a Go project; a
  // source in a hidden folder) loads nothing and reports nothing.
  TempDir dir;
  WriteAll(dir.path() + "/main.go", "package main\n");
  WriteAll(dir.path() + "/.hidden/A.java", "class A {}\n");
  WriteAll(dir.path() + "/.quillmark/settings.json", "{");
  r = Symbols(cache_.path(), dir.path(), NewProject(), true, recorder_.handlers());
  EXPECT_EQ(r.err, nullptr);
  EXPECT_TRUE(r.files.empty());
  EXPECT_TRUE(r.problems.empty());

  // A broken settings file ends the loading before anything is parsed.
  WriteAll(dir.path() + "/src/B.java", "class B {}\n");
  r = Symbols(cache_.path(), dir.path(), NewProject(), true, recorder_.handlers());
  EXPECT_NE(r.err, nullptr);
  EXPECT_TRUE(recorder_.events.empty());
}

TEST(ProjectConfiguration, FromThePom) {
  struct Case {
    std::string name;
    std::string pom;  // none when empty
    std::string testsPath;
    model::TestFileLocation location;
    std::string charset;
  };
  const std::string head = "<?xml version=\"1.0\"?>\n<project>";
  const std::vector<Case> cases = {
      {"no pom keeps the settings", "", "custom", model::TestFileLocationTestsPath, "X"},
      {"pom without test source directory", head + "</project>", "src/test/java",
       model::TestFileLocationTestsPathWithPackage, "X"},
      {"pom with both",
       head + "<build><testSourceDirectory>tests</testSourceDirectory></build>"
              "<properties><project.build.sourceEncoding>UTF-16</project.build.sourceEncoding>"
              "</properties></project>",
       "tests", model::TestFileLocationTestsPathWithPackage, "UTF-16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (!c.pom.empty()) WriteAll(dir.path() + "/pom.xml", c.pom);
    auto project = std::make_shared<model::AnalyzeProject>();
    project->Project = std::make_shared<model::Project>();
    project->Project->Configuration = std::make_shared<model::ProjectConfiguration>();
    auto& configuration = *project->Project->Configuration;
    configuration.TestGeneration.TestsPath = "custom";
    configuration.TestGeneration.TestFileLocation = model::TestFileLocationTestsPath;
    configuration.Code.SourceCharsetArgument = "X";
    ASSERT_EQ(parseProjectConfiguration(dir.path(), project), nullptr);
    EXPECT_EQ(configuration.TestGeneration.TestsPath, c.testsPath);
    EXPECT_EQ(configuration.TestGeneration.TestFileLocation, c.location);
    EXPECT_EQ(configuration.Code.SourceCharsetArgument, c.charset);
  }

  // A pom that does not read fails the translator with the data path.
  TempDir dir;
  WriteAll(dir.path() + "/pom.xml", "<project>");
  auto project = std::make_shared<model::AnalyzeProject>();
  project->Project = std::make_shared<model::Project>();
  auto made = newTranspilerFromDataPath("", nullptr, dir.path(), project);
  ASSERT_NE(made.err, nullptr);
  EXPECT_NE(base::ErrorText(made.err).find(dir.path()), std::string::npos);
}

TEST(PackageOfFile, FromThePackageLine) {
  TempDir dir;
  WriteAll(dir.path() + "/x/A.java", "// package no.comment;\npackage a.b.c;\nclass A {}\n");
  WriteAll(dir.path() + "/B.java", "class B {}\n");
  EXPECT_EQ(PackageOfFile(dir.path(), "x/A.java").value, "a/b/c");
  EXPECT_EQ(PackageOfFile(dir.path() + "/", "B.java").value, "");
  EXPECT_NE(PackageOfFile(dir.path(), "C.java").err, nullptr);
}

TEST(DependencyScope, CloneAndAdd) {
  dependencyScope scope = newDependencyScope();
  EXPECT_EQ(scope.Scope->CurrentScopeLevel(), 1);
  EXPECT_TRUE(scope.Scope->HasDependencyLevel());
  EXPECT_TRUE(scope.Dependencies.empty());
  dependencyScope clone = scope.Clone();
  clone.addDependency(Library("one", "org/one", "One"));
  EXPECT_NE(clone.Scope->Get("org/one/One"), nullptr);
  EXPECT_EQ(scope.Scope->Get("org/one/One"), nullptr);
  EXPECT_TRUE(scope.Dependencies.empty());
  EXPECT_EQ(clone.Dependencies.size(), 1U);

  // Nothing loaded, nothing fetched: the single level and no dependency.
  auto loaded = loadDependencies("", "", false, false);
  EXPECT_EQ(loaded.err, nullptr);
  EXPECT_EQ(loaded.scope.Scope->CurrentScopeLevel(), 1);
  EXPECT_TRUE(loaded.scope.Dependencies.empty());
  EXPECT_TRUE(loaded.problems.empty());
}

// --- The check that abstract methods are implemented ---

class VerifyTypeStructTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scope_ = newDependencyScope();
    auto library = std::make_shared<mast::Dependency>();
    library->Packages = testing::JavaLangFixture();
    scope_.addDependency(library);
    scope_.Scope->Push();
    scope_.Scope->MarkGlobal();
  }
  mast::TypeStructPtr Type(const std::string& name, mast::Modifier modifier, std::vector<mast::FunctionPtr> methods,
                           std::vector<std::string> implements = {}) {
    auto ts = NewStruct(name, modifier);
    for (const auto& m : methods) EXPECT_EQ(ts->AddDeclaration(m), nullptr);
    for (const auto& i : implements) {
      auto reference = std::make_shared<mast::TypeReference>();
      reference->Name = i;
      ts->Implements.push_back(reference);
    }
    scope_.Scope->AddGlobal(name, ts);
    return ts;
  }
  dependencyScope scope_;
};

TEST_F(VerifyTypeStructTest, FirstMissingAbstractMethodInAFixedOrder) {
  const mast::Modifier abstractMethod = mast::ModifierAbstract;
  const mast::Modifier interface(mast::ModifierInterface | mast::ModifierAbstract);
  Type("p/J", interface, {NewMethod("p/J//a", abstractMethod), NewMethod("p/J//b", abstractMethod)});
  auto complete = Type("p/C", mast::Modifier(), {NewMethod("p/C//b"), NewMethod("p/C//a")}, {"p/J"});
  auto missingA = Type("p/D", mast::Modifier(), {NewMethod("p/D//b")}, {"p/J"});
  auto abstractClass = Type("p/E", mast::ModifierAbstract, {}, {"p/J"});
  auto ownFirst = Type("p/F", mast::Modifier(), {NewMethod("p/F//z", abstractMethod)}, {"p/J"});

  EXPECT_EQ(verifyTypeStruct(*scope_.Scope, complete), nullptr);
  EXPECT_EQ(verifyTypeStruct(*scope_.Scope, abstractClass), nullptr);
  const std::string hash = mast::ManglingHash(mast::TypeInteger32->String());
  for (int run = 0; run < 5; ++run) {
    ErrorPtr err = verifyTypeStruct(*scope_.Scope, missingA);
    EXPECT_TRUE(errs::ContainsError(err, errs::ErrAbstractMethodIsNotImplemented));
    EXPECT_NE(base::ErrorText(err).find("p/D a!" + hash), std::string::npos) << base::ErrorText(err);
    err = verifyTypeStruct(*scope_.Scope, ownFirst);
    EXPECT_NE(base::ErrorText(err).find("p/F z!" + hash), std::string::npos) << base::ErrorText(err);
  }
  // A method the class or a supertype lost in translation is not missing; a
  // name lost by an unrelated type does not count.
  std::string missing;
  EXPECT_EQ(verifyTypeStruct(*scope_.Scope, missingA, {{"p/D", {"a"}}}), nullptr);
  EXPECT_EQ(verifyTypeStruct(*scope_.Scope, missingA, {{"p/J", {"a"}}}), nullptr);
  EXPECT_NE(verifyTypeStruct(*scope_.Scope, missingA, {{"p/X", {"a"}}, {"p/D", {"b"}}}, &missing), nullptr);
  EXPECT_EQ(missing, "a");
}

}  // namespace
}  // namespace quillmark::language::java::symbol
