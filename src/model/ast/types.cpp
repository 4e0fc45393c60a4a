// The type kinds of the program model that are not struct types: primitives
// and their shared records, nil and literals, pointer, array, map, reference
// and alias types, unions and enums, generic parameters and instances,
// wildcards and variadic parameters.
#include "model/ast/types.h"

#include <algorithm>
#include <set>

#include "base/strconv.h"
#include "mathutil/mathutil.h"
#include "model/ast/builders.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

namespace {
// Builds the shared primitive records and constants of the program model, and gives the non-struct
// types their checking, ordering, matching and scope handling. The Verify methods return null on
// success or an error that names the offending node, most often through Self, which needs the node
// to be held by a shared_ptr because it uses shared_from_this. The Compare methods order nodes by
// kind first and then part by part, and the matching methods use equality as their quick way to
// accept. Generic instances and wildcards match by calling each other down through nested type
// arguments. ScopeVisit of a generic instance pushes scope levels that ScopeExit must take off
// again, so the two are called as a pair.
NodePtr Self(const Node* n) { return std::const_pointer_cast<Node>(n->shared_from_this()); }
// Binds name in the innermost level, replacing a binding of that level.
void Rebind(Scope& scope, const std::string& name, const NodePtr& node) {
  // Only the innermost level is searched, so a binding of the same name further out is left in
  // place and is merely shadowed until this level is popped.
  if (scope.GetLocal(name) != nullptr) scope.UnsafeRemoveLocal(name);
  scope.Add(name, node);
}
}  // namespace

// For numbers and characters size is a width in bits, with 0 for a width that is still open; for
// strings it packs the code unit and the length width into one byte. Nothing is checked here, so
// an impossible combination only shows up in TypePrimitive::Verify.
TypePrimitivePtr NewTypePrimitive(TypePrimitiveKind kind, uint8_t size, bool isUnsigned) {
  auto t = std::make_shared<TypePrimitive>();
  t->Kind = kind;
  t->Size = size;
  t->Unsigned = isUnsigned;
  return t;
}

const TypePrimitivePtr TypeBoolean = NewTypePrimitive(TypePrimitiveKind::Bool, 0, false);
const TypePrimitivePtr TypeCharacter = NewTypePrimitive(TypePrimitiveKind::Char, 0, false);
const TypePrimitivePtr TypeCharacterUnsigned8 = NewTypePrimitive(TypePrimitiveKind::Char, 8, true);
const TypePrimitivePtr TypeCharacterUnsigned16 = NewTypePrimitive(TypePrimitiveKind::Char, 16, true);
const TypePrimitivePtr TypeCharacter32 = NewTypePrimitive(TypePrimitiveKind::Char, 32, false);
const TypePrimitivePtr TypeFloat = NewTypePrimitive(TypePrimitiveKind::Float, 0, false);
const TypePrimitivePtr TypeFloat32 = NewTypePrimitive(TypePrimitiveKind::Float, 32, false);
const TypePrimitivePtr TypeFloat64 = NewTypePrimitive(TypePrimitiveKind::Float, 64, false);
const TypePrimitivePtr TypeInteger = NewTypePrimitive(TypePrimitiveKind::Int, 0, false);
const TypePrimitivePtr TypeInteger8 = NewTypePrimitive(TypePrimitiveKind::Int, 8, false);
const TypePrimitivePtr TypeInteger16 = NewTypePrimitive(TypePrimitiveKind::Int, 16, false);
const TypePrimitivePtr TypeInteger32 = NewTypePrimitive(TypePrimitiveKind::Int, 32, false);
const TypePrimitivePtr TypeInteger64 = NewTypePrimitive(TypePrimitiveKind::Int, 64, false);
const TypePrimitivePtr TypeIntegerUnsigned8 = NewTypePrimitive(TypePrimitiveKind::Int, 8, true);
const TypePrimitivePtr TypeIntegerUnsigned16 = NewTypePrimitive(TypePrimitiveKind::Int, 16, true);
const TypePrimitivePtr TypeIntegerUnsigned32 = NewTypePrimitive(TypePrimitiveKind::Int, 32, true);
const TypePrimitivePtr TypeIntegerUnsigned64 = NewTypePrimitive(TypePrimitiveKind::Int, 64, true);
// The size byte is 32 | 5 = 37: the bits above the low four give the code unit, and the low four
// give lengths of 2^5 = 32 bits.
const TypePrimitivePtr TypeString32WithUCS2 =
    NewTypePrimitive(TypePrimitiveKind::String, CharacterEncodingUCS2 | CharacterSize32, false);
