/*
 * Drives FetchDependencies end to end against a fake Maven that is steered by files in its
 * scenario folder: artifacts under repo/, the listing in list.txt, and marker files that make a
 * run fail or hang. The fixture supplies that folder, a cache path and a build description below
 * one temporary directory. The snapshot test adds a loopback HTTP server as the second source of
 * archives. Checks cover the returned locations and problems as well as the files left in the
 * cache. Real archives and digests come from the jar and sha1sum programs, which have to be
 * installed.
 */
#include "language/java/build/maven/maven.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "executil/executil.h"
#include "http/client/client.h"
#include "http/client/loopback_server_test.h"
#include "language/java/build/maven/artifact.h"
#include "language/java/build/maven/fake_maven_test.h"
#include "language/temp_dir_test.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::build::maven {
namespace {

namespace fs = std::filesystem;
using dependency::Location;
using language::testing::ReadAll;
using language::testing::TempDir;
using language::testing::WriteAll;
using model::errors::ContainsError;

// Packs the given files (path, text) into a jar at path.
void makeJar(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files) {
  const std::string staging = path + ".staging";
  for (const auto& [name, text] : files) WriteAll(staging + "/" + name, text);
  fs::create_directories(fs::path(path).parent_path());
  executil::Command command;
  // With -C the entry names are relative to the staging folder, so the jar holds
  // org/example/Lib.java and not the path of the staging folder.
  command.Cmd = {"jar", "cf", path, "-C", staging, "."};
  command.Capture = true;
  auto run = executil::Run(command);
  // ASSERT_TRUE leaves just this helper, not the calling test, and it compiles here because the
  // function returns void.
  ASSERT_TRUE(run.ok()) << base::ErrorText(run.err);
  // Jars are also built inside the scenario's repo/, where a leftover staging folder would lie
  // among the artifacts.
  fs::remove_all(staging);
}

// Cuts the digest out of the output of sha1sum, which prints 40 hex digits followed by the file
// name. A failed run is recorded with EXPECT_TRUE, as ASSERT_TRUE can't be used in a function
// returning a value; without a result the digest is empty.
std::string sha1Of(const std::string& path) {
  executil::Command command;
  command.Cmd = {"sha1sum", path};
  command.Capture = true;
  auto run = executil::Run(command);
  EXPECT_TRUE(run.ok()) << base::ErrorText(run.err);
  return run.value ? run.value->StdOut.substr(0, 40) : "";
}

// Log lines that precede the entries and have to be skipped by the reader of the listing. The text
// ends in a newline, so tests append their entries directly.
const char* const kListHead =
    "[INFO] Scanning for projects...\n"
    "[INFO] --- maven-dependency-plugin:3.6.0:list (default-cli) @ app ---\n"
    "[INFO] \n"
    "[INFO] The following files have been resolved:\n";

// The order of the members matters: maven_, cache_ and pom_ are initialised from dir_.path(), so
// dir_ has to be declared first. It is also destroyed last, after the fake that works inside it.
class MavenTest : public ::testing::Test {
 protected:
  MavenTest() : maven_(dir_.path()), cache_(dir_.path() + "/cache"), pom_(dir_.path() + "/project/pom.xml") {
    WriteAll(pom_, "<project/>\n");
  }
  // Paths follow Maven's repository layout, with the dots of the group turned into slashes:
  // org.example:lib:1.0 lies in org/example/lib/1.0.
  std::string repo(const std::string& path) const { return maven_.Scenario() + "/repo/" + path; }

