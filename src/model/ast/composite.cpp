// Composite literals: the scope of inline "@@" struct types, element
// inference, verification per struct, array, map and enum type, and the
// redundant-type operations that strip or restore types implied by context.
#include <map>
#include <set>
#include <string>

#include "model/ast/exprs_util.h"
#include "model/ast/kinds.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/ast/unify.h"
#include "model/ast/verify_rules.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

using exprs::Self;

namespace {

// Whether the literal's own type is an inline struct type that it declares.
TypeStruct* InlineStruct(const TypePtr& t) {
  // Looks at the type as it stands, without resolving, so a reference to such a struct gives null.
  // The returned pointer is borrowed from t and must not outlive it.
  auto* s = dynamic_cast<TypeStruct*>(t.get());
  if (s == nullptr || s->IsInterface()) return nullptr;
  if (s->Name.size() < 2 || s->Name.compare(0, 2, "@@") != 0) return nullptr;
  return s;
}

TypePtr UnwrapVariadic(const TypePtr& t) {
  // Can give null, as a variadic type may have no element type.
  if (auto* v = dynamic_cast<TypeVariadicParameter*>(t.get()); v != nullptr) return v->Type;
  return t;
}

// Field name to field type, in field order (a later field of the same name
// wins).
std::map<std::string, TypePtr> FieldTypes(Scope& scope, TypeStruct& s) {
  std::map<std::string, TypePtr> out;
  for (const auto& f : s.Fields(scope)) {
    // Absent fields are left out, so an element that names one is reported by the caller as an
    // unknown field.
    if (f != nullptr) out[f->Name] = f->Type;
  }
  return out;
}

// Unify the expected type with the slot's type and type the slot's literals.
ErrorPtr InferInto(Scope& scope, const NodePtr& n, const TypePtr& expected, ExpressionPtr& slot,
                   const InferZeroSizeTypeFunction& infer) {
  // An absent value and a null result of infer both mean that there is nothing to do; neither is
  // an error.
  if (slot == nullptr) return nullptr;
  auto vt = slot->ExpressionType(scope);
  if (vt.err != nullptr) return vt.err;
  auto r = infer(scope, n, expected, vt.value);
  if (r.err != nullptr) return r.err;
  if (r.value == nullptr) return nullptr;
  return SetLiteralTypes(scope, slot, r.value);
}

}  // namespace

// Makes an inline struct known by name in a level of its own, so that references to it inside the
// literal resolve.
ErrorPtr LiteralComposite::ScopeVisit(Scope& scope) {
  if (InlineStruct(Type) == nullptr) return nullptr;
  scope.Push();
  scope.Add(InlineStruct(Type)->Name, Type);
  return nullptr;
}

void LiteralComposite::ScopeExit(Scope& scope) {
  // Asks the same question as ScopeVisit instead of remembering the answer. Type must therefore
  // not be set, cleared or replaced between the two, or the pushes and pops no longer match.
  if (InlineStruct(Type) != nullptr) scope.Pop();
}

// The result is null, without an error, once RemoveRedundantType has stripped the type.
base::Result<TypePtr> LiteralComposite::ExpressionType(Scope&) { return Type; }

// --- Inference ----------------------------------------------------------------------

