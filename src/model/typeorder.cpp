// The user-defined and string types a function needs, in dependency order.
#include <algorithm>

#include "model/ast/names.h"
#include "model/ast/resolve.h"
#include "model/ast/walk.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/symbol.h"

namespace quillmark::model {

using base::ErrorPtr;
using base::Result;
using ast::TypePtr;

namespace {

bool isStringPrimitive(const ast::Type* t) {
  // A null pointer passes through the cast as null and gives false.
  auto p = dynamic_cast<const ast::TypePrimitive*>(t);
  return p != nullptr && p->Kind == ast::TypePrimitiveKind::String;
}

// The key of a type in the dependency graph: the name of a named type, the
// text of a string primitive. Any other type is a broken invariant.
std::string identifier(const TypePtr& t) {
  // Two distinct nodes with the same type name get the same key, so the graph treats them as one
  // type.
  if (auto named = std::dynamic_pointer_cast<ast::TypeNamed>(t)) return named->TypeName();
  if (isStringPrimitive(t.get())) return t->String();
  // Raise does not return here, so this failure is not delivered as an ErrorPtr like the others in
  // this file.
  base::Raise(errors::NewInternalError(errors::ErrUnsupportedType, t));
}

ErrorPtr unknownType(const TypePtr& t) { return errors::NewInternalError(errors::ErrUnknownType, t); }

// The type a dependency stands for in the graph, or null when it adds none.
Result<TypePtr> baseOf(ast::Scope& scope, const TypePtr& t) {
  // Reduces a type to the node that can stand in the graph: an enum, a non-interface struct, a
  // generic instance or a string. An array of pointers to a reference B is unwrapped step by step
  // until struct B is left. Null as a result means no dependency, while a null input is an error.
  if (t == nullptr) return unknownType(t);
  switch (t->KindId()) {
    case ast::NodeKind::TypeReference: {
      auto resolved = scope.GetType(std::dynamic_pointer_cast<ast::TypeReference>(t)->Name);
      if (!resolved.ok()) return resolved.err;
      return baseOf(scope, resolved.value);
    }
    case ast::NodeKind::TypeEnum:
      return t;
    case ast::NodeKind::TypeMap:
    case ast::NodeKind::TypeWildcard:
    case ast::NodeKind::TypeGenericParameter:
      return TypePtr();
    case ast::NodeKind::TypeArray:
      return baseOf(scope, std::dynamic_pointer_cast<ast::TypeArray>(t)->Type);
    case ast::NodeKind::TypeVariadicParameter:
      return baseOf(scope, std::dynamic_pointer_cast<ast::TypeVariadicParameter>(t)->Type);
    case ast::NodeKind::TypePointer:
      // A pointer counts as a dependency on its target, so two structs that point at each other
      // form a cycle.
      return baseOf(scope, std::dynamic_pointer_cast<ast::TypePointer>(t)->Type);
    case ast::NodeKind::TypeStruct:
      return std::dynamic_pointer_cast<ast::TypeStruct>(t)->IsInterface() ? TypePtr() : t;
    case ast::NodeKind::TypeAlias:
      // An alias is replaced by what it names and does not become a graph node itself.
      return baseOf(scope, std::dynamic_pointer_cast<ast::TypeAlias>(t)->Type);
    case ast::NodeKind::TypePrimitive:
      return isStringPrimitive(t.get()) ? t : TypePtr();
    case ast::NodeKind::TypeGenericInstance: {
      auto resolved = ast::Resolve(scope, t);
      if (!resolved.ok()) return resolved.err;
      // The resolved node has to be an instance still, since collect casts to that kind to open
      // the instance's scope.
      if (std::dynamic_pointer_cast<ast::TypeGenericInstance>(resolved.value) == nullptr) {
        return ErrorPtr(errors::NewInternalError(errors::ErrNotATypeGenericInstance, resolved.value));
      }
      return resolved.value;
    }
    default:
      return unknownType(t);
  }
}

// The dependent type behind a member's declared type, or null.
Result<TypePtr> fieldType(ast::Scope& scope, const TypePtr& declared, bool resolve = true) {
  // Stricter than baseOf, which reduces the result afterwards: a map is an unknown type here but
  // adds no dependency there. Resolve runs once, on the declared type; the element types below
  // arrays and pointers are examined as they stand.
  if (declared == nullptr) return unknownType(declared);
  TypePtr t = declared;
  if (resolve) {
    auto resolved = ast::Resolve(scope, declared);
    if (!resolved.ok()) return resolved.err;
    t = resolved.value;
    if (t == nullptr) return unknownType(t);
  }
  switch (t->KindId()) {
    case ast::NodeKind::TypeReference: {
      auto ref = std::dynamic_pointer_cast<ast::TypeReference>(t);
      auto resolved = scope.GetType(ref->Name);
      // The error carries the reference along with the lookup's own error, so the message can name
      // the type that was missing.
      if (!resolved.ok()) return ErrorPtr(errors::NewCompoundError(errors::ErrUnresolvedType, ref, resolved.err));
      return resolved.value;
    }
    case ast::NodeKind::TypeEnum:
    case ast::NodeKind::TypeStruct:
    case ast::NodeKind::TypeAlias:
    case ast::NodeKind::TypeUnion:
    case ast::NodeKind::TypeGenericInstance:
      return t;
    case ast::NodeKind::TypeWildcard:
      return TypePtr();
    case ast::NodeKind::TypeArray:
      return fieldType(scope, std::dynamic_pointer_cast<ast::TypeArray>(t)->Type, false);
    case ast::NodeKind::TypeVariadicParameter:
      return fieldType(scope, std::dynamic_pointer_cast<ast::TypeVariadicParameter>(t)->Type, false);
    case ast::NodeKind::TypeGenericParameter:
      // A type parameter is judged by its bound. One without a bound ends in the null check above
      // as an unknown type.
      return fieldType(scope, std::dynamic_pointer_cast<ast::TypeGenericParameter>(t)->Extends, false);
    case ast::NodeKind::TypePointer:
      return fieldType(scope, std::dynamic_pointer_cast<ast::TypePointer>(t)->Type, false);
    case ast::NodeKind::TypePrimitive:
      return isStringPrimitive(t.get()) ? t : TypePtr();
    default:
      return unknownType(t);
  }
}

// Collects types depth first, writing their edges into map. The map is keyed by node pointer, so
// added keeps the identifiers to recognise a type that arrives as a different node. Scope and map
// are references and have to outlive the collector.
struct Collector {
  ast::Scope& scope;
  TypeDependencyMap& map;
  std::set<std::string> added;

