// Go's typing of untyped constants during model type inference.
#include "language/golang/ast/types.h"
#include "language/golang/symbol/transpiler.h"
#include "language/golang/symbol/internal.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/ast/unify.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::golang::symbol {

namespace errs = model::errors;

namespace {

// The primitive behind t (references and aliases resolved), or null.
mast::TypePrimitivePtr resolvedPrimitive(mast::Scope& scope, const mast::TypePtr& t) {
  // Null stands for three cases callers can't tell apart: no type given, a type that fails to
  // resolve, and one that resolves to something other than a primitive.
  if (t == nullptr) return nullptr;
  auto resolved = mast::ResolveReferencesAndAliases(scope, t);
  if (!resolved.ok()) return nullptr;
  return std::dynamic_pointer_cast<mast::TypePrimitive>(resolved.value);
}

// Looks at t itself without resolving references or aliases, so an alias of an untyped primitive
// gives false, as does null.
bool unsized(const mast::TypePtr& t) {
  auto p = std::dynamic_pointer_cast<mast::TypePrimitive>(t);
  return p != nullptr && p->Size == 0;
}

// Settles the type of the index before unification by replacing index.Index in place. An untyped
// integer gets a concrete type, a sized one a cast to the collection's index type. With an int64
// index type, a[i8] becomes a[cast of i8 to int64], while m[1] on a map with int8 keys gets an
// int8 literal.
ErrorPtr typeIndexLiterals(mast::Scope& scope, mast::ExpressionIndex& index) {
  if (index.Index == nullptr) return nullptr;
  auto indexType = index.Index->ExpressionType(scope);
  if (!indexType.ok()) return indexType.err;
  auto prim = resolvedPrimitive(scope, indexType.value);
  // Other indexes, such as the string key of a map, pass through without error.
  if (prim == nullptr || !prim->IsIntegral()) return nullptr;
  if (index.Element == nullptr) return internalError(errs::ErrUnknownType);
  if (prim->Size != 0) {
    // Go indexes with any integer type; the model's array and string indexes
    // have one, so the index is converted to it (a negative or too large
    // value stays out of range).
    auto elementType = index.Element->ExpressionType(scope);
    // A failed look-up in this branch means no cast instead of an error; the untyped branch below
    // does report such failures.
    if (!elementType.ok() || elementType.value == nullptr) return nullptr;
    auto resolved = mast::ResolveReferencesAndAliases(scope, elementType.value);
    if (!resolved.ok()) return nullptr;
    mast::TypePtr element = resolved.value;
    // Go indexes a pointer to an array directly, so the array behind the pointer supplies the
    // index type.
    if (auto pointer = std::dynamic_pointer_cast<mast::TypePointer>(element)) {
      auto to = mast::ResolveReferencesAndAliases(scope, pointer->Type);
      if (!to.ok()) return nullptr;
      element = to.value;
    }
    mast::TypePtr want;
    if (auto array = std::dynamic_pointer_cast<mast::TypeArray>(element)) {
      want = array->IndexType;
    } else if (auto text = std::dynamic_pointer_cast<mast::TypePrimitive>(element);
               text != nullptr && text->Kind == mast::TypePrimitiveKind::String) {
      auto size = text->StringSize();
      if (size.ok()) want = size.value;
    }
    // A map leaves want null: Go already demands that a sized key has the key type. An index that
    // has the wanted type needs no cast either.
    if (want == nullptr || mast::CompareNodes(want, prim) == 0) return nullptr;
    auto cast = std::make_shared<mast::ExpressionCast>();
    cast->X = index.Index;
    cast->Type = want;
    index.Index = cast;
    return nullptr;
  }
  if (prim->Kind != mast::TypePrimitiveKind::Int) return nullptr;
  auto elementType = index.Element->ExpressionType(scope);
  if (!elementType.ok()) return elementType.err;
  if (elementType.value == nullptr) return internalError(errs::ErrUnknownType);
  auto resolved = mast::ResolveReferencesAndAliases(scope, elementType.value);
  if (!resolved.ok()) return resolved.err;
  // Arrays and strings take Go's int; only a map brings a type of its own.
  mast::TypePtr target = goast::TypeInt;
  if (auto map = std::dynamic_pointer_cast<mast::TypeMap>(resolved.value)) target = map->KeyType;
  return mast::SetLiteralTypes(scope, index.Index, target);
}

// Go slices a string with bounds of any integer types, each checked by its
// own value; the model's bounds have the string's position type, so a sized
// bound of another type is brought to it by a cast that keeps its value (a
// negative or too large bound stays out of range). Whether a bound changed.
base::Result<bool> castSliceBounds(mast::Scope& scope, mast::ExpressionSlice& slice, const mast::TypePtr& position) {
  auto positionPrimitive = resolvedPrimitive(scope, position);
  if (positionPrimitive == nullptr) return false;
  bool changed = false;
  // Pointers to the fields let one loop body replace either bound. An error at End can therefore
  // leave Begin already cast.
  for (mast::ExpressionPtr* bound : {&slice.Begin, &slice.End}) {
    if (*bound == nullptr) continue;
    auto boundType = (*bound)->ExpressionType(scope);
    if (!boundType.ok()) return boundType.err;
    auto prim = resolvedPrimitive(scope, boundType.value);
    // An untyped bound is not cast and does not count as a change; it is left to the unification
    // in inferTypes.
    if (prim == nullptr || !prim->IsIntegral() || prim->Size == 0) continue;
    // Both sides are resolved primitives here, so a bound whose type is an alias of the position
    // type stays without a cast.
    if (mast::CompareNodes(prim, positionPrimitive) == 0) continue;
    auto cast = std::make_shared<mast::ExpressionCast>();
    cast->X = *bound;
    cast->Type = position;
    cast->Inferred = true;
    *bound = cast;
    changed = true;
  }
  return changed;
}

}  // namespace

