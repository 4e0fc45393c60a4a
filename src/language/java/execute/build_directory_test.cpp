// The build directory of Java runs: the copy of a project, the class path
// and the bounded runs of the JDK's programs.
#include "language/java/execute/build_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "language/temp_dir_test.h"
#include "model/errors/errors.h"

namespace quillmark::language::java::execute {
namespace {

using language::testing::ReadAll;
using language::testing::TempDir;
using language::testing::WriteAll;
namespace fs = std::filesystem;

// The project holds one of each kind the copy must leave out, next to two regular files it must
// keep. The links lead to a second temporary directory, so following one would bring outside
// content into the copy.
TEST(BuildDirectory, CopySkipsLinksSpecialFilesAndTheBuildDirectory) {
  TempDir outside;
  WriteAll(outside.path() + "/secret.txt", "secret");
  TempDir project;
  const std::string root = project.path();
  WriteAll(root + "/src/p/A.java", "class A {}");
  WriteAll(root + "/README", "read me");
  ::chmod((root + "/README").c_str(), 0640);
  fs::create_symlink(outside.path() + "/secret.txt", root + "/src/p/link.txt");
  fs::create_directory_symlink(outside.path(), root + "/src/outside");
  // Opening a pipe that has no writer blocks a reader, so a copy that treated it as a regular file
  // could hang here.
  ASSERT_EQ(::mkfifo((root + "/pipe").c_str(), 0600), 0);

  // The build directory lies inside the project.
  auto build = CreateBuildDirectory(root, "quillmark-partial-test-java-build");
  ASSERT_EQ(build.err, nullptr) << base::ErrorText(build.err);
  EXPECT_TRUE(fs::path(build.value).filename().string().starts_with("quillmark-partial-test-java-build"));
  // The mask keeps the nine permission bits, so a set-group-ID bit inherited from the parent
  // directory cannot fail the comparison.
  EXPECT_EQ(fs::status(build.value).permissions() & fs::perms::all, fs::perms::owner_all);

  ASSERT_EQ(CopyProjectDirectory(root, build.value), nullptr);
  EXPECT_EQ(ReadAll(build.value + "/src/p/A.java"), "class A {}");
  // This is the 0640 set above by chmod, which the umask does not alter, unlike the mode of a
  // newly created file.
  EXPECT_EQ(fs::status(build.value + "/README").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // symlink_status looks at the link itself. Plain exists would follow it and miss a copied link
  // whose target is gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(build.value + "/src/p/link.txt")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(build.value + "/src/outside")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(build.value + "/pipe")));
  // The path the build directory would have if it had been copied into itself.
  const std::string nested = build.value + "/" + fs::path(build.value).filename().string();
  EXPECT_FALSE(fs::exists(nested));

  ASSERT_EQ(RemoveBuildDirectory(build.value), nullptr);
  EXPECT_FALSE(fs::exists(build.value));
}

// The parent of "copy" exists, so making the target succeeds and the error comes from reading the
// missing source.
TEST(BuildDirectory, MissingProjectReadsAsNoSuchFile) {
  TempDir build;
  auto err = CopyProjectDirectory(build.path() + "/missing", build.path() + "/copy");
  ASSERT_NE(err, nullptr);
  EXPECT_TRUE(err->Message().ends_with("no such file or directory")) << err->Message();
}

TEST(BuildDirectory, Paths) {
  struct Case {
    std::string offset, package, file, want;
  };
  // The rows cover, in order: no package, package at the end of a longer path, package as the
  // whole path, file without a directory (offset returned unchanged, slash included), empty
  // offset, and a directory that merely ends in the same letters as the package.
  const Case cases[] = {
      {"/b/", "", "A.java", "."},
      {"/b/", "com/example", "src/main/java/com/example/A.java", "/b/src/main/java"},
      {"/b/", "com/example", "com/example/A.java", "/b"},
      {"/b/", "p", "A.java", "/b/"},
      {"", "p", "src/p/A.java", "src"},
      {"/b/", "p", "src/xp/A.java", "/b/src/xp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolvePackageSourceWithOffset(c.offset, c.package, c.file), c.want) << c.package << " " << c.file;
  }
  EXPECT_EQ(JoinClassPath({".", "/a.jar", "/b.jar"}), ".:/a.jar:/b.jar");
}

TEST(BuildDirectory, JavaToolsAreAbsolute) {
  // This uses the machine's own JAVA_HOME or search path, so the test needs an installed JDK.
  auto tools = FindJavaTools();
  ASSERT_EQ(tools.err, nullptr) << base::ErrorText(tools.err);
  EXPECT_TRUE(tools.value.Java.starts_with("/"));
  EXPECT_TRUE(tools.value.Javac.ends_with("/javac"));
  // LookUpJavaTools is called directly because FindJavaTools would return its kept result.
  EXPECT_NE(LookUpJavaTools("/nonexistent-jdk").err, nullptr);
}

TEST(BuildDirectory, RunJavaToolIsBoundedAndCapturesBoth) {
  TempDir dir;
  auto profile = executil::NewSandboxProfile(dir.path(), {}, dir.path());
  // The shell stands in for a JDK program: it writes to both streams, prints its temporary
  // directory and its CPU limit in seconds, and ends with a failing status.
  auto run = RunJavaTool({"/bin/sh", "-c", "echo out; echo err >&2; echo $TMPDIR; ulimit -t; exit 3"}, profile,
                         std::chrono::seconds(30));
  ASSERT_EQ(run.err, nullptr) << base::ErrorText(run.err);
  ASSERT_TRUE(run.value.has_value());
  EXPECT_EQ(run.value->ExitStatus, 3);
  // The error line sits between the output lines, which shows that both streams share one capture
  // in writing order. The last line is 300, the CPU limit as the child sees it.
  EXPECT_EQ(run.value->StdOut, "out\nerr\n" + dir.path() + "\n" + std::to_string(JavaRunCPUSeconds) + "\n");

  // sleep uses almost no CPU time, so only the 200 millisecond time-out can end it before its 30
  // seconds are over.
  auto slow = RunJavaTool({"/bin/sleep", "30"}, profile, std::chrono::milliseconds(200));
  ASSERT_NE(slow.err, nullptr);
  EXPECT_TRUE(model::errors::ContainsError(slow.err, executil::ErrExecTimeout));
}

}  // namespace
}  // namespace quillmark::language::java::execute
