// Reading a Maven build description (pom.xml): the project version, the
// source character set, the test source directory and the dependencies.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "base/result.h"

namespace quillmark::parser {

// One "dependencies>dependency" entry.
struct MavenPOMDependency {
  std::string Group;     // "groupId"
  std::string Artifact;  // "artifactId"
  std::string Version;   // "version"

  friend bool operator==(const MavenPOMDependency&, const MavenPOMDependency&) = default;
};

// The fields of a pom.xml this system uses. Texts are the character data of
// the element as written (entities resolved, nothing trimmed); an element that
// is missing leaves its field empty, and of repeated elements the last wins.
struct MavenPOMProject {
  std::string XMLName;              // the root element's local name, "project"
  std::string Version;              // "version"
  std::string SourceCharset;        // "properties>project.build.sourceEncoding"
  std::string TestSourceDirectory;  // "build>testSourceDirectory"
  std::vector<MavenPOMDependency> Dependencies;  // "dependencies>dependency"

  friend bool operator==(const MavenPOMProject&, const MavenPOMProject&) = default;
};

// Reads the whole XML document from data. A document whose XML declaration
// names a character set other than UTF-8 is converted from that set first;
// an unknown set, a read failure, malformed XML and a root element other than
// "project" are errors (with no project).
[[nodiscard]] base::Result<MavenPOMProject> ParseMavenPOM(std::istream& data);

}  // namespace quillmark::parser
