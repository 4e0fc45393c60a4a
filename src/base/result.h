// Result<T>: a value together with an error, as Go functions return (value, err).
// Both may be set: some operations return partial output next to their error.
#pragma once

#include <utility>

#include "base/error.h"

namespace quillmark::base {

template <class T>
struct [[nodiscard]] Result {
  T value{};
  ErrorPtr err;

  Result() = default;
  Result(T v) : value(std::move(v)) {}  // NOLINT: implicit success
  Result(ErrorPtr e) : err(std::move(e)) {}  // NOLINT: implicit failure
  Result(T v, ErrorPtr e) : value(std::move(v)), err(std::move(e)) {}

  [[nodiscard]] bool ok() const { return err == nullptr; }
};

}  // namespace quillmark::base
