// Lexical cleaning of slash-separated paths, as Go's path.Clean does it. The
// file paths of the workspace and the paths of "file" URIs both go through it.
#pragma once

#include <string>
#include <string_view>

namespace quillmark::base {

// One "/" between elements, no "." elements, ".." elements resolved against
// the elements before them (at the root they are dropped, in a relative path
// the leading ones stay); "" becomes ".".
[[nodiscard]] std::string CleanPath(std::string_view path);

}  // namespace quillmark::base
