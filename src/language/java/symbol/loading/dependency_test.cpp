// Fetched libraries loaded into the declaration cache: the fixture library
// of testdata/library is fetched through a custom dependency list (copied
// and compiled with the real javac), stubbed, and translated by recording
// handlers in place of the translation; a child process of this test then
// loads it from the cache file alone.
#include "language/java/symbol/loading/dependency.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "executil/executil.h"
#include "language/cache.h"
#include "language/java/ast/frontend.h"
#include "language/java/build/build.h"
#include "language/java/symbol/loading/symbols.h"
#include "language/java/symbol/loading_fixture_test.h"
#include "language/java/symbol/recording_handlers_test.h"
#include "language/temp_dir_test.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {
namespace {

namespace errs = model::errors;
namespace fs = std::filesystem;
using language::testing::ReadAll;
using language::testing::TempDir;
using language::testing::WriteAll;
using testing::Recorder;
using testing::StandardLibrary;

constexpr const char* kChildCacheVariable = "QM_TEST_LIBRARY_CACHE";
constexpr const char* kChildProjectVariable = "QM_TEST_LIBRARY_PROJECT";

std::string Texts(const std::vector<ErrorPtr>& problems) {
  std::string out;
  for (const auto& p : problems) out += base::ErrorText(p) + "\n";
  return out;
}

bool Contains(const std::vector<ErrorPtr>& problems, const ErrorPtr& target) {
  for (const auto& p : problems) {
    if (errs::ContainsError(p, target)) return true;
  }
  return false;
}

// The type names of a library's packages.
std::vector<std::string> TypeNames(const mast::Dependency& library) {
  std::vector<std::string> out;
  for (const auto& [path, pkg] : library.Packages) {
    for (const auto& d : pkg->Declarations) out.push_back(d->DeclarationName());
  }
  return out;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A cache holding the standard library, a project whose dependency list
// names the fixture library, and the recording handlers in place.
class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QUILLMARK_JAVA_JAR_PATH", QUILLMARK_JAVA_JAR_DIR, 0);
    ASSERT_EQ(jast::InitJARFilePaths(), nullptr);
    handlers_ = recorder_.handlers();
    if (const char* cache = std::getenv(kChildCacheVariable)) {
      cachePath_ = cache;
      projectPath_ = std::getenv(kChildProjectVariable);
      return;
    }
    cachePath_ = cache_.path();
    ASSERT_EQ(SaveDependency(cachePath_, "java", "stdlib", StandardLibrary()), nullptr);
    projectPath_ = NewProject();
  }
  // A new project whose dependency list names a new copy of the fixture
  // library (libraries stay in the process's memory under their cache name,
  // which the copy's path decides), with one class that imports from it.
  std::string NewProject() {
    const std::string folder = root_.path() + "/" + std::to_string(projects_++);
    fs::create_directories(folder + "/library");
    fs::copy("testdata/library", folder + "/library", fs::copy_options::recursive);
    WriteAll(folder + "/project/.quillmark/dependencies", "../library\n");
    WriteAll(folder + "/project/app/App.java", "package app;\n\nimport org.acme.Tool;\n\npublic class App {\n}\n");
    return folder + "/project";
  }

  // The cache name of the library of the current project.
  std::string LibraryName() const {
    return "quillmark/sources/" +
           build::CustomDependencyCacheName(fs::path(projectPath_).parent_path().string() + "/library");
  }

  static std::shared_ptr<model::AnalyzeProject> FetchingProject() {
    auto project = testing::NewLoadingProject();
    project->Project->Configuration->Code.FetchDependencies = true;
    return project;
  }

  // The Java dependencies of the project's package "app".
  static std::vector<std::string> AppDependencies(SymbolsAndPackagesResult& r) {
    auto app = r.packages.find("app");
    if (app == r.packages.end() || app->second == nullptr || !app->second->Dependencies) return {};
    return (*app->second->Dependencies)["java"];
  }

  // The one fetched library of a loading.
  static std::shared_ptr<mast::Dependency> FetchedLibrary(const loadDependenciesResult& loaded) {
    EXPECT_EQ(loaded.scope.Dependencies.size(), 2U) << Texts(loaded.problems);
    return loaded.scope.Dependencies.size() == 2 ? loaded.scope.Dependencies[1] : nullptr;
  }