ErrorPtr LiteralComposite::InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) {
  // Without a type of its own the literal has nothing to hand to its elements.
  if (Type == nullptr) return nullptr;
  auto self = Self(this);
  auto r = ResolveReferencesAndAliases(scope, Type);
  if (r.err != nullptr) return r.err;
  if (auto* a = dynamic_cast<TypeArray*>(r.value.get()); a != nullptr) {
    for (auto& v : Values) {
      if (v == nullptr) continue;
      auto vt = v->ExpressionType(scope);
      if (vt.err != nullptr) return vt.err;
      // Each element is unified with the array's element type on its own, so one element's type
      // does not affect the next.
      auto z = infer(scope, self, a->Type, vt.value);
      if (z.err != nullptr) return z.err;
      // A type goes to the value's literals through its slot (literals may be
      // shared); an untyped composite element takes the element type.
      ErrorPtr err = z.value != nullptr ? SetLiteralTypes(scope, v, z.value)
                                        : SetValueTypes(scope, a->Type, v, vt.value, nullptr);
      if (err != nullptr) return err;
    }
    return nullptr;
  }
  // Struct elements come in two notations: one that names its field is matched by that name, the
  // others by their position among the fields.
  if (auto* s = dynamic_cast<TypeStruct*>(r.value.get()); s != nullptr && !s->IsInterface()) {
    auto fields = s->Fields(scope);
    for (size_t i = 0; i < Values.size(); ++i) {
      auto& v = Values[i];
      if (v == nullptr) continue;
      TypePtr declared;
      if (auto* fv = dynamic_cast<ExpressionFieldValue*>(v.get()); fv != nullptr) {
        auto f = s->Field(scope, fv->Field);
        if (f != nullptr) declared = f->Type;
      } else if (i < fields.size() && fields[i] != nullptr) {
        declared = fields[i]->Type;
      }
      // An element that names no field, or one more than there are fields, is
      // left for verification to report.
      if (declared == nullptr) continue;
      if (auto err = InferInto(scope, self, declared, v, infer); err != nullptr) return err;
    }
    return nullptr;
  }
  // Keys and values are inferred separately, through the members of the key-value node itself. An
  // absent element fails the cast and is reported like one of the wrong kind.
  if (auto* m = dynamic_cast<TypeMap*>(r.value.get()); m != nullptr) {
    for (auto& v : Values) {
      auto* kv = dynamic_cast<ExpressionKeyValue*>(v.get());
      if (kv == nullptr) return NewInternal(errors::ErrNotAKeyValueExpression, self);
      if (auto err = InferInto(scope, self, m->KeyType, kv->Key, infer); err != nullptr) return err;
      if (auto err = InferInto(scope, self, m->ValueType, kv->Value, infer); err != nullptr) return err;
    }
  }
  // The remaining types, such as enums and interfaces, hand nothing to their elements.
  return nullptr;
}

// --- Verification ---------------------------------------------------------------------

