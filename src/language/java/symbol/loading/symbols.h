// Loading a Java source tree: its dependencies, its build description, the
// parse of its sources and the five translation phases over every package,
// file and declaration.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "language/adapter.h"
#include "language/java/symbol/loading/dependency.h"
#include "language/java/symbol/transpiler.h"
#include "model/analyze.h"
#include "model/ast/package.h"

namespace quillmark::language::java::symbol {

// A filtered path that is absolute or leads out of the source root.
inline const base::ErrorPtr ErrFilteredPathOutsideSourceRoot = base::NewError(
    "filtered path is not inside the source root");

// The analysable function symbols of every Java file of the project at
// dataPath, its translated packages, the file of every declaration and every
// problem met. Empty results for an empty dataPath or no project.
[[nodiscard]] SymbolsAndPackagesResult Symbols(const std::string& cachePath, const std::string& dataPath,
                                               const std::shared_ptr<model::AnalyzeProject>& project,
                                               bool collectSymbols, const translationHandlers& handlers = {});

struct initDependenciesResult {
  dependencyScope scope;
  std::vector<ErrorPtr> problems;
  ErrorPtr err;
};

// Reads the project's settings file (a missing one counts as none) and loads
// the standard library (unless switched off) and, when asked, the fetched
// libraries.
[[nodiscard]] initDependenciesResult initDependencies(const std::string& cachePath, const std::string& dataPath,
                                                      const std::shared_ptr<model::AnalyzeProject>& project,
                                                      const translationHandlers& handlers = {});

// The whole translation of the tree at dataPath against the given libraries.
[[nodiscard]] SymbolsAndPackagesResult symbolsWithDependencies(const std::string& cachePath,
                                                               dependencyScope* dependencies,
                                                               const std::string& dataPath,
                                                               const std::shared_ptr<model::AnalyzeProject>& project,
                                                               bool collectSymbols,
                                                               const translationHandlers& handlers = {});

struct signaturesResult {
  mast::SymbolTable packages;
  std::unique_ptr<transpiler> translator;
  std::vector<ErrorPtr> problems;
  ErrorPtr err;
};

// The parse step and phases 1 to 3 only (for writing stubs: with stubbing,
// nothing counts as tainted).
[[nodiscard]] signaturesResult signaturesWithDependencies(const std::string& cachePath, dependencyScope* dependencies,
                                                          const std::string& dataPath,
                                                          const std::shared_ptr<model::AnalyzeProject>& project,
                                                          bool isStubbing, const translationHandlers& handlers = {});

// A translator for the tree at dataPath whose scope is the dependency
// scope's own scope (not a copy), knowing every package of the libraries.
[[nodiscard]] base::Result<std::unique_ptr<transpiler>> newTranspilerFromDataPath(
    const std::string& cachePath, dependencyScope* dependencies, const std::string& dataPath,
    const std::shared_ptr<model::AnalyzeProject>& project, const translationHandlers& handlers = {});

// Takes the tests path, the test file location and the source charset from
// dataPath's "pom.xml" into the project's configuration; nothing without
// that file.
[[nodiscard]] ErrorPtr parseProjectConfiguration(const std::string& dataPath,
                                                 const std::shared_ptr<model::AnalyzeProject>& project);

// The package of a source file (slash form) from its "package" line; "" when
// it has none.
[[nodiscard]] base::Result<std::string> PackageOfFile(const std::string& dataPath, const std::string& file);

// Fails with ErrAbstractMethodIsNotImplemented for a class that leaves an
// abstract method without implementation: the first one of its own in
// declaration order, then of the inherited ones. A method whose simple name
// the class or one of its supertypes lost in translation (`removed`: simple
// names by type name) counts as implemented: the code has it, the model not.
// `missing`, when given, receives the simple name of the method reported.
[[nodiscard]] ErrorPtr verifyTypeStruct(mast::Scope& scope, const mast::TypeStructPtr& type,
                                        const std::map<std::string, std::set<std::string>>& removed = {},
                                        std::string* missing = nullptr);

// Whether the struct type is an enum's companion: no interface, and its one
// inherited type is java/lang/Enum, directly or behind a pointer.
[[nodiscard]] bool isEnumCompanion(const mast::TypeStruct& type);

}  // namespace quillmark::language::java::symbol