  // The fetched library of a loading without error or problem.
  static std::shared_ptr<mast::Dependency> CleanlyLoadedLibrary(const loadDependenciesResult& loaded) {
    EXPECT_EQ(loaded.err, nullptr) << base::ErrorText(loaded.err);
    EXPECT_TRUE(loaded.problems.empty()) << Texts(loaded.problems);
    return loaded.err == nullptr ? FetchedLibrary(loaded) : nullptr;
  }

  // The dependency names of the libraries in the cache folder.
  std::vector<std::string> CacheFiles() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(cachePath_)) {
      if (entry.is_regular_file()) out.push_back(entry.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  TempDir cache_;
  TempDir root_;
  int projects_ = 0;
  std::string cachePath_;
  std::string projectPath_;
  Recorder recorder_;
  // The recording phases, passed to every loading.
  translationHandlers handlers_;
};

TEST_F(LibraryTest, TranslatedOnceThenReadFromTheCacheInAFreshProcess) {
  auto start = std::chrono::steady_clock::now();
  SymbolsAndPackagesResult r = Symbols(cachePath_, projectPath_, FetchingProject(), false, handlers_);
  const double translated = MillisecondsSince(start);
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  EXPECT_TRUE(r.problems.empty()) << Texts(r.problems);

  // Named by its copy in the cache; its classes lie beside it.
  const std::string name = LibraryName();
  EXPECT_EQ(name.rfind("quillmark/sources/library-", 0), 0U) << name;
  EXPECT_EQ(AppDependencies(r), (std::vector<std::string>{name, "stdlib"}));
  auto library = Dependency(cachePath_, "java", name);
  ASSERT_TRUE(library.ok()) << base::ErrorText(library.err);
  EXPECT_EQ(library.value->MetaData["name"], name);
  EXPECT_EQ(library.value->MetaData["binaryPath"], "quillmark/binaries/" + name.substr(name.rfind('/') + 1));
  EXPECT_TRUE(fs::exists(cachePath_ + "/" + library.value->MetaData["binaryPath"] + "/org/acme/Tool.class"));
  EXPECT_EQ(TypeNames(*library.value), (std::vector<std::string>{"org/acme/Shape", "org/acme/Tool"}));

  // Phase 1 ran on the library's sources (stubbing), then on its stubs
  // (translation), where the enum is a reduced source; bodies only there.
  EXPECT_EQ(std::count(recorder_.events.begin(), recorder_.events.end(), "1 org/acme/Tool.java @3"), 2);
  EXPECT_EQ(std::count(recorder_.events.begin(), recorder_.events.end(), "1 org/acme/Color.java @3"), 2);
  EXPECT_EQ(std::count(recorder_.events.begin(), recorder_.events.end(), "4c org/acme/Tool @6"), 1);
  EXPECT_EQ(std::count(recorder_.events.begin(), recorder_.events.end(), "1 org/acme/Marker.java @3"), 1);
  EXPECT_EQ(CacheFiles(),
            (std::vector<std::string>{language::DependencyFileName("java", name), "dependency-java-stdlib.gob"}));

  // A fresh process finds the library in the cache file only.
  executil::Command child;
  child.Cmd = {fs::read_symlink("/proc/self/exe").string(),
               "--gtest_filter=LibraryTest.DISABLED_ChildReadsOnlyTheCache", "--gtest_also_run_disabled_tests"};
  child.Env = {{kChildCacheVariable, cachePath_},
               {kChildProjectVariable, projectPath_},
               {"QUILLMARK_JAVA_JAR_PATH", QUILLMARK_JAVA_JAR_DIR}};
  child.CombineOutput = true;
  child.IgnoreExitError = true;
  auto ran = executil::Run(child);
  ASSERT_TRUE(ran.ok()) << base::ErrorText(ran.err);
  ASSERT_TRUE(ran.value.has_value());
  const std::string& output = ran.value->StdOut;
  EXPECT_EQ(ran.value->ExitStatus, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
  auto figure = [&](const std::string& label) {
    const size_t at = output.find(label);
    return at == std::string::npos ? label + "missing" : output.substr(at, output.find('\n', at) - at);
  };
  std::cout << "first Symbols ms: " << translated << "\n"
            << figure("second Symbols ms: ") << "\n"
            << figure("fetch alone ms: ") << "\n";
}

// Run by the test above in a child process, with its cache and project.
TEST_F(LibraryTest, DISABLED_ChildReadsOnlyTheCache) {
  ASSERT_NE(std::getenv(kChildCacheVariable), nullptr) << "runs as the child of the test above";
  // The fetch alone (copy and javac), which every loading repeats.
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(build::FetchDependencies(projectPath_, cachePath_).Err, nullptr);
  std::cout << "fetch alone ms: " << MillisecondsSince(start) << "\n";

  start = std::chrono::steady_clock::now();
  SymbolsAndPackagesResult r = Symbols(cachePath_, projectPath_, FetchingProject(), false, handlers_);
  std::cout << "second Symbols ms: " << MillisecondsSince(start) << "\n";
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  EXPECT_TRUE(r.problems.empty()) << Texts(r.problems);
  EXPECT_EQ(AppDependencies(r), (std::vector<std::string>{LibraryName(), "stdlib"}));
  // Only the project was parsed and translated.
  EXPECT_EQ(recorder_.events,
            (std::vector<std::string>{"1 app/App.java @3", "2 app/App @6", "3c app/App @6", "4c app/App @6"}));
}

TEST_F(LibraryTest, ARaisingTranslationIsReportedNotCachedAndRetried) {
  recorder_.raiseInBodies = {"org/acme/Tool"};
  loadDependenciesResult first = loadDependencies(cachePath_, projectPath_, true, true, handlers_);
  ASSERT_EQ(first.err, nullptr) << base::ErrorText(first.err);
  EXPECT_TRUE(Contains(first.problems, errs::ErrRecoverPanic)) << Texts(first.problems);
  EXPECT_NE(Texts(first.problems).find("broken invariant in org/acme/Tool"), std::string::npos);
  EXPECT_EQ(first.scope.Dependencies.size(), 1U);
  EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"dependency-java-stdlib.gob"}));

  // The next run translates it again and keeps it.
  recorder_.raiseInBodies.clear();
  recorder_.events.clear();
  loadDependenciesResult second = loadDependencies(cachePath_, projectPath_, true, true, handlers_);
  auto library = CleanlyLoadedLibrary(second);
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(TypeNames(*library), (std::vector<std::string>{"org/acme/Shape", "org/acme/Tool"}));
  EXPECT_FALSE(recorder_.events.empty());
  EXPECT_EQ(CacheFiles().size(), 2U);

  // A raise while the stubs are made (the same phases) is recovered too.
  recorder_.raiseInSignature = {"org/acme/Shape.java"};
  loadDependenciesResult third = loadDependencies(cachePath_, NewProject(), true, true, handlers_);
  ASSERT_EQ(third.err, nullptr) << base::ErrorText(third.err);
  EXPECT_TRUE(Contains(third.problems, errs::ErrRecoverPanic)) << Texts(third.problems);
  EXPECT_EQ(third.scope.Dependencies.size(), 1U);
  EXPECT_EQ(CacheFiles().size(), 2U);
}

