// Type predicates and relations.
#include "model/ast/predicates.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/ast/resolve.h"
#include "model/ast/resolve_internal.h"
#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

namespace {

// A null type gives a null result, so callers need one test for both a missing type and one of
// another class.
template <class T>
std::shared_ptr<T> As(const TypePtr& t) {
  return std::dynamic_pointer_cast<T>(t);
}

bool IsPrimitiveKind(const TypePtr& t, TypePrimitiveKind kind) {
  auto p = As<TypePrimitive>(t);
  return p != nullptr && p->Kind == kind;
}

// Follows the references (and, when asked, aliases and variadic wrappers) that
// a predicate looks through by itself; a chain that comes back to a name it
// already followed is an error instead of endless recursion.
struct Follower {
  // Names followed so far in one query. Each predicate starts with its own Follower, so a name
  // used in an earlier query does not count as a cycle.
  std::vector<std::string> names;
  base::Result<TypePtr> Lookup(Scope& scope, const TypePtr& ref) {
    // ref must be a TypeReference: a reference cast throws std::bad_cast on anything else. The
    // predicates check KindId before calling.
    auto& r = dynamic_cast<TypeReference&>(*ref);
    // Two stops. With a referring to b and b back to a, the third lookup finds a already listed.
    // The size limit ends long chains whose names are all different.
    if (std::find(names.begin(), names.end(), r.Name) != names.end() ||
        names.size() > static_cast<size_t>(internal::kMaxReferenceHops)) {
      return internal::CyclicType(ref);
    }
    names.push_back(r.Name);
    auto b = scope.GetType(r.Name);
    if (!b.ok()) return internal::UnresolvedType(ref, b.err);
    // The value may be another reference; the caller's loop then comes back here with it.
    return b.value;
  }
};

// A type peeled with ResolveWithPointers; a generic instance replaced by its
// generic type, peeled the same way.
base::Result<TypePtr> PeelToStructCandidate(Scope& scope, const TypePtr& t) {
  auto p = ResolveWithPointers(scope, t);
  if (!p.ok()) return p.err;
  // Unpacks one instance: the result of this second peeling is returned as it is, whatever its
  // kind.
  if (auto g = As<TypeGenericInstance>(p.value)) return ResolveWithPointers(scope, g->Type);
  return p.value;
}

}  // namespace

// These five look at the type as given, without a scope. A reference to a bool is therefore not
// boolean here, and callers resolve the type first if they want it looked through. Null answers
// false.
bool IsBoolean(const TypePtr& t) { return IsPrimitiveKind(t, TypePrimitiveKind::Bool); }
bool IsCharacter(const TypePtr& t) { return IsPrimitiveKind(t, TypePrimitiveKind::Char); }
bool IsInteger(const TypePtr& t) { return IsPrimitiveKind(t, TypePrimitiveKind::Int); }
bool IsString(const TypePtr& t) { return IsPrimitiveKind(t, TypePrimitiveKind::String); }
bool IsPointer(const TypePtr& t) { return As<TypePointer>(t) != nullptr; }

// Walks through references and aliases until another kind of type decides. A pointer to a
// primitive is not primitive. A reference that cannot be resolved is an error, not a false answer.
base::Result<bool> IsPrimitive(Scope& scope, const TypePtr& typ) {
  Follower follow;
  TypePtr t = typ;
  for (;;) {
    // Reached for a null argument and also when an alias holds no type.
    if (t == nullptr) return false;
    switch (t->KindId()) {
      case NodeKind::TypeReference: {
        auto b = follow.Lookup(scope, t);
        if (!b.ok()) return b.err;
        t = b.value;
        continue;
      }
      case NodeKind::TypeAlias:
        t = dynamic_cast<TypeAlias&>(*t).Type;
        continue;
      case NodeKind::TypePrimitive:
        return true;
      default:
        return false;
    }
  }
}

base::Result<bool> IsArray(Scope& scope, const TypePtr& typ) {
  auto p = ResolveReferencesAndAliases(scope, typ);
  if (!p.ok()) return p.err;
  return As<TypeArray>(p.value) != nullptr;
}

base::Result<bool> IsInterface(Scope& scope, const TypePtr& typ) {
  auto p = ResolveReferencesAndAliases(scope, typ);
  if (!p.ok()) return p.err;
  // Types without a name answer false here. Named ones are resolved once more, and a result that
  // is not a struct counts as no interface.
  if (As<TypeNamed>(p.value) == nullptr) return false;
  auto g = ResolveGenericInstanceAndTypeNamed(scope, p.value);
  if (g.err != nullptr) return g.err;
  auto s = std::dynamic_pointer_cast<TypeStruct>(g.named);
  return s != nullptr && s->IsInterface();
}

// Looks through references and variadic wrappers, then decides by kind. Kinds not listed answer
// false.
base::Result<bool> IsNilable(Scope& scope, const TypePtr& typ) {
  Follower follow;
  TypePtr t = typ;
  for (;;) {
    // A missing type counts as nilable, the opposite of IsPrimitive, which answers false for null.
    if (t == nullptr) return true;
    switch (t->KindId()) {
      case NodeKind::TypeReference: {
        auto b = follow.Lookup(scope, t);
        if (!b.ok()) return b.err;
        t = b.value;
        continue;
      }
      case NodeKind::TypeVariadicParameter:
        t = dynamic_cast<TypeVariadicParameter&>(*t).Type;
        continue;
      case NodeKind::TypePointer:
      case NodeKind::TypeMap:
      case NodeKind::TypeGenericParameter:
      case NodeKind::Function:
        return true;
      case NodeKind::TypeArray:
        // An array of Size 0 can be nil; one of Size 4, say, cannot.
        return dynamic_cast<TypeArray&>(*t).Size == 0;
      case NodeKind::TypeStruct:
        // Of the structs, just those marked as interfaces can be nil.
        return dynamic_cast<TypeStruct&>(*t).IsInterface();
      default:
        return false;
    }
  }
}

