/*
 * Turns Maven's printed dependency list into artifacts, derives from an artifact its places in the
 * cache and in the snapshot repository, and decodes that repository's metadata. The parse checks
 * group, id, version and classifier before it keeps an entry, since the path methods join these
 * fields without a check of their own. The remote paths read the repository's base URL anew at
 * each call, and that URL, behind a mutex, is the only state shared between calls.
 */
#include "language/java/build/maven/artifact.h"

#include <mutex>
#include <pugixml.hpp>

#include "base/format.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::build::maven {
namespace {

using base::ErrorPtr;
using model::errors::NewInternalError;

std::mutex repositoryMutex;
std::string snapshotRepository = "https://oss.sonatype.org/content/repositories/snapshots/";  // guarded

// Keeps empty parts, so "a::b" gives three parts and an empty text gives one; the count of
// coordinates relies on that. The parts are views and last only as long as the text behind them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// A run of blanks counts as one separator and no field is empty. "\r" is among the blanks so that
// a line ending in "\r\n" leaves no "\r" in its last field.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> result;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
  for (size_t i = 0; i < line.size();) {
    while (i < line.size() && space(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !space(line[i])) ++i;
    if (i > start) result.push_back(line.substr(start, i - start));
  }
  return result;
}

// Whether the text is fit to be part of a file name in the local
// repository: not empty, no "/" and no NUL, not "." or "..".
bool nameElement(std::string_view text) {
  return !text.empty() && text != "." && text != ".." && text.find('/') == std::string_view::npos &&
         text.find('\0') == std::string_view::npos;
}

ErrorPtr malformed(std::string text) {
  return NewInternalError(model::errors::ErrMalformedData, base::MakeData(std::move(text)));
}

}  // namespace

std::string Artifact::ArtifactDirectory() const { return PackagePath + "/" + ID + "/" + Version; }
std::string Artifact::Basename() const { return ID + "-" + Version; }
std::string Artifact::ArtifactPath() const { return ArtifactDirectory() + "/" + Basename(); }
std::string Artifact::BinaryPath() const {
  return "maven/" + ArtifactPath() + (Classifier.empty() ? "" : "-" + Classifier) + ".jar";
}
// The classifier is left out: netty 4.1 with the classifier "linux" has netty-4.1-linux.jar as its
// binary but netty-4.1-sources.jar as its sources.
std::string Artifact::SourcePath() const { return "maven/" + ArtifactPath() + "-sources.jar"; }
std::string Artifact::SourceDirectory() const { return "maven/" + ArtifactPath() + "-sources"; }
bool Artifact::IsSnapshot() const {
  // The size is checked first because size() - 8 would wrap around for a shorter version.
  return Version.size() >= 8 && Version.compare(Version.size() - 8, 8, "SNAPSHOT") == 0;
}
std::string Artifact::RemoteSnapshotDirectory() const {
  return SnapshotRepository() + PackagePath + "/" + ID + "/" + Version;
}
std::string Artifact::RemoteSnapshotMetadataPath() const { return RemoteSnapshotDirectory() + "/maven-metadata.xml"; }
// The folder keeps the "-SNAPSHOT" version while the file name takes the build's own value: with
// the value 1.0-20240101.120000-3 the file in lib/1.0-SNAPSHOT is
// lib-1.0-20240101.120000-3-sources.jar.
std::string Artifact::RemoteSnapshotArtifact(const SnapshotVersion& version) const {
  return RemoteSnapshotDirectory() + "/" + ID + "-" + version.Value + "-" + version.Classifier + "." +
         version.Extension;
}

// Returns a copy made under the lock, so a later change of the setting does not touch the caller's
// string.
std::string SnapshotRepository() {
  std::lock_guard<std::mutex> lock(repositoryMutex);
  return snapshotRepository;
}

void SetSnapshotRepository(std::string url) {
  std::lock_guard<std::mutex> lock(repositoryMutex);
  snapshotRepository = std::move(url);
}

