// Small helpers shared by the statement handlers.
#pragma once

#include <memory>

#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/handlers.h"

namespace quillmark::symbolicexecution {

// A fresh frame for child below parent; parent keeps its phase and index.
[[nodiscard]] inline PathItemPtr childFrame(const PathItemPtr& parent, const model::ast::NodePtr& child) {
  auto frame = std::make_shared<PathItem>();
  frame->Node = child;
  frame->Parent = parent;
  return frame;
}

// The failure of a frame in a phase its handler does not know.
[[nodiscard]] inline HandlerResult unknownPhase(const model::ast::NodePtr& n) {
  return handlerFailure(model::errors::NewInternalError(model::errors::ErrUnknownPhase, n));
}

}  // namespace quillmark::symbolicexecution
