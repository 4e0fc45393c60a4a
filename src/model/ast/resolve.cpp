// Type resolution: canonical and expanded forms, the peelers, the struct
// behind a type and the matching of types with wildcards.
#include "model/ast/resolve.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/ast/resolve_internal.h"
#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

namespace internal {

// Keeps both the reference that failed and the lookup's own error. expand and peel report failed
// lookups this way, while resolve hands the lookup error on bare.
ErrorPtr UnresolvedType(const TypePtr& reference, const ErrorPtr& lookup) {
  return errors::NewCompoundError(errors::ErrUnresolvedType, reference, lookup);
}

// Stands for a chain of types that does not end: a name met twice on one path, or more hops than
// the limit allows.
ErrorPtr CyclicType(const TypePtr& reference) {
  return NewInternal(errors::ErrUnsupportedCyclicTypeDependency, reference);
}

// A null item becomes a Nil entry instead of being dropped, so the list keeps its length and the
// position of each item.
base::DataPtr ListData(std::initializer_list<base::DataPtr> items) {
  std::vector<base::PrettyValue> el;
  for (const auto& d : items) el.push_back(d ? d->ToPretty() : base::PrettyValue::Nil());
  return base::MakeData(base::PrettyValue::List("[]interface {}", std::move(el)));
}

}  // namespace internal

namespace {

using internal::CyclicType;
using internal::UnresolvedType;

// The names of the references being followed on the current path of a
// recursive resolution. Meeting a name again means the binding reaches itself:
// the scope does not change while a type is resolved, so following it again
// would never end.
class Path {
 public:
  // Returns false without pushing when the name is already on the path, so a caller that gets
  // false must not call Leave.
  [[nodiscard]] bool Enter(const std::string& name) {
    if (std::find(names_.begin(), names_.end(), name) != names_.end()) return false;
    names_.push_back(name);
    return true;
  }
  // Undoes the latest successful Enter. It has to run on error returns too; a name left behind
  // would make a later sibling use of the same type look like a cycle.
  void Leave() { names_.pop_back(); }