const TypePrimitivePtr TypeString64WithUTF8 =
    NewTypePrimitive(TypePrimitiveKind::String, CharacterEncodingUTF8 | CharacterSize64, false);

const std::shared_ptr<const Nil> defaultNil = std::make_shared<Nil>();
// The boolean constants take TypeBoolean as their type, so they must stay below it: objects of one
// source file are initialized from top to bottom, and an earlier place would capture a null type.
const std::shared_ptr<const Literal> defaultConstantTrue = NewLiteral("true", TypeBoolean);
const std::shared_ptr<const Literal> defaultConstantFalse = NewLiteral("false", TypeBoolean);

TypePrimitiveKind TypePrimitiveKindFromString(std::string_view in) {
  if (auto kind = ParsePrimitiveKind(in)) return *kind;
  base::Raise(errors::NewInternalError(errors::ErrUnknownKind, base::MakeData(std::string(in))));
}

ErrorPtr CheckForTypeNamedDuplicates(const std::vector<TypeNamedPtr>& types) {
  std::set<std::string> seen;
  for (const auto& t : types) {
    // Null entries are passed over, so several of them do not count as duplicates of each other.
    if (t == nullptr) continue;
    if (!seen.insert(t->TypeName()).second) return NewInternal(errors::ErrDuplicateEntry, t);
  }
  return nullptr;
}

// --- Primitive types ----------------------------------------------------------------

ErrorPtr TypePrimitive::Verify(Scope& /*scope*/) {
  // Wraps the plain error constant together with this node, so that the report can point at the
  // type that failed.
  auto fail = [this](const ErrorPtr& e) { return NewInternal(e, Self(this)); };
  if (Kind == TypePrimitiveKind::Int) {
    // The switch from an open width to a fixed one is free for integers: 0 passes, and so does
    // 128, which no other kind accepts.
    if (Size != 0 && Size != 8 && Size != 16 && Size != 32 && Size != 64 && Size != 128) {
      return fail(errors::ErrUnsupportedTypeSize);
    }
  } else if (Kind == TypePrimitiveKind::Bool) {
    if (Size != 0) return fail(errors::ErrUnsupportedTypeSize);
    if (Unsigned) return fail(errors::ErrUnsupportedTypeUnsigned);
  } else if (Kind == TypePrimitiveKind::Char) {
    if (Size != 0 && Size != 8 && Size != 16 && Size != 32) return fail(errors::ErrUnsupportedTypeSize);
  } else if (Kind == TypePrimitiveKind::Float) {
    if (Size != 32 && Size != 64) return fail(errors::ErrUnsupportedTypeSize);
  } else if (Kind == TypePrimitiveKind::String) {
    // A string size is a packed byte and not a width, so only 0 is refused here. An unknown width
    // in the low four bits passes and is reported later by StringSize.
    if (Size == 0) return fail(errors::ErrUnsupportedTypeSize);
    if (Unsigned) return fail(errors::ErrUnsupportedTypeUnsigned);
  } else {
    return fail(errors::ErrUnknownType);
  }
  return nullptr;
}

base::Result<std::shared_ptr<Literal>> TypePrimitive::MaxValue() const {
  if (!IsIntegral()) return NewInternal(errors::ErrUnsupportedType, Self(this));
  // A width that is still open has no largest value.
  if (Size == 0) return NewInternal(errors::ErrUnsupportedTypeSize, Self(this));
  // The limit is held as an arbitrary-precision number because an integer type may be 128 bits
  // wide, more than the built-in integers are sure to hold.
  mpz_class max = mathutil::MaxInt(Size, Unsigned);
  auto l = std::make_shared<Literal>();
  // The new literal points to this very record and not to a copy, so a change to the record would
  // also change the type of the literal.
  l->Type = std::dynamic_pointer_cast<TypePrimitive>(Self(this));
  if (Kind == TypePrimitiveKind::Int) {
    l->Value = max.get_str();
  } else {
    // A character limit has to be written as a quoted character, and that conversion can fail,
    // unlike the plain decimal text used for integers.
    auto r = mathutil::BigIntToQuotedCharacter(max, Size, Unsigned);
    if (!r.ok()) return NewInternal(r.err, Self(this));
    l->Value = r.value;
  }
  return l;
}

