// The symbol environment of the program model: a stack of levels binding
// names to nodes, searched innermost first, with the call stack of the
// functions being visited.
//
// Levels are copy-on-write: Clone shares every level map with the clone and
// marks the levels shared; the first write to a shared level through either
// scope copies that level's maps for the writer. One level may be marked as
// the dependency level, where library packages are bound by AddDependency and
// their declarations are bound lazily, on the first lookup that needs them. A
// scope made with NewScopeWithOverloadedFunctions also indexes functions by
// unmangled name.
//
// What lazy loading binds does not live in any scope: every library package
// node has one process-wide, append-only table of its loaded declarations
// (keyed by qualified name, like a level), shared by every scope and clone
// that binds the package, never copied and guarded by its own lock. A fork
// therefore never copies library declarations, and a declaration loaded on
// one path is loaded for all. The dependency level itself keeps only what
// this scope binds there: the packages (an immutable map, extended by copy),
// direct bindings, and the names it unbound.
//
// A scope and the maps it shares are used by one thread at a time; clones may
// go to other threads, since no write ever reaches a map that is still shared
// and the library tables take their own locks.
// Misuse (popping a protected level, rebinding a bound name, ...) raises.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "model/ast/kinds.h"

namespace quillmark::model::ast {

class SymbolTable;
class TemporaryNames;

struct ScopeLevel {
  using EntryMap = std::map<std::string, NodePtr>;
  using OverloadMap = std::map<std::string, std::vector<FunctionPtr>>;

  // The level's own bindings; at the dependency level, those made directly
  // (not the packages of AddDependency, nor lazily loaded declarations).
  std::shared_ptr<EntryMap> Entries;
  // Present in every level of a scope that keeps the overload index.
  std::shared_ptr<OverloadMap> OverloadedFunctions;
  // The maps are shared with another scope; the first write copies them.
  bool IsShared = false;
  // Dependency level only: the packages bound by AddDependency, by path.
  // Never changed in place (binding more packages replaces it by an extended
  // copy), so it is shared by clones and stays shared on their writes.
  std::shared_ptr<const EntryMap> Packages;
  // Dependency level only: names unbound here that Packages or the library
  // tables still hold.
  std::shared_ptr<std::set<std::string>> Hidden;

  // A private copy of the level's maps (absent maps stay absent; Packages
  // stays shared).
  [[nodiscard]] ScopeLevel Clone() const;
};

// The outcome of a function lookup.
struct FunctionLookup {
  ExpressionPtr receiver;
  FunctionPtr function;
  std::shared_ptr<TypeGenericInstance> effectiveReceiverType;
  ErrorPtr err;
};

class Scope {
 public:
  std::vector<ScopeLevel> Scopes;
  std::vector<FunctionPtr> Stack;

  Scope(Scope&&) = default;
  Scope& operator=(Scope&&) = default;
  // Copies would share maps without marking them; use Clone.
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  // --- Levels and marks ---
  void Push();
  // Removes the innermost level; refuses the last, the global and the
  // dependency level.
  void Pop();
  [[nodiscard]] int CurrentScopeLevel() const { return static_cast<int>(Scopes.size()); }
  // Removes levels until `level` remain (a count saved with CurrentScopeLevel).
  void PopToScopeLevel(int level);
  // Pushes a level, runs fn and pops the level on every way out.
  [[nodiscard]] ErrorPtr Scoped(const std::function<ErrorPtr()>& fn);
  void MarkGlobal();
  void UnmarkGlobal();
  void MarkDependency();
  [[nodiscard]] bool HasDependencyLevel() const { return dependencyIndex_ >= 0; }
  [[nodiscard]] int GlobalIndex() const { return globalIndex_; }
  [[nodiscard]] int DependencyIndex() const { return dependencyIndex_; }
  // A scope sharing every level (copy-on-write) and a copy of the call stack.
  [[nodiscard]] Scope Clone();
  // Whether this scope keeps the overload index.
  [[nodiscard]] bool KeepsOverloads() const;

  // --- Binding ---
  void Add(const std::string& name, const NodePtr& node);
  void AddIfNotExists(const std::string& name, const NodePtr& node);
  void AddGlobal(const std::string& name, const NodePtr& node);
  void AddGlobalIfNotExists(const std::string& name, const NodePtr& node);
  // Binds a declaration and, for composed ones, its members (non-static
  // variables are skipped).
  void AddDeclaration(const DeclarationPtr& d);
  // Binds every package of ds and their declarations in the innermost level.
  void AddDeclarations(const SymbolTable& ds);
  // Binds the packages of ds in the dependency level; their declarations are
  // bound lazily.
  void AddDependency(const SymbolTable& ds);
  // Rebinds name in the innermost level that binds it; raises when unbound.
  void Set(const std::string& name, const NodePtr& node);
  // Binds or rebinds name in one given level (copy-on-write), whatever that
  // level held under it; raises for a level index outside the scope.
  void SetInLevel(int levelIndex, const std::string& name, const NodePtr& node);
  void UnsafeRemoveLocal(const std::string& name);
  void UnsafeRemoveGlobalIfExists(const std::string& name);

