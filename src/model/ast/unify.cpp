// Literal typing and type unification.
#include "model/ast/unify.h"

#include <gmpxx.h>

#include <functional>
#include <string>

#include "mathutil/mathutil.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

namespace {

std::string Print(const NodePtr& n) { return n ? n->String() : "%!s(<nil>)"; }

ErrorPtr Mismatch(const ErrorPtr& err, const TypePtr& x, const TypePtr& y) {
  return NewInternal(err, base::MakeData(Print(x) + " vs " + Print(y)));
}

// The integer text of an untyped float literal whose value is integral, or
// ErrUnsupportedTypeCast. The value is read with enough precision that a
// fractional part in any realistic decimal text is seen.
base::Result<std::string> IntegralFloatText(const std::string& value) {
  mpf_class f(0, 4096);
  if (f.set_str(value, 10) != 0) return errors::ErrUnsupportedTypeCast;
  if (mpf_integer_p(f.get_mpf_t()) == 0) return errors::ErrUnsupportedTypeCast;
  mpz_class i(f);
  return i.get_str(10);
}

ErrorPtr IntegerToCharacter(Literal& n, const std::string& value, int size, bool isUnsigned,
                            const TypePrimitivePtr& t) {
  auto hex = mathutil::DecimalToHex(value, size, isUnsigned);
  if (!hex.ok()) return hex.err;
  auto q = mathutil::HexToQuotedCharacter(hex.value, t->Size, t->Unsigned);
  if (!q.ok()) return q.err;
  n.Value = q.value;
  n.Type = t;
  return nullptr;
}

// Same kind on both sides: a zero-width source takes t, a sized one only an
// equal t.
ErrorPtr TakeIfCompatible(Literal& n, const TypePrimitivePtr& t) {
  if (n.Type->Size == 0 || n.Type->Compare(t.get()) == 0) {
    n.Type = t;
    return nullptr;
  }
  return errors::ErrUnsupportedTypeCast;
}

bool Descends(NodeKind k) {
  return k == NodeKind::ExpressionUnary || k == NodeKind::ExpressionBinary || k == NodeKind::ExpressionSelect ||
         k == NodeKind::ExpressionFieldValue;
}
bool KeepsOwnType(NodeKind k) {
  return k == NodeKind::Identifier || k == NodeKind::Call || k == NodeKind::ExpressionIndex ||
         k == NodeKind::ExpressionCast;
}

// Casts the literals of n; replace(copy) puts a cast copy of a literal n in
// n's place (null: cast n in place).
ErrorPtr castLiterals(const NodePtr& n, const TypePrimitivePtr& t, const std::function<void(const NodePtr&)>& replace) {
  if (n == nullptr) return nullptr;  // nothing to cast
  NodeKind k = n->KindId();
  if (k == NodeKind::Literal) {
    auto lit = std::dynamic_pointer_cast<Literal>(n);
    if (lit->Type == t) return nullptr;
    std::shared_ptr<Literal> target = replace ? std::make_shared<Literal>(*lit) : lit;
    if (ErrorPtr err = CastLiteralToType(*target, t)) {
      return NewInternal(err, base::MakeData(lit->Value + " with " + Print(lit->Type) + " to " + Print(t)));
    }
    if (replace) replace(target);
    return nullptr;
  }
  if (KeepsOwnType(k)) return nullptr;
  if (!Descends(k)) return NewInternal(errors::ErrUnsupportedNode, n);
  for (const Field& f : FieldsOf(*n)) {
    if (f.type == FieldType::Child) {
      NodePtr child = f.child->get(f.ptr);
      if (child == nullptr) continue;
      const Field field = f;
      ErrorPtr err = castLiterals(child, t, [field](const NodePtr& r) { (void)field.child->set(field.ptr, r); });
      if (err != nullptr) return err;
    } else if (f.type == FieldType::ChildList) {
      size_t count = f.list->size(f.ptr);
      for (size_t j = 0; j < count; ++j) {
        NodePtr child = f.list->get(f.ptr, j);
        if (child == nullptr) continue;
        const Field field = f;
        ErrorPtr err =
            castLiterals(child, t, [field, j](const NodePtr& r) { (void)field.list->set(field.ptr, j, r); });
        if (err != nullptr) return err;
      }
    }
  }
  return nullptr;
}

base::Result<TypePrimitivePtr> PeelPrimitive(Scope& scope, const TypePtr& t) {
  auto p = ResolveReferencesAndAliases(scope, t);
  if (!p.ok()) return p.err;
  auto prim = std::dynamic_pointer_cast<TypePrimitive>(p.value);
  if (prim == nullptr) return NewInternal(errors::ErrNotATypePrimitive, p.value);
  return prim;
}

}  // namespace