base::Result<TypePrimitivePtr> TypePrimitive::StringSize() const {
  if (Kind != TypePrimitiveKind::String) return NewInternal(errors::ErrNotAStringType, Self(this));
  // Masks off the code unit so that only the length width decides. For the UTF-8 strings the size
  // byte is 16 | 6 = 22, and 22 & 15 = 6 selects TypeInteger64; for the UCS-2 strings 37 & 15 = 5
  // selects TypeInteger32.
  switch (Size & CharacterSizeBits) {
    case CharacterSize32:
      return TypeInteger32;
    case CharacterSize64:
      return TypeInteger64;
    default:
      return NewInternal(errors::ErrUnsupportedTypeSize, Self(this));
  }
}

// --- Literals ---------------------------------------------------------------------------

int Literal::Compare(const Node* other) const {
  if (other == nullptr) return 1;
  if (other->KindId() != kKind) return CompareKinds(*this, *other);
  const auto& o = dynamic_cast<const Literal&>(*other);
  // The type is compared before the text, so equal text under different types is not equal. The
  // values are compared as text and not as numbers.
  if (int c = CompareNodes(Type.get(), o.Type.get()); c != 0) return c;
  return CompareText(Value, o.Value);
}

ErrorPtr Literal::Verify(Scope& /*scope*/) {
  auto fail = [this](const ErrorPtr& e) { return NewInternal(e, Self(this)); };
  // The type decides how the text is read, so a literal whose type was removed as redundant does
  // not pass; AddRedundantType has to restore it first.
  if (Type == nullptr) return fail(errors::ErrTypeNotDefined);
  ErrorPtr err;
  const TypePrimitiveKind kind = Type->Kind;
  if (kind == TypePrimitiveKind::Int) {
    err = mathutil::VerifyInteger(Value, Type->Size, Type->Unsigned);
  } else if (kind == TypePrimitiveKind::Bool) {
    if (Value != "false" && Value != "true") err = errors::ErrNotABooleanValue;
  } else if (kind == TypePrimitiveKind::Char) {
    err = mathutil::VerifyCharacter(Value, Type->Size, Type->Unsigned);
  } else if (kind == TypePrimitiveKind::Float) {
    if (Type->Size == 32 || Type->Size == 64) {
      // The parse serves only as a check at the given width; the parsed number is dropped and the
      // literal keeps its text.
      err = base::ParseFloat(Value, Type->Size).err;
    } else if (Type->Size == 128) {
      err = mathutil::ErrUnsupported;
    } else {
      err = mathutil::ErrInvalidBitSize;
    }
  } else if (kind != TypePrimitiveKind::String) {
    err = errors::ErrUnknownType;
  }
  return err ? fail(err) : nullptr;
}

// Hands out the stored type as it is, which is null while the type is left out as redundant.
base::Result<TypePtr> Literal::ExpressionType(Scope& /*scope*/) { return TypePtr(Type); }

