// Function lookup through the scope: callees of call expressions, methods
// along ancestors and interfaces, and overload sets by unmangled name.
#include <set>

#include "model/ast/names.h"
#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

namespace {

// Outer layers of a type that peeling follows. The lookup peels types itself
// (a reference is followed by looking its name up in the scope) and binds the
// arguments of generic instances with their outer references followed; the
// canonical resolution of types is not needed to find a callee.
enum Layers : unsigned { kAliases = 1, kVariadic = 2, kPointers = 4, kOnePointer = 8 };

base::Result<TypePtr> Peel(Scope& scope, TypePtr t, unsigned layers) {
  for (int guard = 0; t != nullptr; ++guard) {
    if (guard > 10000) return NewInternal(errors::ErrCyclicDependency, t);
    switch (t->KindId()) {
      case NodeKind::TypeReference: {
        auto found = scope.GetType(dynamic_cast<const TypeReference&>(*t).Name);
        if (found.err) return found.err;
        t = found.value;
        continue;
      }
      case NodeKind::TypeAlias:
        if ((layers & kAliases) == 0) return t;
        t = dynamic_cast<const TypeAlias&>(*t).Type;
        continue;
      case NodeKind::TypeVariadicParameter:
        if ((layers & kVariadic) == 0) return t;
        t = dynamic_cast<const TypeVariadicParameter&>(*t).Type;
        continue;
      case NodeKind::TypePointer:
        if ((layers & kOnePointer) != 0) return dynamic_cast<const TypePointer&>(*t).Type;
        if ((layers & kPointers) == 0) return t;
        t = dynamic_cast<const TypePointer&>(*t).Type;
        continue;
      default:
        return t;
    }
  }
  return t;
}

base::Result<TypePtr> PeelReferences(Scope& s, const TypePtr& t) { return Peel(s, t, 0); }
base::Result<TypePtr> PeelReferencesAndAliases(Scope& s, const TypePtr& t) { return Peel(s, t, kAliases | kVariadic); }
base::Result<TypePtr> PeelReferencesAndPointers(Scope& s, const TypePtr& t) {
  return Peel(s, t, kVariadic | kPointers);
}
base::Result<TypePtr> PeelReferencesAndOnePointer(Scope& s, const TypePtr& t) {
  return Peel(s, t, kVariadic | kOnePointer);
}

// The struct type behind t (through references, aliases, variadic wrappers,
// pointers, generic instances and wildcard bounds).
base::Result<std::shared_ptr<TypeStruct>> StructOf(Scope& s, TypePtr t) {
  for (int guard = 0; guard < 10000; ++guard) {
    auto peeled = Peel(s, t, kAliases | kVariadic | kPointers);
    if (peeled.err) return peeled.err;
    t = peeled.value;
    if (auto st = std::dynamic_pointer_cast<TypeStruct>(t)) return st;
    if (auto gi = std::dynamic_pointer_cast<TypeGenericInstance>(t)) {
      t = gi->Type;
      continue;
    }
    if (auto w = std::dynamic_pointer_cast<TypeWildcard>(t)) {
      t = w->DescendantOf;
      continue;
    }
    return NewInternal(errors::ErrUnsupportedType, t);
  }
  return NewInternal(errors::ErrCyclicDependency, t);
}

// The generic instance behind t (through references and one pointer), if any.
std::shared_ptr<TypeGenericInstance> InstanceOf(const TypePtr& t) {
  if (auto p = std::dynamic_pointer_cast<TypePointer>(t)) return std::dynamic_pointer_cast<TypeGenericInstance>(p->Type);
  return std::dynamic_pointer_cast<TypeGenericInstance>(t);
}

// Binds the type parameters of the instance's struct to its arguments (raw:
// to their bounds) in a new level for the duration of a search; the level
// is popped by the guard on every way out.
class InstanceLevel {
 public:
  InstanceLevel(Scope& scope, std::shared_ptr<TypeGenericInstance> gi) : scope_(scope) {
    if (gi == nullptr) return;
    auto generic = PeelReferences(scope, gi->Type);
    if (generic.err) {
      err_ = generic.err;
      return;
    }
    auto st = std::dynamic_pointer_cast<TypeStruct>(generic.value);
    if (st == nullptr) {
      err_ = NewInternal(errors::ErrUnsupportedType, gi);
      return;
    }
    std::vector<TypePtr> values;
    for (size_t i = 0; i < st->TypeParameters.size(); ++i) {
      const auto& param = st->TypeParameters[i];
      if (param == nullptr) continue;
      TypePtr value = gi->IsRaw || i >= gi->TypeArguments.size() ? param->Extends : gi->TypeArguments[i];
      auto resolved = PeelReferences(scope, value);
      if (resolved.err) {
        err_ = resolved.err;
        return;
      }
      values.push_back(resolved.value);
    }
    scope.Push();
    pushed_ = true;
    try {
      size_t v = 0;
      for (const auto& param : st->TypeParameters) {
        if (param == nullptr) continue;
        const TypePtr& value = values[v++];
        if (value == nullptr) continue;  // nothing to bind: the name stays as outside
        if (scope.GetLocal(param->Name) != nullptr) scope.UnsafeRemoveLocal(param->Name);
        scope.Add(param->Name, value);
      }
    } catch (...) {
      scope.Pop();
      throw;
    }
  }
  ~InstanceLevel() {
    if (pushed_) scope_.Pop();
  }
  InstanceLevel(const InstanceLevel&) = delete;
  InstanceLevel& operator=(const InstanceLevel&) = delete;
  [[nodiscard]] const ErrorPtr& err() const { return err_; }

