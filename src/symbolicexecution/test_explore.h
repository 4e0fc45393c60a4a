// Tests only: explores one function of a small Go workspace with the real
// translation, the engine and z3.
//
//   auto r = testing::exploreGo("package p\nfunc Abs(x int) int { ... }\n", "Abs");
//   ASSERT_EQ(r.err, nullptr);
//   for (const auto& t : r.tests) ... t->Data, t->Result
//
// The source becomes src/example/p/p.go of a fresh Go-path workspace (or
// several files: exploreGoFiles). name is the Go name: "F" for a function,
// "T.M" for the method M of T. The test target must define
// QUILLMARK_GO_FRONTEND.
//
// Whole-function sources belong in the fixture files of testdata/engine
// (read with fixture("explore.go") where the target defines
// QUILLMARK_ENGINE_TESTDATA): the engine benchmark explores all of them as
// one package, so a Go name is used once across all files. Only a program
// that is not valid Go stays inline.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "base/error.h"
#include "language/adapter.h"
#include "language/cache.h"
#include "language/golang/adapter.h"
#include "language/temp_dir_test.h"
#include "model/analyze.h"
#include "model/ast/kinds.h"
#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/language/language.h"
#include "model/project.h"
#include "symbolicexecution/execution.h"

namespace quillmark::symbolicexecution::testing {

// Paths relative to the workspace ("src/example/p/p.go") to file texts.
using GoFiles = std::map<std::string, std::string>;

// The exploration budget of engine tests. Their point is the result, not the
// time: a function these tests explore finishes in seconds alone, but a
// loaded 2-core machine running the whole suite in parallel (and the
// sanitizer build) stretches that many times, so the budget is the engine's
// own default without configuration, far beyond any such run.
inline constexpr uint64_t kExploreBudgetSeconds = 600;

struct Explored : AnalyzeResultValue {
  // The analysed symbol (null when the function was not found).
  std::shared_ptr<model::AnalyzeSymbol> symbol;
  // Every symbol of the workspace, for tests that look at several.
  std::vector<std::shared_ptr<model::AnalyzeSymbol>> symbols;
};

inline void registerGoAdapterOnce() {
  static bool done = [] {
    language::RegisterAdapter(
        std::make_shared<language::golang::Adapter>(language::golang::ast::Frontend(QUILLMARK_GO_FRONTEND)));
    return true;
  }();
  (void)done;
}

// Whether the qualified symbol name denotes the Go function or method name.
// The engine on symbol over the dependencies the cache holds for it, as the
// driver calls it.
inline AnalyzeResultValue analyzeWithDependencies(const std::string& cachePath,
                                                  const std::shared_ptr<model::AnalyzeSymbol>& symbol) {
  auto scope = model::ast::NewScope();
  scope.Push();
  const model::ProjectConfiguration* configuration = symbol->Project != nullptr ? symbol->Project->Configuration.get()
                                                                                : nullptr;
  if (auto loaded = language::LoadDependencies(configuration, cachePath, scope, *symbol->Symbol); loaded.err) {
    AnalyzeResultValue failed;
    failed.err = loaded.err;
    return failed;
  }
  return AnalyzeResult(std::move(scope), symbol);
}

inline bool symbolNamed(const std::string& qualified, const std::string& name) {
  std::string want = name;
  if (auto dot = name.find('.'); dot != std::string::npos) {
    want = name.substr(0, dot) + "//" + name.substr(dot + 1);
  }
  return qualified.size() > want.size() && qualified.compare(qualified.size() - want.size(), want.size(), want) == 0 &&
         qualified[qualified.size() - want.size() - 1] == '/';
}

// How the function found is explored: AnalyzeResult unless a test looks
// inside the engine's record (analyzeInternal).
using Analyze =
    std::function<AnalyzeResultValue(const std::string& cachePath, const std::shared_ptr<model::AnalyzeSymbol>&)>;

inline Explored exploreGoFiles(const GoFiles& files, const std::string& name,
                               uint64_t timeoutSeconds = kExploreBudgetSeconds, const Analyze& analyze = nullptr) {
  registerGoAdapterOnce();
  Explored out;
  language::testing::TempDir dir;
  language::testing::TempDir cache;
  for (const auto& [path, text] : files) {
    std::filesystem::path full = std::filesystem::path(dir.path()) / path;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << text;
  }
  auto project = std::make_shared<model::Project>();
  project->Configuration = std::make_shared<model::ProjectConfiguration>();
  project->Configuration->URL = dir.path();
  project->Configuration->TestGeneration.TimeoutInSeconds = timeoutSeconds;
  auto analyzeProject = std::make_shared<model::AnalyzeProject>();
  analyzeProject->Project = project;
  analyzeProject->LanguageID = model::language::LanguageIDGolang;
  auto adapter = language::AdapterWithLanguage(model::language::LanguageGolang);
  if (auto err = language::SaveStandardLibrary(cache.path(), *adapter)) {
    out.err = err;
    return out;
  }
  auto symbols = adapter->Symbols(cache.path(), dir.path(), analyzeProject, true);
  if (symbols.err) {
    out.err = symbols.err;
    return out;
  }
  for (const auto& [path, file] : symbols.files) {
    for (const auto& s : file->Symbols) {
      out.symbols.push_back(s);
      if (s->Symbol != nullptr && symbolNamed(s->Symbol->Name(), name)) out.symbol = s;
    }
  }
  if (out.symbol == nullptr) {
    // Name what the translation refused, so a failing test says why.
    std::string why;
    for (const auto& p : symbols.problems) why += "; " + (p != nullptr ? p->Message() : std::string("?"));
    out.err = base::NewError("no function " + name + " in the workspace" + why);
    return out;
  }
  static_cast<AnalyzeResultValue&>(out) = analyze ? analyze(cache.path(), out.symbol)
                                                  : analyzeWithDependencies(cache.path(), out.symbol);
  return out;
}

#ifdef QUILLMARK_ENGINE_TESTDATA
// The text of a fixture file of testdata/engine; a missing file fails the
// test (and yields no source, so the function is not found).
inline std::string fixture(const std::string& file) {
  std::ifstream in(std::filesystem::path(QUILLMARK_ENGINE_TESTDATA) / file, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "no engine fixture " << file;
    return "";
  }
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
#endif

inline Explored exploreGo(const std::string& source, const std::string& name,
                          uint64_t timeoutSeconds = kExploreBudgetSeconds) {
  return exploreGoFiles({{"src/example/p/p.go", source}}, name, timeoutSeconds);
}

// The text of a literal value, "" for any other node.
inline std::string literalText(const model::ast::ExpressionPtr& e) {
  auto l = std::dynamic_pointer_cast<model::ast::Literal>(e);
  return l == nullptr ? "" : l->Value;
}

}  // namespace quillmark::symbolicexecution::testing