ErrorPtr LiteralComposite::Verify(Scope& scope) {
  // Resolves the type, picks the rules by its kind and checks the elements against them. The first
  // violation is returned.
  auto self = Self(this);
  if (Type == nullptr) return NewInternal(errors::ErrMissingType, self);
  if (auto err = VerifyTypeIsConcrete(scope, Type); err != nullptr) return err;
  auto rr = ResolveWithPointers(scope, Type);
  if (rr.err != nullptr) return NewInternal(rr.err, self);
  TypePtr rt = rr.value;
  // A literal of a generic instance is checked against the generic type behind it. The type
  // arguments are not bound here, so field types are compared as the generic type declares them.
  if (auto g = std::dynamic_pointer_cast<TypeGenericInstance>(rt); g != nullptr) {
    auto gr = ResolveReferencesAndAliases(scope, g->Type);
    if (gr.err != nullptr) return NewInternal(gr.err, g);
    rt = gr.value;
  }
  auto fail = [&](const ErrorPtr& e) { return NewInternal(e, self); };

  if (auto* e = dynamic_cast<TypeEnum*>(rt.get()); e != nullptr) {
    // An enum value is written as exactly one string literal that holds the name of an enumerator.
    if (Values.size() != 1) return fail(errors::ErrLiteralHasDifferentSize);
    auto* lit = dynamic_cast<Literal*>(Values[0].get());
    if (lit == nullptr) return fail(errors::ErrNotALiteral);
    if (lit->Type == nullptr || lit->Type->Kind != TypePrimitiveKind::String) return fail(errors::ErrNotAStringType);
    // A missing enumerator table counts as one without entries, so every name is unknown.
    if (!e->Enumerators || e->Enumerators->count(lit->Value) == 0) return fail(errors::ErrUnknownEnumerator);
  } else if (auto* m = dynamic_cast<TypeMap*>(rt.get()); m != nullptr) {
    // The declared key and value types are the same for all entries and are resolved once, before
    // the loop.
    auto kt = ResolveReferencesAndAliases(scope, m->KeyType);
    if (kt.err != nullptr) return kt.err;
    auto vt = ResolveReferencesAndAliases(scope, m->ValueType);
    if (vt.err != nullptr) return vt.err;
    for (const auto& v : Values) {
      auto* kv = dynamic_cast<ExpressionKeyValue*>(v.get());
      if (kv == nullptr) return fail(errors::ErrNotAKeyValueExpression);
      auto k = ResolveExpressionType(scope, kv->Key);
      if (k.err != nullptr) return k.err;
      // Map entries must have exactly the declared types, while array elements and fields need
      // only be compatible with theirs.
      if (CompareNodes(k.value, kt.value) != 0) return fail(errors::ErrNotTheSameType);
      auto x = ResolveExpressionType(scope, kv->Value);
      if (x.err != nullptr) return x.err;
      if (CompareNodes(x.value, vt.value) != 0) return fail(errors::ErrNotTheSameType);
    }
  } else if (auto* a = dynamic_cast<TypeArray*>(rt.get()); a != nullptr) {
    // Size 0 means that no length is fixed and any number of values fits. With size 3, two values
    // are an error.
    if (a->Size != 0 && a->Size != Values.size()) return fail(errors::ErrLiteralHasDifferentSize);
    for (const auto& v : Values) {
      if (auto err = VerifyCallForExpression(scope, v); err != nullptr) return NewInternal(err, self);
      auto vt = v->ExpressionType(scope);
      if (vt.err != nullptr) return vt.err;
      if (auto c = VerifyCompatibilityOfUnresolvedTypes(scope, a->Type, vt.value); c.err != nullptr) {
        return NewInternal(c.err, self);
      }
    }
  } else if (auto* s = dynamic_cast<TypeStruct*>(rt.get()); s != nullptr) {
    // Returns at once for an interface: its values are not checked, nor is the rule at the end
    // that applies to the other kinds.
    if (s->IsInterface()) return nullptr;
    // A nil list means that no fields are given, which is valid and skips the checks below. A list
    // that exists but is empty is an error, so there is one form for a literal without values.
    if (Values.empty()) {
      if (Values.IsNil()) return nullptr;
      return fail(errors::ErrEmptyExpressions);
    }
    if (s->IsAbstract()) return fail(errors::ErrObjectCreationOnAbstractClass);
    auto fields = s->Fields(scope);
    // Every field must be given, in either notation. Together with the test for repeated names
    // below, equal counts mean that named elements cover the fields without a gap. The positional
    // branch also relies on it when it indexes fields with i.
    if (fields.size() != Values.size()) return fail(errors::ErrLiteralHasDifferentSize);
    // The first element sets the notation for all; a later one that differs is an error. Values is
    // known not to be empty here.
    const bool keyed = dynamic_cast<ExpressionFieldValue*>(Values[0].get()) != nullptr;
    std::set<std::string> seen;
    for (size_t i = 0; i < Values.size(); ++i) {
      const auto& v = Values[i];
      if (auto err = VerifyCallForExpression(scope, v); err != nullptr) return err;
      auto vt = v->ExpressionType(scope);
      if (vt.err != nullptr) return vt.err;
      auto* fv = dynamic_cast<ExpressionFieldValue*>(v.get());
      if ((fv != nullptr) != keyed) return fail(errors::ErrMixedNotation);
      VariablePtr field;
      if (fv != nullptr) {
        // The count alone would accept x, x for a struct with fields x and y; the second insert of
        // x fails and reports it.
        if (!seen.insert(fv->Field).second) return fail(errors::ErrUnsupportedOverwriteOfKeys);
        field = s->Field(scope, fv->Field);
      } else {
        field = fields[i];
      }
      // Reached for a name that the struct does not have, and for a field without a type in either
      // notation.
      if (field == nullptr || field->Type == nullptr) return fail(errors::ErrElementIsNotDefined);
      if (auto c = VerifyCompatibilityOfUnresolvedTypes(scope, field->Type, vt.value); c.err != nullptr) {
        return NewInternal(c.err, self);
      }
    }
  } else {
    return NewInternal(errors::ErrUnsupportedTypeKind, rt);
  }
  return VerifyExpressionIsNotVariable(self);
}