  ErrorPtr addDependency(const TypePtr& owner, const TypePtr& dependency, std::vector<TypePtr>& found) {
    auto b = baseOf(scope, dependency);
    if (!b.ok()) return b.err;
    if (b.value == nullptr) return nullptr;
    std::string id = identifier(b.value);
    // A type that refers to itself, such as a list node with a next pointer, would otherwise wait
    // for itself and be reported as a cycle.
    if (id == identifier(owner)) return nullptr;
    // The edge is stored as an identifier because the sort removes finished types by identifier.
    // The node goes into found so that collect can visit it afterwards.
    map[owner].insert(id);
    found.push_back(b.value);
    return nullptr;
  }

  // Like addDependency without the edge: the type will be in the result, but it may come before or
  // after its owner.
  ErrorPtr collectOnly(const TypePtr& owner, const TypePtr& dependency, std::vector<TypePtr>& found) {
    auto b = baseOf(scope, dependency);
    if (!b.ok()) return b.err;
    if (b.value == nullptr) return nullptr;
    if (identifier(b.value) == identifier(owner)) return nullptr;
    found.push_back(b.value);
    return nullptr;
  }

  // Owner and type differ for a generic instance: the generic struct's fields are examined, but
  // their edges are recorded under the instance.
  ErrorPtr addDependencies(const TypePtr& owner, const TypePtr& type, std::vector<TypePtr>& found) {
    if (auto composed = std::dynamic_pointer_cast<ast::DeclarationComposed>(type)) {
      // The fields are gathered first because the callback returns nothing and could not pass an
      // error out of the iteration.
      std::vector<TypePtr> fields;
      composed->IterateDeclarations([&](const ast::DeclarationPtr& d) {
        auto v = std::dynamic_pointer_cast<ast::Variable>(d);
        if (v != nullptr && !v->IsStatic()) fields.push_back(v->Type);
      });
      for (const auto& declared : fields) {
        auto ft = fieldType(scope, declared);
        if (!ft.ok()) return ft.err;
        if (ft.value == nullptr) continue;
        if (ErrorPtr err = addDependency(owner, ft.value, found)) return err;
      }
    }
    if (auto s = std::dynamic_pointer_cast<ast::TypeStruct>(type)) {
      for (const auto& p : s->TypeParameters) {
        // The loop ends at the first parameter that is null or has no binding, so a generic struct
        // met outside an instance need not have its parameters bound.
        if (p == nullptr) break;
        ast::NodePtr bound = scope.Get(p->Name);
        if (bound == nullptr) break;
        auto boundType = std::dynamic_pointer_cast<ast::Type>(bound);
        if (boundType == nullptr) return errors::NewInternalError(errors::ErrNotAType, bound);
        // A parameter bound to a reference, as an argument above.
        if (boundType->KindId() == ast::NodeKind::TypePointer) {
          if (ErrorPtr err = collectOnly(owner, boundType, found)) return err;
          continue;
        }
        if (ErrorPtr err = addDependency(owner, boundType, found)) return err;
      }
      for (const auto& inherited : s->Inherits) {
        // Parents are edges, so an inherited type is placed before the type that inherits from it.
        if (ErrorPtr err = addDependency(owner, inherited, found)) return err;
      }
    }
    if (auto instance = std::dynamic_pointer_cast<ast::TypeGenericInstance>(type)) {
      // The generic type is examined but gets no entry of its own here. For Box with argument
      // Item, the edges belong to the instance, and Box does not appear in the result.
      auto generic = baseOf(scope, instance->Type);
      if (!generic.ok()) return generic.err;
      if (generic.value != nullptr) {
        if (ErrorPtr err = addDependencies(owner, generic.value, found)) return err;
      }
      for (const auto& argument : instance->TypeArguments) {
        // A reference argument (a Java class) is a pointer, whose values do
        // not need its class declared first: it is collected without an
        // edge, so that a class whose own parent names it
        // (Builder extends AbstractBuilder<Hex, Builder>) is no cycle. Its
        // fields, which may need it, are edges of their own above.
        if (argument != nullptr && argument->KindId() == ast::NodeKind::TypePointer) {
          if (ErrorPtr err = collectOnly(owner, argument, found)) return err;
          continue;
        }
        // A null argument also arrives here and fails as an unknown type in baseOf.
        if (ErrorPtr err = addDependency(owner, argument, found)) return err;
      }
    }
    return nullptr;
  }

