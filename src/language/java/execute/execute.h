// Where the Java archives that generated tests run with are found, and the
// class path entries of the loaded dependency libraries.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "language/cache.h"

namespace quillmark::language::java::execute {

// Debian's folder of Java archives.
inline constexpr const char* DebianJavaFolder = "/usr/share/java";

// The folder of our Java archives: QUILLMARK_JAVA_JAR_PATH made absolute
// when that variable is set (also when empty: the working directory), else
// "/usr/share/java/". Read on every call, so it follows the variable once
// the installation sets it.
[[nodiscard]] std::string JavaJARPath();

// <JavaJARPath>/<fileName> when that file exists, else
// <debianFolder>/<debianName> when that exists (Debian's unversioned names),
// else the first.
[[nodiscard]] std::string LookUpJAR(const std::string& fileName, const std::string& debianName,
                                    const std::string& debianFolder = DebianJavaFolder);

[[nodiscard]] std::string ByteBuddyJARFilePath();
[[nodiscard]] std::string MockitoJARFilePath();
[[nodiscard]] std::string ObjenesisJARFilePath();
// Our own archives; only in JavaJARPath.
[[nodiscard]] std::string QuillmarkJARFilePath();
[[nodiscard]] std::string CoverageRunnerJARFilePath();

// The class path entries of loaded dependencies: <cachePath>/<binaryPath>
// of each one with the metadata "binaryPath", in the table's order; the
// standard library ("stdlib") is left out. A dependency without the metadata
// "name" fails with ErrMalformedData carrying its metadata.
[[nodiscard]] base::Result<std::vector<std::string>> ClassPathsFromDependencies(const std::string& cachePath,
                                                                                const Dependencies& dependencies);

}  // namespace quillmark::language::java::execute
