// Kind names and small helpers of the Go syntax tree.
#include "language/golang/ast/syntax.h"

#include "language/golang/ast/fields.h"

namespace quillmark::language::golang::ast {

std::string_view KindName(NodeKind kind) {
  switch (kind) {
#define QM_GO_NODE(form, base, coverage) \
  case NodeKind::form:                   \
    return #form;
#define QM_GO_FIELD(member, key, kind, type, uses)
#define QM_GO_END(form)
#include "language/golang/ast/nodes.def"
  }
  return "?";
}

Coverage CoverageOf(NodeKind kind) {
  switch (kind) {
#define QM_GO_NODE(form, base, coverage) \
  case NodeKind::form:                   \
    return Coverage::coverage;
#define QM_GO_FIELD(member, key, kind, type, uses)
#define QM_GO_END(form)
#include "language/golang/ast/nodes.def"
  }
  return Coverage::Unsupported;
}

namespace {

// Hands the children held in members of one use to a callback.
struct ChildVisitor {
  Uses use;
  const std::function<bool(const Node&)>& visit;

  template <class T>
  bool operator()(fields::tag::Child, const char*, const std::unique_ptr<T>& child, Uses uses) const {
    return !uses.Has(use) || child == nullptr || visit(*child);
  }
  template <class T>
  bool operator()(fields::tag::List, const char*, const std::vector<std::unique_ptr<T>>& list, Uses uses) const {
    if (!uses.Has(use)) return true;
    for (const auto& child : list) {
      if (child != nullptr && !visit(*child)) return false;
    }
    return true;
  }
  template <class Tag, class M>
  bool operator()(Tag, const char*, const M&, Uses) const {
    return true;
  }
};

}  // namespace

bool ForEachChild(const Node& node, Uses use, const std::function<bool(const Node&)>& visit) {
  ChildVisitor v{use, visit};
  return fields::VisitFieldsOf(node, v);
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

}  // namespace quillmark::language::golang::ast
