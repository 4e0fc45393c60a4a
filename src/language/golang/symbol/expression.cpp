// Go expressions and calls as model expressions.
#include "language/golang/ast/load.h"
#include "language/golang/symbol/transpiler.h"
#include "language/golang/symbol/internal.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::golang::symbol {

namespace errs = model::errors;

namespace {

ErrorPtr unknown(const goast::Node* node) {
  return internalError(errs::ErrUnknownNodeType,
                                base::MakeData(node != nullptr ? goast::ReadableAST(*node) : std::string("<nil>")));
}

}  // namespace

base::Result<mast::ExpressionPtr> transpiler::handleExpression(const goast::Expr* expr) { return unknown(expr); }

base::Result<mast::ExpressionPtr> transpiler::handleCallExpression(const goast::CallExpr& call) {
  return unknown(&call);
}

base::Result<mast::ExpressionPtr> transpiler::handleExistsIndexExpression(const goast::IndexExpr& expr) {
  return unknown(&expr);
}

base::Result<mast::FunctionPtr> transpiler::handleFunctionLiteral(const goast::FuncLit& lit) { return unknown(&lit); }

base::Result<mast::TypePtr> transpiler::lookupTypeForSelectExpression(const goast::Expr& operand) {
  return unknown(&operand);
}

base::Result<mast::ExpressionPtr> transpiler::desugarStructMemberAccess(const mast::TypeStructPtr& structType,
                                                                        const mast::ExpressionPtr& /*operand*/,
                                                                        const std::string& /*name*/) {
  return internalError(errs::ErrUnknownNodeType, structType);
}

base::Result<mast::Expressions> transpiler::boxParametersForVariadic(const goast::Type& /*signature*/,
                                                                     const goast::CallExpr& call,
                                                                     mast::Expressions /*arguments*/) {
  return unknown(&call);
}

}  // namespace quillmark::language::golang::symbol