  // --- Lookup ---
  [[nodiscard]] NodePtr Get(const std::string& name);
  [[nodiscard]] std::pair<NodePtr, int> GetWithScope(const std::string& name);
  [[nodiscard]] NodePtr GetLocal(const std::string& name);
  // The binding in one level, with lazy loading at the dependency level.
  [[nodiscard]] NodePtr GetFromLevel(const std::string& name, int levelIndex);
  [[nodiscard]] base::Result<TypePtr> GetType(const std::string& name);

  // --- Function lookup ---
  // The callee of a call's function expression (an identifier, a function or
  // a selection on a value), with the receiver expression and, for methods of
  // generic types, the effective receiver type. GetFunction leaves the latter
  // out. Lookup failures are returned; an unbound plain name is no error.
  [[nodiscard]] FunctionLookup GetFunction(const ExpressionPtr& e);
  [[nodiscard]] FunctionLookup GetFunctionWithEffectiveReceiver(const ExpressionPtr& e);
  // A function or method by receiver type (null: a plain function) and name;
  // methods are searched in the type, then depth-first along Inherits, then
  // (for classes) Implements. No function and no error when nothing is found.
  [[nodiscard]] FunctionLookup GetFunctionByName(const TypePtr& receiver, const std::string& name);
  // The overloads of an unmangled qualified name, from the innermost level
  // that lists any (loading the declaring type at the dependency level). The
  // list is returned by reference, valid until the next write to the scope.
  // Raises when the scope does not keep the overload index.
  [[nodiscard]] const std::vector<FunctionPtr>& GetFunctionsWithoutMangling(const std::string& name);
  // The overload set of a function, or of a method including those of its
  // ancestors (breadth-first) and, for classes, of its own interfaces; an
  // override hides the overridden function of the same signature.
  [[nodiscard]] base::Result<std::vector<FunctionPtr>> GetFunctionsByNameWithoutMangling(const TypePtr& receiver,
                                                                                       const std::string& name);

  // --- Call stack ---
  // Pushes f on the call stack, then a level.
  void Call(const FunctionPtr& f);
  // Pops the innermost level, then the top of the call stack.
  void Return();
  // The top of the call stack; ErrEmptyStack when empty.
  [[nodiscard]] base::Result<FunctionPtr> Function() const;

 private:
  friend Scope NewScope();
  friend Scope NewScopeWithOverloadedFunctions();
  friend class TemporaryNames;
  Scope() = default;

  [[nodiscard]] ScopeLevel NewScopeLevel() const;
  void CheckLevel(int levelIndex) const;
  // Copy-on-write of one level before a write.
  ScopeLevel& Writable(int levelIndex);
  void addToLevel(int levelIndex, const std::string& name, const NodePtr& node, bool doNotPanicIfExists);
  // Whether a level binds name, without lazy loading.
  [[nodiscard]] bool boundInLevel(int levelIndex, const std::string& name) const;
  // The dependency level's answer past its own Entries; load: whether lazy
  // loading may bind declarations.
  [[nodiscard]] NodePtr getFromDependencyLevel(const std::string& name, bool load) const;
  void addPackagesToDependencyLevel(const SymbolTable& ds);
  // The library overload list of an unmangled name at the dependency level.
  [[nodiscard]] std::shared_ptr<const std::vector<FunctionPtr>> dependencyOverloads(const std::string& name) const;
  void addDeclarationToLevel(int levelIndex, const DeclarationPtr& d);
  void addDeclarationsToLevel(int levelIndex, const SymbolTable& ds);
  void removeFromLevel(int levelIndex, const std::string& name, bool panicIfNotExists);
  void clearLevel(ScopeLevel& level);
  void cacheDeclaration(const std::string& name, int levelIndex) { (void)GetFromLevel(name, levelIndex); }
  FunctionLookup getFunctionByNameFromType(const TypePtr& type, const std::string& name);

  // Keeps the library overload lists handed out by GetFunctionsWithoutMangling
  // alive while the library tables move on.
  std::map<std::string, std::shared_ptr<const std::vector<FunctionPtr>>> overloadSnapshots_;
  // Every temporary name "_quillmarkT<k>" with k below this floor is bound
  // (see temporary.h); lowered whenever such a name may have been unbound.
  uint64_t temporaryFloor_ = 0;
  void lowerTemporaryFloor(const std::string& name);
  int globalIndex_ = 0;
  int dependencyIndex_ = -1;
};

// For tests and diagnostics: how many names the process-wide table of a
// library package binds, and whether it binds name (neither loads anything).
[[nodiscard]] size_t LibraryDeclarationsBound(const std::shared_ptr<Package>& package);
[[nodiscard]] bool LibraryDeclarationBound(const std::shared_ptr<Package>& package, const std::string& name);

// One level, no overload index, the outermost level global.
[[nodiscard]] Scope NewScope();
// The same, keeping the overload index of functions.
[[nodiscard]] Scope NewScopeWithOverloadedFunctions();

}  // namespace quillmark::model::ast
