// The field visitors of the Java syntax tree, generated from records.def:
// the one description of each record's fields that reading, dumping and the
// child walk share. Internal to this folder.
//
// VisitFields(record, visitor) calls, for each field in table order,
//   visitor.<Form>(fieldName, jsonKey, member)
// with Form one of Record, Interface, RecordList, InterfaceList,
// OptionalInterfaceList, Bool, Text, Enum; a visitor returns false to stop,
// and VisitFields returns false when one did. The member is const when the
// record is.
#pragma once

#include <type_traits>

#include "language/java/ast/syntax.h"

namespace quillmark::language::java::ast::fields {

#define QM_JAVA_RECORD(R, ...)                                                   \
  template <class N, class V>                                                  \
    requires std::is_same_v<std::remove_const_t<N>, R>                         \
  bool VisitFields(N& n, V& v) {                                               \
    (void)n;                                                                   \
    (void)v;                                                                   \
    return true
#define QM_JAVA_FIELD(F, key, form, T) &&v.form(#F, key, n.F)
#define QM_JAVA_END(R) \
  ;                    \
  }
#include "language/java/ast/records.def"

// VisitFields of node's own record.
template <class N, class V>
bool VisitFieldsOf(N& node, V& v) {
  using Base = std::conditional_t<std::is_const_v<N>, const Node, Node>;
  Base& base = node;
  switch (base.kind) {
#define QM_JAVA_RECORD(R, ...) \
  case Kind::R:                \
    return VisitFields(*As<R>(&base), v);
#define QM_JAVA_FIELD(F, key, form, T)
#define QM_JAVA_END(R)
#include "language/java/ast/records.def"
  }
  return true;
}

}  // namespace quillmark::language::java::ast::fields