// Fills in a missing type from the type t that the context expects. A type that is already set is
// kept even if it differs from t, and on failure the literal stays untyped.
ErrorPtr Literal::AddRedundantType(Scope& scope, const TypePtr& t) {
  if (Type != nullptr) return nullptr;
  auto r = ResolveReferencesAndAliases(scope, t);
  if (!r.ok()) return r.err;
  const TypePtr& resolved = r.value;
  if (auto p = std::dynamic_pointer_cast<TypePrimitive>(resolved)) {
    Type = p;
    return nullptr;
  }
  // An enum has no primitive of its own to hand over, so its literals are typed as strings with
  // 32-bit lengths.
  if (std::dynamic_pointer_cast<TypeEnum>(resolved)) {
    Type = TypeString32WithUCS2;
    return nullptr;
  }
  // For a pointer the literal takes the type of the value pointed to. Only one pointer is looked
  // through: a pointer to int32 gives int32, while a pointer to a pointer ends in the error below,
  // as does a target that cannot be resolved.
  if (auto ptr = std::dynamic_pointer_cast<TypePointer>(resolved)) {
    auto e = ResolveReferencesAndAliases(scope, ptr->Type);
    if (e.ok()) {
      if (auto p = std::dynamic_pointer_cast<TypePrimitive>(e.value)) {
        Type = p;
        return nullptr;
      }
    }
    return NewInternal(errors::ErrUnknownType, ptr);
  }
  if (auto u = std::dynamic_pointer_cast<TypeUnion>(resolved)) {
    for (const auto& f : u->Fields) {
      // Element names the field that stands for the whole union, and that field's type becomes the
      // literal's type. Null fields are skipped.
      if (f == nullptr || f->Name != u->Element) continue;
      auto e = ResolveReferencesAndAliases(scope, f->Type);
      if (!e.ok()) return e.err;
      if (auto p = std::dynamic_pointer_cast<TypePrimitive>(e.value)) {
        Type = p;
        return nullptr;
      }
      // The search ends at the first field with the right name. If that field is not primitive,
      // the union is reported instead of trying further fields.
      break;
    }
    return NewInternal(errors::ErrUnknownType, u);
  }
  return NewInternal(errors::ErrUnknownType, resolved);
}

// The counterpart of AddRedundantType: drops the type when the context type t already tells it.
// Both sides are resolved first, so an alias of int32 counts as int32.
ErrorPtr Literal::RemoveRedundantType(Scope& scope, const TypePtr& t) {
  if (Type == nullptr) return nullptr;
  auto rt = ResolveReferencesAndAliases(scope, t);
  if (!rt.ok()) return rt.err;
  auto own = ResolveReferencesAndAliases(scope, Type);
  if (!own.ok()) return own.err;
  // Boolean literals keep their type even when it is redundant. An int32 literal loses its type
  // where int32 is expected but keeps it where int64, an enum or a pointer is expected, since
  // those do not compare as equal.
  if (CompareNodes(rt.value, own.value) == 0 && Type->Kind != TypePrimitiveKind::Bool) Type = nullptr;
  return nullptr;
}

// --- Pointer, array, map, reference and alias types --------------------------------------

ErrorPtr TypePointer::Verify(Scope& /*scope*/) {
  // Only the presence of a target type is checked; the target itself is not verified from here.
  if (Type == nullptr) return NewInternal(errors::ErrMissingType, Self(this));
  return nullptr;
}

ErrorPtr TypeArray::Verify(Scope& /*scope*/) {
  if (Type == nullptr) return NewInternal(errors::ErrMissingType, Self(this));
  if (IndexType == nullptr) return NewInternal(errors::ErrMissingIndexType, Self(this));
  // The index type is compared by content, so a separate record equal to one of these three is
  // accepted as well. Other widths, such as 16 bits, are refused.
  for (const auto& allowed : {TypeInteger8, TypeInteger32, TypeInteger64}) {
    if (IndexType->Compare(allowed.get()) == 0) return nullptr;
  }
  return NewInternal(errors::ErrUnsupportedTypeArray, Self(this));
}

ErrorPtr TypeMap::Verify(Scope& scope) {
  if (KeyType == nullptr) return NewInternal(errors::ErrMissingIndexType, Self(this));
  if (ValueType == nullptr) return NewInternal(errors::ErrMissingType, Self(this));
  // Key and value must both end in a primitive type once references and aliases are followed, so
  // an alias of a string type is a valid key while a struct or an array is not.
  for (const auto& t : {KeyType, ValueType}) {
    auto r = ResolveReferencesAndAliases(scope, t);
    if (!r.ok()) return r.err;
    if (std::dynamic_pointer_cast<TypePrimitive>(r.value) == nullptr) {
      return NewInternal(errors::ErrUnsupportedTypeMap, Self(this));
    }
  }
  return nullptr;
}

ErrorPtr TypeReference::Verify(Scope& scope) {
  if (Name.empty()) return NewInternal(errors::ErrMissingName, Self(this));
  // The name must be known as a type in the scope passed in, so the result depends on which levels
  // are pushed at the time of the call.
  auto r = scope.GetType(Name);
  if (!r.ok()) return NewInternal(r.err, Self(this));
  return nullptr;
}

