// Package nodes, symbol tables and the filing of declarations by qualified name.
#include "model/ast/package.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <unordered_map>

#include "model/ast/names.h"
#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

namespace {

// The packages still to be decoded, by node; a package leaves the table once
// filled. Never destroyed: worker threads may outlive main.
struct DeferredPackages {
  // Guards fills. Lookups share it, while storing a fill and running one take it exclusively.
  std::shared_mutex lock;
  // Keyed by the node's address, so the table neither owns the package nor keeps it alive.
  std::unordered_map<const Package*, std::function<void(Package&)>> fills;
};
DeferredPackages& Deferred() {
  static auto* deferred = new DeferredPackages();
  return *deferred;
}

}  // namespace

// A null pkg is ignored. Deferring the same package again before it is loaded replaces the earlier
// fill.
void DeferPackage(const PackagePtr& pkg, std::function<void(Package&)> fill) {
  if (pkg == nullptr) return;
  std::unique_lock write(Deferred().lock);
  Deferred().fills[pkg.get()] = std::move(fill);
}

// The fill runs while this thread holds the exclusive lock, and std::shared_mutex is not
// recursive. A fill must therefore not come back here, whether through DeferPackage or through
// Package::Verify and IterateDeclarations, which load first.
void LoadDeferredPackage(const Package& pkg) {
  auto& deferred = Deferred();
  {
    // Packages that are not deferred leave under the shared lock, so concurrent readers of them do
    // not hold each other up.
    std::shared_lock read(deferred.lock);
    if (deferred.fills.empty() || deferred.fills.count(&pkg) == 0) return;
  }
  // Filled under the lock, so that no reader sees a half-filled package.
  std::unique_lock write(deferred.lock);
  // Looked up again because the shared lock was released in between: another thread may have
  // filled the package and erased its entry by now.
  auto it = deferred.fills.find(&pkg);
  if (it == deferred.fills.end()) return;
  // Moved out first, since erasing the entry destroys the stored function. With the entry gone
  // before the call, the fill cannot run a second time.
  auto fill = std::move(it->second);
  deferred.fills.erase(it);
  fill(const_cast<Package&>(pkg));
}

namespace {
// Builds the printable form of a dependency map for error data. Keys and fields are appended in
// step, so both follow the map's language order; an absent map prints as an empty one.
base::DataPtr DependencyData(const DependencyMap& deps) {
  base::PrettyValue v;
  v.kind = base::PrettyValue::Kind::Map;
  v.type_name = "map[string][]ast.ImportPath";
  if (deps) {
    for (const auto& [language, paths] : *deps) {
      std::vector<base::PrettyValue> el;
      for (const auto& p : paths) el.push_back(base::PrettyValue::String(p, "ast.ImportPath"));
      v.map_keys.push_back(base::PrettyValue::String(language));
      v.fields.emplace_back(language, base::PrettyValue::List("[]ast.ImportPath", std::move(el)));
    }
  }
  return base::MakeData(std::move(v));
}
}  // namespace

// Loads the contents first, then checks declarations before dependencies and returns the first
// error found.
ErrorPtr Package::Verify(Scope& scope) {
  LoadDeferredPackage(*this);
  for (const auto& d : Declarations) {
    if (d == nullptr) {
      return NewInternal(errors::ErrNodeNotDefined, shared_from_this());
    }
    // Tested before the member's own Verify, so a nested package is reported as such and its
    // contents are not examined.
    if (d->KindId() == NodeKind::Package) {
      return NewInternal(errors::ErrSubpackageCannotBeDeclaredInPackage, d);
    }
    if (auto err = d->Verify(scope)) return err;
  }
  // No map at all is valid, but a map without languages is not. AddDependency keeps to this by
  // creating the map just when it has a path to put in.
  if (Dependencies.has_value() && Dependencies->empty()) {
    return NewInternal(errors::ErrEmptyButNotNil, shared_from_this());
  }
  if (Dependencies) {
    for (const auto& [language, paths] : *Dependencies) {
      // A fresh set for each language: the same path may appear under two languages, but {"a",
      // "a"} under one fails at the second insert.
      std::set<std::string> seen;
      for (const auto& p : paths) {
        if (!seen.insert(p).second) {
          return NewInternal(errors::ErrNameAlreadyDefined, DependencyData(Dependencies));
        }
      }
    }
  }
  return nullptr;
}

// Compares by DeclarationName, so a different node with the same name is refused too. On refusal
// the list is unchanged. d must not be null, as its name is read at once.
ErrorPtr Package::AddDeclaration(const DeclarationPtr& d) {
  std::string name = d->DeclarationName();
  for (const auto& e : Declarations) {
    if (e != nullptr && e->DeclarationName() == name) {
      return NewInternal(errors::ErrNameAlreadyDefined, d);
    }
  }
  Declarations.push_back(d);
  return nullptr;
}