TEST_F(LibraryTest, AnUnremovableTemporaryFolder) {
  // After a good translation the library is kept and cached, the removal
  // failure reported; the stub folder had the stubs and the library's pom,
  // but not the settings file that the first run gives the sources.
  const ErrorPtr removal = base::NewError("cannot remove");
  std::vector<std::string> stubbed;
  handlers_.RemoveTemporaryFolder = [&](const std::string& folder) -> ErrorPtr {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file()) stubbed.push_back(fs::relative(entry.path(), folder).string());
    }
    EXPECT_EQ(removeTemporaryFolder(folder), nullptr);
    return removal;
  };
  loadDependenciesResult loaded = loadDependencies(cachePath_, projectPath_, true, true, handlers_);
  ASSERT_EQ(loaded.err, nullptr) << base::ErrorText(loaded.err);
  ASSERT_EQ(loaded.problems.size(), 1U) << Texts(loaded.problems);
  EXPECT_EQ(loaded.problems[0], removal);
  auto library = FetchedLibrary(loaded);
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(CacheFiles().size(), 2U);
  std::sort(stubbed.begin(), stubbed.end());
  const std::string prefix = library->MetaData["name"].substr(library->MetaData["name"].rfind('/') + 1);
  EXPECT_EQ(stubbed,
            (std::vector<std::string>{prefix + "-stubbed/org/acme/Color.java", prefix + "-stubbed/org/acme/Shape.java",
                                      prefix + "-stubbed/org/acme/Tool.java", prefix + "-stubbed/pom.xml"}));
  EXPECT_TRUE(fs::exists(cachePath_ + "/" + library->MetaData["name"] + "/.quillmark/settings.json"));

  // After a failed one, both failures are one error and nothing is cached.
  TempDir otherCache;
  ASSERT_EQ(SaveDependency(otherCache.path(), "java", "stdlib", StandardLibrary()), nullptr);
  recorder_.raiseInBodies = {"org/acme/Shape"};
  loaded = loadDependencies(otherCache.path(), NewProject(), true, true, handlers_);
  ASSERT_EQ(loaded.err, nullptr) << base::ErrorText(loaded.err);
  ASSERT_EQ(loaded.problems.size(), 1U) << Texts(loaded.problems);
  EXPECT_TRUE(errs::ContainsError(loaded.problems[0], errs::ErrRecoverPanic));
  EXPECT_TRUE(errs::ContainsError(loaded.problems[0], removal));
  EXPECT_EQ(loaded.scope.Dependencies.size(), 1U);
}

