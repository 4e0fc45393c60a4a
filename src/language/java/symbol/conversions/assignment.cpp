// The conversion of a value to a declared type, as Java makes it for
// initializers, assignments, return values (widening and constant narrowing)
// and call arguments (widening only): primitive casts, retyped constants,
// boxing with an up-cast, interface references, enum boxing, reference
// up-casts and the type arguments of a diamond constructor call.
#include "language/java/ast/names.h"
#include "language/java/symbol/conversions/conversions.h"
#include "mathutil/mathutil.h"
#include "model/ast/builders.h"
#include "model/ast/fold.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;

namespace {

using K = mast::TypePrimitiveKind;

mast::ExpressionPtr castTo(mast::ExpressionPtr value, mast::TypePtr type) {
  auto cast = std::make_shared<mast::ExpressionCast>();
  cast->X = std::move(value);
  cast->Type = std::move(type);
  return cast;
}

bool isIntegral(const mast::TypePrimitive& p) { return p.Kind == K::Int || p.Kind == K::Char; }
bool isNumeric(const mast::TypePrimitive& p) { return isIntegral(p) || p.Kind == K::Float; }

// Java's widening primitive conversions: byte to short, int, long, float,
// double; short and char to int, long, float, double; int to long, float,
// double; long to float, double; float to double. Nothing widens to char,
// and no conversion between types of one width is a widening except an
// integer to a float.
bool isWidening(const mast::TypePrimitive& from, const mast::TypePrimitive& to) {
  if (!isNumeric(from) || !isNumeric(to)) return false;
  if (to.Kind == K::Char) return false;
  if (from.Kind == K::Float) return to.Kind == K::Float && to.Size > from.Size;
  if (to.Kind == K::Float) return true;
  return to.Size > from.Size;
}

// Whether an int or char constant of type from may be narrowed to to (an
// int or char type not wider than from, of at most 32 bits).
bool mayNarrowConstant(const mast::TypePrimitive& from, const mast::TypePrimitive& to) {
  return isIntegral(from) && isIntegral(to) && from.Size <= 32 && to.Size <= from.Size &&
         !(to.Kind == from.Kind && to.Size == from.Size && to.Unsigned == from.Unsigned);
}

// The primitive conversion of value (of type p) to the primitive type l.
base::Result<mast::ExpressionPtr> primitiveConversion(transpiler& t, const mast::TypePrimitivePtr& l,
                                                      const mast::TypePrimitivePtr& p, const mast::ExpressionPtr& value,
                                                      javaConversionAndPromotion flags) {
  if ((flags & javaConversionAndPromotionWideningPrimitiveConversion) != 0 && isWidening(*p, *l)) {
    return castTo(value, l);
  }
  if ((flags & javaConversionAndPromotionConstantNarrowingPrimitiveConversion) != 0 && mayNarrowConstant(*p, *l)) {
    return insertNarrowingPrimitiveConversionForAssignment(t, l, p, value);
  }
  return mast::ExpressionPtr();
}

// The elements of an array initializer converted in place to the element
// type, the rows of a nested initializer ({{0, 1}, {2}} for a byte[][]) to
// theirs; an element that is no number ends the visit.
ErrorPtr convertArrayInitializer(transpiler& t, const mast::TypeArray& array, mast::LiteralComposite& values,
                                 javaConversionAndPromotion flags) {
  auto resolved = mast::ResolveWithPointers(*t.Scope, array.Type);
  if (!resolved.ok()) return resolved.err;
  if (auto rows = std::dynamic_pointer_cast<mast::TypeArray>(resolved.value)) {
    for (auto& v : values.Values) {
      if (auto row = std::dynamic_pointer_cast<mast::LiteralComposite>(v)) {
        if (auto err = convertArrayInitializer(t, *rows, *row, flags)) return err;
      }
    }
    return nullptr;
  }
  auto element = std::dynamic_pointer_cast<mast::TypePrimitive>(resolved.value);
  if (element == nullptr || !isNumeric(*element)) return nullptr;
  for (auto& v : values.Values) {
    auto p = mast::ExpressionPrimitiveType(*t.Scope, v);
    if (!p.ok()) return p.err;
    if (p.value == nullptr || !isNumeric(*p.value)) return nullptr;
    auto converted = primitiveConversion(t, element, p.value, v, flags);
    if (!converted.ok()) return converted.err;
    if (converted.value != nullptr) v = converted.value;
  }
  return nullptr;
}

mast::TypePtr referenceTo(std::string name) {
  auto r = std::make_shared<mast::TypeReference>();
  r->Name = std::move(name);
  return r;
}

// The value (of primitive type r) boxed for the class l: boxed into its own
// class, then cast when that class is a descendant of l.
base::Result<mast::ExpressionPtr> boxForClass(transpiler& t, const mast::TypePtr& lhsType, const mast::TypeStruct& l,
                                              mast::TypePrimitivePtr r, mast::ExpressionPtr value,
                                              javaConversionAndPromotion flags) {
  const auto& boxed = jast::JavaBoxedTypeToPrimitiveType();
  if (auto own = boxed.find(l.Name); own != boxed.end() && own->second->Size < r->Size && r->Size <= 32 &&
                                     (flags & javaConversionAndPromotionConstantNarrowingPrimitiveConversion) != 0 &&
                                     mayNarrowConstant(*r, *own->second)) {
    auto narrowed = insertNarrowingPrimitiveConversionForAssignment(t, own->second, r, value);
    if (!narrowed.ok()) return narrowed.err;
    if (narrowed.value != nullptr) {
      value = narrowed.value;
      r = own->second;
    }
  }
  const std::string boxedName = jast::BoxedTypeOf(*r);
  if (boxedName.empty()) return ErrorPtr(errs::NewInternalError(errs::ErrUnknownType, r));
  auto boxing = convertPrimitiveExpressionToClassExpression(t, value);
  if (!boxing.ok()) return boxing.err;
  if (boxedName == l.Name) return boxing.value;
  auto boxedClass = t.Scope->GetType(boxedName);
  if (!boxedClass.ok()) return boxedClass.err;
  auto assignable = mast::IsAssignable(*t.Scope, referenceTo(boxedName), referenceTo(l.Name));
  if (!assignable.ok()) return assignable.err;
  if (!assignable.value) return mast::ExpressionPtr();
  return castTo(boxing.value, lhsType);
}

base::Result<mast::ExpressionPtr> convertToClass(transpiler& t, const mast::TypePtr& lhsType,
                                                 const mast::TypeStructPtr& l, const mast::ExpressionPtr& rhs,
                                                 javaConversionAndPromotion flags) {
  auto rt = rhs->ExpressionType(*t.Scope);
  if (!rt.ok()) return rt.err;
  if (rt.value == nullptr) return mast::ExpressionPtr();
  if (auto primitive = std::dynamic_pointer_cast<mast::TypePrimitive>(rt.value)) {
    return boxForClass(t, lhsType, *l, primitive, rhs, flags);
  }
  if (l->IsInterface()) {
    auto implements = mast::Implements(*t.Scope, rt.value, l);
    if (!implements.ok()) return implements.err;
    if (implements.value) return castTo(rhs, referenceTo(l->Name));
  }
  auto resolved = mast::ResolveWithPointers(*t.Scope, rt.value);
  if (!resolved.ok()) return resolved.err;
  if (auto e = std::dynamic_pointer_cast<mast::TypeEnum>(resolved.value)) {
    auto companion = t.Scope->GetType(jast::EnumCompanionName(e->Name));
    if (!companion.ok()) return companion.err;
    auto boxing = enumBoxingCall(t, e, rhs);
    if (!boxing.ok()) return boxing.err;
    if (boxing.value == nullptr) return mast::ExpressionPtr();
    const std::string companionName = jast::EnumCompanionName(e->Name);
    auto assignable = mast::IsAssignable(*t.Scope, referenceTo(companionName), referenceTo(l->Name));
    if (!assignable.ok()) return assignable.err;
    if (!assignable.value) return mast::ExpressionPtr();
    // The boxing is an object of the companion: a declared ancestor needs
    // the up-cast that any other object gets.
    if (companionName == l->Name) return boxing.value;
    return castTo(boxing.value, lhsType);
  }
  // An array is an Object where it is declared, assigned or returned as one;
  // as an argument it keeps the refusals of the calls that take it.
  if (auto a = std::dynamic_pointer_cast<mast::TypeArray>(resolved.value);
      a != nullptr && !a->IsStatic() && !l->IsInterface() && l->Name == "java/lang/Object" &&
      (flags & javaConversionAndPromotionConstantNarrowingPrimitiveConversion) != 0) {
    return castTo(rhs, lhsType);
  }
  if (mast::CompareNodes(resolved.value, mast::TypePtr(l)) != 0) {
    if (auto wildcard = std::dynamic_pointer_cast<mast::TypeWildcard>(resolved.value)) {
      auto matching = wildcard->IsMatchingType(*t.Scope, lhsType);
      if (!matching.ok()) return matching.err;
      if (!matching.value) return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedType, lhsType));
      return castTo(rhs, lhsType);
    }
    auto inherits = mast::Inherits(*t.Scope, rt.value, l);
    if (!inherits.ok()) return inherits.err;
    if (inherits.value) return castTo(rhs, lhsType);
    return mast::ExpressionPtr();
  }
  return rhs;
}