// Rewrites node first where Go's rules differ from the model's, then unifies x with right. right
// starts as y and must follow each cast put into node, because y still names the operand's type
// from before the cast. A null result without an error means that unification had no new type to
// give.
base::Result<mast::TypePtr> inferTypes(mast::Scope& scope, const mast::NodePtr& node, const mast::TypePtr& x,
                                       const mast::TypePtr& y) {
  mast::TypePtr right = y;
  if (auto index = std::dynamic_pointer_cast<mast::ExpressionIndex>(node)) {
    if (ErrorPtr err = typeIndexLiterals(scope, *index)) return err;
    if (auto cast = std::dynamic_pointer_cast<mast::ExpressionCast>(index->Index)) right = cast->Type;
  } else if (auto slice = std::dynamic_pointer_cast<mast::ExpressionSlice>(node); slice != nullptr && x != nullptr) {
    auto changed = castSliceBounds(scope, *slice, x);
    if (!changed.ok()) return changed.err;
    if (changed.value) right = x;
  } else if (auto binary = std::dynamic_pointer_cast<mast::ExpressionBinary>(node);
             binary != nullptr && (binary->Operator == mast::ExpressionBinaryOperatorKind::ShiftLeft ||
                                   binary->Operator == mast::ExpressionBinaryOperatorKind::ShiftRight ||
                                   binary->Operator == mast::ExpressionBinaryOperatorKind::ShiftRightUnsigned)) {
    if (binary->Y == nullptr || binary->X == nullptr) return internalError(errs::ErrUnsupportedType, node);
    auto rightType = binary->Y->ExpressionType(scope);
    if (!rightType.ok()) return rightType.err;
    auto prim = resolvedPrimitive(scope, rightType.value);
    // The count must be an integer or character, sized or not; a string or float count is refused
    // with the shift in the error.
    if (prim == nullptr ||
        (prim->Kind != mast::TypePrimitiveKind::Int && prim->Kind != mast::TypePrimitiveKind::Char)) {
      return internalError(errs::ErrUnsupportedType, node);
    }
    mast::TypePtr shiftType = rightType.value;
    // The count is typed before the comparison with the left side. For an int32 a, the 3 in a << 3
    // first becomes uint, then gets a cast to int32, and right becomes int32 as well.
    if (prim->Size == 0) {
      if (ErrorPtr err = mast::SetLiteralTypes(scope, binary->Y, goast::TypeUInt)) {
        return internalError(err, node);
      }
      shiftType = goast::TypeUInt;
    }
    auto leftType = binary->X->ExpressionType(scope);
    if (!leftType.ok()) return leftType.err;
    if (mast::CompareNodes(shiftType, leftType.value) != 0) {
      auto cast = std::make_shared<mast::ExpressionCast>();
      cast->X = binary->Y;
      cast->Type = leftType.value;
      cast->Inferred = true;
      binary->Y = cast;
      right = leftType.value;
    }
  }

  auto unified = mast::InferZeroSizeType(scope, node, x, right);
  if (!unified.ok()) return unified.err;
  mast::TypePtr result = unified.value;
  // With no type from unification, x is what the node would keep, so the default below is chosen
  // from it.
  const mast::TypePtr& decided = result != nullptr ? result : x;
  const bool declaration = node != nullptr && (node->KindId() == mast::NodeKind::StatementDeclaration ||
                                               node->KindId() == mast::NodeKind::StatementSwitch);
  // Only declarations and switches must fix a type here. In other nodes an untyped constant may
  // still take its type from a surrounding expression, so the result goes back unchanged. The cast
  // inside the switch can't be null, since unsized has just checked it.
  if (declaration && unsized(decided)) {
    switch (std::dynamic_pointer_cast<mast::TypePrimitive>(decided)->Kind) {
      case mast::TypePrimitiveKind::Char: return mast::TypePtr(mast::TypeCharacter32);
      case mast::TypePrimitiveKind::Float: return mast::TypePtr(mast::TypeFloat64);
      case mast::TypePrimitiveKind::Int: return mast::TypePtr(goast::TypeInt);
      default: break;
    }
  }
  return result;
}

}  // namespace quillmark::language::golang::symbol
