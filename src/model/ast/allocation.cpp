// Allocation and append expressions: New, Make and Append.
#include <gmpxx.h>

#include "mathutil/mathutil.h"
#include "model/ast/kinds.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/unify.h"
#include "model/ast/verify_rules.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

// --- New ------------------------------------------------------------------------

base::Result<TypePtr> New::ExpressionType(Scope& /*scope*/) { return Type; }
// A New carries its type in the node itself and ExpressionType hands that back as stored, so
// neither redundant-type hook changes anything: both answer ErrUnsupportedNode with this node
// attached.
ErrorPtr New::AddRedundantType(Scope& /*scope*/, const TypePtr& /*t*/) {
  return NewInternal(errors::ErrUnsupportedNode, shared_from_this());
}
ErrorPtr New::RemoveRedundantType(Scope& /*scope*/, const TypePtr& /*t*/) {
  return NewInternal(errors::ErrUnsupportedNode, shared_from_this());
}

// Accepts a New only if its type comes down to a struct that is no interface. The null check has
// to come first, since every later step works on Type.
ErrorPtr New::Verify(Scope& scope) {
  auto self = shared_from_this();
  if (Type == nullptr) return NewInternal(errors::ErrMissingType, self);
  if (ErrorPtr err = VerifyTypeIsConcrete(scope, Type)) return err;
  auto p = ResolveReferencesAndPointers(scope, Type);
  if (!p.ok()) return p.err;
  TypePtr t = p.value;
  // A generic instance is not itself a struct; it holds the generic type in its own Type, which
  // may again be a reference. That is why resolving happens twice: a name leading to an instance
  // gives the instance first, and only the second pass reaches the struct the cast below looks
  // for.
  if (auto g = std::dynamic_pointer_cast<TypeGenericInstance>(t)) {
    auto gp = ResolveReferencesAndPointers(scope, g->Type);
    if (!gp.ok()) return gp.err;
    t = gp.value;
  }
  auto s = std::dynamic_pointer_cast<TypeStruct>(t);
  // Interfaces are TypeStruct nodes too, so the cast alone would let them through.
  if (s == nullptr || s->IsInterface()) return NewInternal(errors::ErrUnsupportedType, self);
  return nullptr;
}

// --- Make -----------------------------------------------------------------------

base::Result<TypePtr> Make::ExpressionType(Scope& /*scope*/) { return Type; }
ErrorPtr Make::AddRedundantType(Scope& /*scope*/, const TypePtr& /*t*/) {
  return NewInternal(errors::ErrUnsupportedNode, shared_from_this());
}
ErrorPtr Make::RemoveRedundantType(Scope& /*scope*/, const TypePtr& /*t*/) {
  return NewInternal(errors::ErrUnsupportedNode, shared_from_this());
}

// Settles the type of a length against the array's index type before Verify compares the two
// exactly. Type is cast directly and not resolved, so a null type or one that is not an array node
// ends in ErrUnsupportedAllocation.
ErrorPtr Make::InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) {
  auto array = std::dynamic_pointer_cast<TypeArray>(Type);
  if (array == nullptr) return NewInternal(errors::ErrUnsupportedAllocation, Type);
  if (Length == nullptr) return NewInternal(errors::ErrMissingLength, shared_from_this());
  auto lt = Length->ExpressionType(scope);
  if (!lt.ok()) return lt.err;
  auto u = infer(scope, shared_from_this(), array->IndexType, lt.value);
  if (!u.ok()) return u.err;
  // A null type without an error means infer has nothing to change, and Length stays as it is.
  if (u.value != nullptr) return SetLiteralTypes(scope, Length, u.value);
  return nullptr;
}