base::Result<TypePtr> InferZeroSizeType(Scope& scope, const NodePtr& /*n*/, const TypePtr& x, const TypePtr& y) {
  auto ex = resolveAllReferences(scope, x, true);
  if (!ex.ok()) return ex.err;
  auto ey = resolveAllReferences(scope, y, true);
  if (!ey.ok()) return ey.err;
  const TypePtr& a = ex.value;
  const TypePtr& b = ey.value;
  if (a == b || (a == nullptr && b == nullptr) || (a != nullptr && a->Compare(b.get()) == 0)) return TypePtr{};
  auto pa = std::dynamic_pointer_cast<TypePrimitive>(a);
  auto pb = std::dynamic_pointer_cast<TypePrimitive>(b);
  if (pa != nullptr && pb != nullptr) {
    if (pa->IsNumeric() && pb->IsNumeric()) {
      if (pa->Size == 0) return TypePtr(pb);
      if (pb->Size == 0) return TypePtr(pa);
      return Mismatch(errors::ErrNotTheSameType, x, y);
    }
    return Mismatch(errors::ErrUnsupportedType, x, y);
  }
  if (a == nullptr) {
    auto nil = IsNilable(scope, b);
    if (!nil.ok()) return nil.err;
    if (nil.value) return TypePtr{};
  } else if (b == nullptr) {
    auto nil = IsNilable(scope, a);
    if (!nil.ok()) return nil.err;
    if (nil.value) return TypePtr{};
  }
  return Mismatch(errors::ErrUnsupportedType, x, y);
}

ErrorPtr SetLiteralTypes(Scope& scope, ExpressionPtr& n, const TypePtr& t) {
  auto prim = PeelPrimitive(scope, t);
  if (!prim.ok()) return prim.err;
  return castLiterals(n, prim.value, [&n](const NodePtr& r) { n = std::dynamic_pointer_cast<Expression>(r); });
}

ErrorPtr SetLiteralTypes(Scope& scope, const NodePtr& n, const TypePtr& t) {
  auto prim = PeelPrimitive(scope, t);
  if (!prim.ok()) return prim.err;
  return castLiterals(n, prim.value, nullptr);
}

ErrorPtr CastLiteralToType(Literal& n, const TypePrimitivePtr& t) {
  if (n.Type == nullptr || t == nullptr) return errors::ErrUnsupportedType;
  const TypePrimitiveKind from = n.Type->Kind;
  const TypePrimitiveKind to = t->Kind;
  if (from == TypePrimitiveKind::Int) {
    if (to == TypePrimitiveKind::Int) return TakeIfCompatible(n, t);
    if (to == TypePrimitiveKind::Char) {
      bool zero = n.Type->Size == 0;
      return IntegerToCharacter(n, n.Value, zero ? t->Size : n.Type->Size, zero ? t->Unsigned : n.Type->Unsigned, t);
    }
    return errors::ErrUnsupportedTypeCast;
  }
  if (from == TypePrimitiveKind::Char) {
    if (to == TypePrimitiveKind::Int) {
      bool zero = n.Type->Size == 0;
      int size = zero ? std::min<int>(t->Size, 32) : n.Type->Size;
      bool isUnsigned = zero ? t->Unsigned : n.Type->Unsigned;
      auto hex = mathutil::QuotedCharacterToHex(n.Value, size, isUnsigned);
      if (!hex.ok()) return hex.err;
      auto dec = mathutil::HexToDecimal(hex.value, t->Size, t->Unsigned);
      if (!dec.ok()) return dec.err;
      n.Value = dec.value;
      n.Type = t;
      return nullptr;
    }
    if (to == TypePrimitiveKind::Char) return TakeIfCompatible(n, t);
    return errors::ErrUnsupportedTypeCast;
  }
  if (from == TypePrimitiveKind::Float) {
    if (n.Type->Size != 0) return TakeIfCompatible(n, t);
    // An untyped float keeps its text only for a float target; for an
    // integer or character target its value must be integral and is written
    // as such; other targets cannot hold it.
    if (to == TypePrimitiveKind::Float) {
      n.Type = t;
      return nullptr;
    }
    if (to == TypePrimitiveKind::Int || to == TypePrimitiveKind::Char) {
      auto text = IntegralFloatText(n.Value);
      if (!text.ok()) return text.err;
      if (to == TypePrimitiveKind::Int) {
        n.Value = text.value;
        n.Type = t;
        return nullptr;
      }
      return IntegerToCharacter(n, text.value, t->Size, t->Unsigned, t);
    }
    return errors::ErrUnsupportedTypeCast;
  }
  if (from == TypePrimitiveKind::Bool || from == TypePrimitiveKind::String) {
    if (to == from) {
      n.Type = t;
      return nullptr;
    }
    return errors::ErrUnsupportedTypeCast;
  }
  return errors::ErrUnsupportedType;
}

ErrorPtr SetValueTypes(Scope& scope, const TypePtr& nodeType, ExpressionPtr& nodeValue, const TypePtr& valueType,
                       const TypePtr& zeroType) {
  if (zeroType != nullptr) return SetLiteralTypes(scope, nodeValue, zeroType);
  const ExpressionPtr& value = nodeValue;
  return SetValueTypes(scope, nodeType, value, valueType, nullptr);
}

ErrorPtr SetValueTypes(Scope& scope, const TypePtr& nodeType, const ExpressionPtr& nodeValue,
                       const TypePtr& valueType, const TypePtr& zeroType) {
  if (zeroType != nullptr) return SetLiteralTypes(scope, NodePtr(nodeValue), zeroType);
  if (nodeType != nullptr && valueType == nullptr && nodeValue != nullptr &&
      nodeValue->KindId() == NodeKind::LiteralComposite) {
    return nodeValue->AddRedundantType(scope, nodeType);
  }
  return nullptr;
}

}  // namespace quillmark::model::ast