  ErrorPtr collect(const TypePtr& type) {
    auto b = baseOf(scope, type);
    if (!b.ok()) return b.err;
    if (b.value == nullptr) return nullptr;
    std::string id = identifier(b.value);
    if (added.count(id) != 0) return nullptr;
    // Marked before its dependencies are visited, so the recursion ends on a cycle: going from P
    // to Q and back, P is already known. The sort reports the cycle later.
    added.insert(id);
    // Creates an empty entry, so that a type without dependencies is in the map and can be placed
    // in a layer.
    map[b.value];
    auto instance = std::dynamic_pointer_cast<ast::TypeGenericInstance>(b.value);
    if (instance != nullptr) {
      // The instance's scope has to be open while fields are read, since a field type such as T is
      // looked up by the parameter's name.
      if (ErrorPtr err = instance->ScopeVisit(scope)) return err;
    }
    std::vector<TypePtr> found;
    ErrorPtr err = addDependencies(b.value, b.value, found);
    // An error ends the loop instead of returning, so that ScopeExit below still runs. The scope
    // stays open during the nested calls too.
    for (size_t i = 0; err == nullptr && i < found.size(); ++i) {
      if (added.count(identifier(found[i])) == 0) err = collect(found[i]);
    }
    if (instance != nullptr) instance->ScopeExit(scope);
    return err;
  }
};

}  // namespace

Result<TypeDependencyMap> TypeDependencies(ast::Scope& scope, const TypePtr& type) {
  TypeDependencyMap map;
  Collector c{scope, map, {}};
  ErrorPtr err = c.collect(type);
  // On an error the map holds what was collected so far, next to the error.
  return Result<TypeDependencyMap>(std::move(map), err);
}

Result<std::vector<TypePtr>> SortedTypeDeclarationsByDependencyGraph(ast::Scope& /*scope*/,
                                                                     TypeDependencyMap& dependsOn) {
  std::vector<TypePtr> out;
  // With A needing B, B needing C and C needing nothing, the layers are C, then B, then A. An
  // entry leaves the map when it is placed, so the loop ends when the map is empty or no entry is
  // free.
  while (!dependsOn.empty()) {
    std::vector<TypePtr> layer;
    for (const auto& [t, deps] : dependsOn) {
      if (deps.empty()) layer.push_back(t);
    }
    // No remaining type is free, so the types left wait for one another. A dependency that has no
    // entry of its own would end here as well.
    if (layer.empty()) return ErrorPtr(errors::NewInternalError(errors::ErrUnsupportedCyclicTypeDependency));
    for (const auto& t : layer) dependsOn.erase(t);
    for (const auto& t : layer) {
      std::string id = identifier(t);
      for (auto& [other, deps] : dependsOn) deps.erase(id);
    }
    // The map is ordered by pointer, which can differ between runs, so the layer is sorted by node
    // order to make the result repeatable.
    std::stable_sort(layer.begin(), layer.end(),
                     [](const TypePtr& a, const TypePtr& b) { return ast::CompareNodes(a.get(), b.get()) < 0; });
    out.insert(out.end(), layer.begin(), layer.end());
  }
  return out;
}

Result<std::vector<TypePtr>> Symbol::SortedTypeDeclarations(ast::Scope& scope) const {
  // The package initialisers, in walk order.
  std::vector<ast::NodePtr> roots;
  if (Packages.has_value()) {
    for (const auto& [path, pkg] : *Packages) {
      ErrorPtr err = ast::Walk(pkg, &scope, false, [&](ast::Scope*, const ast::NodePtr& n) -> std::pair<bool, ErrorPtr> {
        if (auto f = std::dynamic_pointer_cast<ast::Function>(n)) {
          // The length test comes first because the subtraction is unsigned and would wrap for a
          // shorter name. For "pkg/@@init", ten characters long, the comparison starts at position
          // 4.
          if (f->Name.size() >= 6 && f->Name.compare(f->Name.size() - 6, 6, "@@init") == 0) roots.push_back(f);
        }
        // The walk goes down into composed declarations alone, which is enough to reach functions
        // declared in packages and types.
        return {std::dynamic_pointer_cast<ast::DeclarationComposed>(n) != nullptr, nullptr};
      });
      if (err != nullptr) return err;
    }
  }
  roots.push_back(Function);

  TypeDependencyMap map;
  // One collector serves the roots together, so a type used by an initialiser and by the function
  // is collected once.
  Collector c{scope, map, {}};
  auto visit = [&](ast::Scope*, const ast::NodePtr& n) -> std::pair<bool, ErrorPtr> {
    // The node whose type is examined: the visited node itself, or for an identifier whatever its
    // name is bound to.
    ast::NodePtr stand = n;
    if (auto id = std::dynamic_pointer_cast<ast::Identifier>(n)) {
      ast::NodePtr found = scope.Get(id->Name);
      if (found == nullptr) return {true, nullptr};
      if (auto v = std::dynamic_pointer_cast<ast::Variable>(found)) {
        stand = v->Type;
      } else if (auto f = std::dynamic_pointer_cast<ast::Function>(found)) {
        auto [packagePath, rootClass] = ast::SymbolPackageAndRootClassName(f->Name);
        // A function stands for the type that declares it: package path "pkg" and class "T" give
        // "pkg/T", and an empty path gives the class name alone. If nothing is bound there, the
        // cast below yields null and the walk goes on.
        stand = scope.Get(packagePath.empty() ? rootClass : packagePath + "/" + rootClass);
      } else {
        stand = found;
      }
    }
    auto type = std::dynamic_pointer_cast<ast::Type>(stand);
    if (type == nullptr) return {true, nullptr};
    auto resolved = ast::ResolveReferencesAndPointers(scope, type);
    if (!resolved.ok()) return {false, resolved.err};
    const TypePtr& t = resolved.value;
    if (t == nullptr || t->KindId() == ast::NodeKind::TypeGenericParameter) return {true, nullptr};
    if (std::dynamic_pointer_cast<ast::TypeNamed>(t) != nullptr || isStringPrimitive(t.get())) {
      if (c.added.count(identifier(t)) == 0) {
        if (ErrorPtr err = c.collect(t)) return {false, err};
      }
      // The walk stops at a collected type, because collect has already followed its fields,
      // parents and arguments.
      return {false, nullptr};
    }
    // A primitive other than a string ends the branch. An unnamed type such as an array is
    // entered, so that the types inside it are visited.
    return {t->KindId() != ast::NodeKind::TypePrimitive, nullptr};
  };
  for (const auto& root : roots) {
    if (ErrorPtr err = ast::Walk(root, &scope, false, visit)) return err;
  }
  // The sort empties the map, which is not needed after this.
  return SortedTypeDeclarationsByDependencyGraph(scope, map);
}

}  // namespace quillmark::model
