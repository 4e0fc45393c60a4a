// Java's numeric promotion of operands, the reference widening of object
// operands, the unboxing of boxed operands and the typing of the
// conditional operator, made explicit with casts and selections of "value"
// so that both operands of a binary operator, and both branches of a
// conditional, have one type.
#include <algorithm>
#include <optional>
#include <string>

#include "language/java/symbol/conversions/conversion_nodes.h"
#include "language/java/symbol/conversions/conversions.h"
#include "model/ast/builders.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;

namespace {

using K = mast::TypePrimitiveKind;
using B = mast::ExpressionBinaryOperatorKind;

bool isNumeric(const mast::TypePrimitivePtr& p) {
  return p != nullptr && (p->Kind == K::Int || p->Kind == K::Char || p->Kind == K::Float);
}

bool isComparison(B op) {
  return op == B::Equal || op == B::NotEqual || op == B::Less || op == B::LessOrEqual || op == B::Greater ||
         op == B::GreaterOrEqual;
}

bool isShift(B op) { return op == B::ShiftLeft || op == B::ShiftRight || op == B::ShiftRightUnsigned; }

mast::ExpressionPtr toInt(mast::ExpressionPtr e) { return castTo(std::move(e), mast::TypeInteger32); }

// Whether the shift count is a decimal literal from 0 to below the width.
bool isCountInRange(const mast::ExpressionPtr& count, int width) {
  auto literal = std::dynamic_pointer_cast<mast::Literal>(count);
  if (literal == nullptr || literal->Value.empty() || literal->Value.size() > 2) return false;
  if (!std::all_of(literal->Value.begin(), literal->Value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  return std::stoi(literal->Value) < width;
}

// The casts that give the numeric operands x (of type px) and y (of type py)
// of the operator op one type; no operator stands for the branches of a
// conditional, which are typed as arithmetic on them would be.
operandReplacements promote(std::optional<B> op, const mast::ExpressionPtr& x, const mast::TypePrimitivePtr& px,
                            const mast::ExpressionPtr& y, const mast::TypePrimitivePtr& py) {
  // Comparisons of two values of one type stay as they are, bytes included.
  if (op.has_value() && isComparison(*op) && px->Compare(py.get()) == 0) return {};
  if (op.has_value() && isShift(*op)) {
    // The shift has the promoted type of its left operand; the count is
    // brought to that width.
    operandReplacements r;
    mast::TypePrimitivePtr shifted = px;
    if (px->Size < 32) {
      r.x = toInt(x);
      shifted = mast::TypeInteger32;
    }
    mast::ExpressionPtr count = py->Size != shifted->Size ? castTo(y, shifted) : y;
    // Java uses only the low five (int) or six (long) bits of the count, so
    // a negative or too large count still shifts; the model's shift does not
    // mask, so the mask is written out unless the count is a literal in
    // range.
    if (!isCountInRange(y, shifted->Size)) {
      count = mast::NewBinary(B::BitwiseAnd, count, mast::NewLiteral(std::to_string(shifted->Size - 1), shifted));
    }
    if (count != y) r.y = count;
    return r;
  }
  const bool wide = px->Size >= 32 || py->Size >= 32;
  if (wide && (px->Size != py->Size || px->Kind != py->Kind)) {
    if (px->Kind == K::Float && py->Kind == K::Int) return {nullptr, castTo(y, px)};
    if (py->Kind == K::Float && px->Kind == K::Int) return {castTo(x, py), nullptr};
    if (px->Size < py->Size) return {castTo(x, py), nullptr};
    if (py->Size < px->Size) return {nullptr, castTo(y, px)};
    return {};
  }
  operandReplacements r;
  if (px->Size < 32) r.x = toInt(x);
  if (py->Size < 32) r.y = toInt(y);
  return r;
}

// The value of an assignment used as an expression, converted to the type
// of its target as the value of an assignment statement is.
base::Result<mast::ExpressionPtr> assignedValue(transpiler& t, const mast::ExpressionPtr& x,
                                                const mast::ExpressionPtr& y) {
  auto type = x->ExpressionType(*t.Scope);
  if (!type.ok()) return type.err;
  auto boxed = insertTypeBoxingConversion(t, type.value, y);
  if (!boxed.ok() || boxed.value != nullptr) return boxed;
  return insertAssignmentTypeCasts(t, x, y);
}

bool isByteOrShortClass(const std::string& name) { return name == "java/lang/Byte" || name == "java/lang/Short"; }

// A branch of a conditional for the byte and short rule: a primitive of
// kind int, or a Byte or Short object (unboxed).
struct smallBranch {
  bool applies = false;
  int size = 0;
  mast::ExpressionPtr value;  // the primitive value
};

base::Result<smallBranch> smallBranchOf(transpiler& t, const mast::ExpressionPtr& e) {
  auto p = mast::ExpressionPrimitiveType(*t.Scope, e);
  if (!p.ok()) return p.err;
  if (p.value != nullptr) {
    if (p.value->Kind != K::Int) return smallBranch{};
    return smallBranch{true, p.value->Size, e};
  }
  auto named = namedTypeOf(t, e);
  if (!named.ok()) return named.err;
  if (named.value == nullptr || !isByteOrShortClass(named.value->TypeName())) return smallBranch{};
  return smallBranch{true, boxedPrimitiveOf(named.value->TypeName())->Size, valueOf(e)};
}

// Two object branches of different types: the one of a subtype is cast to
// the other's type, and two classes apart both to their nearest common
// superclass (Java types the conditional with their least upper bound; the
// model needs one type for both branches).
base::Result<operandReplacements> referenceConditionalBranches(transpiler& t, const mast::ExpressionPtr& thenBranch,
                                                               const mast::ExpressionPtr& elseBranch) {
  auto thenType = thenBranch->ExpressionType(*t.Scope);
  if (!thenType.ok()) return thenType.err;
  auto elseType = elseBranch->ExpressionType(*t.Scope);
  if (!elseType.ok()) return elseType.err;
  // A branch assignable to the other's type takes it as an assignment would
  // (a diamond creation infers its type arguments from it).
  auto into = [&](const mast::ExpressionPtr& branch, const mast::TypePtr& target) -> mast::ExpressionPtr {
    if (target == nullptr) return nullptr;
    auto converted = insertTypeCastsConversionAndPromotion(t, target, branch, javaConversionAndPromotionAssignment);
    if (!converted.ok() || converted.value == nullptr) return nullptr;
    auto type = converted.value->ExpressionType(*t.Scope);
    if (!type.ok() || type.value == nullptr || type.value->Compare(target.get()) != 0) return nullptr;
    return converted.value;
  };
  if (auto converted = into(thenBranch, elseType.value)) return operandReplacements{converted, nullptr};
  if (auto converted = into(elseBranch, thenType.value)) return operandReplacements{nullptr, converted};
  auto widened = insertTypeCastWideningReferenceConversion(t, thenBranch, elseBranch);
  if (!widened.ok() || widened.value.x != nullptr || widened.value.y != nullptr) return widened;
  auto thenClass = mast::ResolveStruct(*t.Scope, thenType.value);
  auto elseClass = mast::ResolveStruct(*t.Scope, elseType.value);
  if (!thenClass.ok() || !elseClass.ok() || thenClass.value->IsInterface() || elseClass.value->IsInterface()) {
    return operandReplacements{};
  }
  // The superclasses of the then branch's class, nearest first; the first
  // one the other class descends from is the common type.
  mast::TypeStructPtr current = thenClass.value;
  for (int depth = 0; depth < 64; ++depth) {
    auto parent = jast::GetParentOfClass(*t.Scope, current);
    if (parent.err != nullptr || parent.structure == nullptr) break;
    current = parent.structure;
    mast::TypePtr super = parent.instance != nullptr ? mast::TypePtr(parent.instance) : referenceTo(current->Name);
    auto pointer = std::make_shared<mast::TypePointer>();
    pointer->Type = super;
    auto descends = mast::InheritsOrImplements(*t.Scope, elseType.value, pointer);
    if (!descends.ok()) return descends.err;
    if (descends.value) return operandReplacements{castTo(thenBranch, pointer), castTo(elseBranch, pointer)};
  }
  return operandReplacements{};
}

// The boxing of a branch whose other branch has no type (null).
base::Result<mast::ExpressionPtr> boxBranch(transpiler& t, const mast::ExpressionPtr& branch) {
  auto p = mast::ExpressionPrimitiveType(*t.Scope, branch);
  if (!p.ok()) return p.err;
  if (p.value == nullptr) return mast::ExpressionPtr();
  return convertPrimitiveExpressionToClassExpression(t, branch);
}

}  // namespace

base::Result<mast::ExpressionPtr> insertTypeCastsUnaryNumericPromotion(transpiler& t, const mast::ExpressionPtr& in) {
  auto named = namedTypeOf(t, in);
  if (!named.ok()) return named.err;
  mast::ExpressionPtr v = in;
  if (named.value != nullptr) {
    const std::string name = named.value->TypeName();
    if (name == "java/lang/Byte" || name == "java/lang/Short" || name == "java/lang/Integer" ||
        name == "java/lang/Character") {
      v = valueOf(in);
    }
  }
  auto p = mast::ExpressionPrimitiveType(*t.Scope, v);
  if (!p.ok()) return p.err;
  if (p.value != nullptr && (p.value->Kind == K::Int || p.value->Kind == K::Char) && p.value->Size < 32) {
    return toInt(v);
  }
  return v != in ? v : mast::ExpressionPtr();
}

base::Result<operandReplacements> insertTypeCastsBinaryNumericPromotion(transpiler& t,
                                                                        const mast::ExpressionBinary& in) {
  if (in.Operator == B::Assign) {
    auto y = assignedValue(t, in.X, in.Y);
    if (!y.ok()) return y.err;
    return operandReplacements{nullptr, y.value};
  }
  auto px = mast::ExpressionPrimitiveType(*t.Scope, in.X);
  if (!px.ok()) return px.err;
  auto py = mast::ExpressionPrimitiveType(*t.Scope, in.Y);
  if (!py.ok()) return py.err;
  if (!isNumeric(px.value) || !isNumeric(py.value)) return operandReplacements{};
  return promote(in.Operator, in.X, px.value, in.Y, py.value);
}

base::Result<operandReplacements> insertTypeCastWideningReferenceConversion(transpiler& t,
                                                                            const mast::ExpressionPtr& lhs,
                                                                            const mast::ExpressionPtr& rhs) {
  auto lt = mast::ResolveExpressionType(*t.Scope, lhs);
  if (!lt.ok()) return lt.err;
  auto rt = mast::ResolveExpressionType(*t.Scope, rhs);
  if (!rt.ok()) return rt.err;
  if (lt.value == nullptr || rt.value == nullptr || lt.value->Compare(rt.value.get()) == 0) {
    return operandReplacements{};
  }
  if (std::dynamic_pointer_cast<mast::TypePrimitive>(lt.value) != nullptr ||
      std::dynamic_pointer_cast<mast::TypePrimitive>(rt.value) != nullptr) {
    return operandReplacements{};
  }
  auto castToTypeOf = [&](const mast::ExpressionPtr& e,
                          const mast::ExpressionPtr& other) -> base::Result<mast::ExpressionPtr> {
    auto type = other->ExpressionType(*t.Scope);
    if (!type.ok()) return type.err;
    return castTo(e, type.value);
  };
  auto up = mast::InheritsOrImplements(*t.Scope, lt.value, rt.value);
  if (!up.ok()) return up.err;
  if (up.value) {
    auto cast = castToTypeOf(lhs, rhs);
    if (!cast.ok()) return cast.err;
    return operandReplacements{cast.value, nullptr};
  }
  auto down = mast::InheritsOrImplements(*t.Scope, rt.value, lt.value);
  if (!down.ok()) return down.err;
  if (down.value) {
    auto cast = castToTypeOf(rhs, lhs);
    if (!cast.ok()) return cast.err;
    return operandReplacements{nullptr, cast.value};
  }
  return operandReplacements{};
}

base::Result<operandReplacements> insertTypeUnboxingForExpressionBinary(transpiler& t,
                                                                        const mast::ExpressionBinary& in) {
  struct operand {
    mast::ExpressionPtr value;
    mast::TypePrimitivePtr primitive;
    bool unboxed = false;
  };
  // None when the operand has neither a primitive nor a named type.
  auto unbox = [&](const mast::ExpressionPtr& e) -> base::Result<std::optional<operand>> {
    auto p = mast::ExpressionPrimitiveType(*t.Scope, e);
    if (!p.ok()) return p.err;
    if (p.value != nullptr) return std::optional<operand>(operand{e, p.value, false});
    auto named = namedTypeOf(t, e);
    if (!named.ok()) return named.err;
    if (named.value == nullptr) return std::optional<operand>();
    auto primitive = boxedPrimitiveOf(named.value->TypeName());
    if (primitive == nullptr) return std::optional<operand>(operand{e, nullptr, false});
    return std::optional<operand>(operand{valueOf(e), primitive, true});
  };
  auto x = unbox(in.X);
  if (!x.ok()) return x.err;
  if (!x.value.has_value()) return operandReplacements{};
  auto y = unbox(in.Y);
  if (!y.ok()) return y.err;
  if (!y.value.has_value()) return operandReplacements{};

  // Java compares two boxes, and a String with a string, by reference: the
  // outcome depends on the box cache and on interning, which the model does
  // not have. Two class objects are alike: Java has one object per class,
  // where each class literal of the model makes a new one. Such a test is
  // left out rather than given a value Java may contradict.
  if (in.Operator == B::Equal || in.Operator == B::NotEqual) {
    const bool twoBoxes = x.value->unboxed && y.value->unboxed;
    const bool stringObject = (x.value->unboxed && x.value->primitive->Kind == K::String) ||
                              (y.value->unboxed && y.value->primitive->Kind == K::String);
    auto classObject = [&](const mast::ExpressionPtr& e) {
      auto named = namedTypeOf(t, e);
      return named.ok() && named.value != nullptr && named.value->TypeName() == "java/lang/Class";
    };
    if (twoBoxes || stringObject || (classObject(in.X) && classObject(in.Y))) {
      return ErrorPtr(
          std::make_shared<errs::Problem>(errs::NewInternalError(errs::ErrUnsupportedOperator, in.shared_from_this()),
                                          "", errs::ProblemSeverityUnsupported));
    }
  }

  mast::ExpressionPtr newX = x.value->value;
  mast::ExpressionPtr newY = y.value->value;
  if (isNumeric(x.value->primitive) && isNumeric(y.value->primitive)) {
    operandReplacements promoted = promote(in.Operator, newX, x.value->primitive, newY, y.value->primitive);
    if (promoted.x != nullptr) newX = promoted.x;
    if (promoted.y != nullptr) newY = promoted.y;
  }
  return operandReplacements{newX != in.X ? newX : nullptr, newY != in.Y ? newY : nullptr};
}

base::Result<conditionalReplacements> insertTypeCastsConditionalConversion(transpiler& t,
                                                                           const mast::ExpressionConditional& in) {
  conditionalReplacements r;
  auto condition = namedTypeOf(t, in.Condition);
  if (!condition.ok()) return condition.err;
  if (condition.value != nullptr && condition.value->TypeName() == "java/lang/Boolean") {
    r.condition = valueOf(in.Condition);
  }
  auto thenType = in.Then->ExpressionType(*t.Scope);
  if (!thenType.ok()) return thenType.err;
  auto elseType = in.Else->ExpressionType(*t.Scope);
  if (!elseType.ok()) return elseType.err;

  if (thenType.value != nullptr && elseType.value == nullptr) {
    auto boxed = boxBranch(t, in.Then);
    if (!boxed.ok()) return boxed.err;
    r.thenBranch = boxed.value;
    return r;
  }
  if (thenType.value == nullptr && elseType.value != nullptr) {
    auto boxed = boxBranch(t, in.Else);
    if (!boxed.ok()) return boxed.err;
    r.elseBranch = boxed.value;
    return r;
  }
  if (thenType.value == nullptr || thenType.value->Compare(elseType.value.get()) == 0) return r;

  auto pThen = mast::ExpressionPrimitiveType(*t.Scope, in.Then);
  if (!pThen.ok()) return pThen.err;
  auto pElse = mast::ExpressionPrimitiveType(*t.Scope, in.Else);
  if (!pElse.ok()) return pElse.err;
  auto nThen = namedTypeOf(t, in.Then);
  if (!nThen.ok()) return nThen.err;
  auto nElse = namedTypeOf(t, in.Else);
  if (!nElse.ok()) return nElse.err;

  // A primitive meeting its own boxed class: the conditional has the
  // primitive type, so the object is unboxed (and a null object fails as
  // in Java).
  if (pThen.value != nullptr && nElse.value != nullptr && jast::BoxedTypeOf(*pThen.value) == nElse.value->TypeName()) {
    r.elseBranch = valueOf(in.Else);
    return r;
  }
  if (pElse.value != nullptr && nThen.value != nullptr && jast::BoxedTypeOf(*pElse.value) == nThen.value->TypeName()) {
    r.thenBranch = valueOf(in.Then);
    return r;
  }

  // A byte (or Byte) meeting a short (or Short) gives a short.
  auto sThen = smallBranchOf(t, in.Then);
  if (!sThen.ok()) return sThen.err;
  auto sElse = smallBranchOf(t, in.Else);
  if (!sElse.ok()) return sElse.err;
  if (sThen.value.applies && sElse.value.applies &&
      ((sThen.value.size == 8 && sElse.value.size == 16) || (sThen.value.size == 16 && sElse.value.size == 8))) {
    auto toShort = [](const mast::ExpressionPtr& e) { return castTo(e, mast::TypeInteger16); };
    const bool byteFirst = sThen.value.size == 8;
    mast::ExpressionPtr newThen = byteFirst ? toShort(sThen.value.value) : sThen.value.value;
    mast::ExpressionPtr newElse = byteFirst ? sElse.value.value : toShort(sElse.value.value);
    if (newThen != in.Then) r.thenBranch = newThen;
    if (newElse != in.Else) r.elseBranch = newElse;
    return r;
  }

  // A byte, short or char meeting an int constant that it can hold keeps
  // its type: b ? 'a' : 0 is a char, b ? s : 7 a short.
  auto narrowedConstant = [&](const mast::TypePrimitivePtr& small, const mast::TypePrimitivePtr& other,
                              const mast::ExpressionPtr& constant) -> mast::ExpressionPtr {
    if (small == nullptr || other == nullptr) return nullptr;
    const bool narrow = (small->Kind == K::Int && small->Size < 32) || small->Kind == K::Char;
    if (!narrow || other->Kind != K::Int || other->Size != 32) return nullptr;
    // A constant out of the range is no error: the branches are promoted.
    auto narrowed = insertNarrowingPrimitiveConversionForAssignment(t, small, other, constant);
    return narrowed.ok() ? narrowed.value : nullptr;
  };
  if (auto e = narrowedConstant(pThen.value, pElse.value, in.Else)) {
    r.elseBranch = e;
    return r;
  }
  if (auto e = narrowedConstant(pElse.value, pThen.value, in.Then)) {
    r.thenBranch = e;
    return r;
  }

  if (isNumeric(pThen.value) && isNumeric(pElse.value)) {
    operandReplacements promoted = promote(std::nullopt, in.Then, pThen.value, in.Else, pElse.value);
    r.thenBranch = promoted.x;
    r.elseBranch = promoted.y;
    return r;
  }
  if (pThen.value == nullptr && pElse.value == nullptr) {
    // Two spellings of one type need no conversion.
    auto resolvedThen = mast::Resolve(*t.Scope, thenType.value);
    auto resolvedElse = mast::Resolve(*t.Scope, elseType.value);
    if (resolvedThen.ok() && resolvedElse.ok() && mast::CompareNodes(resolvedThen.value, resolvedElse.value) == 0) {
      return r;
    }
    auto common = referenceConditionalBranches(t, in.Then, in.Else);
    if (!common.ok()) return common.err;
    r.thenBranch = common.value.x;
    r.elseBranch = common.value.y;
  }
  return r;
}

}  // namespace quillmark::language::java::symbol
