// The fixed tables of the Java translation: its own error values, Java's
// operators in the program model, the reserved member names of enum
// companions, the placeholder bound of type parameters, the package pattern
// of a source file and the index type of arrays. Built once, then only read.
#pragma once

#include <map>
#include <string_view>

#include "base/error.h"
#include "language/java/ast/syntax.h"
#include "model/ast/enums.h"
#include "model/ast/types.h"

namespace re2 {
class RE2;
}

namespace quillmark::language::java::symbol {

inline const base::ErrorPtr ErrEnsureReceiversAreNotNil =
    base::NewError("receivers of method calls should always be checked to be not nil");
inline const base::ErrorPtr ErrInitializerNotAllowedInInterface =
    base::NewError("initializers are not allowed in interfaces");

// Java's binary operators as model operators: "%" is "rem", every other
// keeps its text.
extern const std::map<ast::BinaryExprOperator, model::ast::ExpressionBinaryOperatorKind> expressionBinaryOperators;
// The model operator of a Java unary operator; None for an unknown one.
[[nodiscard]] model::ast::ExpressionUnaryOperatorKind unaryOperator(ast::UnaryExprOperator op);
// The operator a compound assignment applies ("%=" applies "rem", ">>>="
// applies ">>>"). The plain "=" has no entry.
extern const std::map<ast::AssignExprOperator, model::ast::ExpressionBinaryOperatorKind> assignExprOperators;

// Reserved member names of enum companion types and of the enum translation.
inline constexpr std::string_view enumFieldName = "name";
inline constexpr std::string_view enumFieldOrdinal = "ordinal";
inline constexpr std::string_view enumFieldValue = "@@value";
inline constexpr std::string_view enumMethodBox = "@@box";
inline constexpr std::string_view enumMethodUnbox = "@@unbox";
inline constexpr std::string_view enumParameterObject = "@@object";
inline constexpr std::string_view enumMethodCompare = "compareTo";
inline constexpr std::string_view enumMethodEquals = "equals";
inline constexpr std::string_view enumMethodInternalToString = "@@internalToString";
inline constexpr std::string_view enumMethodName = "name";
inline constexpr std::string_view enumMethodOrdinal = "ordinal";
inline constexpr std::string_view enumMethodToString = "toString";
inline constexpr std::string_view enumMethodValueOf = "valueOf";
inline constexpr std::string_view enumMethodValues = "values";
inline constexpr std::string_view enumParameterName = "@@name";
inline constexpr std::string_view enumParameterOrdinal = "@@ordinal";

// The placeholder type that bounds type parameters until their bounds are
// resolved.
inline constexpr std::string_view TypeNameForTemporaryForwardReferences = "@@TemporaryForwardReferences";

// "(?m)^package (.+?);": group 1 is the dotted package name of a source file.
extern const re2::RE2 rePackagePath;

// The index type of every array type the Java translation makes: the model's
// signed 32-bit integer (a function: the model's predefined types are made by
// another library's start-up).
[[nodiscard]] inline const model::ast::TypePrimitivePtr& indexType() { return model::ast::TypeInteger32; }

}  // namespace quillmark::language::java::symbol
