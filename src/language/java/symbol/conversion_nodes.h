// The small model nodes that the conversions, the promotions and the field
// accesses build: casts, selections, references and the problem of a finding
// about the Java code.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "model/ast/kinds.h"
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

}  // namespace quillmark::language::java::symbol
