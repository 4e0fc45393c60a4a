#include "language/java/build/build.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "language/java/build/maven/fake_maven_test.h"
#include "language/temp_dir_test.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::build {
namespace {

namespace fs = std::filesystem;
using dependency::FetchResult;
using dependency::Location;
using language::testing::ReadAll;
using language::testing::TempDir;
using language::testing::WriteAll;
using model::errors::ContainsError;

// Gives each test a temporary folder with the cache inside it, as a sibling of the source folders.
// A relative list entry such as "../c" therefore reaches another folder made by the same test.
class BuildTest : public ::testing::Test {
 protected:
  // A source folder at <tmp>/<name> with one class and the given list.
  std::string folder(const std::string& name, const std::string& java, const std::string& list = "") {
    // The name may have several elements: "x/lib" makes <tmp>/x/lib with the class in
    // src/lib.java, since Java wants a public class in a file of its own name. Empty java or list
    // text means that the file is not written at all.
    const std::string path = dir_.path() + "/" + name;
    fs::create_directories(path);
    if (!java.empty()) WriteAll(path + "/src/" + lastName(name) + ".java", java);
    if (!list.empty()) WriteAll(path + "/.quillmark/dependencies", list);
    return path;
  }
  static std::string lastName(const std::string& name) { return fs::path(name).filename().string(); }
  // The path must be the original source folder, spelled as the fetch sees it, because the hash in
  // the name is taken from that text. The result is relative to the cache, as the paths in a
  // Location are.
  std::string location(const std::string& kind, const std::string& path) const {
    return "quillmark/" + kind + "/" + CustomDependencyCacheName(path);
  }
  std::string problems(const FetchResult& result) const {
    std::string text;
    for (const auto& problem : result.Problems) text += base::ErrorText(problem) + "\n";
    return text;
  }