 private:
  // A stack of the open references only, not of all the names seen. Two parameters that both name
  // A are fine, because the first A is popped before the second is entered.
  std::vector<std::string> names_;
};

// Null when t is null or of another kind; otherwise the result shares ownership of the same node.
template <class T>
std::shared_ptr<T> As(const TypePtr& t) {
  return std::dynamic_pointer_cast<T>(t);
}

// Declared ahead because signatures and types resolve each other recursively: resolve reaches
// resolveFunction, which comes back here for each variable's type.
base::Result<TypePtr> resolve(Scope& scope, const TypePtr& typ, Path& path);

// A null variable, such as the receiver of a plain function, stays null without an error.
// Otherwise a new node is built, so the declaration held by the scope is not written to.
base::Result<VariablePtr> resolveVariable(Scope& scope, const VariablePtr& v, Path& path) {
  if (v == nullptr) return VariablePtr{};
  auto t = resolve(scope, v->Type, path);
  if (!t.ok()) return t.err;
  auto nv = std::make_shared<Variable>();
  nv->Name = v->Name;
  nv->Modifier = v->Modifier;
  // The default value is shared with v as it is; types inside the expression are not resolved.
  nv->DefaultValue = v->DefaultValue;
  nv->Type = t.value;
  return nv;
}

base::Result<NodeList<Variable>> resolveVariables(Scope& scope, const NodeList<Variable>& vs, Path& path) {
  NodeList<Variable> out;
  // Carries over the difference between a nil list and a present but empty one, which copying the
  // elements alone would lose.
  if (!vs.IsNil()) out.SetPresent();
  for (const auto& v : vs) {
    auto r = resolveVariable(scope, v, path);
    if (!r.ok()) return r.err;
    out.push_back(r.value);
  }
  return out;
}

// Rebuilds the signature only: receiver, parameters, returns and throws. The type parameters and
// the body are taken over from f without being resolved. The first part that fails ends the whole
// resolution.
base::Result<TypePtr> resolveFunction(Scope& scope, const FunctionPtr& f, Path& path) {
  auto nf = std::make_shared<Function>();
  nf->Modifier = f->Modifier;
  nf->Name = f->Name;
  nf->TypeParameters = f->TypeParameters;
  nf->Body = f->Body;
  auto recv = resolveVariable(scope, f->Receiver, path);
  if (!recv.ok()) return recv.err;
  nf->Receiver = recv.value;
  auto params = resolveVariables(scope, f->Parameters, path);
  if (!params.ok()) return params.err;
  nf->Parameters = std::move(params.value);
  auto rets = resolveVariables(scope, f->Returns, path);
  if (!rets.ok()) return rets.err;
  nf->Returns = std::move(rets.value);
  if (!f->Throws.IsNil()) nf->Throws.SetPresent();
  for (const auto& t : f->Throws) {
    auto r = resolve(scope, t, path);
    if (!r.ok()) return r.err;
    // Throws holds named types only, so a resolved type that is not one cannot be stored and ends
    // the resolution with an error.
    auto named = As<TypeNamed>(r.value);
    if (named == nullptr) return NewInternal(errors::ErrNotATypeNamed, r.value);
    nf->Throws.push_back(named);
  }
  return TypePtr(nf);
}

// Builds a fresh reference by name and looks nothing up, so it succeeds whether or not the name is
// bound.
std::shared_ptr<TypeReference> referenceTo(const std::string& name) {
  auto r = std::make_shared<TypeReference>();
  r->Name = name;
  return r;
}

// A reference is followed to its declaration, and a named declaration is written back as a
// reference to its own name. If B is bound to a struct named S, the reference B becomes the
// reference S. The fields of a struct are not entered, so a struct that contains itself does not
// recurse here.
base::Result<TypePtr> resolve(Scope& scope, const TypePtr& typ, Path& path) {
  if (typ == nullptr) return NewInternal(errors::ErrUnknownType, typ);
  switch (typ->KindId()) {
    case NodeKind::TypeReference: {
      auto& ref = dynamic_cast<TypeReference&>(*typ);
      // Enter has pushed nothing when it fails, so there is no Leave on this return.
      if (!path.Enter(ref.Name)) return CyclicType(typ);
      auto bound = scope.GetType(ref.Name);
      if (!bound.ok()) {
        path.Leave();
        return bound.err;
      }
      auto r = resolve(scope, bound.value, path);
      // The name stays on the path while the bound type is resolved and comes off before either
      // outcome is returned.
      path.Leave();
      return r;
    }
    case NodeKind::TypeStruct: {
      auto& s = dynamic_cast<TypeStruct&>(*typ);
      // An anonymous struct has no name to refer to, so the node itself is its canonical form,
      // with its fields as written.
      if (s.Name.empty()) return typ;
      return TypePtr(referenceTo(s.Name));
    }
    case NodeKind::TypeAlias: {
      auto& a = dynamic_cast<TypeAlias&>(*typ);
      if (a.Name.empty()) return typ;
      return TypePtr(referenceTo(a.Name));
    }
    case NodeKind::TypeEnum:
      return TypePtr(referenceTo(dynamic_cast<TypeEnum&>(*typ).Name));
    case NodeKind::TypePrimitive:
    // These come back as the same shared node; types held inside a map are not resolved.
    case NodeKind::TypeMap:
    case NodeKind::TypeGenericParameter:
      return typ;
    case NodeKind::TypeVariadicParameter:
      // The wrapper is dropped: the canonical form of a variadic parameter is that of its element
      // type, not an array of it.
      return resolve(scope, dynamic_cast<TypeVariadicParameter&>(*typ).Type, path);
    case NodeKind::TypePointer: {
      auto r = resolve(scope, dynamic_cast<TypePointer&>(*typ).Type, path);
      if (!r.ok()) return r.err;
      auto p = std::make_shared<TypePointer>();
      p->Type = r.value;
      return TypePtr(p);
    }
    case NodeKind::TypeArray: {
      auto& a = dynamic_cast<TypeArray&>(*typ);
      auto r = resolve(scope, a.Type, path);
      if (!r.ok()) return r.err;
      auto n = std::make_shared<TypeArray>();
      n->Type = r.value;
      // Only the element type is resolved; the index type and the size are carried over as they
      // are.
      n->IndexType = a.IndexType;
      n->Size = a.Size;
      return TypePtr(n);
    }
    case NodeKind::TypeGenericInstance: {
      auto& g = dynamic_cast<TypeGenericInstance&>(*typ);
      // The generic type and then each argument are resolved on the same path, so an argument that
      // leads back to a reference still being followed is reported as a cycle.
      auto r = resolve(scope, g.Type, path);
      if (!r.ok()) return r.err;
      auto n = std::make_shared<TypeGenericInstance>();
      n->Type = r.value;
      n->IsRaw = g.IsRaw;
      if (!g.TypeArguments.IsNil()) n->TypeArguments.SetPresent();
      for (const auto& a : g.TypeArguments) {
        auto ra = resolve(scope, a, path);
        if (!ra.ok()) return ra.err;
        n->TypeArguments.push_back(ra.value);
      }
      return TypePtr(n);
    }
    case NodeKind::TypeWildcard: {
      auto& w = dynamic_cast<TypeWildcard&>(*typ);
      auto n = std::make_shared<TypeWildcard>();
      // AncestorOf may be absent, so it is tested first. DescendantOf must be set, because resolve
      // answers a null type with ErrUnknownType.
      if (w.AncestorOf != nullptr) {
        auto a = resolve(scope, w.AncestorOf, path);
        if (!a.ok()) return a.err;
        n->AncestorOf = a.value;
      }
      auto d = resolve(scope, w.DescendantOf, path);
      if (!d.ok()) return d.err;
      n->DescendantOf = d.value;
      return TypePtr(n);
    }
    case NodeKind::Function:
      return resolveFunction(scope, std::dynamic_pointer_cast<Function>(typ), path);
    default:
      return NewInternal(errors::ErrUnknownType, typ);
  }
}

// Unlike resolve, a null type yields null without an error. Structs, maps, functions and wildcards
// end in the default case and are returned unentered, which also ends the expansion of a struct
// that mentions itself. Arrays, pointers and generic instances are rebuilt even when nothing
// inside them changes, so the result can be a new node equal to the old one.
base::Result<TypePtr> expand(Scope& scope, const TypePtr& typ, bool resolveAliases, Path& path) {
  if (typ == nullptr) return TypePtr{};
  switch (typ->KindId()) {
    case NodeKind::TypeReference: {
      auto& ref = dynamic_cast<TypeReference&>(*typ);
      if (!path.Enter(ref.Name)) return CyclicType(typ);
      auto bound = scope.GetType(ref.Name);
      if (!bound.ok()) {
        path.Leave();
        return UnresolvedType(typ, bound.err);
      }
      auto r = expand(scope, bound.value, resolveAliases, path);
      path.Leave();
      return r;
    }
    case NodeKind::TypeArray: {
      auto& a = dynamic_cast<TypeArray&>(*typ);
      auto r = expand(scope, a.Type, resolveAliases, path);
      if (!r.ok()) return r.err;
      auto n = std::make_shared<TypeArray>();
      n->Type = r.value;
      n->IndexType = a.IndexType;
      n->Size = a.Size;
      return TypePtr(n);
    }
    case NodeKind::TypePointer: {
      auto r = expand(scope, dynamic_cast<TypePointer&>(*typ).Type, resolveAliases, path);
      if (!r.ok()) return r.err;
      auto p = std::make_shared<TypePointer>();
      p->Type = r.value;
      return TypePtr(p);
    }
    case NodeKind::TypeVariadicParameter:
      return expand(scope, dynamic_cast<TypeVariadicParameter&>(*typ).Type, resolveAliases, path);
    case NodeKind::TypeAlias: {
      // An alias that is kept is returned whole, so references inside its target stay unexpanded
      // as well.
      if (!resolveAliases) return typ;
      // An alias that leads back to itself does so through a reference,
      // which the path catches.
      return expand(scope, dynamic_cast<TypeAlias&>(*typ).Type, resolveAliases, path);
    }
    case NodeKind::TypeGenericInstance: {
      auto& g = dynamic_cast<TypeGenericInstance&>(*typ);
      auto n = std::make_shared<TypeGenericInstance>();
      // The generic type stays as written, usually a reference; only the arguments are expanded.
      n->Type = g.Type;
      n->IsRaw = g.IsRaw;
      if (!g.TypeArguments.IsNil()) n->TypeArguments.SetPresent();
      for (const auto& a : g.TypeArguments) {
        auto ra = expand(scope, a, resolveAliases, path);
        if (!ra.ok()) return ra.err;
        n->TypeArguments.push_back(ra.value);
      }
      return TypePtr(n);
    }
    default:
      return typ;
  }
}

// Which layers a peel removes.
struct Layers {
  // References are peeled whatever the flags say; each flag adds one more kind of layer. With no
  // flag set, an alias, a variadic wrapper or a pointer ends the walk.
  bool aliases = false;
  bool variadic = false;
  bool pointers = false;
  // Tested before pointers, and it ends the walk at the first pointer met.
  bool onePointer = false;
};

// Walks inwards one layer per round and returns the first node it may not remove, shared and not
// copied. A null reached on the way is returned as a null type without an error, so callers have
// to allow for it.
base::Result<TypePtr> peel(Scope& scope, TypePtr typ, Layers layers) {
  // The walk is a single chain, so names are never taken off again. With A bound to B and B to A,
  // the list holds A and B when A comes up a second time, and the walk ends as cyclic.
  std::vector<std::string> followed;
  for (int hops = 0;; ++hops) {
    if (typ == nullptr) return typ;
    // Covers chains the name check cannot see, such as an alias whose target leads back to it
    // without a reference between.
    if (hops > internal::kMaxReferenceHops) return CyclicType(typ);
    switch (typ->KindId()) {
      case NodeKind::TypeReference: {
        auto& ref = dynamic_cast<TypeReference&>(*typ);
        if (std::find(followed.begin(), followed.end(), ref.Name) != followed.end()) return CyclicType(typ);
        followed.push_back(ref.Name);
        auto bound = scope.GetType(ref.Name);
        if (!bound.ok()) return UnresolvedType(typ, bound.err);
        typ = bound.value;
        continue;
      }
      case NodeKind::TypeAlias:
        if (!layers.aliases) return typ;
        typ = dynamic_cast<TypeAlias&>(*typ).Type;
        continue;
      case NodeKind::TypeVariadicParameter:
        if (!layers.variadic) return typ;
        typ = dynamic_cast<TypeVariadicParameter&>(*typ).Type;
        continue;
      case NodeKind::TypePointer:
        // The pointee is returned as it stands, without another round. A reference P bound to a
        // pointer to S gives the reference S, not the struct behind it.
        if (layers.onePointer) return dynamic_cast<TypePointer&>(*typ).Type;
        if (!layers.pointers) return typ;
        typ = dynamic_cast<TypePointer&>(*typ).Type;
        continue;
      default:
        return typ;
    }
  }
}

}  // namespace