base::Result<mast::ExpressionPtr> convertToGenericInstance(transpiler& t, const mast::TypePtr& lhsType,
                                                           const mast::TypePtr& l, const mast::ExpressionPtr& rhs) {
  auto rt = rhs->ExpressionType(*t.Scope);
  if (!rt.ok()) return rt.err;
  if (rt.value == nullptr) return mast::ExpressionPtr();
  auto r = mast::ResolveWithPointers(*t.Scope, rt.value);
  if (!r.ok()) return r.err;
  if (mast::CompareNodes(r.value, l) == 0) return mast::ExpressionPtr();
  // A diamond constructor call takes the declared type arguments before any
  // cast, so that the object is made with them.
  auto call = std::dynamic_pointer_cast<mast::Call>(rhs);
  auto written = call != nullptr ? t.DiamondCreations.find(call) : t.DiamondCreations.end();
  const bool diamond = call != nullptr && ((!call->TypeArguments.IsNil() && call->TypeArguments.empty()) ||
                                           written != t.DiamondCreations.end());
  if (diamond) {
    mast::FunctionLookup called = t.Scope->GetFunctionWithEffectiveReceiver(call->Function);
    if (called.err != nullptr) return called.err;
    if (called.function != nullptr && called.function->IsConstructor() &&
        std::dynamic_pointer_cast<mast::TypeGenericInstance>(r.value) != nullptr) {
      // A written diamond infers anew for each declared type it is tried
      // against (overload resolution tries several), and keeps the defaults
      // of overload resolution when that type gives no class arguments.
      mast::Types defaults = call->TypeArguments;
      if (written != t.DiamondCreations.end()) {
        defaults = written->second;
        call->TypeArguments = mast::Types();
        call->TypeArguments.SetPresent();
      }
      ErrorPtr err = inferTypeArguments(t, l, r.value, call);
      bool took = !call->TypeArguments.empty();
      for (const auto& argument : call->TypeArguments) {
        if (written != t.DiamondCreations.end() && std::dynamic_pointer_cast<mast::TypeWildcard>(argument) != nullptr) {
          took = false;
        }
      }
      if (!took) call->TypeArguments = defaults;
      if (err != nullptr) return err;
      if (took) {
        auto inferred = rhs->ExpressionType(*t.Scope);
        if (!inferred.ok()) return inferred.err;
        auto resolvedInferred = mast::ResolveWithPointers(*t.Scope, inferred.value);
        if (!resolvedInferred.ok()) return resolvedInferred.err;
        if (mast::CompareNodes(resolvedInferred.value, l) == 0) return rhs;
        r = resolvedInferred;
      }
    }
  }
  auto matching = mast::IsMatchingType(*t.Scope, r.value, l);
  if (!matching.ok()) return matching.err;
  if (matching.value) return castTo(rhs, lhsType);
  mast::GenericInstanceAndStruct generic = mast::ResolveGenericInstanceAndStruct(*t.Scope, l);
  if (generic.err != nullptr) return generic.err;
  if (generic.structure != nullptr && generic.structure->IsInterface()) {
    auto implements = mast::Implements(*t.Scope, r.value, generic.structure);
    if (!implements.ok()) return implements.err;
    if (implements.value) return castTo(rhs, lhsType);
  }
  // An object of a subclass of the generic class (a Builder made for an
  // AbstractBuilder<?, ?>): the compiled code already checked the type
  // arguments.
  if (generic.structure != nullptr && !generic.structure->IsInterface()) {
    auto inherits = mast::Inherits(*t.Scope, r.value, generic.structure);
    if (!inherits.ok()) return inherits.err;
    if (inherits.value) return castTo(rhs, lhsType);
  }
  if (call != nullptr) {
    mast::FunctionLookup called = t.Scope->GetFunctionWithEffectiveReceiver(call->Function);
    if (called.err != nullptr) return called.err;
    if (called.function != nullptr && called.function->IsConstructor() &&
        std::dynamic_pointer_cast<mast::TypeGenericInstance>(r.value) != nullptr) {
      if (auto err = inferTypeArguments(t, l, r.value, call)) return err;
      return rhs;
    }
  }
  return mast::ExpressionPtr();
}

}  // namespace

