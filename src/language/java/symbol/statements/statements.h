// The translation of Java statements and expressions into the program model.
// Every handler returns the model node it built, the coverage node of the
// Java node (its source range and the coverage nodes of its parts) and an
// error; with an error the other two are empty. Handlers report nothing
// themselves: the body translators decide how a failure is reported.
//
// handleStatement and handleExpression dispatch by the Java node's kind (a
// switch naming each form's handler) and run the implicit conversion pass on
// the node just built; a kind without a case fails as an unsupported node.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "language/java/ast/syntax.h"
#include "language/java/symbol/transpiler.h"
#include "model/ast/kinds.h"
#include "model/ast/location/coverage.h"

namespace quillmark::language::java::symbol {

namespace location = quillmark::model::ast::location;

// What a statement handler gives.
struct statementResult {
  mast::StatementPtr statement;
  std::shared_ptr<location::Statement> coverage;
  ErrorPtr err;
};

// What handleBlock gives: no block (a member without body) gives neither a
// block nor a coverage node, and no error.
struct blockResult {
  std::shared_ptr<mast::StatementBlock> block;
  std::shared_ptr<location::Statement> coverage;
  ErrorPtr err;
};

// What handleStatements gives: one coverage node per Java statement and one
// model statement per Java statement, except that a declaration of several
// variables gives one model declaration per variable (splitDeclaration); all
// in source order.
struct statementsResult {
  mast::NodeList<mast::Statement> statements;
  std::vector<std::shared_ptr<location::Statement>> coverage;
  ErrorPtr err;
};

// What an expression handler gives.
struct expressionResult {
  mast::ExpressionPtr expression;
  std::shared_ptr<location::Statement> coverage;
  ErrorPtr err;
};

// One Java statement of any kind.
[[nodiscard]] statementResult handleStatement(transpiler& t, Context& ctx, const jast::StatementPtr& s);
// A block in a scope level of its own; a null block is no block.
[[nodiscard]] blockResult handleBlock(transpiler& t, Context& ctx, const std::shared_ptr<jast::BlockStmt>& block);
// Statements in order; the first failure ends the list.
[[nodiscard]] statementsResult handleStatements(transpiler& t, Context& ctx,
                                                const std::vector<jast::StatementPtr>& statements);
// One Java expression of any kind.
[[nodiscard]] expressionResult handleExpression(transpiler& t, Context& ctx, const jast::ExpressionPtr& e);
// Whether e is a lambda or a method reference, which takes its type from
// where it stands.
[[nodiscard]] inline bool isFunctionalExpression(const jast::ExpressionPtr& e) {
  return e != nullptr && (e->kind == jast::Kind::LambdaExpr || e->kind == jast::Kind::MethodReferenceExpr);
}
// An expression whose meaning depends on its target type (a lambda or method
// reference assigned to, declared as, returned or passed as parent).
[[nodiscard]] expressionResult handleExpressionWithParent(transpiler& t, Context& ctx, const jast::ExpressionPtr& e,
                                                          const mast::TypePtr& parent);

// --- Steps shared with the forms of other files ---

// A coverage node of the Java node's range with these children (none: a
// leaf).
[[nodiscard]] std::shared_ptr<location::Statement> coverageNode(
    const jast::Node& node, std::vector<std::shared_ptr<location::Statement>> children = {});
// The expression of an expression statement (also the updates of a for
// loop): a call, an assignment, an object creation, a local variable
// declaration, or an increment or decrement.
[[nodiscard]] statementResult handleStatementExpression(transpiler& t, Context& ctx, const jast::ExpressionPtr& e);
// An assignment as an expression of its own (the initializers of a for
// loop). A compound assignment whose target's array, receiver or index has
// side effects is refused here (it would run them twice); as an expression
// statement (handleStatementExpression) it is evaluated once.
[[nodiscard]] expressionResult handleStatementExpressionAssign(transpiler& t, Context& ctx,
                                                               const std::shared_ptr<jast::AssignExpr>& e);
// A local variable declaration: one StatementDeclaration, its variables
// bound on the innermost scope level. elementType, when given, is the type a
// `var` without initializer takes (a for-each variable's element type).
[[nodiscard]] statementResult handleExpressionVariableDeclaration(
    transpiler& t, Context& ctx, const std::shared_ptr<jast::VariableDeclarationExpr>& e,
    const mast::TypePtr& elementType = nullptr);

// The model binds the variables of one declaration only after all its
// values, whereas Java binds each before the next initializer runs: a
// declaration of several variables becomes one declaration per variable, in
// order (a declaration of one variable, or any other statement, stays as it
// is).
[[nodiscard]] mast::NodeList<mast::Statement> splitDeclaration(const mast::StatementPtr& statement);

// What handleArguments gives: the model arguments and their coverage nodes,
// in order.
struct argumentsResult {
  mast::Expressions arguments;
  std::vector<std::shared_ptr<location::Statement>> coverage;
  ErrorPtr err;
};
// The arguments of a call, a constructor call or an enum constant, in order.
[[nodiscard]] argumentsResult handleArguments(transpiler& t, Context& ctx,
                                              const std::vector<jast::ExpressionPtr>& arguments);
// Fills call's type arguments: the slots of function's type parameters (or
// of the explicit ones), the receiver type's type arguments first, then the
// explicit ones; free slots get the pointer to java/lang/Object. receiverType
// and function may be null; javaCall is the Java node named in errors.
[[nodiscard]] ErrorPtr handleMethodCallTypeArguments(
    transpiler& t, Context& ctx, const jast::Node& javaCall, mast::Call& call,
    const std::vector<std::shared_ptr<jast::Type>>& explicitTypeArguments, const mast::TypePtr& receiverType,
    const mast::FunctionPtr& function);
// The overload of a full or short function name that Java calls with these
// arguments (of receiverType's members when given), with the type arguments
// and arguments converted for it and variable arguments packed into one
// array.
[[nodiscard]] resolvedCall handleMethodCallResolveOverloads(transpiler& t, const std::string& functionName,
                                                            const mast::TypePtr& receiverType,
                                                            const mast::Types& typeArguments,
                                                            const mast::Expressions& arguments);

// --- Forms translated in files of their own ---
// Loops with for (loops.cpp).
[[nodiscard]] statementResult handleStatementFor(transpiler& t, Context& ctx, const std::shared_ptr<jast::ForStmt>& s);
[[nodiscard]] statementResult handleStatementForEach(transpiler& t, Context& ctx,
                                                     const std::shared_ptr<jast::ForEachStmt>& s);
// switch (switch.cpp).
[[nodiscard]] statementResult handleStatementSwitch(transpiler& t, Context& ctx,
                                                    const std::shared_ptr<jast::SwitchStmt>& s);
// A switch expression whose value is returned (target null) or assigned to
// target: the switch statement whose cases do so with each value (switch.cpp).
[[nodiscard]] statementResult handleSwitchExpressionStatement(transpiler& t, Context& ctx,
                                                              const std::shared_ptr<jast::SwitchExpr>& e,
                                                              const jast::ExpressionPtr& target);
// try and throw (exceptions.cpp).
[[nodiscard]] statementResult handleStatementTry(transpiler& t, Context& ctx, const std::shared_ptr<jast::TryStmt>& s);
[[nodiscard]] statementResult handleStatementThrow(transpiler& t, Context& ctx,
                                                   const std::shared_ptr<jast::ThrowStmt>& s);
// A class declaration statement (localclasses.cpp): not translated, only the
// classes of anonymous class expressions are local classes.
[[nodiscard]] statementResult handleStatementLocalClass(transpiler& t, Context& ctx,
                                                        const std::shared_ptr<jast::LocalClassDeclarationStmt>& s);
// Array creation, initializers and access (arrays.cpp).
[[nodiscard]] expressionResult handleExpressionArrayCreation(transpiler& t, Context& ctx,
                                                             const std::shared_ptr<jast::ArrayCreationExpr>& e);
[[nodiscard]] expressionResult handleExpressionArrayInitializer(transpiler& t, Context& ctx,
                                                                const std::shared_ptr<jast::ArrayInitializerExpr>& e);
// An element read as a value; an index with effects is read through a
// function literal so that the array and index run once, in Java's order.
[[nodiscard]] expressionResult handleExpressionArrayAccess(transpiler& t, Context& ctx,
                                                           const std::shared_ptr<jast::ArrayAccessExpr>& e);
// The target of an assignment, increment or decrement: an element stays an
// index node (whose parts the assignment evaluates once where it can).
[[nodiscard]] expressionResult handleExpressionTarget(transpiler& t, Context& ctx, const jast::ExpressionPtr& e);
// Object creation and class literals (creation.cpp) and lambdas
// (lambdas.cpp) are declared with the members in members.h.

}  // namespace quillmark::language::java::symbol
