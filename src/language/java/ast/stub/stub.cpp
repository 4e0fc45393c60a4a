// Writing library stub sources into the folder tree of their packages.
#include "language/java/ast/stub/stub.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/file.h"
#include "base/pretty.h"
#include "language/java/ast/dump.h"
#include "language/java/ast/printer.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::ast::stub {

using base::ErrorPtr;
using model::errors::NewInternalError;

namespace {

// Derives the target path from the unit itself: its single type gives the file name and its
// package name the folders. The unit is checked before the file system is touched, so a rejected
// one leaves the disk as it was. The path grows through appendPart, which leaves it ending in '/',
// so the next folder or the file name can be appended directly. The writing itself is left to
// WriteToFile.
void appendPart(std::string& path, std::string_view part) {
  path += part;
  if (path.empty() || path.back() != '/') path += '/';
}

}  // namespace

ErrorPtr WriteStubToPathIfNotExists(const std::string& rootPath, const std::shared_ptr<CompilationUnit>& d,
                                    std::string_view headerComment) {
  if (d == nullptr) return NewInternalError(model::errors::ErrArgumentIsNil);
  if (d->Types.size() != 1) {
    std::string types;
    for (const auto& t : d->Types) types += t != nullptr ? Dump(*t) : std::string("<nil>\n");
    return NewInternalError(ErrNotExactlyOneType, base::MakeData(base::PrettyValue::String(types)));
  }
  const auto& type = d->Types.front();
  std::string name;
  if (auto* c = As<ClassOrInterfaceDeclaration>(type.get()); c != nullptr && c->Name != nullptr) {
    name = c->Name->Identifier;
  } else if (auto* e = As<EnumDeclaration>(type.get()); e != nullptr && e->Name != nullptr) {
    name = e->Name->Identifier;
  } else {
    return NewInternalError(model::errors::ErrUnsupportedType,
                            base::MakeData(base::PrettyValue::String(type != nullptr ? Dump(*type) : "<nil>")));
  }

  std::string path;
  if (d->PackageDeclaration != nullptr && d->PackageDeclaration->Name != nullptr) {
    // An empty root is skipped because appendPart would turn it into "/" and make the path
    // absolute.
    if (!rootPath.empty()) appendPart(path, rootPath);
    std::vector<std::string_view> parts;
    // Qualifier leads from the last segment back to the first: package a.b is collected as b, a,
    // and the reverse walk below yields a/b/.
    for (const Name* n = d->PackageDeclaration->Name.get(); n != nullptr; n = n->Qualifier.get()) {
      parts.push_back(n->Identifier);
    }
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) appendPart(path, *it);
  } else {
    path = rootPath + "/";
  }
  path += name + ".java";

  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return nullptr;
  // Only ENOENT means the path is free; a folder that cannot be searched, for example, is returned
  // as an error instead of being taken for a missing file.
  if (errno != ENOENT) {
    return base::PathError("stat", path, errno);
  }
  return WriteToFile(d, path, headerComment);
}

}  // namespace quillmark::language::java::ast::stub
