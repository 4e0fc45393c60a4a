// Function lookup through the scope: callees of call expressions, methods
// along ancestors and interfaces, and overload sets by unmangled name. Types
// are taken apart with the resolution functions of resolve.h, and a generic
// receiver's type parameters are bound with the instance's own ScopeVisit and
// ScopeExit.
#include <set>

#include "model/ast/names.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

namespace {

template <class T>
std::shared_ptr<T> As(const TypePtr& t) {
  return std::dynamic_pointer_cast<T>(t);
}

FunctionLookup Failed(ErrorPtr err) {
  FunctionLookup out;
  out.err = std::move(err);
  return out;
}

// The generic instance that t is or, through one pointer, points to.
TypeGenericInstancePtr InstanceAtOrBehindPointer(const TypePtr& t) {
  return As<TypeGenericInstance>(ResolvePointer(t));
}

// Runs search with the instance's type parameters bound (ScopeVisit; its
// error is returned) and leaves the instance again afterwards; without an
// instance search just runs. A failure raised meanwhile still restores the
// levels the scope had, so no binding of the instance outlives the lookup.
template <class Search>
FunctionLookup WithInstanceVisited(Scope& scope, const TypeGenericInstancePtr& instance, Search&& search) {
  if (instance == nullptr) return search();
  const int levels = scope.CurrentScopeLevel();
  FunctionLookup out;
  try {
    if (ErrorPtr err = instance->ScopeVisit(scope)) return Failed(err);
    out = search();
  } catch (...) {
    scope.PopToScopeLevel(levels);
    throw;
  }
  instance->ScopeExit(scope);
  return out;
}

std::string MethodName(const TypeNamed& type, const std::string& name) {
  std::string typeName = type.TypeName();
  std::string fn = FunctionName(name);
  return typeName.empty() ? fn : typeName + "//" + fn;
}

}  // namespace

FunctionLookup Scope::GetFunction(const ExpressionPtr& e) {
  FunctionLookup out = GetFunctionWithEffectiveReceiver(e);
  out.effectiveReceiverType = nullptr;
  return out;
}

FunctionLookup Scope::GetFunctionWithEffectiveReceiver(const ExpressionPtr& e) {
  if (auto id = std::dynamic_pointer_cast<Identifier>(e)) {
    FunctionLookup out = GetFunctionByName(nullptr, id->Name);
    out.receiver = nullptr;
    return out;
  }
  if (auto f = std::dynamic_pointer_cast<ast::Function>(e)) {
    FunctionLookup out;
    out.function = f;
    return out;
  }
  auto sel = std::dynamic_pointer_cast<ExpressionSelect>(e);
  if (sel == nullptr) return Failed(NewInternal(errors::ErrUnknownNodeType, e));
  if (sel->Element == nullptr) return Failed(NewInternal(errors::ErrUnknownFunction, sel));
  auto elementType = sel->Element->ExpressionType(*this);
  if (!elementType.ok()) return Failed(elementType.err);
  auto resolved = ResolveReferences(*this, elementType.value);
  if (!resolved.ok()) return Failed(resolved.err);
  return WithInstanceVisited(*this, InstanceAtOrBehindPointer(resolved.value), [&]() -> FunctionLookup {
    FunctionLookup found = GetFunctionByName(resolved.value, sel->Selector);
    if (found.err != nullptr) return Failed(found.err);
    if (found.function == nullptr) return Failed(NewInternal(errors::ErrUnknownFunction, sel));
    found.receiver = sel->Element;
    return found;
  });
}

FunctionLookup Scope::GetFunctionByName(const TypePtr& receiver, const std::string& name) {
  if (receiver == nullptr) {
    FunctionLookup out;
    NodePtr n = Get(name);
    if (n == nullptr) return out;
    if (auto f = std::dynamic_pointer_cast<ast::Function>(n)) {
      out.function = f;
    } else if (auto v = std::dynamic_pointer_cast<Variable>(n);
               v != nullptr && std::dynamic_pointer_cast<ast::Function>(v->Type) != nullptr) {
      out.function = std::dynamic_pointer_cast<ast::Function>(v->Type);
    } else {
      return Failed(NewInternal(errors::ErrNotAFunction, n));
    }
    if (out.function->Receiver != nullptr) {
      // The receiver's instance as the caller sees it: resolved in the current
      // scope (a generic receiver visited by the caller has its arguments
      // bound), with parameters left unbound written as references.
      auto resolved = Resolve(*this, out.function->Receiver->Type);
      if (!resolved.ok()) return Failed(resolved.err);
      out.effectiveReceiverType =
          InstanceAtOrBehindPointer(ReplaceTypeParametersWithReferences(resolved.value));
    }
    return out;
  }

  auto behind = ResolveGenericInstanceAndTypeNamed(*this, receiver);
  if (behind.err != nullptr) return Failed(behind.err);
  return WithInstanceVisited(*this, behind.instance, [&]() -> FunctionLookup {
    auto resolved = ResolveReferencesAndPointers(*this, behind.named);
    if (!resolved.ok()) return Failed(resolved.err);
    auto named = As<TypeNamed>(resolved.value);
    if (named == nullptr) return Failed(NewInternal(errors::ErrUnsupportedType, receiver));
    FunctionLookup out = GetFunctionByName(nullptr, MethodName(*named, name));
    if (out.err != nullptr || out.function != nullptr) return out;

    if (auto st = As<TypeStruct>(named)) {
      for (const auto& inherited : st->Inherits) {
        out = getFunctionByNameFromType(inherited, name);
        if (out.err != nullptr || out.function != nullptr) return out;
      }
      if (!st->IsInterface()) {
        for (const auto& implemented : st->Implements) {
          out = getFunctionByNameFromType(implemented, name);
          if (out.err != nullptr || out.function != nullptr) return out;
        }
      }
      return {};
    }
    if (auto gi = As<TypeGenericInstance>(named)) {
      auto generic = ResolveReferencesAndAliases(*this, gi->Type);
      if (!generic.ok()) return Failed(generic.err);
      return GetFunctionByName(generic.value, name);
    }
    return Failed(NewInternal(errors::ErrUnsupportedType, named));
  });
}