ErrorPtr TypeAlias::Verify(Scope& /*scope*/) {
  if (Name.empty()) return NewInternal(errors::ErrMissingName, Self(this));
  if (Type == nullptr) return NewInternal(errors::ErrMissingType, Self(this));
  return nullptr;
}

// The clone shares the aliased type with the original but gets a function list of its own.
NodePtr TypeAlias::Clone() const {
  auto c = std::make_shared<TypeAlias>();
  c->Name = Name;
  c->Type = Type;
  // The list is assigned only when there is one, which keeps a nil list apart from an empty one in
  // the clone.
  if (!Functions.IsNil()) c->Functions = NodeList<ast::Function>(Functions.Items());
  return c;
}

// --- Unions and enums ---------------------------------------------------------------------

int TypeUnion::Compare(const Node* other) const {
  if (other == nullptr) return 1;
  if (other->KindId() != kKind) return CompareKinds(*this, *other);
  const auto& o = dynamic_cast<const TypeUnion&>(*other);
  if (int c = CompareText(Name, o.Name); c != 0) return c;
  // A union with fewer fields sorts first. Settling the counts here also lets the loop index both
  // field lists with the same i.
  if (Fields.size() != o.Fields.size()) return Fields.size() < o.Fields.size() ? -1 : 1;
  for (size_t i = 0; i < Fields.size(); ++i) {
    // Fields are compared by position, so the same fields in another order make a different union.
    if (int c = CompareNodes(Fields[i].get(), o.Fields[i].get()); c != 0) return c;
  }
  return CompareText(Element, o.Element);
}

ErrorPtr TypeUnion::Verify(Scope& /*scope*/) {
  std::set<std::string> seen;
  bool elementFound = false;
  for (const auto& f : Fields) {
    // A null field is treated as one without a name and is reported in the same way.
    const std::string name = f ? f->Name : "";
    if (name.empty()) return NewInternal(errors::ErrMissingName, Self(this));
    if (!seen.insert(name).second) return NewInternal(errors::ErrNameAlreadyDefined, Self(this));
    if (name == Element) elementFound = true;
  }
  // Element must name one of the fields, because literals take their type from that field. A union
  // without fields therefore fails here too.
  if (!elementFound) return NewInternal(errors::ErrElementIsNotDefined, Self(this));
  return nullptr;
}

ErrorPtr TypeEnum::Verify(Scope& /*scope*/) {
  // An enum without an enumerator list is accepted, as is an empty list; only empty names are
  // refused.
  if (Enumerators) {
    for (const auto& [name, value] : *Enumerators) {
      if (name.empty()) return NewInternal(errors::ErrMissingName, Self(this));
    }
  }
  return nullptr;
}

// --- Generic parameters and instances, wildcards, variadic parameters ---------------------

ErrorPtr TypeGenericParameter::Verify(Scope& scope) {
  if (Name.empty()) return NewInternal(errors::ErrMissingName, Self(this));
  if (Extends == nullptr) return NewInternal(errors::ErrMissingType, Self(this));
  // A pointer bound must point straight at a reference or a generic instance, so a pointer to a
  // pointer is refused before anything is looked up.
  if (auto p = std::dynamic_pointer_cast<TypePointer>(Extends)) {
    if (std::dynamic_pointer_cast<TypeReference>(p->Type) == nullptr &&
        std::dynamic_pointer_cast<TypeGenericInstance>(p->Type) == nullptr) {
      return NewInternal(errors::ErrNotATypeReference, Self(this));
    }
  }
  auto r = ResolveReferencesAndOnePointer(scope, Extends);
  if (!r.ok()) return NewInternal(r.err, Self(this));
  // What remains after references and at most one pointer must be a named type. The error carries
  // the resolved type, not the parameter.
  if (std::dynamic_pointer_cast<TypeNamed>(r.value) == nullptr) {
    return NewInternal(errors::ErrNotATypeNamed, r.value);
  }
  return nullptr;
}