TEST_F(LibraryTest, LoadDependency) {
  // A cached library is used as it is: no temporary folder, no translation,
  // its metadata unchanged.
  int removals = 0;
  handlers_.RemoveTemporaryFolder = [&](const std::string& folder) {
    ++removals;
    return removeTemporaryFolder(folder);
  };
  auto cached = std::make_shared<mast::Dependency>();
  cached->MetaData["binaryPath"] = "old.jar";
  ASSERT_EQ(SaveDependency(cachePath_, "java", "m/lib-1.0-sources.jar", cached), nullptr);
  loadDependencyResult r = loadDependency(cachePath_, newDependencyScope(),
                                          build::dependency::Location("new.jar", "m/lib-1.0-sources.jar"), handlers_);
  ASSERT_EQ(r.err, nullptr);
  EXPECT_EQ(r.dependency, cached);
  EXPECT_EQ(r.dependency->MetaData["binaryPath"], "old.jar");
  EXPECT_EQ(removals, 0);
  EXPECT_TRUE(recorder_.events.empty());

  // Sources that are no folder: the error, nothing cached, the temporary
  // folder removed.
  WriteAll(cachePath_ + "/m/file-sources.jar", "PK");
  r = loadDependency(cachePath_, newDependencyScope(), build::dependency::Location("b.jar", "m/file-sources.jar"),
                     handlers_);
  EXPECT_TRUE(errs::ContainsError(r.err, errs::ErrUnsupportedFileKind)) << base::ErrorText(r.err);
  EXPECT_EQ(r.dependency, nullptr);
  EXPECT_EQ(removals, 1);
  EXPECT_FALSE(fs::exists(cachePath_ + "/" + language::DependencyFileName("java", "m/file-sources.jar")));
}

TEST_F(LibraryTest, APackageOfTwoLibrariesIsBoundOnce) {
  // The project's list names a second library, cached (by an earlier run)
  // with the package org/acme, which the first library provides too, and
  // with a package of its own.
  const std::string second = fs::path(projectPath_).parent_path().string() + "/second";
  fs::create_directories(second);
  WriteAll(second + "/org/extra/Extra.java", "package org.extra;\npublic class Extra {}\n");
  WriteAll(projectPath_ + "/.quillmark/dependencies", "../library\n../second\n");
  auto cached = std::make_shared<mast::Dependency>();
  (void)cached->Packages.CreatePackageIfNotExists("org/acme");
  cached->Packages.AddDeclaration("org/acme/Other", testing::NewStruct("org/acme/Other"));
  (void)cached->Packages.CreatePackageIfNotExists("org/extra");
  cached->Packages.AddDeclaration("org/extra/Extra", testing::NewStruct("org/extra/Extra"));
  const std::string secondName = "quillmark/sources/" + build::CustomDependencyCacheName(second);
  ASSERT_EQ(SaveDependency(cachePath_, "java", secondName, cached), nullptr);

  loadDependenciesResult loaded = loadDependencies(cachePath_, projectPath_, true, true, handlers_);
  ASSERT_EQ(loaded.err, nullptr) << base::ErrorText(loaded.err);
  ASSERT_EQ(loaded.problems.size(), 1U) << Texts(loaded.problems);
  EXPECT_NE(base::ErrorText(loaded.problems[0]).find("package org/acme of the library " + secondName + " is left out"),
            std::string::npos)
      << Texts(loaded.problems);
  ASSERT_EQ(loaded.scope.Dependencies.size(), 3U);
  EXPECT_EQ(TypeNames(*loaded.scope.Dependencies[1]), (std::vector<std::string>{"org/acme/Shape", "org/acme/Tool"}));
  EXPECT_EQ(TypeNames(*loaded.scope.Dependencies[2]), (std::vector<std::string>{"org/extra/Extra"}));
  // The cached record keeps what it holds.
  EXPECT_EQ(cached->Packages.size(), 2U);
}

