// Scope levels, copy-on-write, binding, lazy loading of dependency packages
// into the process-wide library tables, and the call stack.
#include "model/ast/scope.h"

#include <mutex>
#include <optional>
#include <shared_mutex>

#include "base/format.h"
#include "model/ast/names.h"
#include "model/ast/package.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

// Binds names to nodes in a stack of levels and answers lookups from the innermost level outwards.
// Binding and unbinding reach a level through Writable, which first replaces shared maps by the
// private copies made here. At the dependency level a lookup tries direct bindings, then hidden
// names, then packages, then the package's process-wide table; if that lacks the name,
// LibraryLoader extends the table under its exclusive lock and the lookup reads it again.
// Existence checks probe the same places without extending a table. Call and Return move the
// function stack together with the levels.
ScopeLevel ScopeLevel::Clone() const {
  ScopeLevel out;
  out.Entries = Entries ? std::make_shared<EntryMap>(*Entries) : std::make_shared<EntryMap>();
  if (OverloadedFunctions) out.OverloadedFunctions = std::make_shared<OverloadMap>(*OverloadedFunctions);
  out.Packages = Packages;
  if (Hidden) out.Hidden = std::make_shared<std::set<std::string>>(*Hidden);
  out.IsShared = false;
  return out;
}

namespace {

using OverloadList = std::shared_ptr<const std::vector<FunctionPtr>>;

// The declarations of one library package that lazy loading has bound so far,
// for every scope of the process. Only ever grows; read under a shared lock,
// extended under the exclusive one. An overload list is replaced by a longer
// copy, never appended to, so a list handed out stays as it was.
struct LibraryTable {
  // Guards the other fields of this table only; the map that finds the table has a lock of its
  // own.
  std::shared_mutex lock;
  ScopeLevel::EntryMap entries;
  // Keyed by the result of SplitMangledName, so functions whose mangled names differ can share one
  // list.
  std::map<std::string, OverloadList> overloads;
  // Roots whose members are bound.
  std::set<std::string> exploredRoots;
  // The index where the scan of the package's declarations stopped last.
  std::optional<int64_t> scanned;
};

// The tables by package node. Keyed by identity (a package is never looked at
// through another node) and never iterated; the packages are kept alive, as
// the declaration cache keeps its records for the whole process anyway.
class LibraryTables {
 public:
  static LibraryTables& Get() {
    static LibraryTables* tables = new LibraryTables();  // never destroyed: threads may outlive main
    return *tables;
  }

  // The table of pkg, made on first need.
  LibraryTable& For(const std::shared_ptr<Package>& pkg) {
    {
      std::shared_lock read(lock_);
      // The reference stays valid after the lock is gone: slots are never erased and the table
      // sits on the heap behind a unique_ptr.
      if (auto it = tables_.find(pkg.get()); it != tables_.end()) return *it->second.table;
    }
    std::unique_lock write(lock_);
    // Looked up again under the exclusive lock, because two threads may both have missed above.
    // The second one then finds the table already made and must not replace it, as the first may
    // be using it.
    auto& slot = tables_[pkg.get()];
    if (slot.table == nullptr) {
      // Owning the package keeps its address from being reused by another node, which would then
      // be answered from the wrong table.
      slot.package = pkg;
      slot.table = std::make_unique<LibraryTable>();
    }
    return *slot.table;
  }

  // The table of pkg if it has one.
  LibraryTable* Find(const Package* pkg) {
    std::shared_lock read(lock_);
    auto it = tables_.find(pkg);
    return it == tables_.end() ? nullptr : it->second.table.get();
  }

