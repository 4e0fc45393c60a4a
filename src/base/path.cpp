/*
 * Cleans slash-separated paths by their text alone and decides whether one lies inside another.
 * The containment test cleans both sides first, so it compares normal forms without doubled or
 * trailing slashes.
 */
#include "base/path.h"

#include <vector>

namespace quillmark::base {

std::string CleanPath(std::string_view path) {
  if (path.empty()) return ".";
  const bool rooted = path[0] == '/';
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view part = path.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." removes the element before it unless that is itself a kept "..": "a/../../b" drops
      // "a", keeps the second ".." and gives "../b".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
      }
      continue;
    }
    parts.push_back(part);
  }
  std::string out = rooted ? "/" : "";
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) out += '/';
    out += parts[k];
  }
  return out.empty() ? "." : out;
}

bool IsInside(std::string_view folder, std::string_view path) {
  const std::string f = CleanPath(folder);
  const std::string p = CleanPath(path);
  if (p == f) return true;
  if (f == "/") return p.starts_with('/');
  if (f == ".") return !p.starts_with('/') && p != ".." && !p.starts_with("../");
  // The '/' after the prefix keeps "/a/bc" out of "/a/b".
  return p.size() > f.size() && p.starts_with(f) && p[f.size()] == '/';
}

}  // namespace quillmark::base