int TypeGenericInstance::Compare(const Node* other) const {
  if (other == nullptr) return 1;
  if (other->KindId() != kKind) return CompareKinds(*this, *other);
  const auto& o = dynamic_cast<const TypeGenericInstance&>(*other);
  if (int c = CompareNodes(Type.get(), o.Type.get()); c != 0) return c;
  // Arguments are compared from left to right, and a list that is the start of the other sorts
  // first. With <A> against <A, B> the loop finds no difference and 1 < 2 gives -1; the other way
  // round, i = 1 runs past the shorter list and gives 1.
  for (size_t i = 0; i < TypeArguments.size(); ++i) {
    if (i >= o.TypeArguments.size()) return 1;
    if (int c = CompareNodes(TypeArguments[i].get(), o.TypeArguments[i].get()); c != 0) return c;
  }
  return TypeArguments.size() < o.TypeArguments.size() ? -1 : 0;
}

ErrorPtr TypeGenericInstance::Verify(Scope& scope) {
  if (Type == nullptr) return NewInternal(errors::ErrMissingType, Self(this));
  if (TypeArguments.empty()) return NewInternal(errors::ErrMissingTypeParameters, Self(this));
  // The generic type must be written as a reference; a struct node placed here directly is refused
  // even though the steps below could use it.
  if (std::dynamic_pointer_cast<TypeReference>(Type) == nullptr) {
    return NewInternal(errors::ErrNotATypeReference, Self(this));
  }
  auto r = ResolveReferences(scope, Type);
  if (!r.ok()) return NewInternal(r.err, Self(this));
  if (std::dynamic_pointer_cast<TypeNamed>(r.value) == nullptr) {
    return NewInternal(errors::ErrNotATypeNamed, r.value);
  }
  auto s = std::dynamic_pointer_cast<TypeStruct>(r.value);
  if (s == nullptr) return NewInternal(errors::ErrUnsupportedType, r.value);
  // There must be exactly one argument for each parameter of the struct: one argument for a struct
  // with two parameters fails.
  if (TypeArguments.size() != s->TypeParameters.size()) {
    return NewInternal(errors::ErrCallHasIncorrectAmountOfParameters, Self(this));
  }
  // Each argument may be an array, a named type or a wildcard, either directly or behind a single
  // pointer.
  for (const auto& a : TypeArguments) {
    auto ra = ResolveReferencesAndOnePointer(scope, a);
    if (!ra.ok()) return NewInternal(ra.err, Self(this));
    if (std::dynamic_pointer_cast<TypeArray>(ra.value) == nullptr &&
        std::dynamic_pointer_cast<TypeNamed>(ra.value) == nullptr &&
        std::dynamic_pointer_cast<TypeWildcard>(ra.value) == nullptr) {
      return NewInternal(errors::ErrUnsupportedType, ra.value);
    }
  }
  return nullptr;
}

// Casts Type as it stands and looks nothing up in a scope. A type that is not named raises an
// error instead of returning one, so callers must be sure of it beforehand.
TypeNamedPtr TypeGenericInstance::TypeGeneric() const {
  auto named = std::dynamic_pointer_cast<TypeNamed>(Type);
  if (named == nullptr) base::Raise(NewInternal(errors::ErrUnsupportedType, Type));
  return named;
}

// Binds in the innermost level, so the caller has to push a level first, as ScopeVisit does. A
// type that is not a struct raises, while an argument that cannot be resolved is returned as an
// error.
ErrorPtr TypeGenericInstance::AddTypeParametersToScope(Scope& scope) {
  auto r = ResolveReferences(scope, Type);
  if (!r.ok()) base::Raise(r.err);
  auto s = std::dynamic_pointer_cast<TypeStruct>(r.value);
  if (s == nullptr) base::Raise(NewInternal(errors::ErrUnsupportedType, r.value));
  std::vector<TypePtr> resolved;
  // All arguments are resolved before any parameter is bound. With parameters K, V and arguments
  // V, K from an outer level, binding K at once would make the second argument find the new K
  // instead of the outer one.
  for (const auto& a : TypeArguments) {
    auto ra = Resolve(scope, a);
    if (!ra.ok()) return ra.err;
    resolved.push_back(ra.value);
  }
  // Parameters without an argument are left unbound (such an instance fails
  // Verify).
  const size_t n = std::min(resolved.size(), s->TypeParameters.size());
  for (size_t i = 0; i < n; ++i) {
    const auto& p = s->TypeParameters[i];
    if (p == nullptr) continue;
    Rebind(scope, p->Name, resolved[i]);
  }
  return nullptr;
}

