// Packages of Go's own standard library from the machine's Go root, loaded
// as a workspace through the full road: nothing crashes, and every function
// is translated or reported. The counts per package and per reason are
// printed, as a record of how much of everyday Go translates.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <map>
#include <sstream>

#include "executil/executil.h"
#include "language/golang/symbol/test_workspace.h"
#include "language/golang/symbol/transpiler.h"
#include "model/errors/problem.h"
#include "model/symbol.h"

namespace quillmark::language::golang::symbol {
namespace {

std::string Output(std::vector<std::string> command) {
  executil::Command c;
  c.Cmd = std::move(command);
  c.Capture = true;
  auto [r, err] = executil::Run(c);
  if (err != nullptr) return "";
  return r->StdOut;
}

// The reason of a problem: its first line without the wrapping prefixes.
std::string Reason(const ErrorPtr& p) {
  std::string m = p->Message();
  m = m.substr(0, m.find('\n'));
  for (const std::string prefix : {"Internal error: "}) {
    for (size_t at; (at = m.find(prefix)) != std::string::npos;) m.erase(at, prefix.size());
  }
  if (!m.empty() && m.back() == ':') m.pop_back();
  return m;
}

TEST(GoStandardLibrary, EverydayPackages) {
  const std::vector<std::string> packages = {"strings", "strconv", "unicode/utf8", "sort", "container/list"};
  std::string goroot = Output({"go", "env", "GOROOT"});
  while (!goroot.empty() && (goroot.back() == '\n' || goroot.back() == '\r')) goroot.pop_back();
  ASSERT_FALSE(goroot.empty());
  // The files the Go tool builds (build constraints applied); the Go root is
  // the workspace, its src folder the Go path's.
  std::vector<std::string> list = {"go", "list", "-f", "{{range .GoFiles}}{{$.ImportPath}}/{{.}} {{end}}"};
  list.insert(list.end(), packages.begin(), packages.end());
  std::istringstream listed(Output(list));
  std::vector<std::string> files;
  for (std::string f; listed >> f;) files.push_back("src/" + f);
  ASSERT_GT(files.size(), 10u);

  const std::string& workspace = goroot;
  language::testing::TempDir cache;
  auto project = std::make_shared<model::Project>();
  project->Configuration = std::make_shared<model::ProjectConfiguration>();
  project->Configuration->URL = workspace;
  project->Configuration->FilteredPaths = files;
  auto analyzeProject = std::make_shared<model::AnalyzeProject>();
  analyzeProject->Project = project;

  auto start = std::chrono::steady_clock::now();
  auto made = newTranspiler(cache.path(), workspace, project);
  ASSERT_EQ(made.err, nullptr);
  transpiler& t = *made.value;
  SymbolsAndPackagesResult r = t.symbols(testing::TestFrontend(), analyzeProject, true);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(r.err, nullptr) << r.err->Message();

  // Every package loads without errors.
  ASSERT_NE(t.Program, nullptr);
  for (const auto& path : packages) {
    ASSERT_EQ(t.Program->Packages.count(path), 1u) << path;
    EXPECT_TRUE(t.Program->Packages.at(path).Errors().empty()) << path;
  }

  // Every Go function has a record of pass 1 or a problem of it; every record
  // is offered or tainted (and so reported).
  size_t declared = 0;
  std::map<std::string, size_t> declaredIn, offeredIn;
  for (const auto& path : packages) {
    for (const auto& source : t.Program->Packages.at(path).Files()) {
      for (const auto& decl : source.tree->decls) {
        declaredIn[path] += goast::As<goast::FuncDecl>(decl.get()) != nullptr ? 1 : 0;
      }
    }
    declared += declaredIn[path];
  }
  size_t offered = 0;
  for (const auto& [path, file] : r.files) {
    offered += file->Symbols.size();
    offeredIn[file->File->File->Package] += file->Symbols.size();
  }
  size_t tainted = 0;
  for (const auto& [function, symbol] : t.Symbols) tainted += t.IsTaintedNode(function) ? 1 : 0;
  EXPECT_EQ(offered + tainted, t.Symbols.size());
  const size_t dropped = declared - t.Symbols.size();
  EXPECT_GE(r.problems.size(), dropped + tainted);

  std::map<std::string, int> reasons;
  for (const auto& p : r.problems) reasons[Reason(p)]++;
  for (const auto& path : packages) {
    std::cout << path << ": " << offeredIn[path] << " of " << declaredIn[path] << " functions translated\n";
  }
  std::cout << "all: " << declared << " functions, " << offered << " translated, " << tainted
            << " tainted, " << dropped << " dropped in pass 1, " << r.problems.size() << " problems, " << ms
            << " ms\n";
  for (const auto& [reason, count] : reasons) std::cout << "  " << count << "  " << reason << "\n";
}

}  // namespace
}  // namespace quillmark::language::golang::symbol
