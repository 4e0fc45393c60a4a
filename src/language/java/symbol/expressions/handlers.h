// The steps the statement and expression handlers of this folder share
// among their files; other translators use statements.h.
#pragma once

#include <memory>
#include <string>

#include "language/java/symbol/statements/statements.h"

namespace quillmark::language::java::symbol {

// The expression's handler without the implicit conversion step (which the
// caller runs, as the statement dispatcher does for a call statement).
[[nodiscard]] expressionResult handleExpressionWithoutImplicitStep(transpiler& t, Context& ctx,
                                                                   const jast::ExpressionPtr& e);
// The implicit conversion step on a finished expression: its replacement,
// or the expression itself when nothing replaced it.
[[nodiscard]] base::Result<mast::ExpressionPtr> implicitExpression(transpiler& t, const mast::ExpressionPtr& e);
// A compound assignment inside an expression reads and writes its target
// without temporaries: a target whose array, receiver or index has side
// effects (which would run twice) is refused as unsupported.
[[nodiscard]] ErrorPtr verifyCompoundTargetInExpression(const mast::ExpressionPtr& target);
// target = value, or target = target op value for a compound operator; the
// compound operation passes the implicit step at once.
[[nodiscard]] base::Result<mast::ExpressionPtr> buildAssignment(transpiler& t, Context& ctx, const jast::AssignExpr& e,
                                                                const mast::ExpressionPtr& target,
                                                                const mast::ExpressionPtr& value);

// --- Literals (literals.cpp) ---
[[nodiscard]] expressionResult handleExpressionLiteral(transpiler& t, Context& ctx, const jast::ExpressionPtr& e);
// Integer literal text to decimal text ("-" for a two's-complement
// negative) of that width.
[[nodiscard]] base::Result<std::string> handleLiteralInteger(const std::string& data, int bitWidth);
// Floating-point literal text (without its suffix) to decimal text.
[[nodiscard]] base::Result<std::string> handleLiteralDouble(const std::string& data);

// --- Calls and names (calls.cpp) ---
[[nodiscard]] expressionResult handleExpressionMethodCall(transpiler& t, Context& ctx,
                                                          const std::shared_ptr<jast::MethodCallExpr>& e);
[[nodiscard]] expressionResult handleExpressionName(transpiler& t, Context& ctx,
                                                    const std::shared_ptr<jast::NameExpr>& e);
[[nodiscard]] expressionResult handleExpressionFieldAccess(transpiler& t, Context& ctx,
                                                           const std::shared_ptr<jast::FieldAccessExpr>& e);
[[nodiscard]] expressionResult handleExpressionThis(transpiler& t, Context& ctx,
                                                    const std::shared_ptr<jast::ThisExpr>& e);
[[nodiscard]] expressionResult handleExpressionSuper(transpiler& t, Context& ctx,
                                                     const std::shared_ptr<jast::SuperExpr>& e);

}  // namespace quillmark::language::java::symbol