 private:
  Scope& scope_;
  bool pushed_ = false;
  ErrorPtr err_;
};

// Every TypeGenericParameter inside t replaced by a reference of the same
// name (a copy: the receiver's own type is not changed).
TypePtr ParametersToReferences(const TypePtr& t) {
  if (t == nullptr) return t;
  if (auto gp = std::dynamic_pointer_cast<TypeGenericParameter>(t)) {
    auto ref = std::make_shared<TypeReference>();
    ref->Name = gp->Name;
    return ref;
  }
  if (auto p = std::dynamic_pointer_cast<TypePointer>(t)) {
    auto copy = std::make_shared<TypePointer>(*p);
    copy->Type = ParametersToReferences(p->Type);
    return copy;
  }
  if (auto gi = std::dynamic_pointer_cast<TypeGenericInstance>(t)) {
    auto copy = std::make_shared<TypeGenericInstance>(*gi);
    for (auto& a : copy->TypeArguments) a = ParametersToReferences(a);
    return copy;
  }
  return t;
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
  FunctionLookup out;
  if (auto id = std::dynamic_pointer_cast<Identifier>(e)) {
    out = GetFunctionByName(nullptr, id->Name);
    out.receiver = nullptr;
    return out;
  }
  if (auto f = std::dynamic_pointer_cast<ast::Function>(e)) {
    out.function = f;
    return out;
  }
  if (auto sel = std::dynamic_pointer_cast<ExpressionSelect>(e)) {
    if (sel->Element == nullptr) {
      out.err = NewInternal(errors::ErrUnknownFunction, sel);
      return out;
    }
    auto elementType = sel->Element->ExpressionType(*this);
    if (elementType.err) {
      out.err = elementType.err;
      return out;
    }
    auto resolved = PeelReferences(*this, elementType.value);
    if (resolved.err) {
      out.err = resolved.err;
      return out;
    }
    InstanceLevel instance(*this, InstanceOf(resolved.value));
    if (instance.err()) {
      out.err = instance.err();
      return out;
    }
    FunctionLookup found = GetFunctionByName(resolved.value, sel->Selector);
    if (found.err) {
      out.err = found.err;
      return out;
    }
    if (found.function == nullptr) {
      out.err = NewInternal(errors::ErrUnknownFunction, sel);
      return out;
    }
    found.receiver = sel->Element;
    return found;
  }
  out.err = NewInternal(errors::ErrUnknownNodeType, e);
  return out;
}

FunctionLookup Scope::GetFunctionByName(const TypePtr& receiver, const std::string& name) {
  FunctionLookup out;
  if (receiver == nullptr) {
    NodePtr n = Get(name);
    if (n == nullptr) return out;
    if (auto f = std::dynamic_pointer_cast<ast::Function>(n)) {
      out.function = f;
    } else if (auto v = std::dynamic_pointer_cast<Variable>(n);
               v != nullptr && std::dynamic_pointer_cast<ast::Function>(v->Type) != nullptr) {
      out.function = std::dynamic_pointer_cast<ast::Function>(v->Type);
    } else {
      out.err = NewInternal(errors::ErrNotAFunction, n);
      return out;
    }
    if (out.function->Receiver != nullptr) {
      auto resolved = PeelReferences(*this, out.function->Receiver->Type);
      if (resolved.err) {
        out.err = resolved.err;
        out.function = nullptr;
        return out;
      }
      out.effectiveReceiverType = InstanceOf(ParametersToReferences(resolved.value));
    }
    return out;
  }

  // The named type behind the receiver, and its generic instance if any.
  auto peeled = PeelReferencesAndOnePointer(*this, receiver);
  if (peeled.err) {
    out.err = peeled.err;
    return out;
  }
  std::shared_ptr<TypeGenericInstance> instance = std::dynamic_pointer_cast<TypeGenericInstance>(peeled.value);
  TypePtr examined = peeled.value;
  if (instance != nullptr) {
    auto generic = PeelReferences(*this, instance->Type);
    if (generic.err) {
      out.err = generic.err;
      return out;
    }
    examined = generic.value;
  }
  if (std::dynamic_pointer_cast<TypeNamed>(examined) == nullptr) {
    out.err = NewInternal(errors::ErrNotATypeNamed, examined);
    return out;
  }
  InstanceLevel level(*this, instance);
  if (level.err()) {
    out.err = level.err();
    return out;
  }
  auto resolved = PeelReferencesAndPointers(*this, examined);
  if (resolved.err) {
    out.err = resolved.err;
    return out;
  }
  auto named = std::dynamic_pointer_cast<TypeNamed>(resolved.value);
  if (named == nullptr) {
    out.err = NewInternal(errors::ErrUnsupportedType, receiver);
    return out;
  }
  out = GetFunctionByName(nullptr, MethodName(*named, name));
  if (out.err || out.function) return out;

  if (auto st = std::dynamic_pointer_cast<TypeStruct>(named)) {
    for (const auto& inherited : st->Inherits) {
      out = getFunctionByNameFromType(inherited, name);
      if (out.err || out.function) return out;
    }
    if (!st->IsInterface()) {
      for (const auto& implemented : st->Implements) {
        out = getFunctionByNameFromType(implemented, name);
        if (out.err || out.function) return out;
      }
    }
    return {};
  }
  if (auto gi = std::dynamic_pointer_cast<TypeGenericInstance>(named)) {
    auto generic = PeelReferencesAndAliases(*this, gi->Type);
    if (generic.err) {
      out.err = generic.err;
      return out;
    }
    return GetFunctionByName(generic.value, name);
  }
  out.err = NewInternal(errors::ErrUnsupportedType, named);
  return out;
}

FunctionLookup Scope::getFunctionByNameFromType(const TypePtr& type, const std::string& name) {
  FunctionLookup out;
  auto st = StructOf(*this, type);
  if (st.err) {
    out.err = st.err;
    return out;
  }
  auto peeled = PeelReferences(*this, type);
  if (peeled.err) {
    out.err = peeled.err;
    return out;
  }
  InstanceLevel level(*this, InstanceOf(peeled.value));
  if (level.err()) {
    out.err = level.err();
    return out;
  }
  return GetFunctionByName(st.value, name);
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
    const auto& overloads = Scopes[static_cast<size_t>(i)].OverloadedFunctions;
    if (overloads == nullptr) continue;
    auto it = overloads->find(name);
    if (it != overloads->end() && !it->second.empty()) return it->second;
  }
  return kNone;
}

