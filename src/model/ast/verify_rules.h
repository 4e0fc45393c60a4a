// Verification rules that several node kinds share. Each returns null when
// the rule holds, else an InternalError (or, where documented, the plain
// error value), and changes nothing.
#pragma once

#include <string>
#include <utility>

#include "base/result.h"
#include "model/ast/kinds.h"

namespace quillmark::model::ast {

class Scope;

// assignee = value inside parent.
[[nodiscard]] ErrorPtr VerifyAssignment(Scope& scope, const NodePtr& parent, const ExpressionPtr& assignee,
                                        const ExpressionPtr& value);
// A call standing for one value must have exactly one result.
[[nodiscard]] ErrorPtr VerifyCallForExpression(Scope& scope, const ExpressionPtr& e);
// Whether a value of type y may stand where x is written; on success the
// two (expanded) types on which the caller continues; else the plain
// ErrNotTheSameType or ErrTypeDoesNotSupportNilValues.
struct CompatibleTypes {
  TypePtr x;
  TypePtr y;
  ErrorPtr err;
};
[[nodiscard]] CompatibleTypes VerifyCompatibilityOfUnresolvedTypes(Scope& scope, const TypePtr& x, const TypePtr& y);
// No direct operand of expr is a Variable node.
[[nodiscard]] ErrorPtr VerifyExpressionIsNotVariable(const ExpressionPtr& expr);
// The expression holds no call, assignment or append.
[[nodiscard]] ErrorPtr VerifyExpressionCannotModifyElement(Scope& scope, const ExpressionPtr& expression);
[[nodiscard]] ErrorPtr VerifyIdentifierName(const std::string& name);
// `return call` of function: same number of results, same first result type.
[[nodiscard]] ErrorPtr VerifyReturnWithCall(Scope& scope, const std::shared_ptr<StatementReturn>& n,
                                            const FunctionPtr& function, const std::shared_ptr<Call>& call);
[[nodiscard]] ErrorPtr VerifyStatementIsNoUnusedExpression(Scope& scope, const StatementPtr& s);
// The type mentions no type parameter and no function declaration outside
// struct declarations.
[[nodiscard]] ErrorPtr VerifyTypeIsConcrete(Scope& scope, const TypePtr& typ);

// A new statement list with inserts after (or in place of) the statement at
// index; ErrMalformedData for an index outside the list.
[[nodiscard]] base::Result<NodeList<Statement>> InsertStatements(const NodeList<Statement>& statements,
                                                                 const NodeList<Statement>& inserts, int index,
                                                                 bool replaceStatementAtIndex);

}  // namespace quillmark::model::ast
