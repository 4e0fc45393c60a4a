/*
 * Checks the class path table and the archive lookup without needing any installed archive. The
 * lookup tests change a process-wide environment variable, so they share a fixture that saves it
 * before each test and restores it afterwards. The class path cases use made-up paths, since that
 * function only joins text.
 */
#include "language/java/execute/execute.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "language/temp_dir_test.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::execute {
namespace {

using language::testing::TempDir;
using language::testing::WriteAll;

// Wraps metadata in a record with no other field set, since the metadata is all that
// ClassPathsFromDependencies reads.
DependencyPtr dependency(std::map<std::string, std::string> metadata) {
  auto d = std::make_shared<model::ast::Dependency>();
  d->MetaData = std::move(metadata);
  return d;
}

TEST(ClassPathsFromDependencies, Table) {
  struct Case {
    std::string name;
    Dependencies dependencies;
    std::vector<std::string> paths;
    // When set, only the error is checked and paths is ignored. One failing row pairs a valid
    // dependency with a nameless one, so a single bad entry must fail the call; the other has a
    // null record.
    bool fails;
  } cases[] = {
      {"none", {}, {}, false},
      {"stdlib and libraries without binaries are left out",
       {{"stdlib", dependency({{"name", "stdlib"}, {"binaryPath", "x.jar"}})},
        {"maven/a-sources", dependency({{"name", "maven/a-sources"}, {"binaryPath", "maven/a.jar"}})},
        {"quillmark/sources/b", dependency({{"name", "quillmark/sources/b"}, {"binaryPath", "quillmark/binaries/b"}})},
        {"c", dependency({{"name", "c"}})}},
       {"/cache/maven/a.jar", "/cache/quillmark/binaries/b"},
       false},
      {"a dependency without name",
       {{"a", dependency({{"name", "a"}, {"binaryPath", "a.jar"}})}, {"b", dependency({{"binaryPath", "b.jar"}})}},
       {},
       true},
      {"no record", {{"a", nullptr}}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto paths = ClassPathsFromDependencies("/cache", c.dependencies);
    if (c.fails) {
      EXPECT_TRUE(model::errors::ContainsError(paths.err, model::errors::ErrMalformedData))
          << base::ErrorText(paths.err);
    } else {
      ASSERT_EQ(paths.err, nullptr) << base::ErrorText(paths.err);
      EXPECT_EQ(paths.value, c.paths);
    }
  }
}

// Any test that sets QUILLMARK_JAVA_JAR_PATH belongs in this fixture, or its value would leak into
// later tests of the same process.
class JARPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* value = std::getenv("QUILLMARK_JAVA_JAR_PATH");
    // The value is copied because a later setenv may invalidate the pointer from getenv. nullopt
    // keeps "unset" apart from "empty", which JavaJARPath treats differently.
    saved_ = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  }
  void TearDown() override {
    // A variable that was unset must be removed again; setting it to an empty string would make
    // JavaJARPath give the working directory.
    if (saved_) {
      ::setenv("QUILLMARK_JAVA_JAR_PATH", saved_->c_str(), 1);
    } else {
      ::unsetenv("QUILLMARK_JAVA_JAR_PATH");
    }
  }
  std::optional<std::string> saved_;
};

TEST_F(JARPathTest, FollowsTheVariable) {
  ::unsetenv("QUILLMARK_JAVA_JAR_PATH");
  EXPECT_EQ(JavaJARPath(), "/usr/share/java/");
  EXPECT_EQ(QuillmarkJARFilePath(), "/usr/share/java/Quillmark.jar");
  ::setenv("QUILLMARK_JAVA_JAR_PATH", "", 1);
  EXPECT_EQ(JavaJARPath(), std::filesystem::current_path().string());
  ::setenv("QUILLMARK_JAVA_JAR_PATH", "jars/../lib", 1);
  // "jars/.." cancels out in the text of the path, so neither folder has to exist.
  EXPECT_EQ(JavaJARPath(), (std::filesystem::current_path() / "lib").string());
  ::setenv("QUILLMARK_JAVA_JAR_PATH", "/opt/q/", 1);
  // The trailing slash of the variable does not lead to a double slash in the joined path.
  EXPECT_EQ(QuillmarkJARFilePath(), "/opt/q/Quillmark.jar");
}

// Our versioned archive first, then Debian's unversioned one, else ours.
TEST_F(JARPathTest, LookUpOursThenDebians) {
  TempDir dir;
  const std::string ours = dir.path() + "/ours";
  const std::string debian = dir.path() + "/debian";
  // Only our folder is made, and it stays empty, so the first lookup finds neither archive and
  // falls back to our path.
  std::filesystem::create_directories(ours);
  ::setenv("QUILLMARK_JAVA_JAR_PATH", ours.c_str(), 1);
  EXPECT_EQ(LookUpJAR("mockito-core-3.3.0.jar", "mockito-core.jar", debian), ours + "/mockito-core-3.3.0.jar");
  WriteAll(debian + "/mockito-core.jar", "jar");
  // Our folder still lacks the versioned file, so the unversioned one wins.
  EXPECT_EQ(LookUpJAR("mockito-core-3.3.0.jar", "mockito-core.jar", debian), debian + "/mockito-core.jar");
  WriteAll(ours + "/mockito-core-3.3.0.jar", "jar");
  // Both files exist now, and ours takes precedence.
  EXPECT_EQ(LookUpJAR("mockito-core-3.3.0.jar", "mockito-core.jar", debian), ours + "/mockito-core-3.3.0.jar");
  // MockitoJARFilePath searches the system's folder, not the temporary one. Our file exists by
  // this point, so the result does not depend on what the machine has installed.
  EXPECT_EQ(MockitoJARFilePath(), ours + "/mockito-core-3.3.0.jar");
}

}  // namespace
}  // namespace quillmark::language::java::execute
