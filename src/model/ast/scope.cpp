// Scope levels, copy-on-write, binding, lazy loading of dependency packages
// and the call stack.
#include "model/ast/scope.h"

#include "base/format.h"
#include "model/ast/names.h"
#include "model/ast/package.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

ScopeLevel ScopeLevel::Clone() const {
  ScopeLevel out;
  out.Entries = Entries ? std::make_shared<EntryMap>(*Entries) : std::make_shared<EntryMap>();
  if (OverloadedFunctions) out.OverloadedFunctions = std::make_shared<OverloadMap>(*OverloadedFunctions);
  if (exploredDeclarationsIndices) {
    out.exploredDeclarationsIndices = std::make_shared<ExploredMap>(*exploredDeclarationsIndices);
  }
  out.IsShared = false;
  return out;
}

Scope NewScope() {
  Scope s;
  ScopeLevel level;
  level.Entries = std::make_shared<ScopeLevel::EntryMap>();
  s.Scopes.push_back(std::move(level));
  return s;
}

Scope NewScopeWithOverloadedFunctions() {
  Scope s = NewScope();
  s.Scopes[0].OverloadedFunctions = std::make_shared<ScopeLevel::OverloadMap>();
  return s;
}

bool Scope::KeepsOverloads() const { return !Scopes.empty() && Scopes[0].OverloadedFunctions != nullptr; }

ScopeLevel Scope::NewScopeLevel() const {
  ScopeLevel level;
  level.Entries = std::make_shared<ScopeLevel::EntryMap>();
  if (KeepsOverloads()) level.OverloadedFunctions = std::make_shared<ScopeLevel::OverloadMap>();
  return level;
}

void Scope::CheckLevel(int levelIndex) const {
  if (levelIndex < 0 || levelIndex >= CurrentScopeLevel()) {
    base::Raise(base::Format("scope level %d does not exist", levelIndex));
  }
}

ScopeLevel& Scope::Writable(int levelIndex) {
  CheckLevel(levelIndex);
  ScopeLevel& level = Scopes[static_cast<size_t>(levelIndex)];
  if (level.IsShared) level = level.Clone();
  return level;
}

void Scope::clearLevel(ScopeLevel& level) {
  level.Entries.reset();
  level.OverloadedFunctions.reset();
  level.exploredDeclarationsIndices.reset();
  level.IsShared = false;
}

// --- Levels and marks ------------------------------------------------------------

void Scope::Push() { Scopes.push_back(NewScopeLevel()); }

void Scope::Pop() {
  int n = CurrentScopeLevel();
  if (n <= 1) base::Raise("cannot remove last scope level");
  if (n - 1 == globalIndex_) base::Raise("cannot remove the global scope level");
  if (n - 1 == dependencyIndex_) base::Raise("cannot remove the dependency scope level");
  clearLevel(Scopes.back());
  Scopes.pop_back();
}

void Scope::PopToScopeLevel(int level) {
  int n = CurrentScopeLevel();
  if (level == n) return;
  if (level <= 0) base::Raise("cannot remove all scope levels");
  if (level <= globalIndex_) base::Raise("cannot remove the global scope level");
  if (level <= dependencyIndex_) base::Raise("cannot remove the dependency scope level");
  // A count above the current one has nothing to remove.
  while (CurrentScopeLevel() > level) {
    clearLevel(Scopes.back());
    Scopes.pop_back();
  }
}

ErrorPtr Scope::Scoped(const std::function<ErrorPtr()>& fn) {
  Push();
  ErrorPtr err;
  try {
    err = fn();
  } catch (...) {
    // Restore the level count also when fn raised; a refused pop must not
    // replace the failure that is on its way out.
    try {
      Pop();
    } catch (...) {
    }
    throw;
  }
  Pop();
  return err;
}

void Scope::MarkGlobal() { globalIndex_ = CurrentScopeLevel() - 1; }
void Scope::UnmarkGlobal() { globalIndex_ = -1; }

void Scope::MarkDependency() {
  int innermost = CurrentScopeLevel() - 1;
  if (dependencyIndex_ == innermost) return;
  if (dependencyIndex_ >= 0) base::Raise("dependency scope level already set");
  ScopeLevel& level = Writable(innermost);
  level.exploredDeclarationsIndices = std::make_shared<ScopeLevel::ExploredMap>();
  dependencyIndex_ = innermost;
}

Scope Scope::Clone() {
  for (auto& level : Scopes) level.IsShared = true;
  Scope out;
  out.Scopes = Scopes;
  out.Stack = Stack;
  out.globalIndex_ = globalIndex_;
  out.dependencyIndex_ = dependencyIndex_;
  return out;
}

// --- Binding ---------------------------------------------------------------------