  TempDir dir_;
  testing::FakeMaven maven_;
  std::string cache_;
  std::string pom_;
};

TEST_F(MavenTest, ReleaseLibraryIsUnpackedAndMissingSourcesReported) {
  WriteAll(repo("org/example/lib/1.0/lib-1.0.jar"), "binary");
  makeJar(repo("org/example/lib/1.0/lib-1.0-sources.jar"), {{"org/example/Lib.java", "package org.example;\n"}});
  WriteAll(repo("org/example/nosrc/2.0/nosrc-2.0.jar"), "binary");
  // Maven leaves such a marker after a failed download; the sources archive itself is absent,
  // which is the case under test.
  WriteAll(repo("org/example/nosrc/2.0/nosrc-2.0-sources.jar.lastUpdated"), "#failed\n");
  // Of the four entries, the test-scoped junit and the pom parent get no location. Two problems
  // are expected, one of them for the absent nosrc archive, so just one of these two entries is
  // reported.
  WriteAll(maven_.Scenario() + "/list.txt", std::string(kListHead) +
                                                "[INFO]    org.example:lib:jar:1.0:compile\n"
                                                "[INFO]    org.example:nosrc:jar:2.0:compile\n"
                                                "[INFO]    junit:junit:jar:4.13.2:test\n"
                                                "[INFO]    org.example:parent:pom:1.0:compile\n"
                                                "[INFO] BUILD SUCCESS\n");
  // The first round ends by planting a file named stale in the unpacked folder; the second finds
  // the cache filled and must give the same result with that file gone.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    dependency::FetchResult result = FetchDependencies(cache_, pom_);
    ASSERT_EQ(result.Err, nullptr) << base::ErrorText(result.Err);
    EXPECT_EQ(
        result.Locations,
        (std::vector<Location>{{"maven/org/example/lib/1.0/lib-1.0.jar", "maven/org/example/lib/1.0/lib-1.0-sources"},
                               {"maven/org/example/nosrc/2.0/nosrc-2.0.jar", ""}}));
    // Fatal on a mismatch, because the next lines index both elements. The order counts too: the
    // unsupported entry comes before the missing archive, although nosrc stands earlier in the
    // listing.
    ASSERT_EQ(result.Problems.size(), 2U);
    EXPECT_TRUE(ContainsError(result.Problems[0], model::errors::ErrNotImplemented));
    EXPECT_TRUE(ContainsError(result.Problems[1], model::errors::ErrNoSuchFileOrDirectory));
    EXPECT_NE(base::ErrorText(result.Problems[1]).find("maven/org/example/nosrc/2.0/nosrc-2.0-sources.jar"),
              std::string::npos)
        << base::ErrorText(result.Problems[1]);

    const std::string unpacked = cache_ + "/maven/org/example/lib/1.0/lib-1.0-sources";
    EXPECT_EQ(ReadAll(unpacked + "/org/example/Lib.java"), "package org.example;\n");
    EXPECT_TRUE(fs::is_regular_file(unpacked + "/.quillmark/settings.json"));
    // Holds trivially in round 0 and proves the fresh unpacking in round 1.
    EXPECT_FALSE(fs::exists(unpacked + "/stale"));
    // A second fetch into the same cache unpacks the folder anew.
    WriteAll(unpacked + "/stale", "");
  }
  EXPECT_EQ(ReadAll(cache_ + "/maven/maven-settings.xml"),
            "<settings>\n\t<localRepository>" + cache_ + "/maven</localRepository>\n</settings>\n");
  // One argument per line; comparing the whole text also fixes their order and rules out extra
  // ones.
  EXPECT_EQ(
      ReadAll(maven_.Scenario() + "/args-dependency:sources"),
      "--settings\n" + cache_ + "/maven/maven-settings.xml\n--file\n" + pom_ + "\n--batch-mode\ndependency:sources\n");
  EXPECT_TRUE(fs::exists(maven_.Scenario() + "/args-dependency:list"));
}

TEST_F(MavenTest, SettingsFileEscapesTheCachePath) {
  // The input ends in a slash, yet the result has a single one before maven.
  EXPECT_EQ(SettingsFileContent("/tmp/a&b<c>/"),
            "<settings>\n\t<localRepository>/tmp/a&amp;b&lt;c&gt;/maven</localRepository>\n</settings>\n");
}

