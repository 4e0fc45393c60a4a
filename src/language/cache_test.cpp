/*
 * Tests the declaration cache and the loading of dependencies into scopes, with real files in
 * temporary directories. The helpers build small records, put them on disk as encoded bytes or
 * through SaveDependency, and compare packages by their JSON. Records stay in memory for the whole
 * process, so the cases use dependency names of their own, and the test that must read a saved
 * file afresh starts this same binary again as a child. One environment variable tells main
 * whether to run the child's check or the tests.
 */
#include "language/cache.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "language/temp_dir_test.h"
#include "log/log.h"
#include "model/ast/json.h"
#include "model/ast/package.h"
#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/project.h"
#include "model/symbol.h"

extern char** environ;

namespace quillmark::language {
namespace {

namespace ast = model::ast;
namespace errors = model::errors;

// Set in the environment of the child process that loads a saved cache.
constexpr const char* kChildDirVariable = "QUILLMARK_CACHE_TEST_CHILD_DIR";
// Holds one slash and one backslash. Both become "@@" in the file name, so the name cannot be read
// back from there and has to come from MetaData.
const std::string kChildName = "lib/sub\\x";

// Binary mode and the copy of the stream buffer keep every byte as it is, which the comparisons
// and the decoding need. A file that cannot be opened gives "".
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream closes the file at the end of the statement, so a read right after it sees
// all the data. The folder must already exist.
void writeAll(const std::string& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

// Follows links. The mask drops the file type and the special bits, so the result compares
// directly with a value such as 0750.
mode_t modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

// A record with one package "p" holding a struct type and a function, and
// the dependencies given.
DependencyPtr record(const std::string& packagePath, const std::vector<std::string>& dependsOn = {},
                     const std::string& where = "") {
  auto pkg = std::make_shared<ast::Package>();
  pkg->Path = packagePath;
  auto type = std::make_shared<ast::TypeStruct>();
  type->Name = packagePath + ".T";
  pkg->Declarations.push_back(type);
  auto f = std::make_shared<ast::Function>();
  f->Name = packagePath + ".f";
  f->Body = std::make_shared<ast::StatementBlock>();
  f->Body->List.push_back(std::make_shared<ast::StatementReturn>());
  pkg->Declarations.push_back(f);
  for (const auto& d : dependsOn) pkg->AddDependency("golang", d);
  auto dep = std::make_shared<ast::Dependency>();
  dep->Packages[packagePath] = pkg;
  // Tells records with the same package apart, to show which file answered. Without it the key
  // stays absent and metaOf gives "".
  if (!where.empty()) dep->MetaData["where"] = where;
  return dep;
}

// Leaves MetaData out, so two records that differ only in "name" or "where" give the same text.
std::string packagesJSON(const ast::Dependency& d) {
  std::string out;
  for (const auto& [path, pkg] : d.Packages) out += path + "=" + ast::MarshalJSON(pkg).value + "\n";
  return out;
}

// Writes the record's cache file directly, without the in-memory table.
void writeCacheFile(const std::string& dir, const std::string& language, const std::string& name,
                    const DependencyPtr& d) {
  auto bytes = EncodeDependency(*d);
  // A failed ASSERT returns from this helper only, and it can be used here because the helper
  // returns void.
  ASSERT_EQ(bytes.err, nullptr);
  writeAll(dir + "/" + DependencyFileName(language, name), bytes.value);
}

// Folds the outcomes into one string that a test can compare directly: "<error>" for a failed
// lookup or a null record, "" for a key that is not there.
std::string metaOf(const base::Result<DependencyPtr>& r, const std::string& key) {
  if (!r.ok() || r.value == nullptr) return "<error>";
  auto it = r.value->MetaData.find(key);
  return it == r.value->MetaData.end() ? "" : it->second;
}

TEST(DeclarationCache, FileNames) {
  EXPECT_EQ(DependencyFileName("golang", "stdlib"), "dependency-golang-stdlib.gob");
  EXPECT_EQ(DependencyFileName("java", "stdlib"), "dependency-java-stdlib.gob");
  EXPECT_EQ(DependencyFileName("java", "/home/u/.m2/a\\b:c"), "dependency-java-@@home@@u@@.m2@@a@@b:c.gob");
  // Each separator is replaced on its own, so the two slashes give four "@" and "a//b" does not
  // share a file with "a/b".
  EXPECT_EQ(DependencyFileName("golang", "a//b"), "dependency-golang-a@@@@b.gob");
  // Past the file-name limit: the head and a digest, still apart from a
  // name that differs only at its end.
  const std::string deep = "/" + std::string(300, 'w') + "/pkg";
  // Unshortened, this would be 18 bytes of prefix, 307 of name (305 plus one more for each of its
  // two slashes) and 4 of ".gob", 329 in all. The shortened name has to fill exactly 255.
  EXPECT_EQ(DependencyFileName("golang", deep).size(), 255U);
  EXPECT_NE(DependencyFileName("golang", deep), DependencyFileName("golang", deep + "2"));
}

TEST(DeclarationCache, SaveThenLoadInAFreshProcess) {
  testing::TempDir dir;
  // Two levels that do not exist yet, so the save has to create both.
  const std::string cachePath = dir.path() + "/new/cache";
  auto saved = record("p");
  ASSERT_EQ(SaveDependency(cachePath, "golang", kChildName, saved), nullptr);
  // The save sets the name in the caller's own record, not in a copy.
  EXPECT_EQ(saved->MetaData.at("name"), kChildName);

  const std::string file = cachePath + "/dependency-golang-lib@@sub@@x.gob";
  EXPECT_EQ(modeOf(cachePath), 0750U);
  EXPECT_EQ(modeOf(file), 0644U);
  // Written through a temporary file and a rename: nothing else is left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cachePath), std::filesystem::directory_iterator()), 1);

  // The child shares no memory with this process, so the expected text travels in a file beside
  // the cache folder.
  writeAll(dir.path() + "/expected", packagesJSON(*saved));
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.push_back(std::string(kChildDirVariable) + "=" + dir.path());
  std::vector<char*> envp;
  // The pointers lead into the strings of env, so env must not change from here until the spawn.
  // posix_spawn needs the null pointer at the end to find where the array stops.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // On Linux this link names the running binary, so the child is the same program and main sends
  // it to runChild.
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  char* argv[] = {self.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // A child ended by a signal has no exit status, so this must hold before WEXITSTATUS is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << readAll(dir.path() + "/child-report");
}

// The child's side of the test above: loads the record from the file alone.
int runChild(const std::string& dir) {
  // Nothing has been saved in this process, so memory cannot answer and the record must come from
  // the file.
  auto loaded = Dependency(dir + "/new/cache", "golang", kChildName);
  std::string report;
  if (!loaded.ok()) {
    report = "load failed: " + base::ErrorText(loaded.err);
  } else if (packagesJSON(*loaded.value) != readAll(dir + "/expected")) {
    report = "declarations differ:\n" + packagesJSON(*loaded.value);
  } else if (metaOf(loaded, "name") != kChildName) {
    report = "name differs: " + metaOf(loaded, "name");
  }
  // Written on success too, then empty. The exit code follows from the report alone: 0 when it is
  // empty, else 1, and the parent prints the text when the code is not 0.
  writeAll(dir + "/child-report", report);
  return report.empty() ? 0 : 1;
}

TEST(DeclarationCache, LookupOrderMemoryDirectoryAlternative) {
  testing::TempDir dir, alt;
  ::setenv(kDependencyCacheAlternativePathVariable, alt.path().c_str(), 1);

  // "order-both" is in both folders and "order-alt" only in the alternative one. The "where" mark
  // then shows which file was read.
  writeCacheFile(dir.path(), "golang", "order-both", record("p", {}, "directory"));
  writeCacheFile(alt.path(), "golang", "order-both", record("p", {}, "alternative"));
  writeCacheFile(alt.path(), "golang", "order-alt", record("p", {}, "alternative"));

  EXPECT_EQ(metaOf(Dependency(dir.path(), "golang", "order-both"), "where"), "directory");
  EXPECT_EQ(metaOf(Dependency(dir.path(), "golang", "order-alt"), "where"), "alternative");
  // From memory now, whatever the files or the cache path say.
  std::filesystem::remove(dir.path() + "/" + DependencyFileName("golang", "order-both"));
  // An empty cache path is an error as soon as the lookup goes past memory, so a good answer
  // proves that it did not.
  EXPECT_EQ(metaOf(Dependency("", "golang", "order-both"), "where"), "directory");

  // Missing in both: the error names the path in the cache directory.
  auto missing = Dependency(dir.path(), "golang", "order-missing");
  ASSERT_NE(missing.err, nullptr);
  auto internal = base::As<errors::InternalError>(missing.err);
  ASSERT_NE(internal, nullptr);
  const std::string primary = dir.path() + "/dependency-golang-order-missing.gob";
  EXPECT_EQ(base::PrettyFormat(internal->Data()).find(primary) != std::string::npos, true)
      << base::PrettyFormat(internal->Data());
  EXPECT_NE(base::ErrorText(missing.err).find(primary), std::string::npos);
  // The alternative folder was tried as well, but its path must stay out of the message, which
  // speaks of the cache directory only.
  EXPECT_EQ(base::ErrorText(missing.err).find(alt.path()), std::string::npos);

  // The alternative directory stays known after the variable is gone.
  ::unsetenv(kDependencyCacheAlternativePathVariable);
  // A name not asked for before, so memory cannot answer and the folder itself must have been
  // remembered.
  writeCacheFile(alt.path(), "golang", "order-later", record("p", {}, "alternative"));
  EXPECT_EQ(metaOf(Dependency(dir.path(), "golang", "order-later"), "where"), "alternative");
}

TEST(DeclarationCache, DamagedFilesAreMisses) {
  testing::TempDir dir, alt;
  ::setenv(kDependencyCacheAlternativePathVariable, alt.path().c_str(), 1);
  auto bytes = EncodeDependency(*record("p"));
  ASSERT_EQ(bytes.err, nullptr);
  // The two cut cases are prefixes of a valid encoding, so the decoder must notice a missing end,
  // even one of a single byte, and not just a wrong start.
  const std::vector<std::pair<std::string, std::string>> damaged = {
      {"empty", ""},
      {"garbage", "not a cache file at all"},
      {"truncated", bytes.value.substr(0, bytes.value.size() / 2)},
      {"cut by one byte", bytes.value.substr(0, bytes.value.size() - 1)},
      {"json instead", "{\"Packages\":{}}"},
  };
  for (const auto& [name, content] : damaged) {
    SCOPED_TRACE(name);
    // Each case has a file name of its own, so no result can come from an earlier case.
    writeAll(dir.path() + "/" + DependencyFileName("golang", "damaged-" + name), content);
    auto got = Dependency(dir.path(), "golang", "damaged-" + name);
    EXPECT_NE(got.err, nullptr);
    // With the error the record must be null: what was decoded before the damage is not handed
    // out.
    EXPECT_EQ(got.value, nullptr);
  }
  // A damaged file with a good one in the alternative directory: the good one.
  writeAll(dir.path() + "/" + DependencyFileName("golang", "damaged-fallback"), bytes.value.substr(0, 10));
  writeCacheFile(alt.path(), "golang", "damaged-fallback", record("p", {}, "alternative"));
  EXPECT_EQ(metaOf(Dependency(dir.path(), "golang", "damaged-fallback"), "where"), "alternative");
  ::unsetenv(kDependencyCacheAlternativePathVariable);
}

TEST(DeclarationCache, AFileNameAtTheLimitCanBeSaved) {
  testing::TempDir dir;
  const std::string prefix = "dependency-golang-";
  // 255 less 18 for the prefix and 4 for ".gob" leaves 233 letters. The file name is then exactly
  // at the limit and not shortened, and a temporary name made by adding a suffix to it would be
  // too long.
  const std::string name = std::string(255 - prefix.size() - 4, 'n');
  ASSERT_EQ(DependencyFileName("golang", name).size(), 255U);
  auto saved = record("p");
  ASSERT_EQ(SaveDependency(dir.path(), "golang", name, saved), nullptr);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
  // Decodes the bytes directly, because Dependency would answer from memory after the save and
  // prove nothing about the file.
  auto loaded = DecodeDependency(readAll(dir.path() + "/" + DependencyFileName("golang", name)));
  ASSERT_EQ(loaded.err, nullptr);
  EXPECT_EQ(packagesJSON(*loaded.value), packagesJSON(*saved));
}

TEST(DeclarationCache, ThreadsAskingAtOnceShareOneRead) {
  testing::TempDir dir;
  writeCacheFile(dir.path(), "golang", "at-once", record("p"));
  writeCacheFile(dir.path(), "golang", "at-once-other", record("q"));
  // Counts the reads of the cache files by their log records.
  std::atomic<int> reads{0};
  const log::Level level = log::GetLevel();
  log::LevelDebug();
  // The callback holds reads by reference, so the output must be reset before this test returns.
  // The counter is atomic because the lookups that log run on several threads.
  log::SetOutput([&](std::string_view line) {
    if (line.find("Loading dependency at") != std::string_view::npos) ++reads;
  });
  constexpr int kThreads = 8;
  // Sized before the threads start, so each thread writes only its own slot and no lock is needed.
  std::vector<DependencyPtr> got(kThreads);
  // Holds the threads back until all eight have been started, so that their lookups overlap as far
  // as possible.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is captured by value, since the loop changes it while the threads run.
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      auto r = Dependency(dir.path(), "golang", i % 2 == 0 ? "at-once" : "at-once-other");
      got[static_cast<size_t>(i)] = r.value;
    });
  }
  go = true;
  for (auto& t : threads) t.join();
  log::Reset();
  log::SetLevel(level);
  // Eight callers but two names, so one read for each name.
  EXPECT_EQ(reads.load(), 2);
  for (int i = 0; i < kThreads; ++i) {
    ASSERT_NE(got[static_cast<size_t>(i)], nullptr) << i;
    // Compares pointers, not contents: thread 5 must hold the very record of thread 1, and thread
    // 4 that of thread 0.
    EXPECT_EQ(got[static_cast<size_t>(i)], got[static_cast<size_t>(i % 2)]) << i;
  }
  EXPECT_NE(got[0], got[1]);
  EXPECT_EQ(got[0]->Packages.count("p"), 1U);
}

TEST(DeclarationCache, EmptyCachePath) {
  // Needs golang's "stdlib" to be out of memory at this point, so no earlier test may save or load
  // that name.
  auto before = Dependency("", "golang", "stdlib");
  EXPECT_TRUE(errors::ContainsError(before.err, errors::ErrCachePathIsEmpty));
  // The save reports the error but still keeps the record in memory, which the lookup after it
  // shows.
  auto err = SaveDependency("", "golang", "stdlib", record("fmt"));
  EXPECT_TRUE(errors::ContainsError(err, errors::ErrCachePathIsEmpty));
  auto after = Dependency("", "golang", "stdlib");
  ASSERT_EQ(after.err, nullptr);
  EXPECT_EQ(after.value->Packages.count("fmt"), 1U);
}

// A record of packages on demand: reading it decodes no package; a lookup
// decodes the one package it reaches, and encoding the record again gives
// the same packages.
TEST(DeclarationCache, PackagesOnDemandAreDecodedWhenReached) {
  auto saved = std::make_shared<ast::Dependency>();
  saved->MetaData[kPackagesMetaDataKey] = kPackagesOnDemandValue;
  for (const std::string path : {"lib/a", "lib/b"}) {
    auto pkg = std::make_shared<ast::Package>();
    pkg->Path = path;
    auto type = std::make_shared<ast::TypeStruct>();
    type->Name = path + "/T";
    pkg->Declarations.push_back(type);
    saved->Packages[path] = pkg;
  }
  auto bytes = EncodeDependency(*saved);
  ASSERT_EQ(bytes.err, nullptr);
  auto read = DecodeDependency(bytes.value);
  ASSERT_EQ(read.err, nullptr) << base::ErrorText(read.err);
  ASSERT_EQ(read.value->Packages.size(), 2U);
  // The packages are listed under their paths, but their declarations stay empty until a lookup
  // needs them.
  EXPECT_TRUE(read.value->Packages.at("lib/a")->Declarations.empty());
  EXPECT_TRUE(read.value->Packages.at("lib/b")->Declarations.empty());

  ast::Scope scope = ast::NewScope();
  scope.MarkDependency();
  scope.AddDependency(read.value->Packages);
  EXPECT_NE(scope.Get("lib/a/T"), nullptr);
  // Decoding fills the package object that the record and the scope share, so it shows here. The
  // other package must be left alone.
  EXPECT_EQ(read.value->Packages.at("lib/a")->Declarations.size(), 1U);
  EXPECT_TRUE(read.value->Packages.at("lib/b")->Declarations.empty());

  // Now "lib/a" is decoded and "lib/b" is not, so this encoding covers both states in one record.
  auto again = EncodeDependency(*read.value);
  ASSERT_EQ(again.err, nullptr);
  auto reread = DecodeDependency(again.value);
  ASSERT_EQ(reread.err, nullptr);
  // Packages not yet reached have no declarations to print, so each is decoded before the JSON is
  // compared.
  for (const auto& [path, pkg] : reread.value->Packages) ast::LoadDeferredPackage(*pkg);
  EXPECT_EQ(packagesJSON(*reread.value), packagesJSON(*saved));
}

TEST(LoadDependenciesFromMap, RecursiveOncePerNameDependenciesFirst) {
  testing::TempDir dir;
  ASSERT_EQ(SaveDependency(dir.path(), "golang", "load-base", record("b")), nullptr);
  ASSERT_EQ(SaveDependency(dir.path(), "golang", "load-lib", record("l", {"load-base"})), nullptr);
  // "load-base" is reached through both other records, and "load-lib" is asked for directly and
  // named here. The result must still hold three entries, one for each name.
  ASSERT_EQ(SaveDependency(dir.path(), "golang", "load-other", record("o", {"load-base", "load-lib"})), nullptr);

  ast::Scope scope = ast::NewScope();
  auto got = LoadDependenciesFromMap(nullptr, dir.path(), scope, {{"golang", {"load-lib", "load-other"}}});
  ASSERT_EQ(got.err, nullptr) << base::ErrorText(got.err);
  EXPECT_EQ(got.value.size(), 3U);
  EXPECT_EQ(got.value.count("load-base"), 1U);
  // A fresh scope is at level 1. Its only level becomes the dependency level at index 0, and the
  // new global level goes on top at index 1.
  EXPECT_EQ(scope.CurrentScopeLevel(), 2);
  EXPECT_EQ(scope.DependencyIndex(), 0);
  EXPECT_EQ(scope.GlobalIndex(), 1);
  EXPECT_NE(scope.Get("o"), nullptr);
  EXPECT_NE(scope.Get("b"), nullptr);

  // Nothing to load: the scope is not touched.
  ast::Scope untouched = ast::NewScope();
  auto none = LoadDependenciesFromMap(nullptr, dir.path(), untouched, {});
  EXPECT_EQ(none.err, nullptr);
  EXPECT_TRUE(none.value.empty());
  EXPECT_EQ(untouched.CurrentScopeLevel(), 1);
  EXPECT_FALSE(untouched.HasDependencyLevel());
  model::Symbol noPackages;
  auto fromSymbol = LoadDependencies(nullptr, dir.path(), untouched, noPackages);
  EXPECT_EQ(fromSymbol.err, nullptr);
  EXPECT_EQ(untouched.CurrentScopeLevel(), 1);

  // A missing dependency below a known one is returned.
  ASSERT_EQ(SaveDependency(dir.path(), "golang", "load-broken", record("x", {"load-nowhere"})), nullptr);
  ast::Scope failing = ast::NewScope();
  // The record asked for exists. The failure comes from the name below it and must still reach the
  // caller.
  auto broken = LoadDependenciesFromMap(nullptr, dir.path(), failing, {{"golang", {"load-broken"}}});
  EXPECT_NE(broken.err, nullptr);
}

TEST(LoadDependenciesFromMap, DoNotLoadStandardLibrarySkipsExactlyStdlib) {
  testing::TempDir dir;
  // Saved under one folder and loaded below with another, so "Stdlib" is answered from memory.
  ASSERT_EQ(SaveDependency(dir.path(), "java", "Stdlib", record("s")), nullptr);
  model::ProjectConfiguration config;
  config.Code.DoNotLoadStandardLibrary = true;
  ast::Scope scope = ast::NewScope();
  // "stdlib" has no cache file in any language here; it must not be asked for.
  auto got = LoadDependenciesFromMap(&config, dir.path() + "/empty", scope,
                                     {{"golang", {"stdlib"}}, {"java", {"stdlib", "Stdlib"}}});
  ASSERT_EQ(got.err, nullptr) << base::ErrorText(got.err);
  // Also catches a golang "stdlib" that EmptyCachePath left in memory: loading it would give no
  // error but a second entry.
  EXPECT_EQ(got.value.size(), 1U);
  EXPECT_EQ(got.value.count("Stdlib"), 1U);
}

}  // namespace
}  // namespace quillmark::language

// The child mode of SaveThenLoadInAFreshProcess, else the tests.
int main(int argc, char** argv) {
  // Looked at before GoogleTest starts, so the child runs no tests and cannot start children of
  // its own. An unset or empty variable means a normal test run.
  if (const char* dir = std::getenv(quillmark::language::kChildDirVariable); dir != nullptr && *dir != '\0') {
    return quillmark::language::runChild(dir);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