// Each outside call starts with an empty path, so names are only checked against the references of
// this one resolution.
base::Result<TypePtr> Resolve(Scope& scope, const TypePtr& typ) {
  Path path;
  return resolve(scope, typ, path);
}

base::Result<TypePtr> resolveAllReferences(Scope& scope, const TypePtr& typ, bool resolveAliases) {
  Path path;
  return expand(scope, typ, resolveAliases, path);
}
base::Result<TypePtr> ResolveAllReferences(Scope& scope, const TypePtr& typ) {
  return resolveAllReferences(scope, typ, true);
}
base::Result<TypePtr> ResolveAllReferencesButAliases(Scope& scope, const TypePtr& typ) {
  return resolveAllReferences(scope, typ, false);
}

base::Result<TypePtr> ResolveReferences(Scope& scope, const TypePtr& typ) { return peel(scope, typ, {}); }
base::Result<TypePtr> ResolveReferencesAndAliases(Scope& scope, const TypePtr& typ) {
  return peel(scope, typ, {.aliases = true, .variadic = true});
}
base::Result<TypePtr> ResolveReferencesAndPointers(Scope& scope, const TypePtr& typ) {
  return peel(scope, typ, {.variadic = true, .pointers = true});
}
base::Result<TypePtr> ResolveReferencesAndOnePointer(Scope& scope, const TypePtr& typ) {
  return peel(scope, typ, {.variadic = true, .onePointer = true});
}
base::Result<TypePtr> ResolveWithPointers(Scope& scope, const TypePtr& typ) {
  return peel(scope, typ, {.aliases = true, .variadic = true, .pointers = true});
}
// Resolve writes a named struct back as a reference, so the peel looks it up once more to reach
// the declaration. A reference to an array of S gives an array of references to S, since only the
// outer layer is peeled.
base::Result<TypePtr> ResolveWithReferencesAndAliases(Scope& scope, const TypePtr& typ) {
  auto r = Resolve(scope, typ);
  if (!r.ok()) return r.err;
  return ResolveReferencesAndAliases(scope, r.value);
}