base::Result<mast::ExpressionPtr> insertTypeCastsConversionAndPromotion(transpiler& t, const mast::TypePtr& lhsType,
                                                                        const mast::ExpressionPtr& rhs,
                                                                        javaConversionAndPromotion flags) {
  if (lhsType == nullptr || rhs == nullptr) return mast::ExpressionPtr();
  auto resolved = mast::ResolveWithPointers(*t.Scope, lhsType);
  if (!resolved.ok()) return resolved.err;
  const mast::TypePtr& l = resolved.value;
  if (l == nullptr) return mast::ExpressionPtr();

  if (auto array = std::dynamic_pointer_cast<mast::TypeArray>(l)) {
    if (auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(rhs)) {
      if (auto err = convertArrayInitializer(t, *array, *composite, flags)) return err;
    }
    return mast::ExpressionPtr();
  }
  if (auto parameter = std::dynamic_pointer_cast<mast::TypeGenericParameter>(l)) {
    auto rt = mast::ResolveExpressionType(*t.Scope, rhs);
    if (!rt.ok()) return rt.err;
    auto own = std::dynamic_pointer_cast<mast::TypeGenericParameter>(rt.value);
    if (own != nullptr && own->Name == parameter->Name) return rhs;
    return mast::ExpressionPtr();
  }
  if (auto s = std::dynamic_pointer_cast<mast::TypeStruct>(l)) return convertToClass(t, lhsType, s, rhs, flags);
  if (std::dynamic_pointer_cast<mast::TypeGenericInstance>(l) != nullptr) {
    return convertToGenericInstance(t, lhsType, l, rhs);
  }
  if (auto primitive = std::dynamic_pointer_cast<mast::TypePrimitive>(l);
      primitive != nullptr && isNumeric(*primitive)) {
    auto p = mast::ExpressionPrimitiveType(*t.Scope, rhs);
    if (!p.ok()) return p.err;
    if (p.value == nullptr || !isNumeric(*p.value)) return mast::ExpressionPtr();
    return primitiveConversion(t, primitive, p.value, rhs, flags);
  }
  return mast::ExpressionPtr();
}

