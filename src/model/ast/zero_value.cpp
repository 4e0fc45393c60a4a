// Zero values: the value a variable of a type holds before any assignment,
// and the test whether a value is the zero value of a type as written.
#include <algorithm>

#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

namespace {

std::shared_ptr<LiteralComposite> NewComposite(const TypePtr& t) {
  auto c = std::make_shared<LiteralComposite>();
  // Callers pass the type as written, so a value of a named type keeps that name instead of the
  // resolved struct or array.
  c->Type = t;
  return c;
}

base::Result<ExpressionPtr> StructZeroValue(Scope& scope, const TypePtr& written, TypeStruct& s) {
  if (s.IsInterface()) return ExpressionPtr(InSlot(defaultNil));
  auto c = NewComposite(written);
  for (const auto& f : s.Fields(scope)) {
    base::Result<ExpressionPtr> v;
    if ((IsInheritedFieldName(f->Name)) || f->Name == "@@outer") {
      // The part of an ancestor (or the enclosing instance) gets a zero-valued
      // object instead of nil.
      auto r = ResolveReferencesAndAliases(scope, f->Type);
      if (!r.ok()) return r.err;
      if (auto p = std::dynamic_pointer_cast<TypePointer>(r.value)) {
        // An ordinary pointer field becomes nil, which also ends the recursion for a struct that
        // points to itself. These fields instead build the pointed-to object and wrap it in a
        // Reference, so their own chain of types has to end.
        v = ZeroValue(scope, p->Type);
        if (v.ok()) {
          auto u = std::make_shared<ExpressionUnary>();
          u->Operator = ExpressionUnaryOperatorKind::Reference;
          u->X = v.value;
          v.value = u;
        }
      } else {
        v = ZeroValue(scope, r.value);
      }
    } else {
      v = ZeroValue(scope, f->Type);
    }
    // One field without a zero value makes the whole struct fail; no partly filled composite is
    // returned.
    if (!v.ok()) return v.err;
    auto fv = std::make_shared<ExpressionFieldValue>();
    fv->Field = f->Name;
    fv->Value = v.value;
    c->Values.push_back(fv);
  }
  return ExpressionPtr(c);
}

base::Result<ExpressionPtr> GenericInstanceZeroValue(Scope& scope, const TypePtr& written) {
  auto r = Resolve(scope, written);
  if (!r.ok()) return r.err;
  auto g = std::dynamic_pointer_cast<TypeGenericInstance>(r.value);
  if (g == nullptr) return NewInternal(errors::ErrNotATypeGenericInstance, r.value);
  if (auto err = g->ScopeVisit(scope)) return err;
  base::Result<ExpressionPtr> v;
  try {
    // The generic type's fields may name its type parameters, which resolve only between
    // ScopeVisit and ScopeExit. The catch block closes the scope when this call throws, and the
    // exit below covers both a value and a returned error.
    v = ZeroValue(scope, g->Type);
  } catch (...) {
    g->ScopeExit(scope);
    throw;
  }
  g->ScopeExit(scope);
  if (!v.ok()) return v.err;
  if (auto c = std::dynamic_pointer_cast<LiteralComposite>(v.value)) {
    // The composite was built with the generic type alone. Setting the instance as its type puts
    // the type arguments back.
    c->Type = g;
    return v;
  }
  // Nil comes back, for example, when the generic type is an interface, and it carries no type to
  // correct. Other results, such as a plain literal, are refused below.
  if (std::dynamic_pointer_cast<Nil>(v.value)) return v;
  return NewInternal(errors::ErrUnknownType, v.value);
}

}  // namespace

