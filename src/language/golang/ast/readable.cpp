// ReadableAST: the debugging dump of a syntax node.
#include <sstream>
#include <string>

#include "base/strconv.h"
#include "language/golang/ast/load.h"

namespace quillmark::language::golang::ast {

namespace {

// Writes one node per call, recursing along the tree. Below kMaxDepth levels
// a node is written as its form alone: a dump is error data, and a long chain
// of operators must not exhaust the stack.
class Dumper {
 public:
  static constexpr int kMaxDepth = 100;

  std::string Text() const { return out_.str(); }

  void Node_(const Node& n) {
    if (depth_ >= kMaxDepth) {
      out_ << n.Name() << " {...}";
      return;
    }
    out_ << n.Name() << " {\n";
    ++depth_;
    if (n.pos != NoPos) Scalar("Pos", std::to_string(n.pos));
    if (n.end != NoPos) Scalar("End", std::to_string(n.end));
    Fields(n);
    --depth_;
    Indent();
    out_ << "}";
  }

 private:
  void Indent() {
    for (int i = 0; i < depth_; ++i) out_ << ".  ";
  }
  void Scalar(const char* name, const std::string& value) {
    Indent();
    out_ << name << ": " << value << "\n";
  }
  void Str(const char* name, const std::string& value) {
    if (!value.empty()) Scalar(name, base::Quote(value));
  }
  void Off(const char* name, Offset value) {
    if (value != NoPos) Scalar(name, std::to_string(value));
  }
  void Flag(const char* name, bool value) {
    if (value) Scalar(name, "true");
  }
  void Child(const char* name, const Node* n) {
    if (n == nullptr) return;
    Indent();
    out_ << name << ": ";
    Node_(*n);
    out_ << "\n";
  }
  template <class T>
  void Children(const char* name, const std::vector<std::unique_ptr<T>>& list) {
    if (list.empty()) return;
    Indent();
    out_ << name << ": [\n";
    ++depth_;
    for (std::size_t i = 0; i < list.size(); ++i) {
      Indent();
      out_ << i << ": ";
      if (list[i] == nullptr) {
        out_ << "nil";
      } else {
        Node_(*list[i]);
      }
      out_ << "\n";
    }
    --depth_;
    Indent();
    out_ << "]\n";
  }

  void Fields(const Node& n);