// Null and non-pointer types are returned unchanged. A reference bound to a pointer is not a
// pointer here.
TypePtr ResolvePointer(const TypePtr& typ) {
  if (auto p = As<TypePointer>(typ)) return p->Type;
  return typ;
}

TypeNamedPtr ResolveGenericTypeNamed(const TypeNamedPtr& tn) {
  if (auto g = std::dynamic_pointer_cast<TypeGenericInstance>(tn)) return As<TypeNamed>(g->Type);
  return tn;
}

// Each round peels the outer layers, then steps into the generic type of an instance or the upper
// bound of a wildcard. For a pointer to Box<T>, the first round reaches the instance and goes on
// with Box; the second finds its struct. A null type ends as ErrUnsupportedType.
base::Result<TypeStructPtr> ResolveStruct(Scope& scope, const TypePtr& typ) {
  TypePtr t = typ;
  for (int hops = 0;; ++hops) {
    // Each peel keeps its own list of followed names, so a loop that passes through an instance or
    // a wildcard is only stopped by this count.
    if (hops > internal::kMaxReferenceHops) return CyclicType(typ);
    auto p = ResolveWithPointers(scope, t);
    if (!p.ok()) return p.err;
    if (auto s = As<TypeStruct>(p.value)) return s;
    if (auto g = As<TypeGenericInstance>(p.value)) {
      t = g->Type;
      continue;
    }
    if (auto w = As<TypeWildcard>(p.value)) {
      t = w->DescendantOf;
      continue;
    }
    return NewInternal(errors::ErrUnsupportedType, p.value);
  }
}