// Aliases and references are resolved only to choose the case; struct, array and enum values are
// labelled with t as written. Parts are built by calling this function again, and the first error
// is passed up unchanged.
base::Result<ExpressionPtr> ZeroValue(Scope& scope, const TypePtr& t) {
  auto r = ResolveReferencesAndAliases(scope, t);
  if (!r.ok()) return r.err;
  const TypePtr& resolved = r.value;
  if (resolved == nullptr) return NewInternal(errors::ErrUnknownType, t);
  switch (resolved->KindId()) {
    case NodeKind::TypePrimitive: {
      auto p = std::dynamic_pointer_cast<TypePrimitive>(resolved);
      if (p->IsNumeric()) return ExpressionPtr(NewLiteral("0", p));
      if (p->Kind == TypePrimitiveKind::String) return ExpressionPtr(NewLiteral("", p));
      if (p->Kind == TypePrimitiveKind::Bool) return ExpressionPtr(InSlot(defaultConstantFalse));
      return NewInternal(errors::ErrUnknownType, t);
    }
    case NodeKind::TypePointer:
    case NodeKind::TypeMap:
    case NodeKind::Function:
      return ExpressionPtr(InSlot(defaultNil));
    case NodeKind::TypeArray: {
      const auto& a = dynamic_cast<const TypeArray&>(*resolved);
      if (a.Size == 0) return ExpressionPtr(InSlot(defaultNil));
      // One element node per entry: refuse sizes whose list alone would
      // exhaust memory.
      if (a.Size > MaxZeroValueArraySize) return NewInternal(errors::ErrUnsupportedTypeSize, resolved);
      auto e = ZeroValue(scope, a.Type);
      if (!e.ok()) return e.err;
      auto c = NewComposite(t);
      // The element is built once and its pointer repeated, so an array of size 3 holds three
      // pointers to one node. Changing an element in place would change them all.
      c->Values = Expressions(std::vector<ExpressionPtr>(a.Size, e.value));
      return ExpressionPtr(c);
    }
    case NodeKind::TypeStruct:
      return StructZeroValue(scope, t, dynamic_cast<TypeStruct&>(*resolved));
    case NodeKind::TypeEnum: {
      const auto& en = dynamic_cast<const TypeEnum&>(*resolved);
      if (!en.Enumerators || en.Enumerators->empty()) return NewInternal(errors::ErrMissingValue, resolved);
      // The map is ordered byte-wise, so its first key is the smallest name.
      auto c = NewComposite(t);
      // For enumerators B and A the result holds "A", whatever order they were declared in.
      c->Values.push_back(NewLiteral(en.Enumerators->begin()->first, TypeString32WithUCS2));
      return ExpressionPtr(c);
    }
    case NodeKind::TypeWildcard:
      return ZeroValue(scope, dynamic_cast<const TypeWildcard&>(*resolved).DescendantOf);
    case NodeKind::TypeGenericInstance:
      // Passes the resolved type, so the resulting composite names the instance and not an alias
      // for it.
      return GenericInstanceZeroValue(scope, resolved);
    default:
      return NewInternal(errors::ErrUnknownType, t);
  }
}

// The type is judged as written and the scope is not used: a reference is not followed, and only
// Nil counts as its zero value.
base::Result<bool> IsZeroValue(Scope& /*scope*/, const TypePtr& t, const ExpressionPtr& value) {
  if (t == nullptr) return NewInternal(errors::ErrUnknownType);
  switch (t->KindId()) {
    case NodeKind::TypeReference:
    case NodeKind::TypeEnum:
    case NodeKind::TypeArray:
    case NodeKind::TypePointer:
      // A null value is simply not zero here, while for a primitive type it is reported as
      // ErrMalformedData.
      return value != nullptr && value->KindId() == NodeKind::Nil;
    case NodeKind::TypePrimitive: {
      const auto& kind = dynamic_cast<const TypePrimitive&>(*t).Kind;
      const char* zero = nullptr;
      if (IsNumericKind(kind)) {
        zero = "0";
      } else if (kind == TypePrimitiveKind::Bool) {
        zero = "false";
      } else if (kind == TypePrimitiveKind::String) {
        zero = "";
      } else {
        return NewInternal(errors::ErrUnknownType, t);
      }
      auto l = std::dynamic_pointer_cast<Literal>(value);
      // A literal without a type is accepted for any primitive kind. One with a type must match
      // the kind, so a string literal tested against a numeric type is an error and not false.
      if (l == nullptr || (l->Type != nullptr && l->Type->Kind != kind)) {
        return NewInternal(errors::ErrMalformedData, value);
      }
      return l->Value == zero;
    }
    default:
      return NewInternal(errors::ErrUnknownType, t);
  }
}

}  // namespace quillmark::model::ast
