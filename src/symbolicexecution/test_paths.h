// Helpers of the engine's tests: paths as the engine makes them for an
// analysed function, and raised engine failures.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "base/error.h"
#include "log/log.h"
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

// Runs fn at the warning level and then at the debug level (debug false,
// then true) with the log captured in lines; the level and the log's output
// are restored afterwards, also when fn fails an assertion.
inline void atWarnAndDebugLevel(const std::function<void(bool debug, const std::ostringstream& lines)>& fn) {
  struct Restore {
    log::Level level = log::GetLevel();
    ~Restore() {
      log::Reset();
      log::SetLevel(level);
    }
  } restore;
  std::ostringstream lines;
  log::SetOutput(lines);
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug);
    if (debug) {
      log::LevelDebug();
    } else {
      log::LevelWarn();
    }
    fn(debug, lines);
  }
}

}  // namespace quillmark::symbolicexecution::testing