 private:
  struct Slot {
    std::shared_ptr<Package> package;
    std::unique_ptr<LibraryTable> table;
  };
  // Guards the map alone. It is released before a caller takes a table's own lock, so the two are
  // not held together.
  std::shared_mutex lock_;
  std::map<const Package*, Slot> tables_;
};

// The binding functions skip these before asking for a name, so an instance variable is never
// found by a scope lookup.
bool IsNonStaticVariable(const Declaration& d) {
  return d.KindId() == NodeKind::Variable && !dynamic_cast<const Variable&>(d).IsStatic();
}

// Raises when a type node binds its own name (through one pointer at most).
void CheckNotSelfReferential(const std::string& name, const NodePtr& node) {
  if (node != nullptr && KindHasRole(node->KindId(), RoleType)) {
    const Node* t = node.get();
    // One pointer is looked through: binding "p/A" to a pointer to the reference "p/A" raises,
    // while a pointer to a pointer to it passes. The pointee may be null, hence the second null
    // test below.
    if (t->KindId() == NodeKind::TypePointer) t = dynamic_cast<const TypePointer&>(*t).Type.get();
    if (t != nullptr && t->KindId() == NodeKind::TypeReference && dynamic_cast<const TypeReference&>(*t).Name == name) {
      base::Raise(errors::ErrSelfReferentialTypeReference);
    }
  }
}

[[noreturn]] void RaiseAlreadyDefined(const std::string& name, bool global) {
  if (global) base::Raise(base::NewError(base::Format("node %q already defined in global scope level", name)));
  base::Raise(base::NewError(base::Format("node %q already defined in current scope level", name)));
}

// Lazy loading into a library table; the caller holds its exclusive lock.
// global: whether the dependency level is also the global level (for the text
// of a duplicate's failure).
class LibraryLoader {
 public:
  LibraryLoader(LibraryTable& table, bool global) : table_(table), global_(global) {}

  void Bind(const std::string& name, const DeclarationPtr& d) {
    // Both checks come before the first write, so a declaration that is refused leaves neither an
    // entry nor an overload behind.
    if (table_.entries.count(name) != 0) RaiseAlreadyDefined(name, global_);
    CheckNotSelfReferential(name, d);
    if (d->KindId() == NodeKind::Function) {
      auto& list = table_.overloads[SplitMangledName(name)];
      // Built aside and then swapped in: a reader that took a list of two functions keeps those
      // two while the table moves on to a list of three.
      auto longer = list ? std::make_shared<std::vector<FunctionPtr>>(*list)
                         : std::make_shared<std::vector<FunctionPtr>>();
      longer->push_back(std::dynamic_pointer_cast<ast::Function>(d));
      list = std::move(longer);
    }
    table_.entries[name] = d;
  }

  void BindDeclaration(const DeclarationPtr& d) {
    if (d == nullptr || IsNonStaticVariable(*d)) return;
    Bind(d->DeclarationName(), d);
    // Recurses through BindDeclaration, so members of members are bound as well, all in the one
    // flat map under their own names.
    BindMembers(d);
  }

  void BindMembers(const DeclarationPtr& d) {
    if (auto composed = std::dynamic_pointer_cast<DeclarationComposed>(d)) {
      composed->IterateDeclarations([&](const DeclarationPtr& m) { BindDeclaration(m); });
    }
  }

  // Lookup steps past the package: the root's members, else the scan of the
  // package's declarations up to the root.
  void Load(const Package& pkg, const std::string& name, const std::string& root) {
    // Members of this root are already in the table, so a name still missing does not exist and a
    // new pass would only raise duplicates.
    if (table_.exploredRoots.count(root) != 0) return;
    // The root may be bound without its members, either because a scan passed it on the way to
    // another root or because it was looked up by itself. Only the members are left to bind then.
    if (auto it = table_.entries.find(root); it != table_.entries.end()) {
      if (auto composed = std::dynamic_pointer_cast<DeclarationComposed>(it->second)) {
        BindMembers(composed);
        table_.exploredRoots.insert(root);
        return;
      }
    }
    const auto& decls = pkg.Declarations;
    auto count = static_cast<int64_t>(decls.size());
    int64_t start = 0;
    if (table_.scanned) {
      // A scan that ran off the end stored count itself, so there is nothing more to read.
      if (*table_.scanned >= count) return;
      // The declaration at the stored index is bound already, and binding it again would raise.
      // With 5 declarations and a root found at index 2, scanned is 2 and the next scan starts at
      // 3; if that finds nothing, scanned becomes 5 and later calls return above.
      start = *table_.scanned + 1;
    }
    int64_t stop = count;
    for (int64_t i = start; i < count; ++i) {
      const auto& d = decls[static_cast<size_t>(i)];
      if (d == nullptr || IsNonStaticVariable(*d)) continue;
      std::string declName = d->DeclarationName();
      // Declarations passed on the way are bound too, though nobody asked for them, so that no
      // later scan has to come back to them.
      Bind(declName, d);
      if (declName == root) {
        stop = i;
        // A name longer than the root asks for something inside it. Looking up "p/A" itself has
        // equal sizes and binds just that declaration; its members wait for a later lookup, which
        // takes the branch for bound roots above.
        if (name.size() > root.size() && std::dynamic_pointer_cast<DeclarationComposed>(d) != nullptr) {
          BindMembers(d);
          table_.exploredRoots.insert(root);
        }
        break;
      }
    }
    table_.scanned = stop;
  }

