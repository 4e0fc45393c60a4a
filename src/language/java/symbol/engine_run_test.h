// Helpers of the tests that explore translated Java methods with the engine
// and run what it finds with the real javac and java.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "executil/executil.h"
#include "language/adapter.h"
#include "language/cache.h"
#include "language/fake_adapter_test.h"
#include "language/java/symbol/loading/symbols.h"
#include "language/temp_dir_test.h"
#include "model/ast/scope.h"
#include "model/language/language.h"
#include "model/symbol.h"
#include "symbolicexecution/analyze.h"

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

// The translated method of that simple name, or of a name "Class//method",
// among the symbols; none fails the test with the names there are.
inline std::shared_ptr<model::AnalyzeSymbol> FindMethod(const SymbolsAndPackagesResult& symbols,
                                                        const std::string& name) {
  for (const auto& [path, file] : symbols.files) {
    for (const auto& s : file->Symbols) {
      if (s->Symbol != nullptr && s->Symbol->Name().find("/" + name + "!") != std::string::npos) return s;
    }
  }
  std::string known;
  for (const auto& [path, file] : symbols.files) {
    for (const auto& s : file->Symbols) known += " " + (s->Symbol != nullptr ? s->Symbol->Name() : "?");
  }
  for (const auto& p : symbols.problems) known += "\n" + base::ErrorText(p).substr(0, 300);
  ADD_FAILURE() << "no method " << name << ":" << known;
  return nullptr;
}

// The tests the engine finds for a translated method, with the dependencies
// of the cache folder.
inline symbolicexecution::AnalyzeResultValue ExploreSymbol(const std::shared_ptr<model::AnalyzeSymbol>& s,
                                                           const std::string& cachePath) {
  auto scope = model::ast::NewScope();
  scope.Push();
  auto loaded = language::LoadDependencies(nullptr, cachePath, scope, *s->Symbol);
  EXPECT_EQ(loaded.err, nullptr) << base::ErrorText(loaded.err);
  return symbolicexecution::AnalyzeResult(std::move(scope), s);
}

// The tests the engine finds for the method of that simple name among the
// translated symbols, with the dependencies of the cache folder.
inline symbolicexecution::AnalyzeResultValue ExploreMethod(const SymbolsAndPackagesResult& symbols,
                                                           const std::string& cachePath, const std::string& name) {
  auto s = FindMethod(symbols, name);
  if (s == nullptr) return {};
  return ExploreSymbol(s, cachePath);
}

// Calls of the static method Engine.<name> of the fixture folder's package p,
// one per argument text, run by the real javac and java in a copy of the
// folder: per call the value printed, or the simple name of the runtime
// exception thrown.
inline std::vector<std::string> RunEngineCalls(const std::string& fixture, const std::string& name,
                                               const std::vector<std::string>& arguments) {
  std::ostringstream main;
  main << "package p;\nclass Main {\n  public static void main(String[] args) {\n";
  for (const auto& a : arguments) {
    main << "    try { System.out.println(Engine." << name << "(" << a
         << ")); } catch (RuntimeException e) { System.out.println(e.getClass().getSimpleName()); }\n";
  }
  main << "  }\n}\n";
  language::testing::TempDir build;
  std::filesystem::copy(fixture, build.path(), std::filesystem::copy_options::recursive);
  std::ofstream(build.path() + "/p/Main.java") << main.str();
  auto run = RunTool({"sh", "-c", "javac p/Engine.java p/Main.java && java -cp . p.Main"}, build.path());
  EXPECT_EQ(run.ExitStatus, 0) << run.StdOut << run.StdErr;
  std::vector<std::string> lines;
  std::istringstream in(run.StdOut);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace quillmark::language::java::symbol::testing
