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

#include <cstddef>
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

// A visitor base that hands every present child to Derived::Child(name,
// index, child) (index -1 for a single child, list elements in order, null
// elements included) and a present, empty optional list to
// Derived::EmptyOptionalList(name); it skips the other forms unless Derived
// declares them.
template <class Derived>
struct ChildForms {
  template <class P>
  bool Record(const char* name, const char*, const P& child) {
    if (child != nullptr) self().Child(name, -1, NodePtr(child));
    return true;
  }
  template <class P>
  bool Interface(const char* name, const char* key, const P& child) {
    return Record(name, key, child);
  }
  template <class L>
  bool RecordList(const char* name, const char*, const L& list) {
    for (std::size_t i = 0; i < list.size(); ++i) self().Child(name, static_cast<std::ptrdiff_t>(i), NodePtr(list[i]));
    return true;
  }
  template <class L>
  bool InterfaceList(const char* name, const char* key, const L& list) {
    return RecordList(name, key, list);
  }
  template <class L>
  bool OptionalInterfaceList(const char* name, const char* key, const L& list) {
    if (!list.has_value()) return true;
    if (list->empty()) self().EmptyOptionalList(name);
    return RecordList(name, key, *list);
  }
  template <class T>
  bool Bool(const char*, const char*, const T&) {
    return true;
  }
  template <class T>
  bool Text(const char*, const char*, const T&) {
    return true;
  }
  template <class T>
  bool Enum(const char*, const char*, const T&) {
    return true;
  }
  void EmptyOptionalList(const char*) {}

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
};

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