base::Result<mast::ExpressionPtr> insertNarrowingPrimitiveConversionForAssignment(transpiler& t,
                                                                                  const mast::TypePrimitivePtr& lhs,
                                                                                  const mast::TypePrimitivePtr& rhs,
                                                                                  const mast::ExpressionPtr& value) {
  if (lhs->Size > rhs->Size || rhs->Size > 32) return mast::ExpressionPtr();
  // A retyped literal is a new node: literals may stand in several trees. A
  // char constant given an integer type ('=' for a byte) takes its code as
  // decimal text, the model's form of an integer.
  auto retyped = [&](const std::string& text) -> base::Result<mast::ExpressionPtr> {
    std::string value = text;
    if (lhs->Kind == K::Int && !text.empty() && text[0] == '\'') {
      auto code = mathutil::QuotedCharacterToBigInt(text);
      if (!code.ok()) return code.err;
      value = code.value.get_str(10);
    }
    auto literal = mast::NewLiteral(value, lhs);
    if (auto err = literal->Verify(*t.Scope)) return err;
    return mast::ExpressionPtr(literal);
  };
  if (auto literal = std::dynamic_pointer_cast<mast::Literal>(value)) return retyped(literal->Value);
  // An operation on constants is a constant too ('a' + 1, 1 << 10): its
  // folded value is narrowed when it folds without a problem.
  if (std::dynamic_pointer_cast<mast::Evaluable>(value) != nullptr) {
    mast::Evaluation folded = mast::Evaluate(*t.Scope, value);
    auto literal = std::dynamic_pointer_cast<mast::Literal>(folded.value);
    if (folded.err == nullptr && folded.problems.empty() && literal != nullptr) return retyped(literal->Value);
    return mast::ExpressionPtr();
  }
  if (auto identifier = std::dynamic_pointer_cast<mast::Identifier>(value)) {
    auto constant = std::dynamic_pointer_cast<mast::Variable>(t.Scope->Get(identifier->Name));
    if (constant == nullptr || !constant->IsFinal()) return mast::ExpressionPtr();
    auto literal = std::dynamic_pointer_cast<mast::Literal>(constant->DefaultValue);
    if (literal == nullptr) return mast::ExpressionPtr();
    auto checked = retyped(literal->Value);
    if (!checked.ok()) return checked.err;
    return castTo(value, lhs);
  }
  return mast::ExpressionPtr();
}

