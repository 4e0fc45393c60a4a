// The translation of Java statements and expressions into the program model.
// Every handler returns the model node it built, the coverage node of the
// Java node (its source range and the coverage nodes of its parts) and an
// error; with an error the other two are empty. Handlers report nothing
// themselves: the body translators decide how a failure is reported.
//
// handleStatement and handleExpression dispatch by the Java node's kind and
// run the implicit conversion pass on the node just built. The kinds that
// are translated in files of their own (loops with for, switch, try and
// throw, object creation, arrays, lambdas, local classes) are reached through
// the slots of formHandlers, which those files fill when the table is first
// made; a kind whose slot is empty fails as an unsupported node.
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
// An expression whose meaning depends on its target type (a lambda assigned
// to or declared as parent).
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
// bound on the innermost scope level.
[[nodiscard]] statementResult handleExpressionVariableDeclaration(
    transpiler& t, Context& ctx, const std::shared_ptr<jast::VariableDeclarationExpr>& e);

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

// The handlers of the forms that live in files of their own. An empty slot
// makes its kind an unsupported node.
struct formHandlers {
  template <class R, class N>
  using handler = std::function<R(transpiler&, Context&, const std::shared_ptr<N>&)>;

  // Statements.
  handler<statementResult, jast::ForStmt> For;
  handler<statementResult, jast::ForEachStmt> ForEach;
  handler<statementResult, jast::SwitchStmt> Switch;
  handler<statementResult, jast::TryStmt> Try;
  handler<statementResult, jast::ThrowStmt> Throw;
  handler<statementResult, jast::LocalClassDeclarationStmt> LocalClass;

  // Expressions.
  handler<expressionResult, jast::ObjectCreationExpr> ObjectCreation;
  handler<expressionResult, jast::ArrayCreationExpr> ArrayCreation;
  handler<expressionResult, jast::ArrayInitializerExpr> ArrayInitializer;
  handler<expressionResult, jast::ArrayAccessExpr> ArrayAccess;
  handler<expressionResult, jast::ClassExpr> Class;
  // A lambda, with the type it is assigned or declared to (none when the
  // lambda stands elsewhere).
  std::function<expressionResult(transpiler&, Context&, const std::shared_ptr<jast::LambdaExpr>&,
                                 const mast::TypePtr& parent)>
      Lambda;
};

// The table every translation uses, made on first use.
[[nodiscard]] formHandlers& defaultFormHandlers();

// The files that translate forms fill their slots through these, called
// when the table is made (one line each in defaultFormHandlers).
void registerLoopHandlers(formHandlers& h);        // for, for-each
void registerSwitchHandlers(formHandlers& h);      // switch
void registerTryHandlers(formHandlers& h);         // try, throw
void registerArrayHandlers(formHandlers& h);       // creation, initializers, access
void registerCreationHandlers(formHandlers& h);    // object creation, anonymous classes, class literals
void registerLambdaHandlers(formHandlers& h);      // lambdas
void registerLocalClassHandlers(formHandlers& h);  // local classes

}  // namespace quillmark::language::java::symbol
