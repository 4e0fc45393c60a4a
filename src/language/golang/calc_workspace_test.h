// Tests only: a copy of testdata/calcws in a temporary folder, translated by
// the Go adapter, and tests of its functions with hand-made values.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "language/golang/adapter.h"
#include "language/temp_dir_test.h"
#include "model/ast/test_nodes.h"
#include "model/ast/types.h"
#include "model/language/language.h"
#include "model/projecttest.h"
#include "model/symbol.h"

namespace quillmark::language::golang::testing {

namespace fs = std::filesystem;
namespace m = model::ast;

// Go's default cache lives under HOME; both point into the build tree so
// that the suite never writes into the real home.
class GoEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    fs::create_directories(QUILLMARK_GO_HOME);
    ::setenv("HOME", QUILLMARK_GO_HOME, 1);
    ::setenv("GOCACHE", QUILLMARK_GO_CACHE, 1);
  }
};

inline Adapter TestAdapter() { return Adapter(ast::Frontend(QUILLMARK_GO_FRONTEND)); }

struct CalcWorkspace {
  language::testing::TempDir dir;
  language::testing::TempDir cache;
  std::string dataPath;  // ends in "/"
  std::shared_ptr<model::Project> project;
  std::shared_ptr<model::AnalyzeProject> analyzeProject;
  FilesWithSymbols files;

  explicit CalcWorkspace(Adapter& adapter) {
    fs::copy(std::string(QUILLMARK_SOURCE_DIR) + "/src/language/golang/testdata/calcws", dir.path(),
             fs::copy_options::recursive);
    dataPath = dir.path() + "/";
    project = std::make_shared<model::Project>();
    project->Configuration = std::make_shared<model::ProjectConfiguration>();
    project->Configuration->URL = dir.path();
    // No declaration cache of the standard library is built for the tests.
    project->Configuration->Code.DoNotLoadStandardLibrary = true;
    analyzeProject = std::make_shared<model::AnalyzeProject>();
    analyzeProject->Project = project;
    analyzeProject->LanguageID = model::language::LanguageIDGolang;
    FilesResult r = adapter.Symbols(cache.path(), dataPath, analyzeProject, true);
    EXPECT_EQ(r.err, nullptr) << r.err->Message();
    files = std::move(r.files);
  }

  // The symbol record of the function with that qualified name, or null.
  std::shared_ptr<model::AnalyzeSymbol> Symbol(const std::string& name) const {
    for (const auto& [path, file] : files) {
      for (const auto& s : file->Symbols) {
        if (s->Symbol != nullptr && s->Symbol->Name() == name) return s;
      }
    }
    ADD_FAILURE() << "no symbol " << name;
    return nullptr;
  }

  // A test of the symbol with the given arguments and expected results.
  static std::shared_ptr<model::AnalyzeTest> Test(const std::shared_ptr<model::AnalyzeSymbol>& symbol, uint64_t id,
                                                  m::Expressions args, m::Expressions results) {
    auto t = std::make_shared<model::ProjectTest>();
    t->ID = id;
    t->Symbol = symbol->Symbol;
    t->Data.Arguments = std::move(args);
    t->Result = std::make_shared<model::ProjectTestResult>();
    t->Result->Data.ReturnArguments = std::move(results);
    auto a = std::make_shared<model::AnalyzeTest>();
    static_cast<model::AnalyzeSymbol&>(*a) = *symbol;
    a->Test = t;
    return a;
  }
};

inline m::ExpressionPtr Int(const std::string& v) { return m::testing::Lit(v, m::TypeInteger64); }

// A slice literal of the parameter's own (translated) type.
inline m::ExpressionPtr IntSlice(const m::TypePtr& type, const std::vector<std::string>& values) {
  auto c = std::make_shared<m::LiteralComposite>();
  c->Type = type;
  for (const auto& v : values) c->Values.push_back(Int(v));
  return c;
}

}  // namespace quillmark::language::golang::testing
