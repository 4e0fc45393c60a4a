/*
 * Checks the parse of Maven's list, the paths derived from an artifact and the decoding of
 * snapshot metadata, all on literal text, with no Maven run and no request sent. The parse is
 * driven by a table of outputs: where a row expects an error only that error is compared,
 * otherwise the artifacts and the causes of the problems are compared in order.
 */
#include "language/java/build/maven/artifact.h"

#include <gtest/gtest.h>

#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::build::maven {
namespace {

using model::errors::ContainsError;
using model::errors::ErrMalformedData;
using model::errors::ErrNotImplemented;

// The arguments follow the order of Artifact's members, which are filled by position. The id
// therefore comes before the package path, unlike in Maven's coordinates, where the group is
// first.
Artifact artifact(std::string id, std::string packagePath, std::string version, std::string classifier = "") {
  return Artifact{std::move(id), std::move(packagePath), std::move(version), std::move(classifier)};
}

TEST(ParseDependencyList, Lines) {
  // Stands after entries that are left out or refused, where its presence in the result shows that
  // they did not end the parse.
  const std::string junit = "[INFO]    junit:junit:jar:4.13.2:compile";
  struct Case {
    std::string name;
    std::string output;
    std::vector<Artifact> artifacts;
    std::vector<base::ErrorPtr> problems;  // causes, in order
    base::ErrorPtr err;                    // cause
  } cases[] = {
      {"none first, then a module with a library",
       "[INFO]    none\n[INFO] --- next module ---\n" + junit + "\n",
       {artifact("junit", "junit", "4.13.2")},
       {},
       nullptr},
      {"three spaces are no entry, four and five are",
       "[INFO]   a:b:jar:1:compile\n[INFO]    a.b:c:jar:2:compile\n[INFO]     d:e:jar:3:runtime -- module e\n",
       {artifact("c", "a/b", "2"), artifact("e", "d", "3")},
       {},
       nullptr},
      {"six parts keep the classifier, the fifth part is the version",
       "[INFO]    org.x:lib:jar:linux-x86_64:1.2:compile\n",
       {artifact("lib", "org/x", "1.2", "linux-x86_64")},
       {},
       nullptr},
      {"test scope and test-jar are left out",
       "[INFO]    a:b:jar:1:test\n[INFO]    a:c:test-jar:tests:1:compile\n" + junit,
       {artifact("junit", "junit", "4.13.2")},
       {},
       nullptr},
      {"a pom is a problem of its entry only",
       "[INFO]    a:parent:pom:1:compile\n" + junit + "\r",
       {artifact("junit", "junit", "4.13.2")},
       {ErrNotImplemented},
       nullptr},
      {"parts that would leave the repository folder",
       "[INFO]    ..:b:jar:1:compile\n[INFO]    a:b/c:jar:1:compile\n[INFO]    a:b:jar:..:compile\n" + junit,
       {artifact("junit", "junit", "4.13.2")},
       {ErrMalformedData, ErrMalformedData, ErrMalformedData},
       nullptr},
      {"four parts", "[INFO]    a:b:jar:compile\n" + junit, {}, {}, ErrMalformedData},
      {"seven parts", "[INFO]    a:b:jar:c:1:compile:x\n", {}, {}, ErrMalformedData},
      {"spaces and nothing after them", "[INFO]        \n" + junit, {}, {}, ErrMalformedData},
      {"other lines are ignored", "[WARNING]    a:b:jar:1:compile\n  [INFO]    a:b\nDownloading\n", {}, {}, nullptr},
  };
  for (const Case& c : cases) {
    // Names the row in failure messages, as the rows share the same assertions.
    SCOPED_TRACE(c.name);
    DependencyList list = ParseDependencyList(c.output);
    // The artifacts and problems of such a row are not compared, since they are not to be used
    // once Err is set.
    if (c.err != nullptr) {
      // Looks for the cause inside the error, because the parser wraps it together with the
      // offending text.
      EXPECT_TRUE(ContainsError(list.Err, c.err)) << base::ErrorText(list.Err);
      continue;
    }
    // Ends the test at this row, since the comparisons below mean nothing after a failed parse.
    ASSERT_EQ(list.Err, nullptr) << base::ErrorText(list.Err);
    EXPECT_EQ(list.Artifacts, c.artifacts);
    // Has to hold before the loop, which indexes list.Problems by the expected count.
    ASSERT_EQ(list.Problems.size(), c.problems.size());
    for (size_t i = 0; i < c.problems.size(); ++i) {
      EXPECT_TRUE(ContainsError(list.Problems[i], c.problems[i])) << base::ErrorText(list.Problems[i]);
    }
  }
}

TEST(Artifact, Paths) {
  // Set before the remote paths are built, because they read the process-wide setting at the
  // moment of the call. The URL only becomes part of strings here.
  SetSnapshotRepository("http://127.0.0.1:1/repo/");
  Artifact release = artifact("commons-lang3", "org/apache/commons", "3.12.0");
  Artifact classified = artifact("netty", "io/netty", "4.1", "linux");
  Artifact snapshot = artifact("lib", "com/example", "1.0-SNAPSHOT");
  struct Case {
    std::string got, want;
  } cases[] = {
      {release.ArtifactDirectory(), "org/apache/commons/commons-lang3/3.12.0"},
      {release.Basename(), "commons-lang3-3.12.0"},
      {release.ArtifactPath(), "org/apache/commons/commons-lang3/3.12.0/commons-lang3-3.12.0"},
      {release.BinaryPath(), "maven/org/apache/commons/commons-lang3/3.12.0/commons-lang3-3.12.0.jar"},
      {release.SourcePath(), "maven/org/apache/commons/commons-lang3/3.12.0/commons-lang3-3.12.0-sources.jar"},
      {release.SourceDirectory(), "maven/org/apache/commons/commons-lang3/3.12.0/commons-lang3-3.12.0-sources"},
      {classified.BinaryPath(), "maven/io/netty/netty/4.1/netty-4.1-linux.jar"},
      {classified.SourcePath(), "maven/io/netty/netty/4.1/netty-4.1-sources.jar"},
      {snapshot.RemoteSnapshotDirectory(), "http://127.0.0.1:1/repo/com/example/lib/1.0-SNAPSHOT"},
      {snapshot.RemoteSnapshotMetadataPath(),
       "http://127.0.0.1:1/repo/com/example/lib/1.0-SNAPSHOT/maven-metadata.xml"},
      {snapshot.RemoteSnapshotArtifact({"sources", "jar", "1.0-20240101.120000-3", ""}),
       "http://127.0.0.1:1/repo/com/example/lib/1.0-SNAPSHOT/lib-1.0-20240101.120000-3-sources.jar"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  EXPECT_FALSE(release.IsSnapshot());
  EXPECT_TRUE(snapshot.IsSnapshot());
  // The bare word has exactly eight characters, the shortest version that can pass the size check.
  EXPECT_TRUE(artifact("a", "b", "SNAPSHOT").IsSnapshot());
  // The suffix is compared with regard to case, so the lower-case word does not make a snapshot.
  EXPECT_FALSE(artifact("a", "b", "1.0-snapshot").IsSnapshot());
}

// The document holds an entry without a classifier, one without an "updated" element, and an
// "unknown" element that the decoder does not read. It thus covers absent and surplus parts along
// with the plain values.
TEST(DecodeMetadata, SnapshotVersions) {
  auto metadata = DecodeMetadata(R"(<?xml version="1.0" encoding="UTF-8"?>
<metadata modelVersion="1.1.0">
  <groupId>com.example</groupId><artifactId>lib</artifactId><version>1.0-SNAPSHOT</version>
  <versioning>
    <snapshot><timestamp>20240101.120000</timestamp><buildNumber>3</buildNumber></snapshot>
    <lastUpdated>20240101120000</lastUpdated>
    <unknown>ignored</unknown>
    <snapshotVersions>
      <snapshotVersion><extension>jar</extension><value>1.0-20240101.120000-3</value><updated>1</updated></snapshotVersion>
      <snapshotVersion><classifier>sources</classifier><extension>jar</extension><value>1.0-20240101.120000-3</value></snapshotVersion>
    </snapshotVersions>
  </versioning>
</metadata>)");
  ASSERT_TRUE(metadata.ok()) << base::ErrorText(metadata.err);
  EXPECT_EQ(metadata.value.GroupID, "com.example");
  EXPECT_EQ(metadata.value.Version, "1.0-SNAPSHOT");
  EXPECT_EQ(metadata.value.Versioning.Snapshot.BuildNumber, "3");
  EXPECT_EQ(metadata.value.Versioning.LastUpdated, "20240101120000");
  // Stops the test when an entry is missing, because the lines below index both.
  ASSERT_EQ(metadata.value.Versioning.SnapshotVersions.size(), 2U);
  // A missing classifier element reads as an empty string, which keeps the main archive distinct
  // from the "sources" entry.
  EXPECT_EQ(metadata.value.Versioning.SnapshotVersions[0].Classifier, "");
  EXPECT_EQ(metadata.value.Versioning.SnapshotVersions[1].Classifier, "sources");
  EXPECT_EQ(metadata.value.Versioning.SnapshotVersions[1].Value, "1.0-20240101.120000-3");

  // This page is well-formed, and only the name of its root element gets it refused. The two texts
  // after it already fail in the XML parser, the empty one because it has no root element.
  EXPECT_NE(DecodeMetadata("<html><body>Not Found</body></html>").err, nullptr);
  EXPECT_NE(DecodeMetadata("not xml <").err, nullptr);
  EXPECT_NE(DecodeMetadata("").err, nullptr);
}

}  // namespace
}  // namespace quillmark::language::java::build::maven
