// Look-ups in a loaded package's tables and files.
#include "language/golang/ast/package.h"

#include <algorithm>
#include <string>

#include "base/error.h"

namespace quillmark::language::golang::ast {

LineColumn SourceFile::Position(Offset offset) const {
  if (offset < 0 || offset > size || line_starts.empty()) return {};
  auto it = std::upper_bound(line_starts.begin(), line_starts.end(), offset);
  auto line = static_cast<int>(it - line_starts.begin());  // >= 1: line_starts[0] is 0
  return {line, static_cast<int>(offset - line_starts[line - 1]) + 1};
}

const Type* Package::TypeOf(Id id) const {
  if (id == NoId) return nullptr;
  if (id < 0 || static_cast<std::size_t>(id) >= types.size()) {
    base::Raise("type id " + std::to_string(id) + " outside the table of package " + path);
  }
  return &types[static_cast<std::size_t>(id)];
}

const Object* Package::ObjectOf(Id id) const {
  if (id == NoId) return nullptr;
  if (id < 0 || static_cast<std::size_t>(id) >= objects.size()) {
    base::Raise("object id " + std::to_string(id) + " outside the table of package " + path);
  }
  return &objects[static_cast<std::size_t>(id)];
}

const Type* Package::Underlying(Id id) const {
  const Type* t = TypeOf(id);
  // A named type's underlying type is never named, but a malformed table could
  // loop; the table size bounds the walk.
  for (std::size_t steps = 0; t != nullptr && t->kind == Type::Kind::Named; ++steps) {
    if (steps > types.size()) base::Raise("cycle of named types in package " + path);
    t = TypeOf(t->underlying);
  }
  return t;
}

}  // namespace quillmark::language::golang::ast