// --- Redundant types -------------------------------------------------------------------
//
// The operations change this literal (which the caller owns) and reach its
// elements through their slots, so an element shared with other trees is
// copied, never changed; key-value and field-value elements are copied when
// their key or value changes.

namespace {

using SlotOperation = ErrorPtr (*)(Scope&, ExpressionPtr&, const TypePtr&);

ErrorPtr keyValueInSlot(Scope& scope, ExpressionPtr& slot, const TypePtr& keyType, const TypePtr& valueType,
                        SlotOperation op) {
  // The cast to a reference throws on a null slot or another kind of node, so callers check the
  // element first.
  auto& kv = dynamic_cast<ExpressionKeyValue&>(*slot);
  // The operation works on local pointers, so a replaced key or value ends up here and not in the
  // node, which other trees may share.
  ExpressionPtr key = kv.Key;
  ExpressionPtr value = kv.Value;
  ErrorPtr err = op(scope, key, keyType);
  // The value is left alone once the key has failed.
  if (err == nullptr) err = op(scope, value, valueType);
  // A key handled before an error stays changed.
  if (key == kv.Key && value == kv.Value) return err;
  // Only a changed pair is copied. The new node goes into this literal's slot, and other holders
  // of the old node keep seeing the old key and value.
  auto copy = std::make_shared<ExpressionKeyValue>(kv);
  copy->Key = key;
  copy->Value = value;
  slot = copy;
  return err;
}

ErrorPtr fieldValueInSlot(Scope& scope, ExpressionPtr& slot, const TypePtr& t, SlotOperation op) {
  auto& fv = dynamic_cast<ExpressionFieldValue&>(*slot);
  ExpressionPtr value = fv.Value;
  // Unlike the key-value case, an error returns before the slot is touched, as there is no earlier
  // part whose change could be kept.
  if (auto err = op(scope, value, t); err != nullptr) return err;
  if (value == fv.Value) return nullptr;
  auto copy = std::make_shared<ExpressionFieldValue>(fv);
  copy->Value = value;
  slot = copy;
  return nullptr;
}

}  // namespace

