// Type-constraining functions, Any constructors, and the constraints of one
// node (asserts, declarations with their type and size constraints).
#include <set>

#include "mathutil/mathutil.h"
#include "model/ast/exprs_util.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/class_hierarchy.h"
#include "symbolicexecution/path.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace errors = model::errors;
using base::ErrorPtr;

namespace {

const smt::TermPtr atomArgument = smt::Atom("argument");
const smt::TermPtr atomPlaceholder = smt::Atom("@placeholder");

smt::TermPtr isNil(smt::TermPtr v) { return smt::List(smtLibv2FieldPointerIsNil, std::move(v)); }
smt::TermPtr contents(smt::TermPtr v) { return smt::List(smtLibv2FieldPointerContents, std::move(v)); }

bool hasDynamicLevel(const ast::TypePtr& t) {
  for (auto a = std::dynamic_pointer_cast<ast::TypeArray>(t); a != nullptr;
       a = std::dynamic_pointer_cast<ast::TypeArray>(a->Type)) {
    if (!a->IsStatic()) return true;
  }
  return false;
}

// Leaves a scope entered with ScopeVisit on every way out.
template <class T>
struct ScopeExitGuard {
  Path& path;
  std::shared_ptr<T> node;
  ~ScopeExitGuard() {
    if (node != nullptr) node->ScopeExit(path.scope);
  }
};

struct VisitGuard {
  TypeVisitCounter& visited;
  std::string id;
  ~VisitGuard() { visited[id]--; }
};

// The constraint of the Any value s held by a boxed pointer of type pointer
// (outer references and aliases peeled): its tester, and the pointed-to
// type's restrictions on the boxed value.
base::Result<smt::TermPtr> boxConstraint(Path& path, const std::shared_ptr<ast::TypePointer>& pointer, smt::TermPtr s,
                                         TypeVisitCounter& visited, ArrayLengths lengths) {
  auto sort = smtLibv2Type(path, pointer->Type);
  if (sort.err) return sort.err;
  auto tester = smtLibv2IsType(pointer, s);
  auto inner = smtLibv2TypeConstrainingExpression(path, smtLibv2BoxValue(pointer, s), pointer->Type, visited, lengths);
  if (inner.err) return inner.err;
  if (inner.value == nullptr) return tester;
  return smt::And({tester, inner.value});
}

// A call of the constraints of typ under lengths, recording the function it
// names.
base::Result<smt::TermPtr> constraintCall(Path& path, smt::TermPtr value, const ast::TypePtr& typ,
                                          ArrayLengths lengths) {
  auto family = smtLibv2UseTypeConstraints(path, typ, lengths);
  if (family.err) return family.err;
  return smtLibv2TypeConstraintCall(std::move(value), typ, family.value);
}

// The length check of a dynamic array a value the code computed holds: at
// most madeArraySizeMaximum elements and what the index type counts (for a
// signed index: not negative). Its nested levels hold what the code stored
// there, each checked where it was made.
smt::TermPtr madeArrayLengthCheck(const ast::TypeArray& a, smt::TermPtr s) {
  const ast::TypePrimitive& index = *a.IndexType;
  mpz_class maximum = mathutil::MaxInt(index.Size, index.Unsigned);
  if (maximum > madeArraySizeMaximum) maximum = madeArraySizeMaximum;
  return smt::BitVectorUnsignedLessOrEqual(smtLibv2SliceLength(a, std::move(s)),
                                           smtLibv2BitVectorLiteral(index, maximum.get_str()));
}

// The constraints of a value of the Any-valued type u on the subject s
// (step "tester and extras").
base::Result<smt::TermPtr> anyConstraint(Path& path, const ast::TypePtr& u, smt::TermPtr s, TypeVisitCounter& visited,
                                         ArrayLengths lengths) {
  auto resolved = ast::ResolveReferencesAndAliases(path.scope, u);
  if (resolved.err) return resolved.err;
  const ast::TypePtr& ur = resolved.value;
  if (ur == nullptr) return internalError(errors::ErrUnsupportedType, u);
  std::vector<smt::TermPtr> extras;
  switch (ur->KindId()) {
    case ast::NodeKind::TypeEnum:
    case ast::NodeKind::TypeMap:
      break;
    case ast::NodeKind::TypeArray: {
      if (!hasDynamicLevel(ur)) break;
      const auto& a = dynamic_cast<const ast::TypeArray&>(*ur);
      if (lengths == ArrayLengths::Bounded || a.IsStatic() || a.IndexType == nullptr) {
        extras.push_back(smtLibv2IsValidArray(s, ur));
      } else {
        extras.push_back(madeArrayLengthCheck(a, s));
      }
      break;
    }
    case ast::NodeKind::TypeStruct:
    case ast::NodeKind::TypeGenericInstance: {
      auto both = ast::ResolveGenericInstanceAndStruct(path.scope, ur);
      if (both.err) return both.err;
      if (both.instance != nullptr) {
        if (auto err = both.instance->ScopeVisit(path.scope)) return err;
      }
      ScopeExitGuard<ast::TypeGenericInstance> exit{path, both.instance};
      if (both.structure->IsInterface()) return smt::TermPtr();
      for (const auto& field : both.structure->Fields(path.scope)) {
        auto f = ast::resolveAllReferences(path.scope, field->Type, true);
        if (f.err) return internalError(f.err, field->Type);
        const ast::TypePtr& F = f.value;
        auto fv = smtLibv2FieldAccess(ur, field->Name, s);
        if (field->Name.size() > 1 && field->Name[0] == '@' && field->Name[1] != '@') {
          auto p = std::dynamic_pointer_cast<ast::TypePointer>(F);
          if (p == nullptr) return internalError(errors::ErrUnsupportedType, F);
          extras.push_back(smt::Not(isNil(fv)));
          auto call = constraintCall(path, contents(fv), p->Type, lengths);
          if (call.err) return call.err;
          extras.push_back(call.value);
          continue;
        }
        if (ast::exprs::IsInterfaceStruct(F)) {
          extras.push_back(isNil(fv));
          continue;
        }
        auto c = smtLibv2TypeConstrainingExpression(path, atomPlaceholder, F, visited, lengths);
        if (c.err) return c.err;
        if (c.value == nullptr) continue;
        // The call needs the field type's function in the query.
        if (auto err = path.AddType(F)) return err;
        const bool pointerLike = isPointerLike(F);
        auto call = constraintCall(path, pointerLike ? contents(fv) : fv, F, lengths);
        if (call.err) return call.err;
        extras.push_back(pointerLike ? smt::If(isNil(fv), smt::True, call.value) : call.value);
      }
      break;
    }
    default:
      return internalError(errors::ErrUnsupportedType, ur);
  }
  auto tester = smtLibv2IsType(ur, s);
  if (extras.empty()) return tester;
  return smt::And({tester, extras.size() == 1 ? extras[0] : smt::And(extras)});
}

}  // namespace

