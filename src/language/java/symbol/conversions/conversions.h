// The members Java gives every enum, built on its companion class, and the
// implicit conversions of Java made explicit in the program model: boxing,
// unboxing, enum boxing, widening and constant narrowing, reference
// conversions, diamond type arguments, numeric promotion, string conversion
// and concatenation; beside them the desugaring of names and field accesses
// and the allocation of multi-dimensional arrays.
//
// Conversions return a replacement expression (or node) or none; none keeps
// the node. A replacement may be the unchanged input, which overload
// resolution reads as "convertible". The pass edits only the children of the
// node handed to it; a literal is retyped by making a new literal, never in
// place, since literals may be shared between trees.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "language/java/ast/syntax.h"
#include "language/java/symbol/transpiler.h"
#include "model/ast/kinds.h"

namespace quillmark::language::java::symbol {

// --- Enum companions (enums.cpp) ---

// The constant names of an enum in declaration order, from its Java
// declaration; ErrUnknownNode when that is no enum declaration.
[[nodiscard]] base::Result<std::vector<std::string>> enumConstantDeclarationOrder(
    transpiler& t, const std::shared_ptr<mast::TypeEnum>& e);
// Phase 1: "@@value", one static field per constant, the implicit
// constructor pair (unless a constructor was declared), "@@init_static",
// "@@box" (only with constants), "valueOf" and "values".
[[nodiscard]] ErrorPtr enumCompanionSignature(transpiler& t, Context& ctx, const std::shared_ptr<mast::TypeEnum>& e,
                                              const mast::TypeStructPtr& c);
// Phase 3: "compareTo", "equals", "name", "ordinal", "toString" and
// "@@internalToString", each only when the enum declares no function of
// that name.
[[nodiscard]] ErrorPtr enumCompanionSignatureBaseClass(transpiler& t, Context& ctx,
                                                       const std::shared_ptr<mast::TypeEnum>& e,
                                                       const mast::TypeStructPtr& c);
// Registers a copy of f under s, adds it to s and binds it on the global
// level of the scope.
[[nodiscard]] ErrorPtr addImplicitFunctionDeclaration(transpiler& t, Context& ctx, const mast::TypeStructPtr& s,
                                                      const mast::Function& f);
// The statements of the implicit enum member of that simple name
// ("@@init_static", "name", "valueOf", "values", "@@box").
[[nodiscard]] base::Result<mast::NodeList<mast::Statement>> enumMethodStatements(
    transpiler& t, Context& ctx, const std::string& simpleName, const std::shared_ptr<mast::TypeEnum>& e,
    const mast::TypeStructPtr& c);
[[nodiscard]] base::Result<mast::NodeList<mast::Statement>> enumStaticInitializerStatements(
    transpiler& t, Context& ctx, const mast::TypeStructPtr& c, const std::shared_ptr<mast::TypeEnum>& e);
[[nodiscard]] base::Result<mast::NodeList<mast::Statement>> enumMethodStatementsName(transpiler& t,
                                                                                     const mast::TypeStructPtr& c);
[[nodiscard]] base::Result<mast::NodeList<mast::Statement>> enumMethodStatementsValueOf(
    transpiler& t, const std::shared_ptr<mast::TypeEnum>& e);
[[nodiscard]] base::Result<mast::NodeList<mast::Statement>> enumMethodStatementsValues(
    transpiler& t, const std::shared_ptr<mast::TypeEnum>& e);
[[nodiscard]] base::Result<mast::NodeList<mast::Statement>> boxMethodStatementsEnum(
    transpiler& t, const mast::TypeStructPtr& c, const std::shared_ptr<mast::TypeEnum>& e);
[[nodiscard]] base::Result<mast::NodeList<mast::Statement>> unboxMethodStatementsEnum(
    transpiler& t, const mast::TypeStructPtr& c, const std::shared_ptr<mast::TypeEnum>& e);
// The call of "@@unbox" of the companion of e on object (of the companion's
// type): the enum value of the constant whose companion object it is; none
// when the enum has no constants.
[[nodiscard]] base::Result<mast::ExpressionPtr> enumUnboxingCall(transpiler& t,
                                                                 const std::shared_ptr<mast::TypeEnum>& e,
                                                                 const mast::ExpressionPtr& object);
// The call of "@@box" of the companion of an enum (or of the companion
// itself) on value; none when the enum has no constants.
[[nodiscard]] base::Result<mast::ExpressionPtr> enumBoxingCall(transpiler& t, const mast::TypeNamedPtr& type,
                                                               const mast::ExpressionPtr& value);
// The enum value of a constant: a composite of the enum type holding the
// constant's name.
[[nodiscard]] std::shared_ptr<mast::LiteralComposite> enumValue(const std::string& enumName,
                                                                const std::string& constant);

// The arguments of an enum constant such as RED(255), translated like those
// of any call.
[[nodiscard]] base::Result<mast::Expressions> handleEnumConstantArguments(
    transpiler& t, Context& ctx, const std::vector<std::shared_ptr<jast::Expression>>& arguments);

// --- Assignment and invocation conversion (assignment.cpp) ---

// Which primitive conversions a conversion to a declared type may insert.
using javaConversionAndPromotion = unsigned;
inline constexpr javaConversionAndPromotion javaConversionAndPromotionWideningPrimitiveConversion = 1;
inline constexpr javaConversionAndPromotion javaConversionAndPromotionConstantNarrowingPrimitiveConversion = 2;
// Both: declarations, assignments and return values.
inline constexpr javaConversionAndPromotion javaConversionAndPromotionAssignment = 3;

// The value converted to the declared type lhsType.
[[nodiscard]] base::Result<mast::ExpressionPtr> insertTypeCastsConversionAndPromotion(transpiler& t,
                                                                                      const mast::TypePtr& lhsType,
                                                                                      const mast::ExpressionPtr& rhs,
                                                                                      javaConversionAndPromotion flags);
// A constant (literal or final variable with a literal value) narrowed to
// lhs; the literal must denote a value of lhs.
[[nodiscard]] base::Result<mast::ExpressionPtr> insertNarrowingPrimitiveConversionForAssignment(
    transpiler& t, const mast::TypePrimitivePtr& lhs, const mast::TypePrimitivePtr& rhs,
    const mast::ExpressionPtr& value);
// A diamond constructor call takes the declared type's type arguments.
[[nodiscard]] ErrorPtr inferTypeArguments(transpiler& t, const mast::TypePtr& lhsType, const mast::TypePtr& rhsType,
                                          const std::shared_ptr<mast::Call>& call);
// What overload resolution tries on an argument: boxing, then the invocation
// conversion (widening only).
[[nodiscard]] base::Result<mast::ExpressionPtr> invocationConversion(transpiler& t, const mast::TypePtr& parameterType,
                                                                     const mast::ExpressionPtr& argument);

// --- The implicit conversion pass (implicit.cpp) ---

// Makes Java's implicit conversions explicit in the node a handler has just
// built; the replacement of the node, or none when only its children
// changed (or nothing did).
[[nodiscard]] base::Result<mast::NodePtr> insertImplicitJavaCodeNode(transpiler& t, const mast::NodePtr& n);
[[nodiscard]] base::Result<mast::ExpressionPtr> insertTypeBoxingConversion(transpiler& t,
                                                                           const mast::TypePtr& targetType,
                                                                           const mast::ExpressionPtr& value);
[[nodiscard]] base::Result<mast::ExpressionPtr> convertPrimitiveExpressionToClassExpression(
    transpiler& t, const mast::ExpressionPtr& in);
[[nodiscard]] base::Result<mast::ExpressionPtr> convertClassExpressionToPrimitiveExpression(
    transpiler& t, const mast::ExpressionPtr& in);
[[nodiscard]] base::Result<mast::ExpressionPtr> insertImplicitJavaCodeIncrementAndDecrement(
    transpiler& t, const std::shared_ptr<mast::ExpressionUnary>& in);
[[nodiscard]] base::Result<mast::ExpressionPtr> insertAssignmentTypeCasts(transpiler& t, const mast::ExpressionPtr& x,
                                                                          const mast::ExpressionPtr& y);

// --- Numeric promotion and the conditional operator (promotion.cpp) ---

// The replacements of the two operands of a binary expression; none keeps
// an operand.
struct operandReplacements {
  mast::ExpressionPtr x;
  mast::ExpressionPtr y;
};
// The replacements of the three parts of a conditional expression.
struct conditionalReplacements {
  mast::ExpressionPtr condition;
  mast::ExpressionPtr thenBranch;
  mast::ExpressionPtr elseBranch;
};

// A Byte, Short, Integer or Character operand unboxed, and an operand of
// an integer or char type narrower than int cast to int.
[[nodiscard]] base::Result<mast::ExpressionPtr> insertTypeCastsUnaryNumericPromotion(transpiler& t,
                                                                                     const mast::ExpressionPtr& in);
// The casts that give two numeric operands one type; an assignment gets the
// assignment conversion of its value.
[[nodiscard]] base::Result<operandReplacements> insertTypeCastsBinaryNumericPromotion(transpiler& t,
                                                                                      const mast::ExpressionBinary& in);
// An object operand cast to the class or interface of the other operand
// when it descends from it.
[[nodiscard]] base::Result<operandReplacements> insertTypeCastWideningReferenceConversion(
    transpiler& t, const mast::ExpressionPtr& lhs, const mast::ExpressionPtr& rhs);
// Boxed operands unboxed, then promoted. An equality test of two boxed
// objects compares references in Java, whose outcome depends on the box
// cache: it is refused as unsupported.
[[nodiscard]] base::Result<operandReplacements> insertTypeUnboxingForExpressionBinary(transpiler& t,
                                                                                      const mast::ExpressionBinary& in);
// A Boolean condition unboxed, and the branches given one type.
[[nodiscard]] base::Result<conditionalReplacements> insertTypeCastsConditionalConversion(
    transpiler& t, const mast::ExpressionConditional& in);

// --- String conversion and concatenation (strings.cpp) ---

// The expression's primitive type when it is of that kind, else none.
[[nodiscard]] base::Result<mast::TypePrimitivePtr> resolveTypePrimitive(transpiler& t, const mast::ExpressionPtr& in,
                                                                        mast::TypePrimitiveKind kind);
// The expression's type when it is the named type typeName, else none.
[[nodiscard]] base::Result<mast::TypePtr> resolveTypeClass(transpiler& t, const mast::ExpressionPtr& in,
                                                           const std::string& typeName);
// The value as a primitive string or a String object.
[[nodiscard]] base::Result<mast::ExpressionPtr> convertToString(transpiler& t, const mast::ExpressionPtr& in);
// Whether String's "internalConcat" takes the value as it is.
[[nodiscard]] bool isDirectlyConcatable(transpiler& t, const mast::ExpressionPtr& e);
// The "+" of x and y when one of them is a string: a concatenation of
// primitive strings or a call of "internalConcat"; none for any other "+".
[[nodiscard]] base::Result<mast::ExpressionPtr> concatStrings(transpiler& t, const mast::ExpressionPtr& x,
                                                              const mast::ExpressionPtr& y);
// The left side of a string equality as a String object; none when neither
// side is one.
[[nodiscard]] base::Result<mast::ExpressionPtr> boxLeftPrimitiveString(transpiler& t, const mast::ExpressionPtr& x,
                                                                       const mast::ExpressionPtr& y);
// The condition that a switch selector x equals a case label y, made when
// either is a String object: the selector's characters (after its null
// check) == the label's; none when neither is a String object.
[[nodiscard]] base::Result<mast::ExpressionPtr> equalStrings(transpiler& t, const mast::ExpressionPtr& x,
                                                             const mast::ExpressionPtr& y);

// --- Field access and multi-dimensional arrays (fieldaccess.cpp) ---

// The model expression of a name (no element) or of field of element: a
// local variable or parameter, a member of this or of an enclosing instance,
// a member of a package, an enum constant, the length of an array or string,
// a nil-checked field select, a static field.
[[nodiscard]] base::Result<mast::ExpressionPtr> desugarFieldAccess(transpiler& t, const mast::ExpressionPtr& element,
                                                                   const std::string& field,
                                                                   const mast::location::CompactFileRange& nodeRange);
// The allocation of a multi-dimensional array of arrayType with the given
// dimension expressions: a call of a function literal that allocates level
// by level, each dimension an argument of the call.
[[nodiscard]] base::Result<mast::ExpressionPtr> createMultidimensionalArrayMake(
    transpiler& t, Context& ctx, const mast::TypePtr& arrayType, const mast::Expressions& dimensions,
    const std::optional<jast::Range>& range);

}  // namespace quillmark::language::java::symbol
