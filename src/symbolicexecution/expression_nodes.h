// Small builders shared by the expression handlers: new model nodes for the
// values and constraints a handler makes, and new frames.
#pragma once

#include <memory>
#include <utility>

#include "model/ast/kinds.h"
#include "symbolicexecution/path.h"

namespace quillmark::symbolicexecution::exprnodes {

// A frame for node below parent, in phase 0.
[[nodiscard]] inline PathItemPtr newItem(model::ast::NodePtr node, PathItemPtr parent) {
  auto item = std::make_shared<PathItem>();
  item->Node = std::move(node);
  item->Parent = std::move(parent);
  return item;
}

}  // namespace quillmark::symbolicexecution::exprnodes