void Package::IterateDeclarations(const std::function<void(const DeclarationPtr&)>& fn) {
  LoadDeferredPackage(*this);
  for (const auto& d : Declarations) fn(d);
}

// Repeated paths are dropped and the rest keep the order in which they were added, so Verify finds
// no duplicates in lists built here.
void Package::AddDependency(const std::string& language, const std::string& packagePath) {
  if (!Dependencies) Dependencies.emplace();
  auto& paths = (*Dependencies)[language];
  if (std::find(paths.begin(), paths.end(), packagePath) == paths.end()) paths.push_back(packagePath);
}

// Opens a scope level for the package's contents. ScopeExit pops it, so the two calls must stay
// paired.
ErrorPtr Package::ScopeVisit(Scope& scope) {
  scope.Push();
  return nullptr;
}

void Package::ScopeExit(Scope& scope) { scope.Pop(); }

// --- Symbol tables -----------------------------------------------------------------

PackagePtr SymbolTable::CreatePackageIfNotExists(const ImportPath& path) {
  // operator[] inserts a null pointer for a missing key, so absent and empty slots take the same
  // path. slot is a reference, which is what stores the new package in the table.
  auto& slot = (*this)[path];
  if (slot == nullptr) {
    slot = std::make_shared<Package>();
    slot->Path = path;
  }
  return slot;
}

namespace {
[[noreturn]] void RaiseCompound(const ErrorPtr& err, base::DataPtr data) {
  base::Raise(errors::NewCompoundError(err, std::move(data), nullptr));
}

// The first named type among decls whose TypeName is name.
template <class L>
DeclarationPtr FindNamedType(const L& decls, const std::string& name) {
  // A declaration that is not a TypeNamed is passed over, so it cannot be chosen as a container
  // even if its name matches.
  for (const auto& d : decls) {
    if (d == nullptr) continue;
    auto named = std::dynamic_pointer_cast<TypeNamed>(d);
    if (named != nullptr && named->TypeName() == name) return d;
  }
  return nullptr;
}
}  // namespace

// For "java/lang/String//Inner//x" the package is "java/lang" and the rest "String//Inner//x". The
// walk goes from the package to String, then to Inner, and Inner receives d. Enclosing types must
// have been filed before their members. The package is created before these checks, so it stays in
// the table even when d is refused.
void SymbolTable::AddDeclaration(const std::string& fqn, const DeclarationPtr& d) {
  auto [packagePath, rest] = SymbolPackageAndName(fqn);
  PackagePtr pkg = CreatePackageIfNotExists(packagePath);

  std::vector<std::string> parts;
  // "String//Inner//x" is cut at 6 and 13 into String, Inner and x. Text without "//" gives one
  // part, and then the package itself is the container.
  for (size_t start = 0;;) {
    size_t i = rest.find("//", start);
    if (i == std::string::npos) {
      parts.push_back(rest.substr(start));
      break;
    }
    parts.push_back(rest.substr(start, i - start));
    start = i + 2;
  }

  DeclarationPtr container = pkg;
  std::string joined;
  // Stops before the last part, which names d itself. Types are stored under full names, so the
  // prefix grows with each step: "java/lang/String", then "java/lang/String//Inner". An empty
  // package path adds no leading slash.
  for (size_t k = 0; k + 1 < parts.size(); ++k) {
    joined += (k == 0 ? "" : "//") + parts[k];
    std::string enclosing = packagePath.empty() ? joined : packagePath + "/" + joined;
    DeclarationPtr found;
    if (auto p = std::dynamic_pointer_cast<Package>(container)) {
      found = FindNamedType(p->Declarations, enclosing);
    } else if (auto s = std::dynamic_pointer_cast<TypeStruct>(container)) {
      // Applies when a further type is sought inside an interface. An interface that is the final
      // container does not pass here; its own AddDeclaration decides.
      if (s->IsInterface()) RaiseCompound(errors::ErrUnknownType, s);
      found = FindNamedType(s->Declarations, enclosing);
    } else {
      RaiseCompound(errors::ErrUnknownType, container);
    }
    if (found == nullptr) RaiseCompound(errors::ErrUnknownNode, d);
    // Whatever becomes the container must be a DeclarationComposed, so the cast after the loop
    // gives a usable pointer for every type found here.
    if (std::dynamic_pointer_cast<DeclarationComposed>(found) == nullptr) RaiseCompound(errors::ErrUnknownType, found);
    container = found;
  }
  auto composed = std::dynamic_pointer_cast<DeclarationComposed>(container);
  if (auto err = composed->AddDeclaration(d)) base::Raise(err);
}

ErrorPtr SymbolTable::Verify(Scope& scope) const {
  for (const auto& [path, pkg] : *this) {
    if (pkg == nullptr) continue;
    if (auto err = pkg->Verify(scope)) return err;
  }
  return nullptr;
}

}  // namespace quillmark::model::ast