FunctionLookup Scope::getFunctionByNameFromType(const TypePtr& type, const std::string& name) {
  auto st = ResolveStruct(*this, type);
  if (!st.ok()) return Failed(st.err);
  return WithInstanceVisited(*this, InstanceAtOrBehindPointer(type),
                             [&]() -> FunctionLookup { return GetFunctionByName(st.value, name); });
}

const std::vector<FunctionPtr>& Scope::GetFunctionsWithoutMangling(const std::string& name) {
  if (!KeepsOverloads()) {
    base::Raise(
        "you are trying to look up an overloaded function with a scope that is not yet set up for overloaded "
        "functions: please use the dedicated constructor to set up the scope accordingly");
  }
  static const std::vector<FunctionPtr> kNone;
  for (int i = CurrentScopeLevel() - 1; i >= 0; --i) {
    cacheDeclaration(name, i);
    const std::vector<FunctionPtr>* own = nullptr;
    if (const auto& overloads = Scopes[static_cast<size_t>(i)].OverloadedFunctions; overloads != nullptr) {
      auto it = overloads->find(name);
      if (it != overloads->end() && !it->second.empty()) own = &it->second;
    }
    auto library = i == dependencyIndex_ ? dependencyOverloads(name) : nullptr;
    if (library == nullptr || library->empty()) {
      if (own != nullptr) return *own;
      continue;
    }
    // The library's list lives in a table that other scopes extend: hand out
    // a snapshot this scope keeps (direct bindings of the level first).
    if (own != nullptr) {
      auto both = std::make_shared<std::vector<FunctionPtr>>(*own);
      both->insert(both->end(), library->begin(), library->end());
      library = std::move(both);
    }
    auto& kept = overloadSnapshots_[name];
    if (kept == nullptr || *kept != *library) kept = std::move(library);
    return *kept;
  }
  return kNone;
}

base::Result<std::vector<FunctionPtr>> Scope::GetFunctionsByNameWithoutMangling(const TypePtr& receiver,
                                                                              const std::string& name) {
  if (receiver == nullptr) return GetFunctionsWithoutMangling(name);

  // The named type behind the receiver as GetFunctionByName finds it, without
  // binding a generic instance's parameters: only names are collected.
  auto behind = ResolveGenericInstanceAndTypeNamed(*this, receiver);
  if (behind.err != nullptr) return behind.err;
  auto resolved = ResolveReferencesAndPointers(*this, behind.named);
  if (!resolved.ok()) return resolved.err;
  auto named = As<TypeNamed>(resolved.value);
  if (named == nullptr) return NewInternal(errors::ErrNotATypeNamed, resolved.value);

  std::vector<FunctionPtr> collected;
  std::set<std::string> seenSignatures;
  auto collect = [&](const TypeNamed& t) {
    for (const auto& f : GetFunctionsWithoutMangling(MethodName(t, name))) {
      if (f == nullptr) continue;
      if (seenSignatures.insert(FunctionName(f->Name)).second) collected.push_back(f);
    }
  };
  collect(*named);
  auto st = As<TypeStruct>(named);
  if (st == nullptr) return NewInternal(errors::ErrUnsupportedASTNode, receiver);

  // Ancestors breadth-first along Inherits; each type once, so that cyclic
  // or diamond-shaped hierarchies end.
  std::set<std::string> visited{st->Name};
  std::vector<TypeStructPtr> current{st};
  while (!current.empty()) {
    std::vector<TypeStructPtr> next;
    for (const auto& s : current) {
      for (const auto& inherited : s->Inherits) {
        auto ancestor = ResolveStruct(*this, inherited);
        if (!ancestor.ok()) return ancestor.err;
        if (!visited.insert(ancestor.value->Name).second) continue;
        collect(*ancestor.value);
        next.push_back(ancestor.value);
      }
    }
    current = std::move(next);
  }
  if (!st->IsInterface()) {
    for (const auto& implemented : st->Implements) {
      auto iface = ResolveStruct(*this, implemented);
      if (!iface.ok()) {
        if (errors::ContainsError(iface.err, errors::ErrUnsupportedType)) continue;
        return iface.err;
      }
      collect(*iface.value);
    }
  }
  return collected;
}

}  // namespace quillmark::model::ast
