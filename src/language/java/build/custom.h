// The custom way of fetching: the folders of ".quillmark/dependencies" lists,
// copied into the cache and compiled with javac.
#pragma once

#include <string>

#include "language/java/build/build.h"

namespace quillmark::language::java::build {

// The custom way for the folder dataPath; both paths cleaned and absolute.
[[nodiscard]] dependency::FetchResult customDependencies(const std::string& dataPath, const std::string& cachePath,
                                                         const FetchOptions& options);

}  // namespace quillmark::language::java::build