// On failure err is set and both instance and named are null, so a caller never gets half a pair.
// Aliases are not followed, so an alias can itself be the named type.
GenericInstanceAndTypeNamed ResolveGenericInstanceAndTypeNamed(Scope& scope, const TypePtr& t) {
  GenericInstanceAndTypeNamed out;
  auto p = ResolveReferencesAndOnePointer(scope, t);
  if (!p.ok()) {
    out.err = p.err;
    return out;
  }
  // The node that must be named: the peeled type itself, or the generic type behind an instance.
  // It is also what the error reports.
  TypePtr examined = p.value;
  if (auto g = As<TypeGenericInstance>(p.value)) {
    out.instance = g;
    auto r = ResolveReferences(scope, g->Type);
    if (!r.ok()) {
      // The instance was stored before its generic type was looked up, so it is cleared to keep
      // the result empty on an error.
      out.instance = nullptr;
      out.err = r.err;
      return out;
    }
    examined = r.value;
  }
  out.named = As<TypeNamed>(examined);
  if (out.named == nullptr) {
    out.instance = nullptr;
    out.err = NewInternal(errors::ErrNotATypeNamed, examined);
  }
  return out;
}

GenericInstanceAndStruct ResolveGenericInstanceAndStruct(Scope& scope, const TypePtr& t) {
  GenericInstanceAndStruct out;
  auto p = ResolveReferencesAndOnePointer(scope, t);
  if (!p.ok()) {
    out.err = p.err;
    return out;
  }
  TypePtr next = p.value;
  if (auto g = As<TypeGenericInstance>(p.value)) {
    out.instance = g;
    next = g->Type;
  }
  // Needed without an instance too: the peel returns a pointee as it stands, so a pointer to S
  // arrives here as a reference to S.
  auto r = ResolveReferences(scope, next);
  if (!r.ok()) {
    out.instance = nullptr;
    out.err = r.err;
    return out;
  }
  out.structure = As<TypeStruct>(r.value);
  if (out.structure == nullptr) {
    out.instance = nullptr;
    out.err = NewInternal(errors::ErrNotATypeStruct, r.value);
  }
  return out;
}