  // Must stay declared before cache_, whose initializer reads its path.
  TempDir dir_;
  std::string cache_ = dir_.path() + "/cache";
};

TEST_F(BuildTest, ChoiceOfWay) {
  maven::testing::FakeMaven maven(dir_.path() + "/fake");
  WriteAll(maven.Scenario() + "/list.txt", "[INFO]    none\n");
  // With a list and a pom.xml in one folder, Maven has to win. The list names a folder that
  // exists, so following it would leave a quillmark folder in the cache, which is checked below.
  const std::string both = folder("both", "", "../neither\n");
  WriteAll(both + "/pom.xml", "<project/>");
  const std::string neither = folder("neither", "");

  FetchResult result = FetchDependencies(both, cache_);
  EXPECT_EQ(result.Err, nullptr) << base::ErrorText(result.Err);
  EXPECT_TRUE(result.Locations.empty());
  EXPECT_TRUE(fs::exists(maven.Scenario() + "/args-dependency:list"));
  EXPECT_FALSE(fs::exists(cache_ + "/quillmark"));

  // Neither file, or an unpacked source archive with both.
  const std::string unpacked = cache_ + "/maven/g/a/1/a-1-sources";
  WriteAll(unpacked + "/pom.xml", "<project/>");
  // Six steps up from <tmp>/cache/maven/g/a/1/a-1-sources lead to <tmp>, so the entry names the
  // existing folder neither. Only the rule for unpacked archives keeps it from being copied.
  WriteAll(unpacked + "/.quillmark/dependencies", "../../../../../../neither\n");
  // The trace of the first run has to go, or its absence could not show that Maven stayed unused
  // in the loop.
  fs::remove(maven.Scenario() + "/args-dependency:list");
  for (const std::string& data : {neither, unpacked}) {
    result = FetchDependencies(data, cache_);
    EXPECT_EQ(result.Err, nullptr);
    EXPECT_TRUE(result.Locations.empty());
    EXPECT_TRUE(result.Problems.empty());
  }
  EXPECT_FALSE(fs::exists(maven.Scenario() + "/args-dependency:list"));
  EXPECT_FALSE(fs::exists(cache_ + "/quillmark"));
}

// Pins the parsing without touching the disk: relative lines are joined with /p/q, absolute ones
// only cleaned, and a carriage return survives as part of the name.
TEST(CustomDependencyEntries, Lines) {
  struct Case {
    std::string list;
    std::vector<std::string> entries;
  } cases[] = {
      {"a\n../b\n", {"/p/q/a", "/p/b"}},
      {"/abs/./x/../y\n\n\nz", {"/abs/y", "/p/q/z"}},
      {"a\r\n/b\r\n", {"/p/q/a\r", "/b\r"}},
      {"", {}},
      {"\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(CustomDependencyEntries(c.list, "/p/q"), c.entries) << c.list;
  EXPECT_NE(CustomDependencyCacheName("/x/lib"), CustomDependencyCacheName("/y/lib"));
  EXPECT_EQ(CustomDependencyCacheName("/x/lib").substr(0, 4), "lib-");
  // "lib-" is 4 characters and the hash adds 8 hexadecimal digits, which makes 12.
  EXPECT_EQ(CustomDependencyCacheName("/x/lib").size(), 12U);
}

// project -> a, b; a -> c; b -> c, a. Every class uses the classes of its
// dependencies, so each compiles only with them on the class path.
TEST_F(BuildTest, CustomListsAreCopiedAndCompiledDependenciesFirst) {
  const std::string c = folder("c", "package p; public class c {}\n");
  const std::string a = folder("a", "package p; public class a { c x; }\n", "../c\n");
  const std::string b = folder("b", "package p; public class b { c x; a y; }\n", dir_.path() + "/c\n../a\n");
  // The blank line and the second "../a" must change nothing: a is already finished when it is met
  // again, so it yields one location.
  const std::string project = folder("project", "", "../a\n\n../b\n../a\n");

  FetchResult result = FetchDependencies(project, cache_);
  ASSERT_EQ(result.Err, nullptr) << base::ErrorText(result.Err);
  EXPECT_EQ(problems(result), "");
  EXPECT_EQ(result.Locations, (std::vector<Location>{{location("binaries", c), location("sources", c)},
                                                     {location("binaries", a), location("sources", a)},
                                                     {location("binaries", b), location("sources", b)}}));
  EXPECT_TRUE(fs::exists(cache_ + "/" + location("binaries", b) + "/p/b.class"));
  // The original list of b has an absolute and a relative line; in the copy both have become
  // absolute paths of copies, in the same order.
  EXPECT_EQ(ReadAll(cache_ + "/" + location("sources", b) + "/.quillmark/dependencies"),
            cache_ + "/" + location("sources", c) + "\n" + cache_ + "/" + location("sources", a) + "\n");

  // The copy of b, fetched as a project of its own, names the copies and
  // makes nothing new.
  const std::string copyOfB = cache_ + "/" + location("sources", b);
  // Deleting the classes of c makes a new compilation visible: the second fetch must still report
  // the location of c but must not bring the folder back.
  fs::remove_all(cache_ + "/" + location("binaries", c));
  result = FetchDependencies(copyOfB, cache_);
  ASSERT_EQ(result.Err, nullptr) << base::ErrorText(result.Err);
  EXPECT_EQ(problems(result), "");
  EXPECT_EQ(result.Locations, (std::vector<Location>{{location("binaries", c), location("sources", c)},
                                                     {location("binaries", a), location("sources", a)}}));
  EXPECT_FALSE(fs::exists(cache_ + "/" + location("binaries", c)));
}

TEST_F(BuildTest, CyclesEndTheFetch) {
  // The shortest cycle is a folder that lists itself. The other project is not part of the cycle
  // between x and y but only leads into it, and its fetch has to fail as well.
  const std::string self = folder("self", "", "../self\n");
  folder("x", "", "../y\n");
  folder("y", "", "../x\n");
  const std::string project = folder("project", "", "../x\n");
  for (const std::string& data : {self, project}) {
    FetchResult result = FetchDependencies(data, cache_);
    EXPECT_TRUE(ContainsError(result.Err, model::errors::ErrCyclicDependency)) << base::ErrorText(result.Err);
  }
}

// Entries that cannot be had are problems of their own; the others are
// still compiled, without them on the class path.
TEST_F(BuildTest, BadEntriesAreProblemsOfTheirOwn) {
  // Two folders with the same last element show that the hash keeps their copies apart.
  const std::string first = folder("x/lib", "package x; public class lib {}\n");
  const std::string second = folder("y/lib", "package y; public class lib {}\n");
  const std::string empty = folder("empty", "");
  WriteAll(empty + "/README", "no sources\n");
  const std::string linked = folder("linked", "package l; public class linked {}\n");
  // Text that javac would reject: if the link to it were followed, linked would fail to compile
  // and be missing from the locations.
  WriteAll(dir_.path() + "/outside.java", "this is no Java\n");
  fs::create_symlink(dir_.path() + "/outside.java", linked + "/src/outside.java");
  fs::create_directory_symlink(dir_.path() + "/x", linked + "/src/x");
  const std::string large = folder("large", "package g; public class large {}\n");
  // One file of 3000 bytes exceeds the limit of 2000 set below, while the small sources of the
  // other folders stay under it.
  WriteAll(large + "/data.bin", std::string(3000, 'x'));
  const std::string user = dir_.path() + "/home";
  fs::create_directories(user);
  // The home folder is looked up through HOME, so the variable points at a folder of this test
  // during the fetch and gets its old value back before the assertions, which may leave the test
  // early.
  const char* savedHome = std::getenv("HOME");
  const std::string home = savedHome != nullptr ? savedHome : "";
  ::setenv("HOME", user.c_str(), 1);
  const std::string project = folder(
      "project", "", "../x/lib\n../y/lib\n../empty\n../missing\n../linked\r\n../linked\n/\n" + user + "\n../large\n");
  FetchOptions options;
  options.MaxCopyBytes = 2000;
  FetchResult result = FetchDependencies(project, cache_, options);
  ::setenv("HOME", home.c_str(), 1);
  ASSERT_EQ(result.Err, nullptr) << base::ErrorText(result.Err);
  EXPECT_EQ(result.Locations, (std::vector<Location>{{location("binaries", first), location("sources", first)},
                                                     {location("binaries", second), location("sources", second)},
                                                     {location("binaries", linked), location("sources", linked)}}));
  // The entries that name no folder come first, found while the lists are
  // read: missing, linked with a carriage return, the root and home.
  ASSERT_EQ(result.Problems.size(), 6U) << problems(result);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(ContainsError(result.Problems[i], ErrNotADependencyFolder)) << base::ErrorText(result.Problems[i]);
  }
  // Problems of copying and compiling follow in list order: empty has no Java source to give to
  // javac, then large breaks the limit.
  EXPECT_NE(base::ErrorText(result.Problems[4]).find("empty"), std::string::npos) << problems(result);
  EXPECT_TRUE(ContainsError(result.Problems[5], ErrDependencyFolderTooLarge)) << problems(result);
  // Links were not followed into the copy.
  const std::string copy = cache_ + "/" + location("sources", linked);
  EXPECT_TRUE(fs::exists(copy + "/src/linked.java"));
  // symlink_status looks at the link itself, so a link copied as a link would be noticed too.
  EXPECT_FALSE(fs::exists(fs::symlink_status(copy + "/src/outside.java")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(copy + "/src/x")));
}

// A cache whose name begins with another folder's name is not that folder.
TEST_F(BuildTest, InsideTheCacheByPathElements) {
  // As plain text <tmp>/cache2/dep begins with <tmp>/cache. Taken for a folder inside the cache,
  // it would not be copied and its location would lack the hash.
  const std::string dep = folder("cache2/dep", "package d; public class dep {}\n");
  const std::string project = folder("project", "", dep + "\n");
  FetchResult result = FetchDependencies(project, cache_);
  ASSERT_EQ(result.Err, nullptr) << base::ErrorText(result.Err);
  EXPECT_EQ(problems(result), "");
  EXPECT_EQ(result.Locations, (std::vector<Location>{{location("binaries", dep), location("sources", dep)}}));
}

}  // namespace
}  // namespace quillmark::language::java::build
