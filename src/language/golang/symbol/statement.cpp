// Go statements as model statements.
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

base::Result<StatementList> transpiler::handleStatement(const goast::Stmt* stmt) {
  if (stmt == nullptr) return StatementList::Empty();
  return unknown(stmt);
}

base::Result<mast::StatementBlockPtr> transpiler::handleStatementBlock(const goast::BlockStmt& block) {
  auto b = std::make_shared<mast::StatementBlock>();
  b->List = StatementList::Empty();
  for (const auto& stmt : block.list) {
    auto list = handleStatement(stmt.get());
    if (!list.ok()) return list.err;
    for (auto& s : list.value) b->List.push_back(s);
  }
  return b;
}

base::Result<StatementList> transpiler::handleAssignStatement(const goast::AssignStmt& stmt) { return unknown(&stmt); }
base::Result<StatementList> transpiler::handleDeclStatement(const goast::DeclStmt& stmt) { return unknown(&stmt); }
base::Result<mast::StatementPtr> transpiler::handleExpressionStatement(const goast::ExprStmt& stmt) {
  return unknown(&stmt);
}
base::Result<mast::StatementPtr> transpiler::handleStatementBranch(const goast::BranchStmt& stmt) {
  return unknown(&stmt);
}
base::Result<mast::StatementPtr> transpiler::handleStatementRange(const goast::RangeStmt& stmt) {
  return unknown(&stmt);
}
base::Result<mast::StatementPtr> transpiler::handleStatementFor(const goast::ForStmt& stmt) { return unknown(&stmt); }
base::Result<mast::StatementPtr> transpiler::handleStatementIf(const goast::IfStmt& stmt) { return unknown(&stmt); }
base::Result<mast::StatementPtr> transpiler::handleIncDecStatement(const goast::IncDecStmt& stmt) {
  return unknown(&stmt);
}
base::Result<mast::StatementPtr> transpiler::handleStatementReturn(const goast::ReturnStmt& stmt) {
  return unknown(&stmt);
}
base::Result<mast::StatementPtr> transpiler::handleStatementSwitch(const goast::SwitchStmt& stmt) {
  return unknown(&stmt);
}

base::Result<mast::StatementPtr> assignOrDefineIdentifier(const std::string& /*token*/, const std::string& /*name*/,
                                                          const mast::ExpressionPtr& value) {
  return internalError(errs::ErrUnknownNodeType, value);
}

}  // namespace quillmark::language::golang::symbol