// An ordinary instance gets one level with its arguments bound to the parameters. A raw one has no
// arguments to use, so the struct is visited itself and each parameter is then bound to its
// resolved bound in a further level.
ErrorPtr TypeGenericInstance::ScopeVisit(Scope& scope) {
  const int before = scope.CurrentScopeLevel();
  scope.Push();
  ErrorPtr err;
  if (!IsRaw) {
    err = AddTypeParametersToScope(scope);
  } else {
    auto rs = ResolveStruct(scope, Type);
    err = rs.err;
    if (err == nullptr) {
      err = rs.value->ScopeVisit(scope);
      if (err == nullptr) {
        scope.Push();
        for (const auto& p : rs.value->TypeParameters) {
          if (p == nullptr) continue;
          // Each binding is in place before the next bound is resolved, so a bound that names an
          // earlier parameter finds what that parameter was just bound to.
          auto rb = Resolve(scope, p->Extends);
          if (!rb.ok()) {
            err = rb.err;
            break;
          }
          Rebind(scope, p->Name, rb.value);
        }
      }
    }
  }
  // A failed visit takes off whatever was pushed, however far it got, and leaves the scope at its
  // old depth. ScopeExit must not be called after such a failure, as it would pop levels of the
  // caller.
  if (err != nullptr) scope.PopToScopeLevel(before);
  return err;
}

// Undoes a successful ScopeVisit, and the levels on top must be the ones which that visit left.
void TypeGenericInstance::ScopeExit(Scope& scope) {
  if (IsRaw) {
    // The struct is looked up before the first pop, while the levels of the visit are still in
    // place, because its parameters decide how many levels a raw instance has to take off.
    auto rs = ResolveStruct(scope, Type);
    if (!rs.ok()) base::Raise(rs.err);
    scope.Pop();
    if (!rs.value->TypeParameters.empty()) scope.Pop();
  }
  // Takes off the level that ScopeVisit pushes first, for raw and ordinary instances alike.
  scope.Pop();
}

// This instance is the pattern and t the candidate, so the order matters: a list of a wildcard
// below Animal matches a list of Dog if Dog inherits from Animal, but not the other way round.
base::Result<bool> TypeGenericInstance::IsMatchingType(Scope& scope, const TypePtr& t) {
  auto rt = ResolveReferencesAndPointers(scope, t);
  if (!rt.ok()) return rt.err;
  if (CompareNodes(this, rt.value.get()) == 0) return true;
  auto other = std::dynamic_pointer_cast<TypeGenericInstance>(rt.value);
  // Both must name the same generic type and have equally many arguments, which also lets the loop
  // below index both lists.
  if (other == nullptr || CompareNodes(Type, other->Type) != 0 ||
      other->TypeArguments.size() != TypeArguments.size()) {
    return false;
  }
  for (size_t i = 0; i < TypeArguments.size(); ++i) {
    const auto& mine = TypeArguments[i];
    const auto& theirs = other->TypeArguments[i];
    if (CompareNodes(mine, theirs) == 0) continue;
    auto rm = ResolveWithPointers(scope, mine);
    if (!rm.ok()) return rm.err;
    // Starts as false so that arguments that differ and are neither wildcards nor instances do not
    // match. A list of Animal thus does not match a list of Dog, even if Dog inherits from Animal.
    base::Result<bool> m = false;
    if (auto w = std::dynamic_pointer_cast<TypeWildcard>(rm.value)) {
      m = w->IsMatchingType(scope, theirs);
    } else if (auto g = std::dynamic_pointer_cast<TypeGenericInstance>(rm.value)) {
      m = g->IsMatchingType(scope, theirs);
    }
    if (!m.ok()) return m.err;
    if (!m.value) return false;
  }
  return true;
}

