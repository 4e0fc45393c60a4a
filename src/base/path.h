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

// Whether path is folder or lies below it, decided on the cleaned forms and
// element by element: "/a/bc" is not inside "/a/b", "/a/b/../c" is not inside
// "/a/b", and every absolute path is inside "/". A relative path is inside
// "." unless it leads out with "..". No link is resolved: callers that must
// see through links pass resolved paths.
[[nodiscard]] bool IsInside(std::string_view folder, std::string_view path);

}  // namespace quillmark::base