base::Result<ExpressionPtr> ResolveAllReferencesInExpression(Scope& scope, const ExpressionPtr& c) {
  auto lit = std::dynamic_pointer_cast<LiteralComposite>(c);
  if (lit == nullptr) return c;
  auto r = resolveAllReferences(scope, lit->Type, true);
  if (!r.ok()) return r.err;
  // Compares node identity, not content. expand rebuilds arrays, pointers and instances each time,
  // so literals of those types are copied even when the new type equals the old one.
  if (r.value == lit->Type) return c;
  // A shallow copy: the literal's other parts are shared with the original, and only the type
  // differs.
  auto copy = std::make_shared<LiteralComposite>(*lit);
  copy->Type = r.value;
  return ExpressionPtr(copy);
}

// Walks both types inwards together, steered by the kind of the target. Equality is tried at the
// start of each round, so equal types match before any lookup is made.
base::Result<bool> IsMatchingType(Scope& scope, const TypePtr& target, const TypePtr& source) {
  TypePtr x = target;
  TypePtr y = source;
  for (int hops = 0;; ++hops) {
    if (hops > internal::kMaxReferenceHops) return CyclicType(target);
    if (x == nullptr) return NewInternal(errors::ErrUnknownType, x);
    if (x->Compare(y.get()) == 0) return true;
    switch (x->KindId()) {
      case NodeKind::TypeReference: {
        // Both sides are peeled, so two names bound to the same declaration compare equal in the
        // next round. The target is no longer a reference after this.
        auto a = ResolveReferences(scope, x);
        if (!a.ok()) return a.err;
        auto b = ResolveReferences(scope, y);
        if (!b.ok()) return b.err;
        x = a.value;
        y = b.value;
        continue;
      }
      case NodeKind::TypeWildcard:
        return internal::WildcardMatches(scope, dynamic_cast<TypeWildcard&>(*x), y);
      case NodeKind::TypePointer: {
        // Both sides lose one pointer per round, so the depths have to agree. With A a struct, a
        // target pointer to A against a pointer to a pointer to A leaves A against a pointer,
        // which does not match.
        auto py = As<TypePointer>(y);
        if (py == nullptr) return false;
        x = dynamic_cast<TypePointer&>(*x).Type;
        y = py->Type;
        continue;
      }
      case NodeKind::TypeGenericInstance:
        return internal::InstanceMatches(scope, dynamic_cast<TypeGenericInstance&>(*x), y);
      default:
        // For the remaining kinds, equality at the top of the loop was the only way to match;
        // inheritance between structs is not looked at here.
        return false;
    }
  }
}

// The target is returned unchanged when it equals the source or when either side is not a generic
// instance. Its pointers are kept and rebuilt around the result, while those of the source are
// stripped: if Integer satisfies the wildcard, List<? extends Number> against a pointer to
// List<Integer> gives List<Integer>.
base::Result<TypePtr> TypeWithReplacedWildcardMatches(Scope& scope, const TypePtr& target, const TypePtr& source) {
  if (target == nullptr) return NewInternal(errors::ErrUnknownType, target);
  if (target->Compare(source.get()) == 0) return target;
  if (auto p = As<TypePointer>(target)) {
    auto r = TypeWithReplacedWildcardMatches(scope, p->Type, source);
    if (!r.ok()) return r.err;
    auto np = std::make_shared<TypePointer>();
    np->Type = r.value;
    return TypePtr(np);
  }
  auto g = As<TypeGenericInstance>(target);
  if (g == nullptr) return target;
  auto peeled = ResolveWithPointers(scope, source);
  if (!peeled.ok()) return peeled.err;
  auto sg = As<TypeGenericInstance>(peeled.value);
  if (sg == nullptr) return target;
  auto n = std::make_shared<TypeGenericInstance>();
  n->Type = g->Type;
  n->IsRaw = g->IsRaw;
  if (!g->TypeArguments.IsNil()) n->TypeArguments.SetPresent();
  // Arguments are paired by position. The length of the result is that of the target; surplus
  // source arguments are ignored.
  for (size_t i = 0; i < g->TypeArguments.size(); ++i) {
    const TypePtr& a = g->TypeArguments[i];
    // A source instance with fewer arguments (a raw instance) leaves the
    // remaining target arguments as they are.
    if (i >= sg->TypeArguments.size()) {
      n->TypeArguments.push_back(a);
      continue;
    }
    const TypePtr& b = sg->TypeArguments[i];
    if (auto w = As<TypeWildcard>(a)) {
      auto m = internal::WildcardMatches(scope, *w, b);
      if (!m.ok()) return m.err;
      // A wildcard the source argument does not satisfy stays a wildcard; a mismatch is not an
      // error.
      n->TypeArguments.push_back(m.value ? b : a);
      continue;
    }
    // Other arguments are handled by recursion, so a wildcard nested deeper, as in Map<K,
    // List<?>>, is replaced too.
    auto r = TypeWithReplacedWildcardMatches(scope, a, b);
    if (!r.ok()) return r.err;
    n->TypeArguments.push_back(r.value);
  }
  return TypePtr(n);
}