smt::TermPtr smtLibv2StringSizeConstraints(smt::TermPtr value) {
  // No per-character constraint: the solver's alphabet is the 256 bytes.
  // A membership in (re.* (re.range "\u{0}" "\u{ff}")) said the same and made
  // z3 4.8 unroll the expression ever deeper on queries that also convert
  // the string's length to a bit-vector, until the time-out, even for unsat
  // queries as simple as "0 < len(s) <= 9 and not 0 < len(s)".
  return smt::Less(smt::StringLength(value), smtLibv2StringLengthMaximum);
}

namespace {

std::string typeConstrainingFunctionName(const ast::TypePtr& typ, ArrayLengths lengths) {
  return (lengths == ArrayLengths::AsMade ? "made-value-constraints-" : "type-constraints-") +
         smtLibv2TypeIDString(typ);
}

// Whether the constraints of typ check a dynamic array's length somewhere;
// seen holds the identifiers on the walk (a type met again adds nothing).
// Follows smtLibv2TypeConstrainingExpression and anyConstraint.
base::Result<bool> boundsArrayLengths(Path& path, const ast::TypePtr& typ, std::set<std::string>& seen) {
  if (typ == nullptr) return false;
  auto r = ast::resolveAllReferences(path.scope, typ, true);
  if (r.err) return r.err;
  const ast::TypePtr& R = r.value;
  if (R == nullptr) return false;
  switch (R->KindId()) {
    case ast::NodeKind::TypeArray: {
      const auto& a = dynamic_cast<const ast::TypeArray&>(*R);
      if (!a.IsStatic()) return true;
      return boundsArrayLengths(path, a.Type, seen);
    }
    case ast::NodeKind::TypePointer:
      return boundsArrayLengths(path, dynamic_cast<const ast::TypePointer&>(*R).Type, seen);
    case ast::NodeKind::TypeStruct:
    case ast::NodeKind::TypeGenericInstance: {
      // A pointer to a class has the class's identifier: only classes and
      // instances are marked.
      if (!seen.insert(smtLibv2TypeIDString(R)).second) return false;
      auto both = ast::ResolveGenericInstanceAndStruct(path.scope, R);
      if (both.err) return both.err;
      if (both.instance != nullptr) {
        if (auto err = both.instance->ScopeVisit(path.scope)) return err;
      }
      ScopeExitGuard<ast::TypeGenericInstance> exit{path, both.instance};
      if (both.structure->IsInterface()) return false;
      for (const auto& field : both.structure->Fields(path.scope)) {
        auto f = ast::resolveAllReferences(path.scope, field->Type, true);
        if (f.err) return internalError(f.err, field->Type);
        ast::TypePtr F = f.value;
        if (field->Name.size() > 1 && field->Name[0] == '@' && field->Name[1] != '@') {
          auto p = std::dynamic_pointer_cast<ast::TypePointer>(F);
          if (p == nullptr) return internalError(errors::ErrUnsupportedType, F);
          F = p->Type;
        } else if (ast::exprs::IsInterfaceStruct(F)) {
          continue;
        }
        auto inner = boundsArrayLengths(path, F, seen);
        if (inner.err || inner.value) return inner;
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace

smt::TermPtr smtLibv2TypeConstraintCall(smt::TermPtr value, const ast::TypePtr& typ, ArrayLengths lengths) {
  return smt::List(smt::Symbol(typeConstrainingFunctionName(typ, lengths)), std::move(value));
}

base::Result<bool> smtLibv2TypeBoundsArrayLengths(Path& path, const ast::TypePtr& typ) {
  const std::string id = smtLibv2TypeIDString(typ);
  if (auto it = path.typeBoundsArrayLengths.find(id); it != path.typeBoundsArrayLengths.end()) return it->second;
  std::set<std::string> seen;
  auto bounds = boundsArrayLengths(path, typ, seen);
  if (bounds.err) return bounds.err;
  path.typeBoundsArrayLengths[id] = bounds.value;
  return bounds.value;
}

base::Result<ArrayLengths> smtLibv2UseTypeConstraints(Path& path, const ast::TypePtr& typ, ArrayLengths lengths) {
  if (lengths == ArrayLengths::Bounded) return lengths;
  auto bounds = smtLibv2TypeBoundsArrayLengths(path, typ);
  if (bounds.err) return bounds.err;
  if (!bounds.value) return ArrayLengths::Bounded;
  // A pointer to a class calls the class's function: the class has it.
  ast::TypePtr owner = typ;
  auto outer = ast::ResolveReferencesAndAliases(path.scope, typ);
  if (outer.err) return outer.err;
  if (auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(outer.value)) {
    auto boxed = smtLibv2PointerIsBoxed(path, pointer);
    if (boxed.err) return boxed.err;
    if (!boxed.value) owner = pointer->Type;
  }
  path.asMadeConstraintTypes.emplace(smtLibv2TypeIDString(typ), owner);
  return ArrayLengths::AsMade;
}

base::Result<smt::TermPtr> smtLibv2TypeConstrainingExpression(Path& path, smt::TermPtr v, const ast::TypePtr& typ,
                                                              TypeVisitCounter& visited, ArrayLengths lengths) {
  std::string id = smtLibv2TypeIDString(typ);
  visited[id]++;
  VisitGuard guard{visited, id};
  if (visited[id] > 1) return smt::TermPtr();
  auto r = ast::resolveAllReferences(path.scope, typ, true);
  if (r.err) return r.err;
  const ast::TypePtr& R = r.value;
  if (R == nullptr) return smt::TermPtr();
  switch (R->KindId()) {
    case ast::NodeKind::TypePrimitive:
      if (dynamic_cast<const ast::TypePrimitive&>(*R).Kind == ast::TypePrimitiveKind::String) {
        return smtLibv2StringSizeConstraints(v);
      }
      return smt::TermPtr();
    case ast::NodeKind::TypeArray: {
      auto a = std::dynamic_pointer_cast<ast::TypeArray>(R);
      if (!a->IsStatic()) return anyConstraint(path, R, v, visited, lengths);
      // Elements of a pointer-like type are Pointers: their restrictions hold
      // for what they point to, when they are not nil.
      bool pointerElements = isPointerLike(a->Type) && a->Type->KindId() != ast::NodeKind::TypePointer;
      std::vector<smt::TermPtr> all;
      for (uint64_t i = 0; i < a->Size; i++) {
        auto element = smt::ArraySelect(v, smtLibv2BitVectorLiteral(*a->IndexType, std::to_string(i)));
        TypeVisitCounter fresh;
        auto c = smtLibv2TypeConstrainingExpression(path, pointerElements ? contents(element) : element, a->Type, fresh,
                                                    lengths);
        if (c.err) return c.err;
        if (c.value == nullptr) continue;
        all.push_back(pointerElements ? smt::If(isNil(element), smt::True, c.value) : c.value);
      }
      if (all.empty()) return smt::TermPtr();
      if (all.size() == 1) return all[0];
      return smt::And(all);
    }
    case ast::NodeKind::TypeMap:
    case ast::NodeKind::TypeEnum:
    case ast::NodeKind::TypeStruct:
    case ast::NodeKind::TypeGenericInstance:
      return anyConstraint(path, R, v, visited, lengths);
    case ast::NodeKind::TypePointer: {
      auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(R);
      auto sort = smtLibv2Type(path, pointer->Type);
      if (sort.err) return sort.err;
      auto boxed = smtLibv2PointerIsBoxed(path, R);
      if (boxed.err) return boxed.err;
      base::Result<smt::TermPtr> inner;
      if (boxed.value) {
        auto outer = ast::ResolveReferencesAndAliases(path.scope, typ);
        if (outer.err) return outer.err;
        auto outerPointer = std::dynamic_pointer_cast<ast::TypePointer>(outer.value);
        inner = boxConstraint(path, outerPointer != nullptr ? outerPointer : pointer, contents(v), visited, lengths);
      } else {
        inner = anyConstraint(path, pointer->Type, contents(v), visited, lengths);
      }
      if (inner.err) return inner.err;
      if (inner.value == nullptr) return smt::TermPtr();
      return smt::If(isNil(v), smt::True, inner.value);
    }
    default:
      return smt::TermPtr();
  }
}

TypeConstrainingFunction smtLibv2TypeConstrainingFunction(Path& path, const ast::TypePtr& typ, ArrayLengths lengths) {
  TypeVisitCounter visited;
  base::Result<smt::TermPtr> body;
  // A boxed pointer's function takes the box (the Any value), as every call
  // of a pointer-like type's function passes (* value).
  auto outer = ast::ResolveReferencesAndAliases(path.scope, typ);
  if (outer.err) return TypeConstrainingFunction{nullptr, nullptr, outer.err};
  auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(outer.value);
  if (pointer != nullptr) {
    auto boxed = smtLibv2PointerIsBoxed(path, pointer);
    if (boxed.err) return TypeConstrainingFunction{nullptr, nullptr, boxed.err};
    if (!boxed.value) return TypeConstrainingFunction{};
    visited[smtLibv2TypeIDString(typ)]++;
    body = boxConstraint(path, pointer, atomArgument, visited, lengths);
  } else {
    body = smtLibv2TypeConstrainingExpression(path, atomArgument, typ, visited, lengths);
  }
  if (body.err) return TypeConstrainingFunction{nullptr, nullptr, body.err};
  if (body.value == nullptr) return TypeConstrainingFunction{};
  smt::TermPtr sort = smtLibv2TypeNameAny;
  if (!isPointerLike(typ)) {
    auto s = smtLibv2Type(path, typ);
    if (s.err) return TypeConstrainingFunction{nullptr, nullptr, s.err};
    sort = s.value;
  }
  auto signature = smt::List(smt::Symbol(typeConstrainingFunctionName(typ, lengths)),
                             smt::List(smt::List(atomArgument, sort)), smt::TypeBool);
  return TypeConstrainingFunction{signature, body.value, nullptr};
}

base::Result<std::string> smtLibv2TypeConstraints(Path& path, smt::TermPtr value, const ast::TypePtr& typ,
                                                  ArrayLengths lengths) {
  TypeVisitCounter visited;
  auto probe = smtLibv2TypeConstrainingExpression(path, atomPlaceholder, typ, visited, lengths);
  if (probe.err) return probe.err;
  if (probe.value == nullptr) return std::string();
  const bool pointerLike = isPointerLike(typ);
  auto call = constraintCall(path, pointerLike ? contents(value) : value, typ, lengths);
  if (call.err) return call.err;
  if (pointerLike) return smt::Assert(smt::If(isNil(value), smt::True, call.value));
  return smt::Assert(call.value);
}

base::Result<std::string> smtLibv2ValueTypeConstraints(Path& path, smt::TermPtr value, const ast::TypePtr& typ,
                                                       ArrayLengths lengths) {
  auto subclasses = smtLibv2RegisteredSubclasses(path, typ);
  if (subclasses.err) return subclasses.err;
  // An Object may also be an array (of a registered array type).
  auto root = isRootClassValue(path, typ);
  if (root.err) return root.err;
  if (root.value) {
    for (const auto& u : path.typesSorted.Items()) {
      auto r = ast::ResolveReferencesAndAliases(path.scope, u);
      if (r.err) return r.err;
      auto a = std::dynamic_pointer_cast<ast::TypeArray>(r.value);
      if (a != nullptr && !a->IsStatic()) subclasses.value.push_back(u);
    }
  }
  if (subclasses.value.empty()) return smtLibv2TypeConstraints(path, value, typ, lengths);
  // A class-typed value may be an object of a subclass: an upcast keeps the
  // object as it is.
  smt::Terms any;
  subclasses.value.insert(subclasses.value.begin(), typ);
  for (const auto& u : subclasses.value) {
    auto call = constraintCall(path, contents(value), u, lengths);
    if (call.err) return call.err;
    any.push_back(call.value);
  }
  return smt::Assert(smt::If(isNil(value), smt::True, smt::Or(any)));
}

base::Result<std::string> smtLibv2InputTypeConstraints(Path& path, smt::TermPtr value, const ast::TypePtr& typ) {
  auto held = typesAnObjectInputMayHold(path, typ);
  if (held.err) return held.err;
  if (held.value.empty()) return smtLibv2TypeConstraints(path, value, typ);
  // An input declared as Object is a plain object, a text or an array of
  // bytes, as the solver chooses.
  smt::Terms any{smtLibv2TypeConstraintCall(contents(value), typ)};
  for (const auto& t : held.value) any.push_back(smtLibv2TypeConstraintCall(contents(value), t));
  return smt::Assert(smt::If(isNil(value), smt::True, smt::Or(any)));
}

// ---- Any constructors ----

base::Result<smt::TermPtr> smtLibv2TypeConstructors(Path& path, const ast::TypePtr& typ,
                                                    std::vector<std::string>& enumDeclarations) {
  auto r = ast::ResolveReferencesAndAliases(path.scope, typ);
  if (r.err) return r.err;
  const ast::TypePtr& t = r.value;
  if (t == nullptr) return internalError(errors::ErrUnsupportedType, typ);
  auto field = [](const std::string& id, const std::string& name, smt::TermPtr sort) {
    return smt::List(smt::Symbol(id + "." + name), std::move(sort));
  };
  switch (t->KindId()) {
    case ast::NodeKind::TypeEnum: {
      const auto& e = dynamic_cast<const ast::TypeEnum&>(*t);
      std::string id = smtLibv2TypeIDString(t);
      auto sort = smtLibv2EnumSort(e);
      smt::Terms constructors;
      if (e.Enumerators.has_value()) {
        // A std::map: the enumerators, and so the names, in byte order.
        for (const auto& [name, value] : *e.Enumerators) {
          constructors.push_back(smt::List(smt::Symbol("@E" + e.Name + "@e" + name)));
        }
      }
      enumDeclarations.push_back(
          smt::DeclareDatatypes(smt::List(smt::List(sort, smt::Atom("0"))), smt::List(smt::List(constructors))));
      return smt::List(smt::Symbol(id), field(id, "variant", sort));
    }
    case ast::NodeKind::TypeMap: {
      const auto& m = dynamic_cast<const ast::TypeMap&>(*t);
      std::string mid = smtLibv2TypeMapString(m);
      auto key = smtLibv2Type(path, m.KeyType);
      if (key.err) return key.err;
      auto value = smtLibv2Type(path, m.ValueType);
      if (value.err) return value.err;
      auto byte = smt::TypeBitVector(8);
      return smt::List(smtLibv2TypeID(t), field(mid, "map-length", byte),
                       field(mid, "entries", smt::TypeArray(key.value, smt::List(smtLibv2TypeNameMapValue, value.value))),
                       field(mid, "keys", smt::TypeArray(byte, key.value)));
    }
    case ast::NodeKind::TypeArray: {
      const auto& a = dynamic_cast<const ast::TypeArray&>(*t);
      if (a.IsStatic()) return smt::TermPtr();
      std::string sid = smtLibv2TypeSliceString(a);
      auto index = smtLibv2Type(path, a.IndexType);
      if (index.err) return index.err;
      auto element = smtLibv2Type(path, a.Type);
      if (element.err) return element.err;
      return smt::List(smtLibv2TypeID(t), field(sid, "array", smt::TypeArray(index.value, element.value)),
                       field(sid, "slice-length", index.value));
    }
    case ast::NodeKind::TypeStruct:
    case ast::NodeKind::TypeGenericInstance: {
      std::string id = smtLibv2TypeIDString(t);
      std::shared_ptr<ast::TypeStruct> structure;
      std::shared_ptr<ast::TypeGenericInstance> instance;
      if (t->KindId() == ast::NodeKind::TypeStruct) {
        structure = std::dynamic_pointer_cast<ast::TypeStruct>(t);
        if (auto err = structure->ScopeVisit(path.scope)) return err;
      } else {
        instance = std::dynamic_pointer_cast<ast::TypeGenericInstance>(t);
        if (auto err = instance->ScopeVisit(path.scope)) return err;
      }
      ScopeExitGuard<ast::TypeStruct> exitStruct{path, structure};
      ScopeExitGuard<ast::TypeGenericInstance> exitInstance{path, instance};
      auto fields = ast::Fields(path.scope, t);
      if (fields.err) return fields.err;
      smt::Terms constructor{smt::Symbol(id)};
      for (const auto& f : fields.value) {
        auto sort = smtLibv2Type(path, f->Type);
        if (sort.err) return sort.err;
        constructor.push_back(field(id, f->Name, sort.value));
      }
      return smt::List(constructor);
    }
    case ast::NodeKind::TypePrimitive:
      return smt::TermPtr();
    case ast::NodeKind::TypePointer: {
      auto boxed = smtLibv2PointerIsBoxed(path, t);
      if (boxed.err) return boxed.err;
      // A pointer to a struct, enum or instance points at that type's own
      // constructor.
      if (!boxed.value) return smt::TermPtr();
      std::string id = smtLibv2TypeIDString(t);
      auto inner = smtLibv2Type(path, dynamic_cast<const ast::TypePointer&>(*t).Type);
      if (inner.err) return inner.err;
      return smt::List(smt::Symbol(id), field(id, "value", inner.value));
    }
    default:
      return internalError(errors::ErrUnsupportedType, typ);
  }
}

// ---- Constraints of one node ----

namespace {

// Whether value writes one element of a number or boolean type into an
// array (through its pointer or not): the new version has the old one's
// length and constructor and its elements need nothing, so it meets its type
// exactly when the old version does, which that version's own declaration
// asserts. Leaving the type's (recursive) check off such versions keeps a
// table filled element by element cheap for the solver; with it, one check
// of a path through 64 writes took z3 longer than a minute.
ast::ExpressionPtr withoutReference(const ast::ExpressionPtr& value) {
  if (auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(value);
      u != nullptr && u->Operator == ast::ExpressionUnaryOperatorKind::Reference) {
    return u->X;
  }
  return value;
}

// The same for an object rebuilt with one field changed by such a write
// (this.table[i] = v): every other field is the old object's own.
base::Result<bool> isElementWriteOfPlainValues(Path& path, const ast::ExpressionPtr& value);

base::Result<bool> isFieldElementWriteOfPlainValues(Path& path, const std::shared_ptr<ast::LiteralComposite>& object) {
  ast::ExpressionPtr element;
  int changed = 0;
  for (const auto& v : object->Values) {
    auto select = std::dynamic_pointer_cast<ast::ExpressionSelect>(v);
    if (select == nullptr) {
      auto store = std::dynamic_pointer_cast<ast::ArrayStore>(withoutReference(v));
      if (store == nullptr) return false;
      select = std::dynamic_pointer_cast<ast::ExpressionSelect>(store->Array);
      if (select == nullptr) return false;
      auto plain = isElementWriteOfPlainValues(path, v);
      if (plain.err || !plain.value) return plain;
      changed++;
    }
    if (element == nullptr) element = select->Element;
    if (select->Element != element) return false;
  }
  return changed == 1;
}

base::Result<bool> isElementWriteOfPlainValues(Path& path, const ast::ExpressionPtr& value) {
  ast::ExpressionPtr e = withoutReference(value);
  if (auto object = std::dynamic_pointer_cast<ast::LiteralComposite>(e)) {
    return isFieldElementWriteOfPlainValues(path, object);
  }
  auto store = std::dynamic_pointer_cast<ast::ArrayStore>(e);
  if (store == nullptr || store->Array == nullptr) return false;
  auto arrayType = ast::ResolveExpressionType(path.scope, store->Array);
  if (arrayType.err) return false;
  auto resolved = ast::ResolveReferencesAndAliases(path.scope, arrayType.value);
  if (resolved.err) return false;
  auto array = std::dynamic_pointer_cast<ast::TypeArray>(resolved.value);
  if (array == nullptr) return false;
  auto element = ast::ResolveReferencesAndAliases(path.scope, array->Type);
  if (element.err) return false;
  auto primitive = std::dynamic_pointer_cast<ast::TypePrimitive>(element.value);
  return primitive != nullptr && primitive->Kind != ast::TypePrimitiveKind::String;
}

// Whether value is an array literal (through its pointer or not) of numbers,
// booleans or such array literals, for the array type typ: its constructor,
// lengths and elements are the literal's, and a literal longer than its type
// allows is refused where it is encoded, so it meets its type by
// construction. The recursive check of a table of rows (seven rows of sixteen
// bytes in a static field) cost z3 about four seconds in every query of a
// path that loaded the table.
bool isArrayOfPlainLiterals(Path& path, const ast::ExpressionPtr& value, const ast::TypePtr& typ) {
  auto literal = std::dynamic_pointer_cast<ast::LiteralComposite>(withoutReference(value));
  if (literal == nullptr || typ == nullptr) return false;
  auto resolved = ast::ResolveReferencesAndAliases(path.scope, typ);
  if (resolved.err) return false;
  ast::TypePtr type = resolved.value;
  if (auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(type)) {
    auto pointee = ast::ResolveReferencesAndAliases(path.scope, pointer->Type);
    if (pointee.err) return false;
    type = pointee.value;
  }
  auto array = std::dynamic_pointer_cast<ast::TypeArray>(type);
  if (array == nullptr || array->Type == nullptr) return false;
  auto element = ast::ResolveReferencesAndAliases(path.scope, array->Type);
  if (element.err) return false;
  auto primitive = std::dynamic_pointer_cast<ast::TypePrimitive>(element.value);
  if (primitive != nullptr && primitive->Kind == ast::TypePrimitiveKind::String) return false;
  for (const auto& v : literal->Values) {
    if (v == nullptr) return false;
    if (primitive != nullptr) {
      if (v->KindId() != ast::NodeKind::Literal) return false;
    } else if (!isArrayOfPlainLiterals(path, v, element.value)) {
      return false;
    }
  }
  return true;
}

}  // namespace

ConstraintText smtLibv2Constraint(Path& path, const ast::NodePtr& node, ArrayLengths valueLengths) {
  auto declaration = std::dynamic_pointer_cast<ast::StatementDeclaration>(node);
  if (declaration == nullptr) {
    auto e = std::dynamic_pointer_cast<ast::Expression>(node);
    if (e == nullptr) return ConstraintText{"", "", internalError(errors::ErrUnsupportedNode, node)};
    auto encoded = smtLibv2Expression(path, e);
    if (encoded.err) return ConstraintText{"", "", encoded.err};
    return ConstraintText{smt::Assert(encoded.term), encoded.additional, nullptr};
  }
  if (declaration->Name.empty() || declaration->Type.empty() || declaration->Type[0] == nullptr) {
    return ConstraintText{"", "", internalError(errors::ErrMalformedData, node)};
  }
  const std::string& name = declaration->Name[0];
  const ast::TypePtr& t = declaration->Type[0];
  auto sort = smtLibv2Type(path, t);
  if (sort.err) return ConstraintText{"", "", sort.err};
  if (auto err = path.AddType(t)) return ConstraintText{"", "", err};
  auto n = smt::Symbol(name);
  std::string head = smt::DeclareConstant(n, sort.value);
  std::string tail;
  if (declaration->Value.size() > 1) {
    return ConstraintText{"", "", internalError(errors::ErrUnsupportedNode, node)};
  }
  if (declaration->Value.size() == 1) {
    const auto& value = declaration->Value[0];
    if (value != nullptr && value->KindId() == ast::NodeKind::Nil) {
      head += smt::Assert(isNil(n));
    } else {
      auto encoded = smtLibv2Expression(path, value);
      if (encoded.err) return ConstraintText{"", "", encoded.err};
      tail += encoded.additional;
      head += smt::Assert(smt::Equals(n, encoded.term));
    }
  }
  // A given value is constrained by what it was built from; its declared
  // class may be a superclass of the object it holds, and its arrays have the
  // lengths the code gave them.
  const bool valued = declaration->Value.size() == 1 && declaration->Value[0] != nullptr &&
                      declaration->Value[0]->KindId() != ast::NodeKind::Nil;
  auto plainStore = valued ? isElementWriteOfPlainValues(path, declaration->Value[0])
                           : base::Result<bool>{false, nullptr};
  if (plainStore.err) return ConstraintText{"", "", plainStore.err};
  if (!plainStore.value && !(valued && isArrayOfPlainLiterals(path, declaration->Value[0], t))) {
    auto typeConstraints = valued ? smtLibv2ValueTypeConstraints(path, n, t, valueLengths)
                                  : smtLibv2InputTypeConstraints(path, n, t);
    if (typeConstraints.err) return ConstraintText{"", "", typeConstraints.err};
    head += typeConstraints.value;
  }
  auto size = smtLibv2SizeConstraints(path, *declaration);
  if (size.err) return ConstraintText{"", "", size.err};
  tail += size.value;
  return ConstraintText{head + tail, "", nullptr};
}

base::Result<std::string> smtLibv2SizeConstraints(Path& path, const ast::StatementDeclaration& declaration) {
  if (declaration.Type.size() < declaration.Name.size()) {
    base::DataPtr data = declaration.shared_from_this();
    return internalError(errors::ErrMalformedData, data);
  }
  path.scope.Push();
  struct PopGuard {
    Path& path;
    ~PopGuard() { path.scope.Pop(); }
  } pop{path};
  std::string out;
  for (size_t i = 0; i < declaration.Name.size(); i++) {
    auto v = std::make_shared<ast::Variable>();
    v->Name = declaration.Name[i];
    v->Type = declaration.Type[i];
    path.scope.Add(declaration.Name[i], v);
    if (auto err = smtLibv2SizeConstraintsForDeclaration(path, out, declaration.Name[i],
                                                         smt::Symbol(declaration.Name[i]), declaration.Type[i])) {
      return err;
    }
  }
  return out;
}

ErrorPtr smtLibv2SizeConstraintsForDeclaration(Path& path, std::string& out, const std::string& name,
                                               smt::TermPtr variable, const ast::TypePtr& typ) {
  auto r = ast::ResolveReferencesAndAliases(path.scope, typ);
  if (r.err) return r.err;
  const ast::TypePtr& t = r.value;
  if (t == nullptr) return internalError(errors::ErrUnsupportedType, typ);
  auto stringBounds = [&](const ast::TypePrimitive& s, const smt::TermPtr& length) -> ErrorPtr {
    auto size = s.StringSize();
    if (size.err) return size.err;
    if (!size.value->Unsigned) out += smt::Assert(smt::GreaterOrEqual(length, smt::Atom("0")));
    return nullptr;
  };
  switch (t->KindId()) {
    case ast::NodeKind::TypeEnum:
    case ast::NodeKind::TypeMap:
    case ast::NodeKind::TypeArray:
      return nullptr;
    case ast::NodeKind::TypePointer: {
      // A boxed pointer's value sits in the box's field.
      auto boxed = smtLibv2PointerIsBoxed(path, t);
      if (boxed.err) return boxed.err;
      auto pointed = boxed.value ? smtLibv2BoxValue(t, contents(variable)) : contents(variable);
      return smtLibv2SizeConstraintsForDeclaration(path, out, name, pointed,
                                                   dynamic_cast<const ast::TypePointer&>(*t).Type);
    }
    case ast::NodeKind::TypePrimitive: {
      const auto& p = dynamic_cast<const ast::TypePrimitive&>(*t);
      if (p.Kind != ast::TypePrimitiveKind::String) return nullptr;
      auto length = smt::StringLength(variable);
      if (auto err = stringBounds(p, length)) return err;
      out += smt::Assert(smtLibv2StringSizeConstraints(variable));
      return nullptr;
    }
    case ast::NodeKind::TypeStruct:
    case ast::NodeKind::TypeGenericInstance: {
      auto both = ast::ResolveGenericInstanceAndStruct(path.scope, t);
      if (both.err) return both.err;
      if (both.instance != nullptr) {
        if (auto err = both.instance->ScopeVisit(path.scope)) return err;
      }
      ScopeExitGuard<ast::TypeGenericInstance> exit{path, both.instance};
      if (both.structure->IsInterface()) return nullptr;
      ast::TypePtr owner = both.instance != nullptr ? ast::TypePtr(both.instance) : ast::TypePtr(both.structure);
      for (const auto& field : both.structure->Fields(path.scope)) {
        auto p = std::dynamic_pointer_cast<ast::TypePrimitive>(field->Type);
        if (p == nullptr || p->Kind != ast::TypePrimitiveKind::String) continue;
        if (auto err = stringBounds(*p, smt::StringLength(smtLibv2FieldAccess(owner, field->Name, variable)))) {
          return err;
        }
        auto identifier = std::make_shared<ast::Identifier>();
        identifier->Name = name;
        auto access = both.structure->ExpressionMemberAccess(path.scope, identifier, field->Name, {});
        if (access.err) return access.err;
        auto encoded = smtLibv2Expression(path, access.value);
        if (encoded.err) return encoded.err;
        if (!encoded.additional.empty()) {
          return internalError(errors::ErrUnexpectedAdditionalConstraint, access.value);
        }
        out += smt::Assert(smtLibv2StringSizeConstraints(encoded.term));
      }
      return nullptr;
    }
    default:
      return internalError(errors::ErrUnsupportedType, t);
  }
}

}  // namespace quillmark::symbolicexecution