DependencyList ParseDependencyList(std::string_view output) {
  DependencyList list;
  for (std::string_view line : split(output, '\n')) {
    // The prefix is ten characters long; a shorter line yields a shorter text here and is passed
    // over.
    if (line.substr(0, 10) != "[INFO]    ") continue;
    std::vector<std::string_view> parts = fields(line);
    if (parts.size() < 2) {
      list.Err = malformed(std::string(line));
      return list;
    }
    // A module without dependencies; a later module may have some.
    if (parts[1] == "none") continue;
    std::vector<std::string_view> coordinates = split(parts[1], ':');
    if (coordinates.size() != 5 && coordinates.size() != 6) {
      list.Err = malformed(std::string(parts[1]));
      return list;
    }
    std::string_view type = coordinates[2];
    // Counted from the end, because a classifier moves the version from index 3 to index 4.
    std::string_view version = coordinates[coordinates.size() - 2];
    std::string_view scope = coordinates.back();
    // Comes before the check of the type, so a test-scoped entry of another type is dropped
    // without a problem.
    if (scope == "test" || type == "test-jar") continue;
    if (type != "jar") {
      list.Problems.push_back(
          NewInternalError(model::errors::ErrNotImplemented, base::MakeData(std::string(parts[1]))));
      continue;
    }
    Artifact artifact;
    artifact.ID = coordinates[1];
    artifact.PackagePath = coordinates[0];
    for (char& c : artifact.PackagePath) {
      if (c == '.') c = '/';
    }
    artifact.Version = version;
    if (coordinates.size() == 6) artifact.Classifier = coordinates[3];
    // The parts become file names below the cache, and folders of it are
    // removed and made again: none may name a folder outside its place.
    bool fits = nameElement(artifact.ID) && nameElement(artifact.Version) &&
                (artifact.Classifier.empty() || nameElement(artifact.Classifier));
    // Looks at the dotted group and not at PackagePath: ".." splits into three empty elements and
    // is refused, and so is "a..b".
    for (std::string_view element : split(coordinates[0], '.')) fits = fits && nameElement(element);
    if (!fits) {
      list.Problems.push_back(malformed(std::string(parts[1])));
      continue;
    }
    list.Artifacts.push_back(std::move(artifact));
  }
  return list;
}

base::Result<Metadata> DecodeMetadata(std::string_view document) {
  pugi::xml_document xml;
  pugi::xml_parse_result parsed = xml.load_buffer(document.data(), document.size());
  if (!parsed) return base::NewError(base::Format("cannot decode the repository metadata: %s", parsed.description()));
  pugi::xml_node root = xml.document_element();
  // An error page in well-formed markup parses too, so the name of the root element has to tell it
  // apart.
  if (std::string_view(root.name()) != "metadata") {
    return base::NewError(base::Format("cannot decode the repository metadata: expected element metadata, not %q",
                                       std::string(root.name())));
  }
  // pugixml answers a missing child with an empty node whose text is "", so absent elements become
  // empty strings and not errors.
  auto text = [](const pugi::xml_node& node, const char* name) { return std::string(node.child(name).text().get()); };
  Metadata metadata;
  metadata.GroupID = text(root, "groupId");
  metadata.ArtifactID = text(root, "artifactId");
  metadata.Version = text(root, "version");
  pugi::xml_node versioning = root.child("versioning");
  metadata.Versioning.LastUpdated = text(versioning, "lastUpdated");
  metadata.Versioning.Snapshot.Timestamp = text(versioning.child("snapshot"), "timestamp");
  metadata.Versioning.Snapshot.BuildNumber = text(versioning.child("snapshot"), "buildNumber");
  for (pugi::xml_node node : versioning.child("snapshotVersions").children("snapshotVersion")) {
    metadata.Versioning.SnapshotVersions.push_back(
        {text(node, "classifier"), text(node, "extension"), text(node, "value"), text(node, "updated")});
  }
  return metadata;
}

}  // namespace quillmark::language::java::build::maven