namespace {

// Rewrites below n; returns the replacement of n (n itself when nothing below
// changed). Nodes on the way are copied, never changed.
NodePtr replaceBelow(const NodePtr& n) {
  // A parameter is replaced where its parent holds it, so n itself is never turned into a
  // reference. The bound of a replaced parameter is not entered.
  if (n == nullptr) return n;
  NodePtr copy;
  auto ensureCopy = [&]() -> Node& {
    // Made on the first real change and then reused, so several changed children end up in one
    // copy and an unchanged subtree costs none.
    if (copy == nullptr) copy = ShallowCopy(*n);
    return *copy;
  };
  auto replacementFor = [](const NodePtr& child) -> NodePtr {
    if (auto p = std::dynamic_pointer_cast<TypeGenericParameter>(child)) return referenceTo(p->Name);
    return replaceBelow(child);
  };
  FieldList fields = FieldsOf(*n);
  for (size_t i = 0; i < fields.size(); ++i) {
    const Field& f = fields[i];
    if (f.type == FieldType::Child) {
      NodePtr child = f.child->get(f.ptr);
      NodePtr r = replacementFor(child);
      // A slot that cannot hold the replacement keeps its child. The TypeParameters of a function
      // accept only parameter nodes, so the declarations there remain while uses in the signature
      // become references.
      if (r != child && FitsSlot(r.get(), f.slot, f.slot_kind)) {
        // The fields of n point into the shared original, so the write has to go through the
        // fields of the copy. Both nodes are of one kind, so index i names the same field.
        FieldList cf = FieldsOf(ensureCopy());
        (void)cf[i].child->set(cf[i].ptr, r);
      }
    } else if (f.type == FieldType::ChildList) {
      size_t count = f.list->size(f.ptr);
      for (size_t j = 0; j < count; ++j) {
        // Read from n, not from the copy, so earlier replacements in this list do not affect the
        // walk.
        NodePtr child = f.list->get(f.ptr, j);
        NodePtr r = replacementFor(child);
        if (r != child && FitsSlot(r.get(), f.slot, f.slot_kind)) {
          FieldList cf = FieldsOf(ensureCopy());
          (void)cf[i].list->set(cf[i].ptr, j, r);
        }
      }
    }
  }
  return copy != nullptr ? copy : n;
}

}  // namespace

TypePtr ReplaceTypeParametersWithReferences(const TypePtr& t) {
  // A null t gives null. The top node keeps its kind, so the cast back to Type holds for any type
  // passed in.
  return std::dynamic_pointer_cast<Type>(replaceBelow(t));
}