// Gives the literal the expected type if it has none, then passes the types of its elements,
// entries or fields on to them. A type that is already there is not overwritten; t decides which
// type the elements are matched with.
ErrorPtr LiteralComposite::AddRedundantType(Scope& scope, const TypePtr& expected) {
  TypePtr t = UnwrapVariadic(expected);
  if (Type == nullptr) Type = t;
  // An object of a subclass where its superclass or one of its interfaces
  // is declared keeps its own class, whose fields it lists.
  if (Type != t) {
    // Skipped when Type was just taken from t or is the same node. Otherwise both sides are
    // resolved, to decide whose fields or elements apply.
    auto own = ResolveReferencesAndAliases(scope, Type);
    if (own.err != nullptr) return own.err;
    auto declared = ResolveReferencesAndAliases(scope, t);
    if (declared.err != nullptr) return declared.err;
    TypePtr declaredType = declared.value;
    // The declared type may be a pointer to the class, so one level is taken off before the
    // classes are compared.
    if (auto* p = dynamic_cast<TypePointer*>(declaredType.get()); p != nullptr) {
      auto pointee = ResolveReferencesAndAliases(scope, p->Type);
      if (pointee.err != nullptr) return pointee.err;
      declaredType = pointee.value;
    }
    // A generic class is declared by its instance (AbstractBuilder<Hex, Builder>).
    if (declaredType != nullptr && declaredType->KindId() == NodeKind::TypeGenericInstance) {
      auto generic = ResolveGenericInstanceAndStruct(scope, declaredType);
      if (generic.err != nullptr) return generic.err;
      if (generic.structure != nullptr) declaredType = generic.structure;
    }
    auto* s = dynamic_cast<TypeStruct*>(own.value.get());
    auto* d = dynamic_cast<TypeStruct*>(declaredType.get());
    // For a Circle literal where Shape is declared, the names differ and t becomes Circle, so its
    // elements are looked up among Circle's fields. Looking them up in Shape would report Circle's
    // own fields as unknown.
    if (s != nullptr && d != nullptr && !s->IsInterface() && (d->IsInterface() || s->Name != d->Name)) t = Type;
    // An array held where Object is declared keeps its array type.
    auto* a = dynamic_cast<TypeArray*>(own.value.get());
    if (a != nullptr && !a->IsStatic() && d != nullptr && !d->IsInterface() && d->Name == "java/lang/Object") t = Type;
  }
  auto r = ResolveReferencesAndAliases(scope, t);
  if (r.err != nullptr) return r.err;
  const TypePtr& rt = r.value;
  if (dynamic_cast<TypeEnum*>(rt.get()) != nullptr) {
    for (auto& v : Values) {
      if (v == nullptr) continue;
      // The single value of an enum literal is a string, so it gets the string type, not the
      // enum's.
      if (auto err = AddRedundantTypeInSlot(scope, v, TypeString32WithUCS2); err != nullptr) return err;
    }
    return nullptr;
  }
  if (auto* m = dynamic_cast<TypeMap*>(rt.get()); m != nullptr) {
    for (auto& v : Values) {
      auto* kv = dynamic_cast<ExpressionKeyValue*>(v.get());
      if (kv == nullptr) return NewInternal(errors::ErrUnknownNode, v);
      // Both halves must be present before the slot helper runs, as it passes them straight to the
      // operation.
      if (kv->Key == nullptr || kv->Value == nullptr) return NewInternal(errors::ErrUnknownNode, v);
      if (auto err = keyValueInSlot(scope, v, m->KeyType, m->ValueType, AddRedundantTypeInSlot); err != nullptr) {
        return err;
      }
    }
    return nullptr;
  }
  if (auto* a = dynamic_cast<TypeArray*>(rt.get()); a != nullptr) {
    for (auto& v : Values) {
      if (v == nullptr) continue;
      if (auto err = AddRedundantTypeInSlot(scope, v, a->Type); err != nullptr) return err;
    }
    return nullptr;
  }
  // Goes on with the pointee. Type is set by now, so a literal that had none keeps the pointer
  // type, while its elements are matched with the struct behind it.
  if (auto* p = dynamic_cast<TypePointer*>(rt.get()); p != nullptr) return AddRedundantType(scope, p->Type);
  if (auto* s = dynamic_cast<TypeStruct*>(rt.get()); s != nullptr) {
    if (s->IsInterface()) return nullptr;
    auto table = FieldTypes(scope, *s);
    for (auto& v : Values) {
      auto* fv = dynamic_cast<ExpressionFieldValue*>(v.get());
      // Positional elements are an error here: field types are looked up by name.
      if (fv == nullptr) return NewInternal(errors::ErrUnknownNode, v);
      auto it = table.find(fv->Field);
      if (it == table.end()) return NewInternal(errors::ErrUnknownField, v);
      if (fv->Value == nullptr) return NewInternal(errors::ErrUnknownNode, v);
      if (auto err = fieldValueInSlot(scope, v, it->second, AddRedundantTypeInSlot); err != nullptr) return err;
    }
    return nullptr;
  }
  if (auto g = std::dynamic_pointer_cast<TypeGenericInstance>(rt); g != nullptr) {
    // The fields of a generic class may use its type parameters, so the walk runs with the
    // instance's type arguments bound. The result is stored first, because the scope must be left
    // on failure too.
    if (auto err = g->ScopeVisit(scope); err != nullptr) return err;
    ErrorPtr err = AddRedundantType(scope, g->Type);
    g->ScopeExit(scope);
    return err;
  }
  return NewInternal(errors::ErrUnknownType, rt);
}