base::Result<std::vector<FunctionPtr>> Scope::GetFunctionsByNameWithoutMangling(const TypePtr& receiver,
                                                                              const std::string& name) {
  if (receiver == nullptr) return GetFunctionsWithoutMangling(name);

  auto peeled = PeelReferencesAndOnePointer(*this, receiver);
  if (peeled.err) return peeled.err;
  TypePtr examined = peeled.value;
  if (auto gi = std::dynamic_pointer_cast<TypeGenericInstance>(examined)) {
    auto generic = PeelReferences(*this, gi->Type);
    if (generic.err) return generic.err;
    examined = generic.value;
  }
  if (std::dynamic_pointer_cast<TypeNamed>(examined) == nullptr) {
    return NewInternal(errors::ErrNotATypeNamed, examined);
  }
  auto resolved = PeelReferencesAndPointers(*this, examined);
  if (resolved.err) return resolved.err;
  auto named = std::dynamic_pointer_cast<TypeNamed>(resolved.value);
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
  auto st = std::dynamic_pointer_cast<TypeStruct>(named);
  if (st == nullptr) return NewInternal(errors::ErrUnsupportedASTNode, receiver);

  // Ancestors breadth-first along Inherits; each type once, so that cyclic
  // or diamond-shaped hierarchies end.
  std::set<std::string> visited{st->Name};
  std::vector<std::shared_ptr<TypeStruct>> current{st};
  while (!current.empty()) {
    std::vector<std::shared_ptr<TypeStruct>> next;
    for (const auto& s : current) {
      for (const auto& inherited : s->Inherits) {
        auto ancestor = StructOf(*this, inherited);
        if (ancestor.err) return ancestor.err;
        if (!visited.insert(ancestor.value->Name).second) continue;
        collect(*ancestor.value);
        next.push_back(ancestor.value);
      }
    }
    current = std::move(next);
  }
  if (!st->IsInterface()) {
    for (const auto& implemented : st->Implements) {
      auto iface = StructOf(*this, implemented);
      if (iface.err) {
        if (errors::ContainsError(iface.err, errors::ErrUnsupportedType)) continue;
        return iface.err;
      }
      collect(*iface.value);
    }
  }
  return collected;
}

}  // namespace quillmark::model::ast
