// Tests only: a small Go workspace in Go-path layout, written into a
// temporary folder from source texts, loaded with types through the front
// end and translated through pass 1 (declarations and signatures), so that
// single handlers can be called on real type-checked Go.
//
//   TestWorkspace ws("src/example/p/p.go", "package p\nfunc F(x int) int { return x }\n");
//   const functionDeclaration* f = ws.Function("F");  // Package and File now set
//   auto stmts = ws.t->handleStatement(f->Declaration->body->list[0].get());
//
// The test target must define QUILLMARK_GO_FRONTEND (the front-end program).
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "language/golang/ast/load.h"
#include "language/golang/symbol/transpiler.h"
#include "language/temp_dir_test.h"
#include "model/ast/scope.h"
#include "model/language/language.h"

namespace quillmark::language::golang::symbol::testing {

inline goast::Frontend TestFrontend() { return goast::Frontend(QUILLMARK_GO_FRONTEND); }

// Paths relative to the workspace ("src/example/p/p.go") to file texts.
using SourceFiles = std::map<std::string, std::string>;

class TestWorkspace {
 public:
  // A workspace of one file.
  TestWorkspace(const std::string& path, const std::string& text) : TestWorkspace(SourceFiles{{path, text}}) {}
  explicit TestWorkspace(const SourceFiles& files) {
    for (const auto& [path, text] : files) {
      std::filesystem::path full = std::filesystem::path(dir.path()) / path;
      std::filesystem::create_directories(full.parent_path());
      std::ofstream(full, std::ios::binary) << text;
    }
    project = std::make_shared<model::Project>();
    project->Configuration = std::make_shared<model::ProjectConfiguration>();
    project->Configuration->URL = dir.path();
    analyzeProject = std::make_shared<model::AnalyzeProject>();
    analyzeProject->Project = project;
    analyzeProject->LanguageID = model::language::LanguageIDGolang;
    auto made = newTranspiler(cache.path(), dir.path(), project);
    err = made.err;
    if (err != nullptr) return;
    t = std::move(made.value);
    loaded = t->signatures(analyzeProject, [this] {
      goast::BuildContext context = goast::DefaultBuildContext();
      context.GOPATH = t->DataPath;
      return goast::ParsePathsWithTypes(TestFrontend(), context, t->FilteredPaths(),
                                        goast::ParserOptionIgnoreTestFiles);
    });
  }

  // The function or method whose Go name is name ("F" for a function, "T.M"
  // for the method M of the receiver type T or *T), after pass 1.
  // Sets the translator's Package and File to the function's and pushes a
  // fresh scope level for the body's names (popped by the destructor). Null
  // when pass 1 did not translate such a function.
  const functionDeclaration* Function(const std::string& name) {
    if (t == nullptr) return nullptr;
    std::string receiver, method = name;
    if (auto dot = name.find('.'); dot != std::string::npos) {
      receiver = name.substr(0, dot);
      method = name.substr(dot + 1);
    }
    for (auto& [package, files] : t->PackageFiles) {
      for (const fileDeclaration& file : files) {
        for (const functionDeclaration& fd : file.FunctionDeclarations) {
          if (fd.Declaration == nullptr || fd.Declaration->name == nullptr || fd.Declaration->name->name != method) {
            continue;
          }
          if (receiverName(*fd.Declaration) != receiver) continue;
          t->Package = t->PackagesGoPackages[package];
          t->File = file.Source;
          if (!pushed_) {
            t->Scope->Push();
            pushed_ = true;
          }
          return &fd;
        }
      }
    }
    return nullptr;
  }

  // The Go declaration of a function or method named as for Function, also
  // when pass 1 dropped it; sets Package and File like Function.
  const goast::FuncDecl* GoFunction(const std::string& name) {
    if (t == nullptr || t->Program == nullptr) return nullptr;
    std::string receiver, method = name;
    if (auto dot = name.find('.'); dot != std::string::npos) {
      receiver = name.substr(0, dot);
      method = name.substr(dot + 1);
    }
    for (const auto& [path, info] : t->Program->Packages) {
      for (const goast::SourceFile& source : info.Files()) {
        if (source.tree == nullptr) continue;
        for (const auto& decl : source.tree->decls) {
          const auto* fd = goast::As<goast::FuncDecl>(decl.get());
          if (fd == nullptr || fd->name == nullptr || fd->name->name != method) continue;
          if (receiverName(*fd) != receiver) continue;
          t->Package = &info;
          t->File = &source;
          if (!pushed_) {
            t->Scope->Push();
            pushed_ = true;
          }
          return fd;
        }
      }
    }
    return nullptr;
  }

  ~TestWorkspace() {
    if (pushed_ && t != nullptr) t->Scope->Pop();
  }
  TestWorkspace(const TestWorkspace&) = delete;
  TestWorkspace& operator=(const TestWorkspace&) = delete;

  language::testing::TempDir dir;
  language::testing::TempDir cache;
  std::shared_ptr<model::Project> project;
  std::shared_ptr<model::AnalyzeProject> analyzeProject;
  std::unique_ptr<transpiler> t;
  SignaturesResult loaded;  // files and problems of loading and pass 1
  ErrorPtr err;             // a failure to make the translator

 private:
  static std::string receiverName(const goast::FuncDecl& decl) {
    if (decl.recv == nullptr || decl.recv->list.empty() || decl.recv->list[0] == nullptr) return "";
    const goast::Expr* type = decl.recv->list[0]->type.get();
    if (const auto* star = goast::As<goast::StarExpr>(type)) type = star->x.get();
    const auto* ident = goast::As<goast::Ident>(type);
    return ident != nullptr ? ident->name : "";
  }

  bool pushed_ = false;
};

}  // namespace quillmark::language::golang::symbol::testing
