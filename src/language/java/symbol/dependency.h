// The scope of the libraries a Java source tree is translated against: the
// standard library from the declaration cache and, later, fetched libraries.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "model/ast/package.h"
#include "model/ast/scope.h"

namespace quillmark::language::java::symbol {

namespace mast = quillmark::model::ast;

// The name under which the Java standard library is cached.
inline constexpr const char* StandardLibraryDependencyName = "stdlib";

struct dependencyScope {
  // One level that is both the global and the dependency level, grouping
  // overloaded functions; the translation pushes its own levels on top.
  std::shared_ptr<mast::Scope> Scope;
  // The loaded libraries in loading order.
  std::vector<std::shared_ptr<mast::Dependency>> Dependencies;

  // A copy whose scope shares the levels until one side writes, with a new
  // list of the same libraries.
  [[nodiscard]] dependencyScope Clone() const;
  // Binds the library's packages on the dependency level and appends it.
  // Raises without a dependency level.
  void addDependency(const std::shared_ptr<mast::Dependency>& dependency);
};

[[nodiscard]] dependencyScope newDependencyScope();

struct loadDependenciesResult {
  dependencyScope scope;
  std::vector<base::ErrorPtr> problems;
  base::ErrorPtr err;
};

// A new dependency scope with the standard library from the declaration
// cache when asked (its failure ends the loading). Fetching libraries is not
// available yet: asking for it gives one problem and the scope without them.
[[nodiscard]] loadDependenciesResult loadDependencies(const std::string& cachePath, const std::string& dataPath,
                                                      bool loadStandardLibrary, bool fetchDependencies);

}  // namespace quillmark::language::java::symbol