namespace {
// Whether the tree below n (as written, references not followed) holds a
// zero-width int, char or float primitive. Leaf fields that the tree walk
// hands over without descending (a literal's type, an array's index type) are
// looked at themselves, as the walk's visitor does.
bool hasZeroPrimitive(const NodePtr& n) {
  // Depth-first search that stops at the first hit. Absent children are common in the tree and
  // count as no hit.
  if (n == nullptr) return false;
  // A primitive settles the question for its branch at once. A Size of 0 on a non-numeric
  // primitive, such as a string, is no hit.
  if (auto p = std::dynamic_pointer_cast<TypePrimitive>(n)) {
    return p->Size == 0 && p->IsNumeric();
  }
  // Only fields that hold nodes are followed, single children and lists alike; fields of other
  // types are skipped.
  for (const Field& f : FieldsOf(*n)) {
    if (f.type == FieldType::Child) {
      if (hasZeroPrimitive(f.child->get(f.ptr))) return true;
    } else if (f.type == FieldType::ChildList) {
      size_t count = f.list->size(f.ptr);
      for (size_t j = 0; j < count; ++j) {
        if (hasZeroPrimitive(f.list->get(f.ptr, j))) return true;
      }
    }
  }
  return false;
}
}  // namespace

// The search needs no scope and cannot fail, so the Result holds a plain answer each time.
base::Result<bool> HasZeroPrimitive(Scope& /*scope*/, const TypePtr& t) { return hasZeroPrimitive(t); }

// Note the order of arguments: the value's type takes the place of the subtype and the variable's
// type that of the supertype.
base::Result<bool> IsAssignable(Scope& scope, const TypePtr& valueType, const TypePtr& variableType) {
  // Identical types are accepted before anything is resolved. Without this, two equal int types
  // would be refused, since the struct relations below answer false for types that are not
  // structs.
  if (CompareNodes(variableType, valueType) == 0) return true;
  return InheritsOrImplements(scope, valueType, variableType);
}

// t is settled first: if it is no struct the answer is false and super is not resolved, so an
// error in super goes unreported in that case.
base::Result<bool> Inherits(Scope& scope, const TypePtr& t, const TypePtr& super) {
  auto p = PeelToStructCandidate(scope, t);
  if (!p.ok()) return p.err;
  auto s = As<TypeStruct>(p.value);
  if (s == nullptr) return false;
  auto sup = ResolveStruct(scope, super);
  if (!sup.ok()) {
    // ErrUnsupportedType is read as super not being a struct, which is a plain no. Other errors,
    // such as a failed lookup, go to the caller.
    if (errors::ContainsError(sup.err, errors::ErrUnsupportedType)) return false;
    return sup.err;
  }
  return internal::StructInheritsFrom(scope, *s, sup.value);
}

// Here super is settled first, the reverse of Inherits: unless it is an interface the answer is
// false and t is not resolved.
base::Result<bool> Implements(Scope& scope, const TypePtr& t, const TypePtr& super) {
  auto sp = ResolveWithPointers(scope, super);
  if (!sp.ok()) return sp.err;
  auto sup = As<TypeStruct>(sp.value);
  if (sup == nullptr || !sup->IsInterface()) return false;
  auto p = PeelToStructCandidate(scope, t);
  if (!p.ok()) return p.err;
  auto s = As<TypeStruct>(p.value);
  if (s == nullptr) return false;
  // Between two interfaces the relation is inheritance; a struct that is no interface must
  // implement super explicitly.
  if (s->IsInterface()) return internal::StructInheritsFrom(scope, *s, sup);
  return internal::StructImplementsExplicitly(scope, *s, sup);
}

// Implements is asked after Inherits has said no. An error from Inherits ends the query, even if
// Implements could have answered.
base::Result<bool> InheritsOrImplements(Scope& scope, const TypePtr& t, const TypePtr& super) {
  auto i = Inherits(scope, t, super);
  if (!i.ok()) return i.err;
  if (i.value) return true;
  return Implements(scope, t, super);
}

// A null expression is an error, and a failure to work out the type is passed on. References and
// aliases are removed from the result.
base::Result<TypePtr> ResolveExpressionType(Scope& scope, const ExpressionPtr& e) {
  if (e == nullptr) return NewInternal(errors::ErrMissingExpression, e);
  auto t = e->ExpressionType(scope);
  if (!t.ok()) return t.err;
  return ResolveReferencesAndAliases(scope, t.value);
}

// Like ResolveExpressionType, but resolves the type through pointers as well as references.
base::Result<TypePtr> ResolveReferencesAndPointersExpressionType(Scope& scope, const ExpressionPtr& e) {
  if (e == nullptr) return NewInternal(errors::ErrMissingExpression, e);
  auto t = e->ExpressionType(scope);
  if (!t.ok()) return t.err;
  return ResolveReferencesAndPointers(scope, t.value);
}

base::Result<TypePrimitivePtr> ExpressionPrimitiveType(Scope& scope, const ExpressionPtr& e) {
  auto t = ResolveExpressionType(scope, e);
  if (!t.ok()) return t.err;
  // When the type is not primitive this is a success with a null value, so callers must test the
  // value as well as the error.
  return std::dynamic_pointer_cast<TypePrimitive>(t.value);
}

}  // namespace quillmark::model::ast
