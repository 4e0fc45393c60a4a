// Symbol tables (packages by import path) and the dependency record that a
// declaration cache holds.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "model/ast/kinds.h"

namespace quillmark::model::ast {

using ImportPath = std::string;
using PackagePtr = std::shared_ptr<Package>;

// Packages by import path, in ascending byte order of their paths.
class SymbolTable : public std::map<ImportPath, PackagePtr> {
 public:
  // The package stored under path; a new empty package with that Path when
  // the key is absent (or holds no package).
  PackagePtr CreatePackageIfNotExists(const ImportPath& path);
  // Files d, whose qualified name is fqn, into its package and enclosing
  // types. Raises CompoundError(ErrUnknownType / ErrUnknownNode) for a missing
  // or unusable container, and the container's error for a refused member.
  void AddDeclaration(const std::string& fqn, const DeclarationPtr& d);
  // Verify of every package; the first error.
  [[nodiscard]] ErrorPtr Verify(Scope& scope) const;
};

[[nodiscard]] inline SymbolTable NewSymbolTable() { return {}; }

// The translated packages of one library.
struct Dependency {
  SymbolTable Packages;
  std::map<std::string, std::string> MetaData;
};

[[nodiscard]] inline Dependency NewDependency() { return {}; }

// A package read from a declaration cache whose contents are decoded on first
// need: until then pkg holds its Path alone, and `fill` gives it its
// declarations, dependencies and files (once, whichever thread asks first).
void DeferPackage(const PackagePtr& pkg, std::function<void(Package&)> fill);
// Fills pkg if it is deferred; nothing for any other package. Every reader
// of a library package's contents calls it first.
void LoadDeferredPackage(const Package& pkg);

}  // namespace quillmark::model::ast
