// Helpers shared by the translator's source files (not part of its interface).
#pragma once

#include "base/error.h"
#include "model/errors/errors.h"

namespace quillmark::language::golang::symbol {

// NewInternalError as a plain error value, so that it converts into the
// handlers' results.
[[nodiscard]] inline base::ErrorPtr internalError(base::ErrorPtr err, base::DataPtr data = nullptr) {
  return model::errors::NewInternalError(std::move(err), std::move(data));
}

}  // namespace quillmark::language::golang::symbol