ErrorPtr inferTypeArguments(transpiler& t, const mast::TypePtr& lhsType, const mast::TypePtr& rhsType,
                            const std::shared_ptr<mast::Call>& call) {
  auto declared = std::dynamic_pointer_cast<mast::TypeGenericInstance>(lhsType);
  auto value = std::dynamic_pointer_cast<mast::TypeGenericInstance>(rhsType);
  if (declared == nullptr || value == nullptr || declared->TypeArguments.empty()) return nullptr;
  if (!!call->TypeArguments.IsNil() || !call->TypeArguments.empty()) return nullptr;
  auto matching = mast::IsMatchingType(*t.Scope, value->Type, declared->Type);
  if (!matching.ok()) return matching.err;
  if (matching.value) {
    call->TypeArguments = declared->TypeArguments;
    return nullptr;
  }
  // A class made for one of its interfaces or ancestors (new ArrayList<>()
  // for a List<String>): each of its type parameters takes the declared
  // argument at the position where that supertype names the parameter.
  auto made = mast::ResolveStruct(*t.Scope, value->Type);
  if (!made.ok()) return nullptr;
  const std::string target = mast::ResolveGenericTypeNamed(declared)->TypeName();
  for (const auto& types : {made.value->Implements, made.value->Inherits}) {
    for (const auto& super : types) {
      auto instance = std::dynamic_pointer_cast<mast::TypeGenericInstance>(mast::ResolvePointer(super));
      if (instance == nullptr || instance->TypeGeneric()->TypeName() != target ||
          instance->TypeArguments.size() != declared->TypeArguments.size()) {
        continue;
      }
      mast::Types inferred;
      for (const auto& parameter : made.value->TypeParameters) {
        size_t position = instance->TypeArguments.size();
        for (size_t j = 0; j < instance->TypeArguments.size(); ++j) {
          auto named = std::dynamic_pointer_cast<mast::TypeReference>(instance->TypeArguments[j]);
          if (named != nullptr && named->Name == parameter->Name) position = j;
        }
        if (position == instance->TypeArguments.size()) return nullptr;
        inferred.push_back(declared->TypeArguments[position]);
      }
      call->TypeArguments = inferred;
      return nullptr;
    }
  }
  return nullptr;
}

base::Result<mast::ExpressionPtr> invocationConversion(transpiler& t, const mast::TypePtr& parameterType,
                                                       const mast::ExpressionPtr& argument) {
  auto boxed = insertTypeBoxingConversion(t, parameterType, argument);
  if (!boxed.ok() || boxed.value != nullptr) return boxed;
  return insertTypeCastsConversionAndPromotion(t, parameterType, argument,
                                               javaConversionAndPromotionWideningPrimitiveConversion);
}

}  // namespace quillmark::language::java::symbol
