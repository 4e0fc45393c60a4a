// The libraries that Maven lists for a project, their places in the cache's
// local repository and in the snapshot repository, and the snapshot
// repository's metadata document.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/result.h"

namespace quillmark::language::java::build::maven {

struct SnapshotVersion;

// One library of the "dependency:list" output.
struct Artifact {
  std::string ID;
  // The group id with every "." replaced by "/".
  std::string PackagePath;
  std::string Version;
  // Empty for the main archive; kept because the binary archive of a
  // classified dependency carries it in its name.
  std::string Classifier;

  bool operator==(const Artifact& other) const = default;

  // PackagePath/ID/Version.
  [[nodiscard]] std::string ArtifactDirectory() const;
  // ID-Version.
  [[nodiscard]] std::string Basename() const;
  // ArtifactDirectory/Basename.
  [[nodiscard]] std::string ArtifactPath() const;
  // Relative to the cache: maven/ArtifactPath[-Classifier].jar.
  [[nodiscard]] std::string BinaryPath() const;
  // Relative to the cache: maven/ArtifactPath-sources.jar.
  [[nodiscard]] std::string SourcePath() const;
  // Relative to the cache: maven/ArtifactPath-sources (the unpacked sources).
  [[nodiscard]] std::string SourceDirectory() const;
  // The version ends in "SNAPSHOT".
  [[nodiscard]] bool IsSnapshot() const;
  // The snapshot repository's folder of this version (SnapshotRepository()
  // followed by PackagePath/ID/Version).
  [[nodiscard]] std::string RemoteSnapshotDirectory() const;
  [[nodiscard]] std::string RemoteSnapshotMetadataPath() const;
  // The URL of one published file of the snapshot version.
  [[nodiscard]] std::string RemoteSnapshotArtifact(const SnapshotVersion& version) const;
};

// The base URL of the snapshot repository from which sources of snapshot
// libraries are fetched when Maven could not supply them; it ends in "/".
// A setting of the process: tests point it at a server of their own.
[[nodiscard]] std::string SnapshotRepository();
void SetSnapshotRepository(std::string url);

// What the parse of a "dependency:list" output found. Err ends the fetch;
// Problems are entries that are left out (a type other than "jar").
struct DependencyList {
  std::vector<Artifact> Artifacts;
  std::vector<base::ErrorPtr> Problems;
  base::ErrorPtr Err;
};

// Reads the artifacts out of Maven's "dependency:list" output: lines that
// begin with "[INFO]" and four spaces; their second field is
// group:artifact:type[:classifier]:version:scope. "none" lines (a module
// without dependencies) are passed over; test scope and "test-jar" entries
// are left out; a type other than "jar" is a problem of its entry
// (ErrNotImplemented), and so is an entry whose parts would lead out of its
// folder in the local repository (ErrMalformedData). A line with fewer than
// two fields, or a field of other than five or six parts, ends the parse
// with ErrMalformedData.
[[nodiscard]] DependencyList ParseDependencyList(std::string_view output);

// The repository metadata "maven-metadata.xml"; only the parts read here.
struct SnapshotVersion {
  std::string Classifier;
  std::string Extension;
  std::string Value;
  std::string Updated;
};
struct Snapshot {
  std::string Timestamp;
  std::string BuildNumber;
};
struct Versioning {
  maven::Snapshot Snapshot;
  std::string LastUpdated;
  std::vector<SnapshotVersion> SnapshotVersions;
};
struct Metadata {
  std::string GroupID;
  std::string ArtifactID;
  std::string Version;
  maven::Versioning Versioning;
};

// Decodes a "metadata" document; any other document, or no XML, fails.
[[nodiscard]] base::Result<Metadata> DecodeMetadata(std::string_view document);

}  // namespace quillmark::language::java::build::maven