int TypeWildcard::Compare(const Node* other) const {
  if (other == nullptr) return 1;
  if (other->KindId() != kKind) return CompareKinds(*this, *other);
  const auto& o = dynamic_cast<const TypeWildcard&>(*other);
  if (int c = CompareNodes(AncestorOf.get(), o.AncestorOf.get()); c != 0) return c;
  return CompareNodes(DescendantOf.get(), o.DescendantOf.get());
}

ErrorPtr TypeWildcard::Verify(Scope& scope) {
  // DescendantOf is required, since IsMatchingType resolves it without a check for null.
  // AncestorOf may be missing.
  if (DescendantOf == nullptr) return NewInternal(errors::ErrMissingType, Self(this));
  for (const auto& bound : {AncestorOf, DescendantOf}) {
    // A plain reference is accepted without a lookup, so an unknown name is not noticed here.
    // Other bounds must lead to a struct or a generic instance.
    if (bound == nullptr || std::dynamic_pointer_cast<TypeReference>(bound)) continue;
    auto r = ResolveReferencesAndPointers(scope, bound);
    if (!r.ok()) return r.err;
    if (std::dynamic_pointer_cast<TypeStruct>(r.value) == nullptr &&
        std::dynamic_pointer_cast<TypeGenericInstance>(r.value) == nullptr) {
      return NewInternal(errors::ErrUnsupportedType, bound);
    }
  }
  return nullptr;
}

base::Result<bool> TypeWildcard::IsMatchingType(Scope& scope, const TypePtr& t) {
  // Settles the plain cases before any lookup: the same wildcard, or the bound itself.
  if (CompareNodes(this, t.get()) == 0 || CompareNodes(DescendantOf.get(), t.get()) == 0) return true;
  auto rb = ResolveReferencesAndPointers(scope, DescendantOf);
  if (!rb.ok()) return rb.err;
  if (auto bound = std::dynamic_pointer_cast<TypeStruct>(rb.value)) {
    auto rt = ResolveWithPointers(scope, t);
    if (!rt.ok()) return rt.err;
    auto s = std::dynamic_pointer_cast<TypeStruct>(rt.value);
    // Under a struct bound a candidate that is not a struct is simply no match, while a failed
    // lookup is an error.
    if (s == nullptr) return false;
    // The bound itself counts as a match; inheritance is searched only for other structs.
    if (s->Compare(bound.get()) == 0) return true;
    return s->InheritsFrom(scope, *bound);
  }
  // Under a generic bound the decision passes to the instance, whose arguments may hold further
  // wildcards that come back to this method.
  if (auto g = std::dynamic_pointer_cast<TypeGenericInstance>(rb.value)) return g->IsMatchingType(scope, t);
  return NewInternal(errors::ErrUnsupportedType, rb.value);
}

// The rank follows the wrapped type, so two variadic types first compare
// their ranks like nodes of different kinds do, and only then their types;
// otherwise variadic(nil) (ranked as an array) and variadic(int) would order
// against a TypeArray in a cycle.
int TypeVariadicParameter::Compare(const Node* other) const {
  if (other == nullptr) return 1;
  if (other->KindId() != kKind) return CompareKinds(*this, *other);
  const int mine = NodeOrder();
  const int theirs = other->NodeOrder();
  if (mine != theirs) return mine < theirs ? -1 : 1;
  return CompareNodes(Type.get(), dynamic_cast<const TypeVariadicParameter&>(*other).Type.get());
}

ErrorPtr TypeVariadicParameter::Verify(Scope& /*scope*/) {
  if (Type == nullptr) return NewInternal(errors::ErrNotAType, Self(this));
  // The array must be stored directly: the type is not resolved, so a reference or an alias that
  // leads to an array is refused.
  if (std::dynamic_pointer_cast<TypeArray>(Type) == nullptr) return NewInternal(errors::ErrUnsupportedType, Type);
  return nullptr;
}

// Gives the type of a single passed value, so a variadic parameter over an array of int yields
// int. A type that is missing or not an array is an error, as in Verify.
base::Result<TypePtr> TypeVariadicParameter::VariadicElementType() const {
  auto a = std::dynamic_pointer_cast<TypeArray>(Type);
  if (a == nullptr) return NewInternal(errors::ErrUnsupportedType, Self(this));
  return a->Type;
}

}  // namespace quillmark::model::ast
