// The declaration cache: translated libraries ("dependencies") kept in a
// process-wide table and in one file each in the cache directory, and loaded
// into scopes when a function is prepared.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "base/error.h"
#include "base/result.h"
#include "model/ast/package.h"

namespace quillmark::model {
struct ProjectConfiguration;
struct Symbol;
}  // namespace quillmark::model
namespace quillmark::model::ast {
class Scope;
}

namespace quillmark::language {

using DependencyPtr = std::shared_ptr<model::ast::Dependency>;
using Dependencies = std::map<std::string, DependencyPtr>;

// A record whose MetaData holds this key with the value
// kPackagesOnDemandValue stores each package as its own encoded bytes, and
// reading it decodes a package only when a lookup first reaches it.
inline constexpr const char* kPackagesMetaDataKey = "packages";
inline constexpr const char* kPackagesOnDemandValue = "on demand";

// The environment variable naming the folder of the stored standard-library
// caches, read when a cache file is missing from the cache directory.
inline constexpr const char* kDependencyCacheAlternativePathVariable =
    "QUILLMARK_DEPENDENCY_CACHE_DIRECTORY_ALTERNATIVE_PATH";

// "dependency-" + languageID + "-" + name with "/" and "\" as "@@" + ".gob".
[[nodiscard]] std::string DependencyFileName(const std::string& languageID, const std::string& dependencyName);

// The record of a dependency from memory, the cache file or the alternative
// folder (in this order). Records read from a file stay in memory for the
// process. A cache file that cannot be decoded is logged and counts as
// missing. Errors: ErrCachePathIsEmpty (internal) when not in memory and
// cachePath is empty; otherwise an internal error wrapping the failure of the
// cache directory, with that path as data.
[[nodiscard]] base::Result<DependencyPtr> Dependency(const std::string& cachePath, const std::string& languageID,
                                                     const std::string& dependencyName);

// Sets MetaData "name", keeps the record in memory and writes its cache file
// (folder 0750, file 0644) through a temporary file and a rename.
[[nodiscard]] base::ErrorPtr SaveDependency(const std::string& cachePath, const std::string& languageID,
                                            const std::string& dependencyName, const DependencyPtr& dependency);

// LoadDependenciesFromMap with the symbol's dependencies.
[[nodiscard]] base::Result<Dependencies> LoadDependencies(const model::ProjectConfiguration* config,
                                                          const std::string& cachePath, model::ast::Scope& scope,
                                                          const model::Symbol& symbol);

// Loads every named dependency and, recursively, what its packages name,
// each name once per call; adds their packages to the scope's dependency
// level (made from the innermost level when missing), dependencies first,
// then pushes a new global level. Nothing is done for an empty table. With
// the configuration's DoNotLoadStandardLibrary, "stdlib" is skipped.
[[nodiscard]] base::Result<Dependencies> LoadDependenciesFromMap(
    const model::ProjectConfiguration* config, const std::string& cachePath, model::ast::Scope& scope,
    const std::map<std::string, std::set<std::string>>& languageToDependencies);

// The binary form of a record and back (exposed for tests and tools).
[[nodiscard]] base::Result<std::string> EncodeDependency(const model::ast::Dependency& dependency);
[[nodiscard]] base::Result<DependencyPtr> DecodeDependency(const std::string& bytes);

}  // namespace quillmark::language