// Works through the elements by the literal's own type, then drops that type if the expected one
// says the same. A literal without a type is returned as it is, elements included.
ErrorPtr LiteralComposite::RemoveRedundantType(Scope& scope, const TypePtr& expected) {
  TypePtr t = UnwrapVariadic(expected);
  if (Type == nullptr) return nullptr;
  // The expected type is resolved before the elements are touched, so a failure here leaves the
  // literal unchanged.
  auto rt = ResolveWithReferencesAndAliases(scope, t);
  if (rt.err != nullptr) return rt.err;
  auto own = ResolveWithReferencesAndAliases(scope, Type);
  if (own.err != nullptr) return own.err;
  const TypePtr& ot = own.value;
  ErrorPtr err;
  if (dynamic_cast<TypeEnum*>(ot.get()) != nullptr) {
    for (auto& v : Values) {
      if (v == nullptr) continue;
      if ((err = RemoveRedundantTypeInSlot(scope, v, TypeString32WithUCS2)) != nullptr) return err;
    }
  } else if (auto* m = dynamic_cast<TypeMap*>(ot.get()); m != nullptr) {
    for (auto& v : Values) {
      auto* kv = dynamic_cast<ExpressionKeyValue*>(v.get());
      if (kv == nullptr || kv->Key == nullptr || kv->Value == nullptr) return NewInternal(errors::ErrUnknownNode, v);
      // The same slot helpers serve both directions; the operation passed in makes the difference.
      if ((err = keyValueInSlot(scope, v, m->KeyType, m->ValueType, RemoveRedundantTypeInSlot)) != nullptr) return err;
    }
  } else if (auto* a = dynamic_cast<TypeArray*>(ot.get()); a != nullptr) {
    for (auto& v : Values) {
      if (v == nullptr) continue;
      if ((err = RemoveRedundantTypeInSlot(scope, v, a->Type)) != nullptr) return err;
    }
  } else if (auto* s = dynamic_cast<TypeStruct*>(ot.get()); s != nullptr) {
    // An interface-typed literal keeps its type.
    if (s->IsInterface()) return nullptr;
    // The own type's fields are used, not the expected type's, so a subclass literal finds all the
    // fields that it lists.
    auto table = FieldTypes(scope, *s);
    for (auto& v : Values) {
      auto* fv = dynamic_cast<ExpressionFieldValue*>(v.get());
      if (fv == nullptr) return NewInternal(errors::ErrUnknownNode, v);
      auto it = table.find(fv->Field);
      if (it == table.end()) return NewInternal(errors::ErrUnknownField, v);
      if (fv->Value == nullptr) return NewInternal(errors::ErrUnknownNode, v);
      if ((err = fieldValueInSlot(scope, v, it->second, RemoveRedundantTypeInSlot)) != nullptr) return err;
    }
  } else if (auto g = std::dynamic_pointer_cast<TypeGenericInstance>(ot); g != nullptr) {
    if ((err = g->ScopeVisit(scope)) != nullptr) return err;
    // The nested call reads Type to choose its rules, so the generic type stands in for the
    // instance while the fields are handled.
    Type = g->Type;
    err = RemoveRedundantType(scope, g->Type);
    // The nested call compares the generic type with itself and clears Type, so it must be put
    // back before the comparison below. This also happens on an error. What is put back is the
    // resolved instance.
    Type = ot;
    g->ScopeExit(scope);
    if (err != nullptr) return err;
  } else {
    return NewInternal(errors::ErrUnknownType, ot);
  }
  // Where Shape is expected, a Shape literal loses its type and a Circle literal keeps it, since
  // the context alone could not restore Circle.
  if (CompareNodes(rt.value, ot) == 0) Type = nullptr;
  return nullptr;
}

}  // namespace quillmark::model::ast
