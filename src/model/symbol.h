// Function symbols (one analysable function with what exploring it needs)
// and the dependency order of the types a function uses.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/json_writer.h"
#include "base/result.h"
#include "model/ast/kinds.h"
#include "model/ast/location/coverage.h"
#include "model/ast/package.h"
#include "model/ast/scope.h"
#include "model/metrics/symbol.h"
#include "model/project.h"

namespace quillmark::model {

// Types and the identifiers of the types each depends on. Keyed by the type
// node; iteration never decides an order (the sort orders every layer).
using TypeDependencyMap = std::map<ast::TypePtr, std::set<std::string>>;

struct Symbol : public base::Printable {
  uint64_t ProjectID = 0;
  uint64_t ID = 0;
  std::shared_ptr<ProjectFile> File;
  // The function; the symbol's name is its qualified name.
  ast::FunctionPtr Function;
  std::shared_ptr<ast::location::Function> CoverageStructure;
  std::optional<ast::SymbolTable> Packages;
  ast::NodeList<ast::Variable> GlobalUsages;
  std::optional<std::set<std::string>> LinkedFiles;
  std::shared_ptr<metrics::Symbol> Metrics;

  // The function's name, "" without a function.
  [[nodiscard]] std::string Name() const;
  // A new scope with one level filled by FillScope.
  [[nodiscard]] base::Result<ast::Scope> Scope() const;
  // Binds every declaration of Packages and every global usage's name (to
  // its declared type) in the scope's innermost level. A name the level
  // already holds gives ErrMalformedData (internal, with the name) and binds
  // nothing further; callers fill a freshly pushed level.
  [[nodiscard]] base::ErrorPtr FillScope(ast::Scope& scope) const;
  // Verifies the function (every node, in walk order), the coverage
  // structure, the packages and the global usages against scope, or against
  // Scope() when scope is null. The first error.
  [[nodiscard]] base::ErrorPtr Verify(ast::Scope* scope) const;
  // Adds a declaration to Packages under its qualified name.
  void AddDeclaration(const std::string& fqn, const ast::DeclarationPtr& d);
  // The dependency names of all packages, per language.
  [[nodiscard]] std::map<std::string, std::set<std::string>> Dependencies() const;
  // Every user-defined and string type the package initialisers and the
  // function use, dependencies first.
  [[nodiscard]] base::Result<std::vector<ast::TypePtr>> SortedTypeDeclarations(ast::Scope& scope) const;

  // By File (Path), then the function's name.
  [[nodiscard]] static int Compare(const Symbol* a, const Symbol* b);
  // Nine members in ascending name order.
  void WriteJson(base::JsonWriter& w) const;
  // Reads a JSON object (every member present replaces its field) or null
  // (every field cleared). The first error, unchanged.
  [[nodiscard]] base::ErrorPtr UnmarshalJSON(std::string_view data);
  [[nodiscard]] base::PrettyValue ToPretty() const override;
};

using SymbolByOrder = ByOrder<Symbol>;

// One type and everything it needs, with their dependency sets.
[[nodiscard]] base::Result<TypeDependencyMap> TypeDependencies(ast::Scope& scope, const ast::TypePtr& type);
// A layered topological order of the map (emptied): each layer holds the
// types whose dependencies are all placed, sorted by node order. A cycle
// gives ErrUnsupportedCyclicTypeDependency as an internal error.
[[nodiscard]] base::Result<std::vector<ast::TypePtr>> SortedTypeDeclarationsByDependencyGraph(
    ast::Scope& scope, TypeDependencyMap& dependsOn);

}  // namespace quillmark::model