TEST(DependencyShortName, Table) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"quillmark/sources/library-0a1b2c3d", "library-0a1b2c3d"},
      {"maven/org/x/x-1.0-sources.jar", "x-1.0"},
      {"maven/org/x/x-1.0-sources.jar/", "x-1.0"},
      {"maven/-sources.jar", ""},
      {"maven/sources.jar", "sources.jar"},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(dependencyShortName(path), want) << path;
}

class StubsTest : public LibraryTest {};

TEST_F(StubsTest, StubsReducedSourcesAndProjectFiles) {
  TempDir source;
  TempDir destination;
  fs::copy("testdata/library", source.path(), fs::copy_options::recursive);
  WriteAll(source.path() + "/.quillmark/notes", "kept");
  // A file already there is never written again.
  WriteAll(destination.path() + "/org/acme/Shape.java", "// mine\n");

  auto scope = newDependencyScope();
  auto stdlib = Dependency(cachePath_, "java", "stdlib");
  ASSERT_TRUE(stdlib.ok());
  scope.addDependency(stdlib.value);
  auto [problems, err] = generateStubsWithDependencies(cachePath_, &scope, source.path(), destination.path(), false,
                                                       handlers_);
  ASSERT_EQ(err, nullptr) << base::ErrorText(err);
  EXPECT_TRUE(problems.empty()) << Texts(problems);

  const std::string header(StubHeader);
  const std::string tool = ReadAll(destination.path() + "/org/acme/Tool.java");
  EXPECT_EQ(tool.rfind(header + "package org.acme;", 0), 0U) << tool;
  EXPECT_NE(tool.find("class Tool"), std::string::npos) << tool;
  EXPECT_NE(tool.find("class Part"), std::string::npos) << tool;
  EXPECT_EQ(ReadAll(destination.path() + "/org/acme/Shape.java"), "// mine\n");
  // The enum, which the model does not hold here, as its source's shell:
  // constants kept, members, interfaces and imports gone.
  const std::string color = ReadAll(destination.path() + "/org/acme/Color.java");
  EXPECT_EQ(color.rfind(header + "package org.acme;", 0), 0U) << color;
  EXPECT_NE(color.find("RED, GREEN"), std::string::npos) << color;
  EXPECT_EQ(color.find("count"), std::string::npos) << color;
  EXPECT_EQ(color.find("Shape"), std::string::npos) << color;
  EXPECT_EQ(color.find("import"), std::string::npos) << color;
  // An annotation type is left out without a problem.
  EXPECT_FALSE(fs::exists(destination.path() + "/org/acme/Marker.java"));

  // The project files are copied; the sources get the settings that switch
  // fetching on, after the copy.
  EXPECT_EQ(ReadAll(destination.path() + "/pom.xml"), ReadAll("testdata/library/pom.xml"));
  EXPECT_EQ(ReadAll(destination.path() + "/.quillmark/notes"), "kept");
  EXPECT_FALSE(fs::exists(destination.path() + "/.quillmark/settings.json"));
  EXPECT_NE(ReadAll(source.path() + "/.quillmark/settings.json").find("FetchDependencies"), std::string::npos);
}

}  // namespace
}  // namespace quillmark::language::java::symbol
