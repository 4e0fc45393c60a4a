// The small model nodes that the conversions, the promotions and the field
// accesses build: casts, selections, references and the problem of a finding
// about the Java code.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "language/java/ast/names.h"
#include "language/java/symbol/transpiler.h"
#include "model/ast/kinds.h"
#include "model/ast/predicates.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"

namespace quillmark::language::java::symbol {

namespace mast = quillmark::model::ast;

// cast(value, type).
[[nodiscard]] inline mast::ExpressionPtr castTo(mast::ExpressionPtr value, mast::TypePtr type) {
  auto cast = std::make_shared<mast::ExpressionCast>();
  cast->X = std::move(value);
  cast->Type = std::move(type);
  return cast;
}

// select(element, selector).
[[nodiscard]] inline std::shared_ptr<mast::ExpressionSelect> selectOf(mast::ExpressionPtr element,
                                                                      std::string selector) {
  auto select = std::make_shared<mast::ExpressionSelect>();
  select->Element = std::move(element);
  select->Selector = std::move(selector);
  return select;
}

// The unboxing of a boxed value: its field "value".
[[nodiscard]] inline mast::ExpressionPtr valueOf(mast::ExpressionPtr e) { return selectOf(std::move(e), "value"); }

[[nodiscard]] inline mast::TypePtr referenceTo(std::string name) {
  auto r = std::make_shared<mast::TypeReference>();
  r->Name = std::move(name);
  return r;
}

// A finding about the Java code: a problem of severity error around the
// internal error of err with data.
[[nodiscard]] inline base::ErrorPtr problemOf(const base::ErrorPtr& err, base::DataPtr data) {
  return std::make_shared<model::errors::Problem>(model::errors::NewInternalError(err, std::move(data)), "",
                                                  model::errors::ProblemSeverityError);
}

// The primitive type that a boxed class boxes ("java/lang/String" boxes the
// primitive string); none for any other class.
[[nodiscard]] inline mast::TypePrimitivePtr boxedPrimitiveOf(const std::string& className) {
  const auto& boxed = jast::JavaBoxedTypeToPrimitiveType();
  auto it = boxed.find(className);
  return it == boxed.end() ? nullptr : it->second;
}

[[nodiscard]] inline bool isBoxedClass(const std::string& name) { return boxedPrimitiveOf(name) != nullptr; }

// The named type behind references and pointers of e's type, none for other
// types.
[[nodiscard]] inline base::Result<mast::TypeNamedPtr> namedTypeOf(transpiler& t, const mast::ExpressionPtr& e) {
  auto type = mast::ResolveReferencesAndPointersExpressionType(*t.Scope, e);
  if (!type.ok()) return type.err;
  return std::dynamic_pointer_cast<mast::TypeNamed>(type.value);
}

}  // namespace quillmark::language::java::symbol