void Scope::addToLevel(int levelIndex, const std::string& name, const NodePtr& node, bool doNotPanicIfExists) {
  CheckLevel(levelIndex);
  const ScopeLevel& current = Scopes[static_cast<size_t>(levelIndex)];
  if (current.Entries->count(name) != 0) {
    if (doNotPanicIfExists) return;
    if (levelIndex == globalIndex_) {
      base::Raise(base::NewError(base::Format("node %q already defined in global scope level", name)));
    }
    base::Raise(base::NewError(base::Format("node %q already defined in current scope level", name)));
  }
  if (node != nullptr && KindHasRole(node->KindId(), RoleType)) {
    const Node* t = node.get();
    if (t->KindId() == NodeKind::TypePointer) t = dynamic_cast<const TypePointer&>(*t).Type.get();
    if (t != nullptr && t->KindId() == NodeKind::TypeReference &&
        dynamic_cast<const TypeReference&>(*t).Name == name) {
      base::Raise(errors::ErrSelfReferentialTypeReference);
    }
  }
  ScopeLevel& level = Writable(levelIndex);
  if (level.OverloadedFunctions != nullptr && KeepsOverloads() && node != nullptr &&
      node->KindId() == NodeKind::Function) {
    (*level.OverloadedFunctions)[SplitMangledName(name)].push_back(std::dynamic_pointer_cast<ast::Function>(node));
  }
  (*level.Entries)[name] = node;
}

void Scope::Add(const std::string& name, const NodePtr& node) { addToLevel(CurrentScopeLevel() - 1, name, node, false); }
void Scope::AddIfNotExists(const std::string& name, const NodePtr& node) {
  addToLevel(CurrentScopeLevel() - 1, name, node, true);
}
void Scope::AddGlobal(const std::string& name, const NodePtr& node) {
  if (globalIndex_ < 0) base::Raise("global scope level is not marked");
  addToLevel(globalIndex_, name, node, false);
}
void Scope::AddGlobalIfNotExists(const std::string& name, const NodePtr& node) {
  if (globalIndex_ < 0) base::Raise("global scope level is not marked");
  addToLevel(globalIndex_, name, node, true);
}

void Scope::addDeclarationToLevel(int levelIndex, const DeclarationPtr& d) {
  if (d == nullptr) return;
  if (d->KindId() == NodeKind::Variable && !dynamic_cast<const Variable&>(*d).IsStatic()) return;
  addToLevel(levelIndex, d->DeclarationName(), d, false);
  if (auto composed = std::dynamic_pointer_cast<DeclarationComposed>(d)) {
    composed->IterateDeclarations([&](const DeclarationPtr& m) { addDeclarationToLevel(levelIndex, m); });
  }
}

void Scope::addDeclarationsToLevel(int levelIndex, const SymbolTable& ds) {
  for (const auto& [path, pkg] : ds) {
    if (pkg == nullptr) continue;
    if (!pkg->Path.empty()) addToLevel(levelIndex, pkg->Path, pkg, false);
    if (levelIndex == dependencyIndex_ && !pkg->Path.empty()) continue;
    for (const auto& d : pkg->Declarations) addDeclarationToLevel(levelIndex, d);
  }
}

void Scope::AddDeclaration(const DeclarationPtr& d) { addDeclarationToLevel(CurrentScopeLevel() - 1, d); }
void Scope::AddDeclarations(const SymbolTable& ds) { addDeclarationsToLevel(CurrentScopeLevel() - 1, ds); }
void Scope::AddDependency(const SymbolTable& ds) {
  if (dependencyIndex_ < 0) base::Raise("cannot add dependency as there is no dependency scope level");
  addDeclarationsToLevel(dependencyIndex_, ds);
}

void Scope::Set(const std::string& name, const NodePtr& node) {
  for (int i = CurrentScopeLevel() - 1; i >= 0; --i) {
    if (Scopes[static_cast<size_t>(i)].Entries->count(name) != 0) {
      (*Writable(i).Entries)[name] = node;
      return;
    }
  }
  base::Raise(base::NewError(base::Format("node %q not found", name)));
}

void Scope::removeFromLevel(int levelIndex, const std::string& name, bool panicIfNotExists) {
  CheckLevel(levelIndex);
  if (Scopes[static_cast<size_t>(levelIndex)].Entries->count(name) == 0) {
    if (!panicIfNotExists) return;
    if (levelIndex == globalIndex_) {
      base::Raise(base::NewError(base::Format("node %q does not exist in global scope level", name)));
    }
    base::Raise(base::NewError(base::Format("node %q does not in current scope level", name)));
  }
  Writable(levelIndex).Entries->erase(name);
}

void Scope::UnsafeRemoveLocal(const std::string& name) { removeFromLevel(CurrentScopeLevel() - 1, name, true); }
void Scope::UnsafeRemoveGlobalIfExists(const std::string& name) {
  if (globalIndex_ < 0) base::Raise("global scope level is not marked");
  removeFromLevel(globalIndex_, name, false);
}

// --- Lookup ----------------------------------------------------------------------

