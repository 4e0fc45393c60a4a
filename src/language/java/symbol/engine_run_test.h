// Helpers of the tests that explore translated Java methods with the engine
// and run what it finds with the real javac and java.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "executil/executil.h"
#include "language/adapter.h"
#include "language/fake_adapter_test.h"
#include "model/language/language.h"

namespace quillmark::language::java::symbol::testing {

// The engine asks the language's adapter for its rules; the Java adapter
// lives above the translation, so a stand-in answers for it (registered once
// per process). The Java specifics it asks about are not used by the tests.
inline void RegisterStandInJavaAdapter() {
  static const bool registered = [] {
    language::RegisterAdapter(std::make_shared<language::testing::FakeAdapter>("java", model::language::LanguageJava));
    return true;
  }();
  (void)registered;
}

// A tool run in dir with its output captured; a failure to run it fails the
// test and gives an empty result.
inline executil::ExecutionResult RunTool(std::vector<std::string> cmd, const std::string& dir) {
  executil::Command c;
  c.Cmd = std::move(cmd);
  c.Directory = dir;
  c.Capture = true;
  c.IgnoreExitError = true;
  c.Timeout = std::chrono::minutes(5);
  auto run = executil::Run(c);
  EXPECT_EQ(run.err, nullptr) << base::ErrorText(run.err);
  if (run.err != nullptr || !run.value.has_value()) return {};
  return *run.value;
}

}  // namespace quillmark::language::java::symbol::testing
