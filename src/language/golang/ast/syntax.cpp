// Kind names and small helpers of the Go syntax tree.
#include "language/golang/ast/syntax.h"

#include <array>

namespace quillmark::language::golang::ast {

std::string_view KindName(NodeKind kind) {
  static constexpr std::array<std::string_view, static_cast<std::size_t>(NodeKind::CommentGroup) + 1>
      names = {
          "Ident", "BasicLit", "CompositeLit", "FuncLit", "ParenExpr", "SelectorExpr", "IndexExpr",
          "IndexListExpr", "SliceExpr", "TypeAssertExpr", "CallExpr", "StarExpr", "UnaryExpr",
          "BinaryExpr", "KeyValueExpr", "Ellipsis", "ArrayType", "StructType", "FuncType",
          "InterfaceType", "MapType", "ChanType", "OtherExpr",
          "DeclStmt", "EmptyStmt", "LabeledStmt", "ExprStmt", "SendStmt", "IncDecStmt", "AssignStmt",
          "GoStmt", "DeferStmt", "ReturnStmt", "BranchStmt", "BlockStmt", "IfStmt", "CaseClause",
          "SwitchStmt", "TypeSwitchStmt", "CommClause", "SelectStmt", "ForStmt", "RangeStmt",
          "OtherStmt",
          "GenDecl", "FuncDecl", "OtherDecl", "ImportSpec", "ValueSpec", "TypeSpec",
          "File", "Field", "FieldList", "Comment", "CommentGroup",
      };
  return names.at(static_cast<std::size_t>(kind));
}

BinaryExpr::~BinaryExpr() {
  // Unlinks the left chain one link at a time, so each link dies without a
  // left operand of its own to destroy.
  ExprPtr next = std::move(x);
  while (next != nullptr && next->kind == NodeKind::BinaryExpr) {
    ExprPtr after = std::move(static_cast<BinaryExpr*>(next.get())->x);
    next = std::move(after);
  }
}

std::size_t FieldList::NumFields() const {
  std::size_t n = 0;
  for (const auto& f : list) n += f->names.empty() ? 1 : f->names.size();
  return n;
}

}  // namespace quillmark::language::golang::ast
