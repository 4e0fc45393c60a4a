// The field visitors of the Go syntax tree, generated from nodes.def: the one
// description of each form's members that reading, dumping and the walks
// share. Internal to this folder.
//
// VisitFields(node, visitor) calls, for each member in table order,
//   visitor(tag::<Kind>{}, "Key", member, uses)
// with Kind the member's kind in the table; a visitor returns false to stop,
// and VisitFields returns false when one did. The member is const when the
// node is. VisitFieldsOf dispatches on the node's kind.
#pragma once

#include <type_traits>

#include "language/golang/ast/syntax.h"

namespace quillmark::language::golang::ast::fields {

namespace tag {
struct Child {};
struct List {};
struct Text {};
struct Bool {};
struct Offset {};
struct ObjectId {};
struct ChanDir {};
struct Absent {};
struct Info {};
}  // namespace tag

using namespace use;

#define QM_GO_NODE(form, base, coverage)                  \
  template <class N, class V>                             \
    requires std::is_same_v<std::remove_const_t<N>, form> \
  bool VisitFields(N& n, V& v) {                          \
    (void)n;                                              \
    (void)v;                                              \
    return true
#define QM_GO_FIELD(member, key, kind, type, uses) &&v(tag::kind{}, key, n.member, uses)
#define QM_GO_END(form) \
  ;                     \
  }
#include "language/golang/ast/nodes.def"

template <class N, class V>
bool VisitFieldsOf(N& node, V& v) {
  using Base = std::conditional_t<std::is_const_v<N>, const Node, Node>;
  Base& any = node;
  switch (any.kind) {
#define QM_GO_NODE(form, base, coverage) \
  case NodeKind::form:                   \
    return VisitFields(*As<form>(&any), v);
#define QM_GO_FIELD(member, key, kind, type, uses)
#define QM_GO_END(form)
#include "language/golang/ast/nodes.def"
  }
  return true;
}

// The category a form stands in: the base it derives from.
enum class Category { Expr, Stmt, Decl, Spec, Other };
template <class T>
[[nodiscard]] constexpr Category CategoryOfType() {
  if constexpr (std::is_base_of_v<Expr, T>) return Category::Expr;
  if constexpr (std::is_base_of_v<Stmt, T>) return Category::Stmt;
  if constexpr (std::is_base_of_v<Decl, T>) return Category::Decl;
  if constexpr (std::is_base_of_v<Spec, T>) return Category::Spec;
  return Category::Other;
}
[[nodiscard]] constexpr Category CategoryOf(NodeKind kind) {
  switch (kind) {
#define QM_GO_NODE(form, base, coverage) \
  case NodeKind::form:                   \
    return CategoryOfType<form>();
#define QM_GO_FIELD(member, key, kind, type, uses)
#define QM_GO_END(form)
#include "language/golang/ast/nodes.def"
  }
  return Category::Other;
}

}  // namespace quillmark::language::golang::ast::fields
