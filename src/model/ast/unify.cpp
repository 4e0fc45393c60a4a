// Literal typing and type unification.
#include "model/ast/unify.h"

#include <gmpxx.h>

#include <string>
#include <vector>

#include "mathutil/mathutil.h"
#include "model/ast/depth.h"
#include "model/ast/predicates.h"
#include "model/ast/rebuild.h"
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

// What castLiterals makes of n without descending: the cast copy of a
// literal, n itself where nothing is cast, or (descend set) nothing yet for a
// node whose operands are to be cast.
base::Result<NodePtr> castNode(const NodePtr& n, const TypePrimitivePtr& t, bool& descend) {
  descend = false;
  if (n == nullptr) return n;  // nothing to cast
  NodeKind k = n->KindId();
  if (k == NodeKind::Literal) {
    auto lit = std::dynamic_pointer_cast<Literal>(n);
    if (lit->Type == t) return n;
    auto copy = std::make_shared<Literal>(*lit);
    if (ErrorPtr err = CastLiteralToType(*copy, t)) {
      return NewInternal(err, base::MakeData(lit->Value + " with " + Print(lit->Type) + " to " + Print(t)));
    }
    return NodePtr(copy);
  }
  if (KeepsOwnType(k)) return n;
  if (!Descends(k)) return NewInternal(errors::ErrUnsupportedNode, n);
  descend = true;
  return NodePtr{};
}

// One operator node on the path being cast, with the next operand to cast.
struct CastFrame : PathNode {
  FieldList fields;
  size_t field = 0;
  size_t index = 0;
  NodePtr child;  // the operand being cast
  ptrdiff_t childIndex = -1;

  explicit CastFrame(NodePtr n) : PathNode{std::move(n), nullptr, {}}, fields(FieldsOf(*node)) {}
  // The next operand (null when done).
  NodePtr Next() {
    for (; field < fields.size(); ++field, index = 0) {
      const Field& f = fields[field];
      if (f.type == FieldType::Child) {
        if (index++ > 0) continue;
        childIndex = -1;
        if (NodePtr c = f.child->get(f.ptr)) return c;
      } else if (f.type == FieldType::ChildList) {
        while (index < f.list->size(f.ptr)) {
          childIndex = static_cast<ptrdiff_t>(index);
          if (NodePtr c = f.list->get(f.ptr, index++)) return c;
        }
      }
    }
    return nullptr;
  }
};

// n with its literals cast to t: n itself when nothing changed, else a copy
// of n holding the changed operands. The path is kept on the heap (operator
// chains can be as deep as a tree may be).
base::Result<NodePtr> castLiterals(const NodePtr& n, const TypePrimitivePtr& t) {
  bool descend = false;
  auto r = castNode(n, t, descend);
  if (r.err != nullptr || !descend) return r;
  std::vector<CastFrame> stack;
  stack.emplace_back(n);
  while (true) {
    NodePtr c = stack.back().Next();
    NodePtr done;
    if (c != nullptr) {
      stack.back().child = c;
      if (stack.size() >= static_cast<size_t>(kMaxNodeDepth)) {
        return NewInternal(errors::ErrMaxNodeDepthExceeded);
      }
      auto cr = castNode(c, t, descend);
      if (cr.err != nullptr) return cr.err;
      if (descend) {
        stack.emplace_back(c);
        continue;
      }
      done = cr.value;
    } else {
      done = stack.back().Result();
      stack.pop_back();
      if (stack.empty()) return done;
    }
    CastFrame& parent = stack.back();
    if (done != parent.child) (void)parent.Put(parent.field, parent.childIndex, done);
  }
}

// Whether b, a shallow copy of a, still holds what a holds: the same texts
// and the same child objects (the redundant-type operations change nothing
// else).
bool holdsTheSame(const Node& a, const Node& b) {
  FieldList fa = FieldsOf(a);
  FieldList fb = FieldsOf(b);
  for (size_t i = 0; i < fa.size(); ++i) {
    const Field& x = fa[i];
    const Field& y = fb[i];
    switch (x.type) {
      case FieldType::Text:
        if (x.As<std::string>() != y.As<std::string>()) return false;
        break;
      case FieldType::Child:
        if (x.child->get(x.ptr) != y.child->get(y.ptr)) return false;
        break;
      case FieldType::ChildList: {
        if (x.list->is_nil(x.ptr) != y.list->is_nil(y.ptr)) return false;
        size_t count = x.list->size(x.ptr);
        if (count != y.list->size(y.ptr)) return false;
        for (size_t j = 0; j < count; ++j) {
          if (x.list->get(x.ptr, j) != y.list->get(y.ptr, j)) return false;
        }
        break;
      }
      default:
        break;
    }
  }
  return true;
}

using RedundantTypeOperation = ErrorPtr (Expression::*)(Scope&, const TypePtr&);

ErrorPtr redundantTypeInSlot(Scope& scope, ExpressionPtr& slot, const TypePtr& t, RedundantTypeOperation op) {
  if (slot == nullptr) return nullptr;
  switch (slot->KindId()) {
    case NodeKind::Literal:
    case NodeKind::LiteralComposite:
    case NodeKind::ExpressionUnary:
    case NodeKind::Call:
    case NodeKind::Mock:
      break;
    default:
      // The operation of every other kind changes nothing.
      return ((*slot).*op)(scope, t);
  }
  auto copy = std::dynamic_pointer_cast<Expression>(ShallowCopy(*slot));
  if (ErrorPtr err = ((*copy).*op)(scope, t)) return err;
  if (!holdsTheSame(*slot, *copy)) slot = std::move(copy);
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
  auto r = castLiterals(n, prim.value);
  if (r.err != nullptr) return r.err;
  n = std::dynamic_pointer_cast<Expression>(r.value);
  return nullptr;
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
  if (nodeType != nullptr && valueType == nullptr && nodeValue != nullptr &&
      nodeValue->KindId() == NodeKind::LiteralComposite) {
    return AddRedundantTypeInSlot(scope, nodeValue, nodeType);
  }
  return nullptr;
}

ErrorPtr AddRedundantTypeInSlot(Scope& scope, ExpressionPtr& slot, const TypePtr& t) {
  return redundantTypeInSlot(scope, slot, t, &Expression::AddRedundantType);
}

ErrorPtr RemoveRedundantTypeInSlot(Scope& scope, ExpressionPtr& slot, const TypePtr& t) {
  return redundantTypeInSlot(scope, slot, t, &Expression::RemoveRedundantType);
}

}  // namespace quillmark::model::ast
