// Helpers of the engine's tests: paths as the engine makes them for an
// analysed function, and raised engine failures.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "base/error.h"
#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "symbolicexecution/path.h"

namespace quillmark::symbolicexecution::testing {

// Whether fn raises a broken invariant whose text is exactly text.
inline bool raisesText(const std::function<void()>& fn, const std::string& text) {
  try {
    fn();
  } catch (const base::InternalFailure& f) {
    return f.error()->Message() == text;
  }
  return false;
}

// A path on a scope with a global level and one function level, as the
// engine makes it for an analysed function.
inline std::unique_ptr<Path> functionPath() {
  auto path = NewPath(model::ast::NewScope());
  path->scope.MarkGlobal();
  EXPECT_EQ(path->Call(model::ast::testing::Func("f")), nullptr);
  return path;
}

}  // namespace quillmark::symbolicexecution::testing