 private:
  LibraryTable& table_;
  bool global_;
};

NodePtr FindIn(const ScopeLevel::EntryMap* entries, const std::string& name) {
  if (entries == nullptr) return nullptr;
  auto it = entries->find(name);
  return it == entries->end() ? nullptr : it->second;
}

// The package that the dependency level binds under path: a direct binding
// first, then one of AddDependency unless unbound since.
std::shared_ptr<Package> PackageBoundAt(const ScopeLevel& level, const std::string& path) {
  NodePtr bound;
  if (auto it = level.Entries->find(path); it != level.Entries->end()) {
    // A direct binding settles the matter even if it is null or no package: the cast below then
    // gives null, and the package of the same path is not consulted.
    bound = it->second;
  } else if (level.Hidden == nullptr || level.Hidden->count(path) == 0) {
    bound = FindIn(level.Packages.get(), path);
  }
  auto pkg = std::dynamic_pointer_cast<Package>(bound);
  // Done before returning, since the loader goes on to read the package's declarations.
  if (pkg != nullptr) LoadDeferredPackage(*pkg);
  return pkg;
}

// The number of a temporary name ("_quillmarkT" and a number as the names
// are chosen, without leading zeros); nothing for any other name.
std::optional<uint64_t> TemporaryNumber(std::string_view name) {
  constexpr std::string_view kPrefix = "_quillmarkT";
  if (name.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  std::string_view digits = name.substr(kPrefix.size());
  // Nineteen digits at most keep the sum below from overflowing, as the largest such number is
  // still under 2^64. "0" is accepted, but "07" is not, so two different names cannot give the
  // same number.
  if (digits.empty() || digits.size() > 19 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
  uint64_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    // For "_quillmarkT42" n goes from 0 to 4 and then to 42.
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return n;
}

}  // namespace

size_t LibraryDeclarationsBound(const std::shared_ptr<Package>& package) {
  // Find rather than For, so that asking does not create a table. A package without one counts as
  // binding nothing.
  LibraryTable* table = LibraryTables::Get().Find(package.get());
  if (table == nullptr) return 0;
  std::shared_lock read(table->lock);
  return table->entries.size();
}

bool LibraryDeclarationBound(const std::shared_ptr<Package>& package, const std::string& name) {
  LibraryTable* table = LibraryTables::Get().Find(package.get());
  if (table == nullptr) return false;
  std::shared_lock read(table->lock);
  return table->entries.count(name) != 0;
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
  // Setting it on the first level is enough: KeepsOverloads looks there, and levels pushed later
  // follow it.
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
  // Also catches the -1 of an unset mark, which must not be used to index Scopes.
  if (levelIndex < 0 || levelIndex >= CurrentScopeLevel()) {
    base::Raise(base::Format("scope level %d does not exist", levelIndex));
  }
}

ScopeLevel& Scope::Writable(int levelIndex) {
  CheckLevel(levelIndex);
  ScopeLevel& level = Scopes[static_cast<size_t>(levelIndex)];
  // The flag does not count sharers, so each side copies once on its first write, even if the
  // other scope is gone by then. The copy is unmarked, which makes later writes go straight
  // through.
  if (level.IsShared) level = level.Clone();
  return level;
}

void Scope::lowerTemporaryFloor(const std::string& name) {
  // With a floor of 5, freeing number 2 lowers it to 2, while freeing number 7 changes nothing.
  // Lowering too far is harmless to the rule that everything below the floor is bound; leaving it
  // too high would break it.
  if (auto n = TemporaryNumber(name); n && *n < temporaryFloor_) temporaryFloor_ = *n;
}

void Scope::clearLevel(ScopeLevel& level) {
  // Temporary names of the level may be free again (the names sort together).
  if (level.Entries != nullptr) {
    // The map is sorted, so names with this 11-character prefix are adjacent: start at the first
    // possible one and stop at the first that differs.
    for (auto it = level.Entries->lower_bound("_quillmarkT");
         it != level.Entries->end() && it->first.compare(0, 11, "_quillmarkT") == 0; ++it) {
      lowerTemporaryFloor(it->first);
    }
  }
  // Drops this scope's hold on the maps without changing them, so a clone sharing them keeps its
  // bindings and no private copy is needed.
  level.Entries.reset();
  level.OverloadedFunctions.reset();
  level.Packages.reset();
  level.Hidden.reset();
  level.IsShared = false;
}

// --- Levels and marks ------------------------------------------------------------

void Scope::Push() { Scopes.push_back(NewScopeLevel()); }

void Scope::Pop() {
  int n = CurrentScopeLevel();
  // The checks come before any change, so a refused pop leaves the scope as it was.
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
  // level is a count, so the level at that index is the first to go. With the global level at 0
  // and the dependency level at 1, a count of 2 keeps both and a count of 1 is refused.
  if (level <= globalIndex_) base::Raise("cannot remove the global scope level");
  if (level <= dependencyIndex_) base::Raise("cannot remove the dependency scope level");
  // A count above the current one has nothing to remove.
  while (CurrentScopeLevel() > level) {
    clearLevel(Scopes.back());
    Scopes.pop_back();
  }
}

ErrorPtr Scope::Scoped(const std::function<ErrorPtr()>& fn) {
  // fn must leave as many levels as it found, since the Pop calls below remove just the innermost
  // one.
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
  // Outside the try block, so a refused pop is reported when fn itself did not raise.
  Pop();
  return err;
}

void Scope::MarkGlobal() { globalIndex_ = CurrentScopeLevel() - 1; }
// With no mark, the global binding and removal functions raise until MarkGlobal is called again.
void Scope::UnmarkGlobal() { globalIndex_ = -1; }

void Scope::MarkDependency() {
  int innermost = CurrentScopeLevel() - 1;
  // Marking the same level twice is allowed; moving the mark to another level is not.
  if (dependencyIndex_ == innermost) return;
  if (dependencyIndex_ >= 0) base::Raise("dependency scope level already set");
  dependencyIndex_ = innermost;
}

Scope Scope::Clone() {
  // Marks this scope's own levels before they are copied, so both sides carry the flag. If only
  // the clone were marked, a write through this scope would show up in the clone.
  for (auto& level : Scopes) level.IsShared = true;
  Scope out;
  out.Scopes = Scopes;
  out.Stack = Stack;
  out.globalIndex_ = globalIndex_;
  out.dependencyIndex_ = dependencyIndex_;
  // Still true for the clone, which starts with the same bindings.
  out.temporaryFloor_ = temporaryFloor_;
  return out;
}

// --- Binding ---------------------------------------------------------------------

void Scope::addToLevel(int levelIndex, const std::string& name, const NodePtr& node, bool doNotPanicIfExists) {
  // Must come first, because boundInLevel indexes Scopes unchecked.
  CheckLevel(levelIndex);
  if (boundInLevel(levelIndex, name)) {
    if (doNotPanicIfExists) return;
    RaiseAlreadyDefined(name, levelIndex == globalIndex_);
  }
  CheckNotSelfReferential(name, node);
  ScopeLevel& level = Writable(levelIndex);
  // Overloads are indexed beside the entry: the entry keeps the full name, while the index
  // collects functions under the unmangled one.
  if (level.OverloadedFunctions != nullptr && KeepsOverloads() && node != nullptr &&
      node->KindId() == NodeKind::Function) {
    (*level.OverloadedFunctions)[SplitMangledName(name)].push_back(std::dynamic_pointer_cast<ast::Function>(node));
  }
  (*level.Entries)[name] = node;
}

void Scope::Add(const std::string& name, const NodePtr& node) {
  addToLevel(CurrentScopeLevel() - 1, name, node, false);
}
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

bool Scope::boundInLevel(int levelIndex, const std::string& name) const {
  const ScopeLevel& level = Scopes[static_cast<size_t>(levelIndex)];
  // Counts the key, not the node: a name bound to null is still bound here and cannot be added
  // again, although GetWithScope passes over it.
  if (level.Entries->count(name) != 0) return true;
  // Probes without loading, so a library declaration that no lookup has loaded yet counts as
  // unbound.
  return levelIndex == dependencyIndex_ && getFromDependencyLevel(name, false) != nullptr;
}

void Scope::addDeclarationToLevel(int levelIndex, const DeclarationPtr& d) {
  if (d == nullptr || IsNonStaticVariable(*d)) return;
  addToLevel(levelIndex, d->DeclarationName(), d, false);
  if (auto composed = std::dynamic_pointer_cast<DeclarationComposed>(d)) {
    // Members go into the same level as their owner, after it, and nested composed declarations
    // are followed in turn.
    composed->IterateDeclarations([&](const DeclarationPtr& m) { addDeclarationToLevel(levelIndex, m); });
  }
}

void Scope::addPackagesToDependencyLevel(const SymbolTable& ds) {
  // Packages with a path go into a copy of Packages, which replaces it also
  // when a duplicate raises, so that what was bound before stays bound.
  auto packages = Scopes[static_cast<size_t>(dependencyIndex_)].Packages;
  auto extended = packages ? std::make_shared<ScopeLevel::EntryMap>(*packages)
                           : std::make_shared<ScopeLevel::EntryMap>();
  auto commit = [&] {
    // The level is fetched at commit time, so a level still shared with a clone is made private
    // before its Packages pointer changes.
    ScopeLevel& level = Writable(dependencyIndex_);
    level.Packages = extended;
  };
  try {
    for (const auto& [path, pkg] : ds) {
      if (pkg == nullptr) continue;
      if (pkg->Path.empty()) {
        // Without a path there is nothing a later lookup could find the package by, so its
        // declarations are bound at once.
        for (const auto& d : pkg->Declarations) addDeclarationToLevel(dependencyIndex_, d);
        continue;
      }
      const ScopeLevel& level = Scopes[static_cast<size_t>(dependencyIndex_)];
      const bool hidden = level.Hidden != nullptr && level.Hidden->count(pkg->Path) != 0;
      // extended knows the paths added earlier in this call, and boundInLevel those from before
      // it. A hidden path counts as free: a package that was added and then removed may be added
      // again.
      if ((extended->count(pkg->Path) != 0 && !hidden) || boundInLevel(dependencyIndex_, pkg->Path)) {
        RaiseAlreadyDefined(pkg->Path, dependencyIndex_ == globalIndex_);
      }
      // Goes through Writable because a clone may share the set of hidden names. Left in the set,
      // the path would stay invisible despite the new binding.
      if (hidden) Writable(dependencyIndex_).Hidden->erase(pkg->Path);
      (*extended)[pkg->Path] = pkg;
    }
  } catch (...) {
    commit();
    throw;
  }
  commit();
}

void Scope::addDeclarationsToLevel(int levelIndex, const SymbolTable& ds) {
  // Other levels bind everything at once, below; this one records the packages and leaves their
  // declarations to lookups.
  if (levelIndex == dependencyIndex_) {
    addPackagesToDependencyLevel(ds);
    return;
  }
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
    // Searches without loading, so a library declaration can be rebound only after a lookup has
    // loaded it.
    if (boundInLevel(i, name)) {
      // At the dependency level a direct binding shadows the package's.
      (*Writable(i).Entries)[name] = node;
      // Binding null frees the name as far as GetWithScope is concerned, which then goes on to the
      // outer levels.
      if (node == nullptr) lowerTemporaryFloor(name);
      return;
    }
  }
  base::Raise(base::NewError(base::Format("node %q not found", name)));
}

void Scope::SetInLevel(int levelIndex, const std::string& name, const NodePtr& node) {
  // Checked before Writable, so a refused node does not cause a copy. At the dependency level the
  // new entry is found even if the name was hidden, because lookups read Entries before Hidden.
  CheckNotSelfReferential(name, node);
  (*Writable(levelIndex).Entries)[name] = node;
  if (node == nullptr) lowerTemporaryFloor(name);
}

void Scope::removeFromLevel(int levelIndex, const std::string& name, bool panicIfNotExists) {
  CheckLevel(levelIndex);
  if (!boundInLevel(levelIndex, name)) {
    if (!panicIfNotExists) return;
    if (levelIndex == globalIndex_) {
      base::Raise(base::NewError(base::Format("node %q does not exist in global scope level", name)));
    }
    base::Raise(base::NewError(base::Format("node %q does not in current scope level", name)));
  }
  ScopeLevel& level = Writable(levelIndex);
  level.Entries->erase(name);
  // Asked after the erase, since the direct binding may have covered a package or loaded
  // declaration of the same name, which would otherwise come back into view.
  if (levelIndex == dependencyIndex_ && getFromDependencyLevel(name, false) != nullptr) {
    // Bound by a package or a library table, which stay as they are.
    if (level.Hidden == nullptr) level.Hidden = std::make_shared<std::set<std::string>>();
    // The set is this scope's own by now, as Writable above has copied it if it was shared, so
    // clones still see the name.
    level.Hidden->insert(name);
  }
  lowerTemporaryFloor(name);
}

void Scope::UnsafeRemoveLocal(const std::string& name) { removeFromLevel(CurrentScopeLevel() - 1, name, true); }
void Scope::UnsafeRemoveGlobalIfExists(const std::string& name) {
  if (globalIndex_ < 0) base::Raise("global scope level is not marked");
  removeFromLevel(globalIndex_, name, false);
}

// --- Lookup ----------------------------------------------------------------------

NodePtr Scope::GetFromLevel(const std::string& name, int levelIndex) {
  CheckLevel(levelIndex);
  const auto& entries = *Scopes[static_cast<size_t>(levelIndex)].Entries;
  // A null entry ends the search of this level as well, so at the dependency level it masks the
  // library and loads nothing.
  if (auto it = entries.find(name); it != entries.end()) return it->second;
  if (levelIndex != dependencyIndex_) return nullptr;
  return getFromDependencyLevel(name, true);
}

NodePtr Scope::getFromDependencyLevel(const std::string& name, bool load) const {
  const ScopeLevel& level = Scopes[static_cast<size_t>(dependencyIndex_)];
  // Comes before packages and tables, both of which may still hold the name. The table is shared
  // by the whole process, so hiding is how one scope unbinds a library name.
  if (level.Hidden != nullptr && level.Hidden->count(name) != 0) return nullptr;
  if (NodePtr pkg = FindIn(level.Packages.get(), name)) return pkg;

  auto [packagePath, topLevel] = SymbolPackageAndRootClassName(name);
  // A name without a package part cannot come from a library.
  if (packagePath.empty()) return nullptr;
  auto pkg = PackageBoundAt(level, packagePath);
  if (pkg == nullptr) return nullptr;

  if (!load) {
    // A probe makes no table.
    LibraryTable* table = LibraryTables::Get().Find(pkg.get());
    if (table == nullptr) return nullptr;
    std::shared_lock read(table->lock);
    return FindIn(&table->entries, name);
  }
  LibraryTable& table = LibraryTables::Get().For(pkg);
  {
    // The common case needs only the shared lock. It is released at the end of this block, because
    // a shared_mutex cannot be upgraded and taking the exclusive lock while holding it would
    // deadlock.
    std::shared_lock read(table.lock);
    if (NodePtr found = FindIn(&table.entries, name)) return found;
  }
  std::unique_lock write(table.lock);
  // Another thread may have loaded the name between the two locks. Load copes with that: it skips
  // explored roots and resumes its scan after the last stop. The root is rebuilt from its parts,
  // so "p" and "A" give "p/A".
  LibraryLoader(table, dependencyIndex_ == globalIndex_).Load(*pkg, name, packagePath + "/" + topLevel);
  return FindIn(&table.entries, name);
}

std::shared_ptr<const std::vector<FunctionPtr>> Scope::dependencyOverloads(const std::string& name) const {
  const ScopeLevel& level = Scopes[static_cast<size_t>(dependencyIndex_)];
  auto [packagePath, topLevel] = SymbolPackageAndRootClassName(name);
  if (packagePath.empty()) return nullptr;
  auto pkg = PackageBoundAt(level, packagePath);
  if (pkg == nullptr) return nullptr;
  // Loads nothing, so null can also mean that the declaring type has not been looked up yet; a
  // caller that needs it loaded must look it up first.
  LibraryTable* table = LibraryTables::Get().Find(pkg.get());
  if (table == nullptr) return nullptr;
  std::shared_lock read(table->lock);
  auto it = table->overloads.find(name);
  return it == table->overloads.end() ? nullptr : it->second;
}

NodePtr Scope::Get(const std::string& name) { return GetWithScope(name).first; }

std::pair<NodePtr, int> Scope::GetWithScope(const std::string& name) {
  for (int i = CurrentScopeLevel() - 1; i >= 0; --i) {
    // A null result moves on to the next outer level, whether the name is unbound here or bound to
    // null.
    if (auto n = GetFromLevel(name, i)) return {n, i};
  }
  return {nullptr, -1};
}

NodePtr Scope::GetLocal(const std::string& name) { return GetFromLevel(name, CurrentScopeLevel() - 1); }

base::Result<TypePtr> Scope::GetType(const std::string& name) {
  NodePtr n = Get(name);
  // Failures are returned, not raised: the first carries the name that was not found, the second
  // the node that is no type.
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
  // Popped first, so if the level is protected, Pop raises while the call stack is still
  // untouched.
  Pop();
  if (Stack.empty()) base::Raise("stack is empty, cannot remove another item");
  Stack.pop_back();
}

base::Result<FunctionPtr> Scope::Function() const {
  if (Stack.empty()) return NewInternal(errors::ErrEmptyStack);
  return Stack.back();
}

}  // namespace quillmark::model::ast