NodePtr Scope::GetFromLevel(const std::string& name, int levelIndex) {
  CheckLevel(levelIndex);
  {
    const auto& entries = *Scopes[static_cast<size_t>(levelIndex)].Entries;
    if (auto it = entries.find(name); it != entries.end()) return it->second;
  }
  if (levelIndex != dependencyIndex_) return nullptr;

  auto answer = [&]() -> NodePtr {
    const auto& entries = *Scopes[static_cast<size_t>(levelIndex)].Entries;
    auto it = entries.find(name);
    return it == entries.end() ? nullptr : it->second;
  };
  auto [packagePath, topLevel] = SymbolPackageAndRootClassName(name);
  if (packagePath.empty()) return answer();
  NodePtr bound;
  {
    const auto& entries = *Scopes[static_cast<size_t>(levelIndex)].Entries;
    auto it = entries.find(packagePath);
    if (it == entries.end()) return nullptr;
    bound = it->second;
  }
  auto pkg = std::dynamic_pointer_cast<Package>(bound);
  if (pkg == nullptr) return nullptr;
  std::string root = packagePath + "/" + topLevel;
  {
    const ScopeLevel& level = Scopes[static_cast<size_t>(levelIndex)];
    if (level.exploredDeclarationsIndices != nullptr && level.exploredDeclarationsIndices->count(root) != 0) {
      return nullptr;
    }
  }
  // Progress is recorded through Writable so that a level still shared with a
  // clone is copied first: clones on other threads never see this write.
  auto recordExplored = [&](const std::string& key, int64_t value) {
    ScopeLevel& level = Writable(levelIndex);
    if (level.exploredDeclarationsIndices == nullptr) {
      level.exploredDeclarationsIndices = std::make_shared<ScopeLevel::ExploredMap>();
    }
    (*level.exploredDeclarationsIndices)[key] = value;
  };
  auto bindMembers = [&](const DeclarationPtr& d) {
    if (auto composed = std::dynamic_pointer_cast<DeclarationComposed>(d)) {
      composed->IterateDeclarations([&](const DeclarationPtr& m) { addDeclarationToLevel(levelIndex, m); });
    }
  };

  NodePtr rootNode;
  {
    const auto& entries = *Scopes[static_cast<size_t>(levelIndex)].Entries;
    auto it = entries.find(root);
    if (it != entries.end()) rootNode = it->second;
  }
  if (auto composed = std::dynamic_pointer_cast<DeclarationComposed>(rootNode)) {
    bindMembers(composed);
    recordExplored(root, 0);
    return answer();
  }

  const auto& decls = pkg->Declarations;
  auto count = static_cast<int64_t>(decls.size());
  int64_t start = 0;
  {
    const ScopeLevel& level = Scopes[static_cast<size_t>(levelIndex)];
    if (level.exploredDeclarationsIndices != nullptr) {
      auto it = level.exploredDeclarationsIndices->find(packagePath);
      if (it != level.exploredDeclarationsIndices->end()) {
        if (it->second >= count) return nullptr;
        start = it->second + 1;
      }
    }
  }
  int64_t stop = count;
  for (int64_t i = start; i < count; ++i) {
    const auto& d = decls[static_cast<size_t>(i)];
    if (d == nullptr) continue;
    if (d->KindId() == NodeKind::Variable && !dynamic_cast<const Variable&>(*d).IsStatic()) continue;
    std::string declName = d->DeclarationName();
    addToLevel(levelIndex, declName, d, false);
    if (declName == root) {
      stop = i;
      if (name.size() > root.size() && std::dynamic_pointer_cast<DeclarationComposed>(d) != nullptr) {
        bindMembers(d);
        recordExplored(root, 0);
      }
      break;
    }
  }
  recordExplored(packagePath, stop);
  return answer();
}

NodePtr Scope::Get(const std::string& name) { return GetWithScope(name).first; }

std::pair<NodePtr, int> Scope::GetWithScope(const std::string& name) {
  for (int i = CurrentScopeLevel() - 1; i >= 0; --i) {
    if (auto n = GetFromLevel(name, i)) return {n, i};
  }
  return {nullptr, -1};
}

NodePtr Scope::GetLocal(const std::string& name) { return GetFromLevel(name, CurrentScopeLevel() - 1); }

base::Result<TypePtr> Scope::GetType(const std::string& name) {
  NodePtr n = Get(name);
  if (n == nullptr) return NewInternal(errors::ErrUnknownType, base::MakeData(name));
  auto t = std::dynamic_pointer_cast<ast::Type>(n);
  if (t == nullptr) return NewInternal(errors::ErrNotAType, n);
  return t;
}

// --- Call stack ------------------------------------------------------------------

void Scope::Call(const FunctionPtr& f) {
  Stack.push_back(f);
  Push();
}

void Scope::Return() {
  Pop();
  if (Stack.empty()) base::Raise("stack is empty, cannot remove another item");
  Stack.pop_back();
}

base::Result<FunctionPtr> Scope::Function() const {
  if (Stack.empty()) return NewInternal(errors::ErrEmptyStack);
  return Stack.back();
}

}  // namespace quillmark::model::ast
