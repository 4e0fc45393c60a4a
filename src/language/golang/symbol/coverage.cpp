// The coverage structure of a Go function body: the tree of its statements'
// ranges that measured coverage is mapped onto.
#include <string>

#include "language/golang/symbol/internal.h"
#include "language/golang/symbol/transpiler.h"

namespace quillmark::language::golang::symbol {

namespace loc = model::ast::location;


ErrorPtr addCoverageStructureOfNodeToStatements(const goast::SourceFile& file, loc::Statement& statement,
                                                const goast::Node* node) {
  if (node == nullptr) return nullptr;
  auto child = coverageStructureOfNode(file, node);
  if (!child.ok()) return child.err;
  if (child.value == nullptr) return nullptr;
  if (!statement.Statements.has_value()) statement.Statements.emplace();
  statement.Statements->push_back(child.value);
  return nullptr;
}

base::Result<std::shared_ptr<loc::Statement>> coverageStructureOfNode(const goast::SourceFile& file,
                                                                     const goast::Node* node) {
  if (node == nullptr) return std::shared_ptr<loc::Statement>{};
  auto statement = std::make_shared<loc::Statement>();
  statement->Location = loc::Range{at(file, node->pos), at(file, node->end)};
  auto add = [&](const goast::Node* child) { return addCoverageStructureOfNodeToStatements(file, *statement, child); };

  switch (node->kind) {
    case goast::NodeKind::ImportSpec:
    case goast::NodeKind::CompositeLit:
    case goast::NodeKind::BinaryExpr:
    case goast::NodeKind::CallExpr:
    case goast::NodeKind::Comment:
    case goast::NodeKind::CommentGroup:
    case goast::NodeKind::File:
      return std::shared_ptr<loc::Statement>{};
    case goast::NodeKind::Ident:
    case goast::NodeKind::GoStmt:
    case goast::NodeKind::BranchStmt:
    case goast::NodeKind::DeclStmt:
    case goast::NodeKind::ReturnStmt:
    case goast::NodeKind::AssignStmt:
    case goast::NodeKind::IncDecStmt:
    case goast::NodeKind::ExprStmt:
      return statement;
    case goast::NodeKind::BlockStmt: {
      for (const auto& s : static_cast<const goast::BlockStmt&>(*node).list) {
        if (ErrorPtr err = add(s.get())) return err;
      }
      statement->Location.End.Column--;
      return statement;
    }
    // A loop's condition and a range loop's operand are expressions of any
    // form (!done, s.items), no statements of their own: they get no child.
    case goast::NodeKind::ForStmt: {
      const auto& f = static_cast<const goast::ForStmt&>(*node);
      for (const goast::Node* child : {static_cast<const goast::Node*>(f.init.get()),
                                       static_cast<const goast::Node*>(f.post.get()),
                                       static_cast<const goast::Node*>(f.body.get())}) {
        if (ErrorPtr err = add(child)) return err;
      }
      return statement;
    }
    case goast::NodeKind::RangeStmt: {
      const auto& r = static_cast<const goast::RangeStmt&>(*node);
      for (const goast::Node* child : {static_cast<const goast::Node*>(r.key.get()),
                                       static_cast<const goast::Node*>(r.value_expr.get()),
                                       static_cast<const goast::Node*>(r.body.get())}) {
        if (ErrorPtr err = add(child)) return err;
      }
      return statement;
    }
    case goast::NodeKind::IfStmt: {
      const auto& i = static_cast<const goast::IfStmt&>(*node);
      if (ErrorPtr err = add(i.body.get())) return err;
      if (ErrorPtr err = add(i.else_stmt.get())) return err;
      statement->Location.End.Column--;
      return statement;
    }
    case goast::NodeKind::SwitchStmt: {
      if (ErrorPtr err = add(static_cast<const goast::SwitchStmt&>(*node).body.get())) return err;
      return statement;
    }
    case goast::NodeKind::CaseClause: {
      for (const auto& s : static_cast<const goast::CaseClause&>(*node).body) {
        if (ErrorPtr err = add(s.get())) return err;
      }
      return statement;
    }
    default:
      return base::NewError("coverageStructureOfNode: unknown Go AST node *ast." + std::string(node->Name()));
  }
}

}  // namespace quillmark::language::golang::symbol
