// Fetching the libraries a Java project depends on into the cache directory:
// through Maven when the folder has a pom.xml, else from the folder's own
// list ".quillmark/dependencies" of other source folders, which are copied
// into the cache and compiled there.
#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"
#include "base/format.h"
#include "language/java/build/dependency/location.h"
#include "language/java/build/maven/maven.h"

namespace quillmark::language::java::build {

// An entry of a custom dependency list that names no folder that may be
// copied: the root, the home folder, or what is no existing folder.
inline const base::ErrorPtr ErrNotADependencyFolder = base::NewError("not a dependency folder");
// A copied dependency folder exceeds FetchOptions::MaxCopyBytes.
inline const base::ErrorPtr ErrDependencyFolderTooLarge = base::NewError("dependency folder is too large");

struct FetchOptions {
  // The time-out of each Maven run.
  base::Duration MavenTimeout = maven::DefaultRunTimeout;
  // The most bytes of regular files that one custom dependency folder may
  // copy into the cache.
  int64_t MaxCopyBytes = int64_t{1} << 30;
};

// Fetches the libraries of the folder dataPath into cachePath (both made
// absolute first). With <dataPath>/pom.xml: Maven (see maven.h). Else with
// <dataPath>/.quillmark/dependencies: every folder the list names, and
// recursively what their lists name, dependencies first, is copied to
// <cache>/quillmark/sources/<name>-<hash> and compiled with javac into
// <cache>/quillmark/binaries/<name>-<hash> (<name> the folder's last
// element, <hash> eight hexadecimal digits of the SHA-256 of its path, so
// two folders of one name keep apart). A project that is itself such a copy
// is neither copied nor compiled again. Without either file, and for a
// source folder unpacked into <cache>/maven (downloaded content, whose
// build description is never run): nothing.
// Err is set when the fetch as a whole fails (Maven fails, a list cannot be
// read, a cycle of lists); a library that cannot be had is a problem.
[[nodiscard]] dependency::FetchResult FetchDependencies(const std::string& dataPath, const std::string& cachePath,
                                                        const FetchOptions& options = {});

// The cache name of a custom dependency folder (a cleaned absolute path):
// its last element, "-" and a short hash of the whole path.
[[nodiscard]] std::string CustomDependencyCacheName(const std::string& folder);

// The folders a custom dependency list names: lines split at line feeds
// only (a carriage return stays in its line), empty lines skipped, relative
// lines joined with folder; every entry cleaned.
[[nodiscard]] std::vector<std::string> CustomDependencyEntries(const std::string& list, const std::string& folder);

}  // namespace quillmark::language::java::build