  std::ostringstream out_;
  int depth_ = 0;
};

void Dumper::Fields(const Node& node) {
  if (const auto* e = dynamic_cast<const Expr*>(&node); e != nullptr && e->value.has_value()) {
    Str("Value", e->value->text);
  }
  switch (node.kind) {
    case NodeKind::Ident: {
      const auto& n = static_cast<const Ident&>(node);
      Str("Name", n.name);
      break;
    }
    case NodeKind::BasicLit: {
      const auto& n = static_cast<const BasicLit&>(node);
      Str("Kind", n.token);
      Str("Literal", n.literal);
      break;
    }
    case NodeKind::CompositeLit: {
      const auto& n = static_cast<const CompositeLit&>(node);
      Child("Type", n.type_expr.get());
      Children("Elts", n.elts);
      Flag("Incomplete", n.incomplete);
      break;
    }
    case NodeKind::FuncLit: {
      const auto& n = static_cast<const FuncLit&>(node);
      Child("Type", n.type_expr.get());
      Child("Body", n.body.get());
      break;
    }
    case NodeKind::ParenExpr: Child("X", static_cast<const ParenExpr&>(node).x.get()); break;
    case NodeKind::SelectorExpr: {
      const auto& n = static_cast<const SelectorExpr&>(node);
      Child("X", n.x.get());
      Child("Sel", n.sel.get());
      break;
    }
    case NodeKind::IndexExpr: {
      const auto& n = static_cast<const IndexExpr&>(node);
      Child("X", n.x.get());
      Child("Index", n.index.get());
      break;
    }
    case NodeKind::IndexListExpr: {
      const auto& n = static_cast<const IndexListExpr&>(node);
      Child("X", n.x.get());
      Children("Indices", n.indices);
      break;
    }
    case NodeKind::SliceExpr: {
      const auto& n = static_cast<const SliceExpr&>(node);
      Child("X", n.x.get());
      Child("Low", n.low.get());
      Child("High", n.high.get());
      Child("Max", n.max.get());
      Flag("Slice3", n.slice3);
      break;
    }
    case NodeKind::TypeAssertExpr: {
      const auto& n = static_cast<const TypeAssertExpr&>(node);
      Child("X", n.x.get());
      Child("Type", n.type_expr.get());
      break;
    }
    case NodeKind::CallExpr: {
      const auto& n = static_cast<const CallExpr&>(node);
      Child("Fun", n.fun.get());
      Children("Args", n.args);
      Off("Ellipsis", n.ellipsis);
      break;
    }
    case NodeKind::StarExpr: Child("X", static_cast<const StarExpr&>(node).x.get()); break;
    case NodeKind::UnaryExpr: {
      const auto& n = static_cast<const UnaryExpr&>(node);
      Str("Op", n.op);
      Child("X", n.x.get());
      break;
    }
    case NodeKind::BinaryExpr: {
      const auto& n = static_cast<const BinaryExpr&>(node);
      Child("X", n.x.get());
      Str("Op", n.op);
      Child("Y", n.y.get());
      break;
    }
    case NodeKind::KeyValueExpr: {
      const auto& n = static_cast<const KeyValueExpr&>(node);
      Child("Key", n.key.get());
      Child("Value", n.value_expr.get());
      break;
    }
    case NodeKind::Ellipsis: Child("Elt", static_cast<const Ellipsis&>(node).elt.get()); break;
    case NodeKind::ArrayType: {
      const auto& n = static_cast<const ArrayType&>(node);
      Child("Len", n.len.get());
      Child("Elt", n.elt.get());
      break;
    }
    case NodeKind::StructType: Child("Fields", static_cast<const StructType&>(node).fields.get()); break;
    case NodeKind::FuncType: {
      const auto& n = static_cast<const FuncType&>(node);
      Child("TypeParams", n.type_params.get());
      Child("Params", n.params.get());
      Child("Results", n.results.get());
      break;
    }
    case NodeKind::InterfaceType: Child("Methods", static_cast<const InterfaceType&>(node).methods.get()); break;
    case NodeKind::MapType: {
      const auto& n = static_cast<const MapType&>(node);
      Child("Key", n.key.get());
      Child("Value", n.value_type.get());
      break;
    }
    case NodeKind::ChanType: {
      const auto& n = static_cast<const ChanType&>(node);
      Scalar("Dir", std::to_string(n.dir));
      Child("Value", n.value_type.get());
      break;
    }
    case NodeKind::DeclStmt: Child("Decl", static_cast<const DeclStmt&>(node).decl.get()); break;
    case NodeKind::EmptyStmt: Flag("Implicit", static_cast<const EmptyStmt&>(node).implicit_semicolon); break;
    case NodeKind::LabeledStmt: {
      const auto& n = static_cast<const LabeledStmt&>(node);
      Child("Label", n.label.get());
      Child("Stmt", n.stmt.get());
      break;
    }
    case NodeKind::ExprStmt: Child("X", static_cast<const ExprStmt&>(node).x.get()); break;
    case NodeKind::SendStmt: {
      const auto& n = static_cast<const SendStmt&>(node);
      Child("Chan", n.chan.get());
      Child("Value", n.value_expr.get());
      break;
    }
    case NodeKind::IncDecStmt: {
      const auto& n = static_cast<const IncDecStmt&>(node);
      Child("X", n.x.get());
      Str("Tok", n.tok);
      break;
    }
    case NodeKind::AssignStmt: {
      const auto& n = static_cast<const AssignStmt&>(node);
      Children("Lhs", n.lhs);
      Str("Tok", n.tok);
      Children("Rhs", n.rhs);
      break;
    }
    case NodeKind::GoStmt: Child("Call", static_cast<const GoStmt&>(node).call.get()); break;
    case NodeKind::DeferStmt: Child("Call", static_cast<const DeferStmt&>(node).call.get()); break;
    case NodeKind::ReturnStmt: Children("Results", static_cast<const ReturnStmt&>(node).results); break;
    case NodeKind::BranchStmt: {
      const auto& n = static_cast<const BranchStmt&>(node);
      Str("Tok", n.tok);
      Child("Label", n.label.get());
      break;
    }
    case NodeKind::BlockStmt: Children("List", static_cast<const BlockStmt&>(node).list); break;
    case NodeKind::IfStmt: {
      const auto& n = static_cast<const IfStmt&>(node);
      Child("Init", n.init.get());
      Child("Cond", n.cond.get());
      Child("Body", n.body.get());
      Child("Else", n.else_stmt.get());
      break;
    }
    case NodeKind::CaseClause: {
      const auto& n = static_cast<const CaseClause&>(node);
      Children("List", n.list);
      Children("Body", n.body);
      break;
    }
    case NodeKind::SwitchStmt: {
      const auto& n = static_cast<const SwitchStmt&>(node);
      Child("Init", n.init.get());
      Child("Tag", n.tag.get());
      Child("Body", n.body.get());
      break;
    }
    case NodeKind::TypeSwitchStmt: {
      const auto& n = static_cast<const TypeSwitchStmt&>(node);
      Child("Init", n.init.get());
      Child("Assign", n.assign.get());
      Child("Body", n.body.get());
      break;
    }
    case NodeKind::CommClause: {
      const auto& n = static_cast<const CommClause&>(node);
      Child("Comm", n.comm.get());
      Children("Body", n.body);
      break;
    }
    case NodeKind::SelectStmt: Child("Body", static_cast<const SelectStmt&>(node).body.get()); break;
    case NodeKind::ForStmt: {
      const auto& n = static_cast<const ForStmt&>(node);
      Child("Init", n.init.get());
      Child("Cond", n.cond.get());
      Child("Post", n.post.get());
      Child("Body", n.body.get());
      break;
    }
    case NodeKind::RangeStmt: {
      const auto& n = static_cast<const RangeStmt&>(node);
      Child("Key", n.key.get());
      Child("Value", n.value_expr.get());
      Str("Tok", n.tok);
      Child("X", n.x.get());
      Child("Body", n.body.get());
      break;
    }
    case NodeKind::GenDecl: {
      const auto& n = static_cast<const GenDecl&>(node);
      Child("Doc", n.doc.get());
      Str("Tok", n.tok);
      Children("Specs", n.specs);
      break;
    }
    case NodeKind::FuncDecl: {
      const auto& n = static_cast<const FuncDecl&>(node);
      Child("Doc", n.doc.get());
      Child("Recv", n.recv.get());
      Child("Name", n.name.get());
      Child("Type", n.type_expr.get());
      Child("Body", n.body.get());
      break;
    }
    case NodeKind::ImportSpec: {
      const auto& n = static_cast<const ImportSpec&>(node);
      Child("Name", n.name.get());
      Child("Path", n.path.get());
      break;
    }
    case NodeKind::ValueSpec: {
      const auto& n = static_cast<const ValueSpec&>(node);
      Children("Names", n.names);
      Child("Type", n.type_expr.get());
      Children("Values", n.values);
      break;
    }
    case NodeKind::TypeSpec: {
      const auto& n = static_cast<const TypeSpec&>(node);
      Child("Name", n.name.get());
      Child("TypeParams", n.type_params.get());
      Off("Assign", n.assign);
      Child("Type", n.type_expr.get());
      break;
    }
    case NodeKind::File: {
      const auto& n = static_cast<const File&>(node);
      Child("Name", n.name.get());
      Children("Decls", n.decls);
      break;
    }
    case NodeKind::Field: {
      const auto& n = static_cast<const Field&>(node);
      Children("Names", n.names);
      Child("Type", n.type.get());
      Child("Tag", n.tag.get());
      break;
    }
    case NodeKind::FieldList: Children("List", static_cast<const FieldList&>(node).list); break;
    case NodeKind::Comment: Str("Text", static_cast<const Comment&>(node).text); break;
    case NodeKind::CommentGroup: Children("List", static_cast<const CommentGroup&>(node).list); break;
    case NodeKind::OtherExpr:
    case NodeKind::OtherStmt:
    case NodeKind::OtherDecl:
      break;
  }
}

}  // namespace

std::string ReadableAST(const Node& node) {
  Dumper d;
  d.Node_(node);
  return d.Text() + "\n";
}

}  // namespace quillmark::language::golang::ast