namespace {

// The names that references below n (n included) name; a type parameter
// node counts as its name, its own bound is not followed.
void referencedNames(const NodePtr& n, std::set<std::string>& out) {
  if (n == nullptr) return;
  if (auto r = std::dynamic_pointer_cast<TypeReference>(n)) out.insert(r->Name);
  if (auto p = std::dynamic_pointer_cast<TypeGenericParameter>(n)) {
    out.insert(p->Name);
    // Stopping here is what ends the walk for a parameter whose bound contains the parameter
    // itself.
    return;
  }
  FieldList fields = FieldsOf(*n);
  for (const Field& f : fields) {
    if (f.type == FieldType::Child) {
      referencedNames(f.child->get(f.ptr), out);
    } else if (f.type == FieldType::ChildList) {
      for (size_t j = 0, count = f.list->size(f.ptr); j < count; ++j) referencedNames(f.list->get(f.ptr, j), out);
    }
  }
}

// n with every reference to a name of parameters replaced by that
// parameter; nodes on the way are copied.
NodePtr withParameters(const NodePtr& n,
                       const std::map<std::string, std::shared_ptr<TypeGenericParameter>>& parameters) {
  if (n == nullptr) return n;
  if (auto r = std::dynamic_pointer_cast<TypeReference>(n)) {
    auto it = parameters.find(r->Name);
    // The parameter node is shared, not copied, and its bound is not entered. Descending into it
    // would never end for T extends Comparable<T>.
    return it != parameters.end() ? NodePtr(it->second) : n;
  }
  if (std::dynamic_pointer_cast<TypeGenericParameter>(n) != nullptr) return n;
  NodePtr copy;
  auto replaced = [&](size_t i, const NodePtr& child, std::optional<size_t> at) {
    NodePtr r = withParameters(child, parameters);
    // The same node back means nothing below changed, so no copy is made for it.
    if (r == child) return;
    if (copy == nullptr) copy = ShallowCopy(*n);
    FieldList cf = FieldsOf(*copy);
    if (!FitsSlot(r.get(), cf[i].slot, cf[i].slot_kind)) return;
    if (at.has_value()) {
      (void)cf[i].list->set(cf[i].ptr, *at, r);
    } else {
      (void)cf[i].child->set(cf[i].ptr, r);
    }
  };
  FieldList fields = FieldsOf(*n);
  for (size_t i = 0; i < fields.size(); ++i) {
    const Field& f = fields[i];
    if (f.type == FieldType::Child) {
      replaced(i, f.child->get(f.ptr), std::nullopt);
    } else if (f.type == FieldType::ChildList) {
      for (size_t j = 0, count = f.list->size(f.ptr); j < count; ++j) replaced(i, f.list->get(f.ptr, j), j);
    }
  }
  return copy != nullptr ? copy : n;
}

}  // namespace

// Works in three passes: collect the names each bound mentions, find the parameters that reach
// themselves, then build the result. Only the bounds of those cyclic parameters are rewritten.
Types TypeParameterBounds(const NodeList<TypeGenericParameter>& parameters) {
  std::map<std::string, std::set<std::string>> names;
  for (const auto& p : parameters) {
    // The subscript creates an entry even for a parameter without a bound, so the keys of names
    // are exactly the parameters of the list. The search below relies on that to tell parameters
    // from other types.
    if (p != nullptr) referencedNames(p->Extends, names[p->Name]);
  }
  // A parameter is cyclic when following the parameters its bound names
  // reaches it again.
  std::map<std::string, std::shared_ptr<TypeGenericParameter>> cyclic;
  for (const auto& p : parameters) {
    if (p == nullptr) continue;
    // Starts without p, so finding p in it afterwards means its bound led back to it. For T
    // extends Comparable<T>, Comparable is skipped as no parameter and T is added, so T is cyclic.
    // For T extends List<U> with U unbounded, only U is added.
    std::set<std::string> seen;
    std::vector<std::string> next(names[p->Name].begin(), names[p->Name].end());
    while (!next.empty()) {
      std::string name = next.back();
      next.pop_back();
      // Names outside the list are not followed, and a name already seen is not expanded again,
      // which ends the loop on cyclic bounds.
      if (!names.contains(name) || !seen.insert(name).second) continue;
      next.insert(next.end(), names[name].begin(), names[name].end());
    }
    if (seen.contains(p->Name)) cyclic[p->Name] = p;
  }
  // Their bounds name the list's parameters as the parameters: a binding is
  // also read where the list is not bound (type arguments resolved at a
  // call's site).
  std::map<std::string, std::shared_ptr<TypeGenericParameter>> all;
  // Holds the parameters without a cycle as well, since a cyclic bound may mention them and is
  // read where their names are not bound.
  for (const auto& p : parameters) {
    if (p != nullptr) all[p->Name] = p;
  }
  Types out;
  for (const auto& p : parameters) {
    if (p == nullptr) {
      // Null parameters keep their place, so bound i belongs to parameter i. A parameter without a
      // bound also gives a null entry.
      out.push_back(nullptr);
      continue;
    }
    out.push_back(!cyclic.contains(p->Name) ? p->Extends
                                            : std::dynamic_pointer_cast<Type>(withParameters(p->Extends, all)));
  }
  return out;
}

}  // namespace quillmark::model::ast