// Each case breaks one step and expects Err to be set, in contrast to problems of single
// libraries, which leave it null. A null cause means that Maven itself exits with a failure,
// recognised by the text of its exit status.
TEST_F(MavenTest, FailedRunsEndTheFetch) {
  struct Case {
    std::string name;
    std::string file;  // written into the scenario
    std::string list;
    base::ErrorPtr cause;
    base::Duration timeout = DefaultRunTimeout;
  } cases[] = {
      {"sources fails", "fail-sources", "", nullptr},
      {"list fails", "fail-list", "", nullptr},
      {"malformed list", "", "[INFO]    a:b:jar:1\n", model::errors::ErrMalformedData},
      {"time-out", "sleep", "", executil::ErrExecTimeout, std::chrono::seconds(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the marker files of the case before; a remaining fail-sources would end the later
    // fetches too early.
    fs::remove_all(maven_.Scenario());
    fs::create_directories(maven_.Scenario() + "/repo");
    if (!c.file.empty()) WriteAll(maven_.Scenario() + "/" + c.file, "[ERROR] it failed\n");
    WriteAll(maven_.Scenario() + "/list.txt", c.list);
    dependency::FetchResult result = FetchDependencies(cache_, pom_, c.timeout);
    ASSERT_NE(result.Err, nullptr);
    if (c.cause != nullptr) {
      EXPECT_TRUE(ContainsError(result.Err, c.cause)) << base::ErrorText(result.Err);
    } else {
      EXPECT_NE(base::ErrorText(result.Err).find("exit status 1"), std::string::npos) << base::ErrorText(result.Err);
    }
  }
}

// A snapshot whose sources Maven could not fetch is fetched from the
// snapshot repository; only a whole, checked archive is unpacked.
TEST_F(MavenTest, SnapshotSourcesFromTheRepository) {
  http::client::testing::LoopbackServer server;
  SetSnapshotRepository(server.URL("/repo/"));
  http::client::Options options;
  // Well below the 20 seconds given in the time-out case, so that request is abandoned after 3
  // seconds.
  options.TotalTimeout = std::chrono::seconds(3);
  http::client::SetOptions(options);

  const std::string folder = "/repo/com/example/snap/1.0-SNAPSHOT/";
  // The remote name carries the timestamped value from the metadata, while the folder and the
  // local copy keep 1.0-SNAPSHOT.
  const std::string archive = folder + "snap-1.0-20240101.120000-1-sources.jar";
  const std::string jar = dir_.path() + "/snap-sources.jar";
  makeJar(jar, {{"com/example/Snap.java", "package com.example;\n"}});
  const std::string metadata = R"(<metadata><versioning><snapshotVersions>
<snapshotVersion><extension>jar</extension><value>1.0-20240101.120000-1</value></snapshotVersion>
<snapshotVersion><classifier>sources</classifier><extension>jar</extension><value>1.0-20240101.120000-1</value></snapshotVersion>
</snapshotVersions></versioning></metadata>)";
  // Just the binary is put into the fake's repository, which forces the sources to come from the
  // server.
  WriteAll(repo("com/example/snap/1.0-SNAPSHOT/snap-1.0-SNAPSHOT.jar"), "binary");
  WriteAll(maven_.Scenario() + "/list.txt",
           std::string(kListHead) + "[INFO]    com.example:snap:jar:1.0-SNAPSHOT:compile\n");

  struct Case {
    std::string name;
    http::client::testing::Answer metadata;
    std::string sha1;
    bool unpacked;
  } cases[] = {
      {"200", {200, metadata}, sha1Of(jar), true},
      {"404", {404, ""}, sha1Of(jar), false},
      {"not metadata", {200, "<html/>"}, sha1Of(jar), false},
      {"time-out", {200, metadata, std::chrono::seconds(20)}, sha1Of(jar), false},
      {"bad checksum", {200, metadata}, std::string(40, '0'), false},
  };
  const std::string local = cache_ + "/maven/com/example/snap/1.0-SNAPSHOT/snap-1.0-SNAPSHOT-sources.jar";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An archive unpacked by the first case would otherwise survive and break the checks that the
    // failing cases leave none.
    fs::remove_all(cache_);
    server.Set(folder + "maven-metadata.xml", c.metadata);
    server.Set(archive, {200, ReadAll(jar)});
    // The digest is followed by a file name, as sha1sum writes it, so the comparison can't take
    // the whole body.
    server.Set(archive + ".sha1", {200, c.sha1 + "  snap-sources.jar\n"});
    dependency::FetchResult result = FetchDependencies(cache_, pom_);
    ASSERT_EQ(result.Err, nullptr) << base::ErrorText(result.Err);
    ASSERT_EQ(result.Locations.size(), 1U);
    EXPECT_EQ(result.Locations[0].BinaryPath, "maven/com/example/snap/1.0-SNAPSHOT/snap-1.0-SNAPSHOT.jar");
    EXPECT_EQ(fs::exists(local), c.unpacked);
    // Neither intermediate name may remain, whether the archive was accepted or rejected.
    EXPECT_FALSE(fs::exists(local + ".unchecked"));
    EXPECT_FALSE(fs::exists(local + ".unchecked.part"));
    if (c.unpacked) {
      EXPECT_EQ(result.Locations[0].SourcePath, "maven/com/example/snap/1.0-SNAPSHOT/snap-1.0-SNAPSHOT-sources");
      EXPECT_TRUE(result.Problems.empty());
      EXPECT_TRUE(fs::exists(cache_ + "/" + result.Locations[0].SourcePath + "/com/example/Snap.java"));
    } else {
      EXPECT_EQ(result.Locations[0].SourcePath, "");
      ASSERT_EQ(result.Problems.size(), 1U);
      EXPECT_TRUE(ContainsError(result.Problems[0], model::errors::ErrNoSuchFileOrDirectory));
    }
  }
  // The options outlive the test, so the short time-out is replaced by the defaults.
  http::client::SetOptions({});
}

}  // namespace
}  // namespace quillmark::language::java::build::maven