ErrorPtr Make::Verify(Scope& scope) {
  auto self = shared_from_this();
  if (Type == nullptr) return NewInternal(errors::ErrMissingType, self);
  if (Length == nullptr) return NewInternal(errors::ErrMissingLength, self);
  if (ErrorPtr err = VerifyExpressionIsNotVariable(std::dynamic_pointer_cast<Expression>(self))) return err;
  if (ErrorPtr err = VerifyTypeIsConcrete(scope, Type)) return err;
  auto array = std::dynamic_pointer_cast<TypeArray>(Type);
  // Size 0 marks an array without a fixed length. An array of Size 4 already has its length and is
  // refused here.
  if (array == nullptr || array->Size != 0) return NewInternal(errors::ErrUnsupportedType, self);
  auto lt = ResolveExpressionType(scope, Length);
  if (!lt.ok()) return NewInternal(lt.err, self);
  // Nodes are compared for equality, with no conversion: a length whose type differs from the
  // index type in any compared part fails.
  if (CompareNodes(lt.value, array->IndexType) != 0) return NewInternal(errors::ErrNotTheSameIndexType, self);
  // Only a literal length can be judged here; the value of any other expression is not looked at.
  // A literal 0 passes, while -1 gives the length-out-of-range problem.
  if (auto lit = std::dynamic_pointer_cast<Literal>(Length)) {
    auto v = mathutil::ParseBigInt(lit->Value, 10);
    if (!v.ok()) return NewInternal(mathutil::ErrParsing, lit);
    if (v.value < 0) {
      // Unlike the other failures of this method this one is a Problem with critical severity, not
      // an internal error.
      return std::make_shared<errors::Problem>(nullptr, std::string(errors::RuntimeExceptionLengthOutOfRange),
                                               errors::ProblemSeverityCritical);
    }
  }
  return nullptr;
}

// --- Append ---------------------------------------------------------------------

base::Result<TypePtr> Append::ExpressionType(Scope& scope) {
  if (Collection == nullptr) return NewInternal(errors::ErrMissingExpression, shared_from_this());
  return Collection->ExpressionType(scope);
}
ErrorPtr Append::AddRedundantType(Scope& /*scope*/, const TypePtr& /*t*/) {
  return NewInternal(errors::ErrUnsupportedNode, shared_from_this());
}
ErrorPtr Append::RemoveRedundantType(Scope& /*scope*/, const TypePtr& /*t*/) {
  return NewInternal(errors::ErrUnsupportedNode, shared_from_this());
}

namespace {
// Null stands for both refusals, no array at all and an array of fixed size, so callers need just
// one check. A null type gives null as well.
std::shared_ptr<TypeArray> DynamicArray(const TypePtr& t) {
  auto a = std::dynamic_pointer_cast<TypeArray>(t);
  return a != nullptr && a->Size == 0 ? a : nullptr;
}
}  // namespace

ErrorPtr Append::InferType(Scope& scope, const InferZeroSizeTypeFunction& infer) {
  auto self = shared_from_this();
  auto ct = ResolveExpressionType(scope, Collection);
  if (!ct.ok()) return ct.err;
  auto array = DynamicArray(ct.value);
  if (array == nullptr) return NewInternal(errors::ErrUnsupportedAppendCollection, self);
  // e refers to the slot in Elements, not to a copy of its pointer. Elements are settled one by
  // one, and an error at a later one does not take back literal types set on those before it.
  for (auto& e : Elements) {
    if (e == nullptr) return NewInternal(errors::ErrUnsupportedNode, self);
    auto et = e->ExpressionType(scope);
    if (!et.ok()) return et.err;
    auto u = infer(scope, self, array->Type, et.value);
    if (!u.ok()) return u.err;
    if (u.value != nullptr) {
      if (ErrorPtr err = SetLiteralTypes(scope, e, u.value)) return err;
    }
  }
  return nullptr;
}

ErrorPtr Append::Verify(Scope& scope) {
  auto self = shared_from_this();
  if (Elements.empty()) return NewInternal(errors::ErrUnsupportedNode, self);
  // The null test must stand before KindId. Only a plain identifier can be appended to here, so a
  // field or call result as collection is refused.
  if (Collection == nullptr || Collection->KindId() != NodeKind::Identifier) {
    return NewInternal(errors::ErrUnsupportedNode, self);
  }
  auto ct = ResolveExpressionType(scope, Collection);
  if (!ct.ok()) return NewInternal(ct.err, self);
  auto array = DynamicArray(ct.value);
  if (array == nullptr) return NewInternal(errors::ErrUnsupportedTypeKind, self);
  for (const auto& e : Elements) {
    if (e == nullptr) return NewInternal(errors::ErrUnsupportedNode, self);
    if (ErrorPtr err = VerifyCallForExpression(scope, e)) return NewInternal(err, self);
    auto et = e->ExpressionType(scope);
    if (!et.ok()) return et.err;
    // Elements need only be compatible with the element type, which is looser than the equality
    // Make::Verify asks of its length.
    auto c = VerifyCompatibilityOfUnresolvedTypes(scope, array->Type, et.value);
    if (c.err != nullptr) return NewInternal(c.err, self);
  }
  // Coming last, this check reports only when collection and elements are in order; Make::Verify
  // runs it before it looks at types.
  return VerifyExpressionIsNotVariable(std::dynamic_pointer_cast<Expression>(self));
}

}  // namespace quillmark::model::ast
