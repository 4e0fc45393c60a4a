// The Go translation driver and declarations against the real front end and
// the machine's Go installation: the fixture workspace testdata/declws, small
// workspaces written at test time, and Go's own strings and strconv.
#include "base/golden_test.h"
#include "language/golang/symbol/transpiler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "language/golang/ast/types.h"
#include "language/golang/symbol/test_workspace.h"
#include "model/ast/json.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "model/symbol.h"

namespace quillmark::language::golang::symbol {
namespace {

namespace fs = std::filesystem;
namespace errs = model::errors;
using testing::SourceFiles;
using testing::TestWorkspace;

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void ExpectGolden(const std::string& text, const std::string& golden) { base::testing::ExpectGolden(golden, text); }

std::shared_ptr<model::AnalyzeProject> ProjectOf(const std::string& workspace,
                                                 std::vector<std::string> filteredPaths = {}) {
  auto project = std::make_shared<model::Project>();
  project->Configuration = std::make_shared<model::ProjectConfiguration>();
  project->Configuration->URL = workspace;
  project->Configuration->FilteredPaths = std::move(filteredPaths);
  auto analyzeProject = std::make_shared<model::AnalyzeProject>();
  analyzeProject->Project = project;
  return analyzeProject;
}

std::string OriginOf(const ErrorPtr& p) {
  auto ap = model::AsAnalyzeProblem(p);
  return ap != nullptr && ap->Origin.File != nullptr ? ap->Origin.File->Path : "-";
}

std::string SymbolNames(const model::AnalyzeFileWithSymbols& file) {
  std::string names;
  for (const auto& s : file.Symbols) names += " " + s->Symbol->Name();
  return names;
}

// Problems (first line and origin), files with their symbols and coverage
// ranges, and every package's model as indented JSON.
std::string Describe(const SymbolsAndPackagesResult& r) {
  std::string out = "problems:\n";
  for (const auto& p : r.problems) out += "  " + FirstLine(p->Message()) + " [" + OriginOf(p) + "]\n";
  out += "files:\n";
  for (const auto& [path, file] : r.files) {
    out += "  " + path + ":" + SymbolNames(*file) + "\n";
    for (const auto& s : file->Symbols) {
      const auto& coverage = s->Symbol->CoverageStructure;
      out += "    " + s->Symbol->Name() + " " + coverage->Location.String();
      if (coverage->Block != nullptr) out += " block " + coverage->Block->Location.String();
      out += "\n";
    }
  }
  for (const auto& [path, package] : r.packages) {
    auto json = mast::MarshalJSON(package);
    out += "package " + path + ":\n";
    out += json.ok() ? nlohmann::ordered_json::parse(json.value).dump(1) + "\n" : json.err->Message() + "\n";
  }
  return out;
}

TEST(GoTestWorkspace, FunctionReadyForHandlers) {
  TestWorkspace ws("src/example/p/p.go", "package p\n\nfunc F(x int) int {\n\treturn x\n}\n\ntype T struct{}\n\nfunc (t *T) F() {}\n");
  ASSERT_EQ(ws.err, nullptr);
  const functionDeclaration* f = ws.Function("F");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Function->Name, "example/p/F");
  ASSERT_NE(ws.t->Package, nullptr);
  EXPECT_EQ(ws.t->Package->Path(), "example/p");
  ASSERT_NE(ws.t->File, nullptr);
  ASSERT_NE(f->Declaration->body, nullptr);
  const functionDeclaration* m = ws.Function("T.F");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Function->Name, "example/p/T//F");
  // The default aliases have their declaration positions in name order.
  for (const auto& [name, position] : std::map<std::string, uint64_t>{{"int", 1}, {"uint", 2}}) {
    mast::NodePtr alias = goast::DefaultTypeAliases().at(name);
    EXPECT_EQ(ws.t->DeclarationLocations.at(alias), position) << name;
    EXPECT_TRUE(ws.t->Dependencies.at(alias).empty()) << name;
  }
}

// The fixture holds a root package, a library with supported and unsupported
// declarations, a package with a syntax error and one with a type error.
TEST(GoSymbols, FixtureWorkspaceGolden) {
  language::testing::TempDir cache;
  std::string workspace = fs::absolute("testdata/declws").string();
  SymbolsAndPackagesResult r = Symbols(testing::TestFrontend(), cache.path(), workspace, ProjectOf(workspace), true);
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  ExpectGolden(Describe(r), "testdata/declws.golden");

  // Load problems name file, line and column; nothing of the broken packages is offered.
  auto problemAt = [&](const std::string& file) -> std::shared_ptr<model::AnalyzeProblem> {
    for (const auto& p : r.problems) {
      auto ap = model::AsAnalyzeProblem(p);
      if (ap != nullptr && ap->File == file) return ap;
    }
    return nullptr;
  };
  auto broken = problemAt("src/acme/broken/broken.go");
  ASSERT_NE(broken, nullptr);
  ASSERT_TRUE(broken->Location.has_value());
  EXPECT_EQ(broken->Location->Line, 5);
  EXPECT_EQ(broken->Location->Column, 1);
  auto typeerr = problemAt("src/acme/typeerr/typeerr.go");
  ASSERT_NE(typeerr, nullptr);
  EXPECT_EQ(typeerr->Location->Line, 6);
  EXPECT_EQ(typeerr->Location->Column, 9);
  for (const char* erroneous : {"src/acme/broken/broken.go", "src/acme/typeerr/typeerr.go"}) {
    ASSERT_EQ(r.files.count(erroneous), 1u) << erroneous;
    EXPECT_TRUE(r.files.at(erroneous)->Symbols.empty()) << erroneous;
  }
  EXPECT_EQ(r.packages.at("acme/typeerr")->Declarations.size(), 0u);
  EXPECT_EQ(SymbolNames(*r.files.at("src/acme/lib/other.go")), " acme/lib/Later//Touch");
}

TEST(GoSymbols, OverlappingPathsGiveEachFileOnce) {
  language::testing::TempDir cache;
  std::string workspace = fs::absolute("testdata/declws").string();
  SymbolsAndPackagesResult r = Symbols(testing::TestFrontend(), cache.path(), workspace,
                                       ProjectOf(workspace, {"src/acme", "src/acme/lib", "src/acme/lib/lib.go"}),
                                       false);
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  std::vector<std::string> paths;
  for (const auto& [path, file] : r.files) paths.push_back(path);
  EXPECT_EQ(paths, (std::vector<std::string>{"src/acme/broken/broken.go", "src/acme/lib/lib.go",
                                             "src/acme/lib/other.go", "src/acme/lib/types.go",
                                             "src/acme/typeerr/typeerr.go"}));
  size_t duplicates = 0;
  for (const auto& p : r.problems) duplicates += errs::ContainsError(p, errs::ErrNameAlreadyDefined) ? 1 : 0;
  EXPECT_EQ(duplicates, 0u);  // initialisers are no targets, so two init functions do not collide
}

// A root file of package lib in folder go-lib, written with CRLF line ends:
// both roads load it under the folder's name, and lines and columns are
// those of the file.
TEST(GoSymbols, CRLFRootPackageFile) {
  language::testing::TempDir cache;
  std::string workspace = fs::weakly_canonical("../ast/testdata/go-lib").string();
  ASSERT_NE(ReadAll(workspace + "/lib.go").find("\r\n"), std::string::npos);
  SymbolsAndPackagesResult r = Symbols(testing::TestFrontend(), cache.path(), workspace, ProjectOf(workspace), true);
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  ASSERT_EQ(r.files.count("lib.go"), 1u);
  EXPECT_EQ(r.files.at("lib.go")->File->File->Package, "go-lib");
  EXPECT_EQ(r.packages.count("go-lib"), 1u);
  auto importPath = PackageOfFile(workspace, workspace + "/lib.go");
  ASSERT_EQ(importPath.err, nullptr);
  EXPECT_EQ(importPath.value, "go-lib");
  for (const auto& p : r.problems) EXPECT_EQ(OriginOf(p), "lib.go") << p->Message();

  SignaturesOnlyResult s = Signatures(testing::TestFrontend(), cache.path(), workspace, ProjectOf(workspace));
  ASSERT_EQ(s.err, nullptr) << s.err->Message();
  EXPECT_TRUE(s.problems.empty());
  ASSERT_EQ(s.files.count("lib.go"), 1u);
  ASSERT_EQ(s.files.at("lib.go")->Symbols.size(), 1u);
  EXPECT_EQ(s.files.at("lib.go")->Symbols[0]->Symbol->Name(), "go-lib/Root");
}

// Embedded fields are named by their type's last name element and listed in
// declaration order for the member search; visibility follows the name.
TEST(GoDeclarations, EmbeddedFieldsAndVisibility) {
  TestWorkspace ws(SourceFiles{
      {"src/example/q/q.go", "package q\n\ntype Remote struct{}\n"},
      {"src/example/p/p.go",
       "package p\n\nimport \"example/q\"\n\ntype Base struct{}\n\n"
       "type Outer struct {\n\tBase\n\t*q.Remote\n\tx, Y int\n}\n\nfunc (o Outer) get() {}\n"}});
  ASSERT_EQ(ws.err, nullptr);
  ASSERT_NE(ws.Function("Outer.get"), nullptr);
  auto outer = std::dynamic_pointer_cast<mast::TypeStruct>(ws.t->Scope->Get("example/p/Outer"));
  ASSERT_NE(outer, nullptr);
  std::vector<std::string> fields;
  for (const auto& d : outer->Declarations) {
    auto v = std::dynamic_pointer_cast<mast::Variable>(d);
    ASSERT_NE(v, nullptr);
    fields.push_back(v->Name + (v->IsPublic() ? "+" : "-"));
  }
  EXPECT_EQ(fields, (std::vector<std::string>{"Base+", "Remote+", "x-", "Y+"}));
  std::vector<std::string> embedded;
  for (const auto& v : ws.t->EmbeddedFields.at(outer)) embedded.push_back(v->Name + " " + v->Type->String());
  EXPECT_EQ(embedded, (std::vector<std::string>{"Base reference(example/p/Base)",
                                                "Remote pointer(reference(example/q/Remote))"}));
  // A lower-case method is package-private and not static.
  const auto& get = ws.Function("Outer.get")->Function;
  EXPECT_TRUE(get->IsPackagePrivate());
  EXPECT_FALSE(get->IsStatic());
  EXPECT_EQ(get->Name, "example/p/Outer//get");
}

TEST(GoSymbols, EmptyWorkspacePathOrNoProject) {
  SymbolsAndPackagesResult none = Symbols(testing::TestFrontend(), "", "", ProjectOf("x"), true);
  EXPECT_EQ(none.err, nullptr);
  EXPECT_TRUE(none.files.empty());
  EXPECT_TRUE(none.problems.empty());
  SymbolsAndPackagesResult noProject = Symbols(testing::TestFrontend(), "", "/tmp", nullptr, true);
  EXPECT_EQ(noProject.err, nullptr);
  EXPECT_TRUE(noProject.files.empty());
}

}  // namespace
}  // namespace quillmark::language::golang::symbol

namespace quillmark::language::golang::symbol {
namespace {

const char* kSkeletonP = R"(package p

func A() int { return 1 }

func B(x uint, n Number) string {
	return "b"
}

type T struct{ n Number }

func (t *T) M(s []byte) {}
)";

// The skeleton road parses without types: types and receivers are named as
// written, and the filters' ranges pick the functions.
TEST(GoSignatures, NamesAsWrittenAndRangeFilters) {
  language::testing::TempDir dir, cache;
  fs::create_directories(dir.path() + "/src/example/p");
  fs::create_directories(dir.path() + "/src/example/q");
  std::ofstream(dir.path() + "/src/example/p/p.go") << kSkeletonP;
  std::ofstream(dir.path() + "/src/example/q/q.go") << "package q\n\nfunc C() {}\n";

  auto project = ProjectOf(dir.path());
  SignaturesOnlyResult all = Signatures(testing::TestFrontend(), cache.path(), dir.path(), project);
  ASSERT_EQ(all.err, nullptr) << all.err->Message();
  EXPECT_TRUE(all.problems.empty());
  ASSERT_EQ(all.files.size(), 2u);
  EXPECT_EQ(SymbolNames(*all.files.at("src/example/p/p.go")), " example/p/A example/p/B T//M");
  EXPECT_EQ(SymbolNames(*all.files.at("src/example/q/q.go")), " example/q/C");
  const auto& b = all.files.at("src/example/p/p.go")->Symbols[1]->Symbol->Function;
  EXPECT_EQ(b->String(),
            "function(<nil>, example/p/B, [variable(x, reference(uint)), variable(n, reference(Number))], "
            "[variable(, reference(string))], <nil>)");
  EXPECT_EQ(b->Body, nullptr);

  // A range on B's first line selects B alone; q.go then has no entry.
  model::ast::location::Range line5{{5, 1}, {5, 1}};
  project->Project->Configuration->Filters = {model::AnalyzeFilter("src/example/p/p.go", "", line5)};
  SignaturesOnlyResult picked = Signatures(testing::TestFrontend(), cache.path(), dir.path(), project);
  ASSERT_EQ(picked.err, nullptr) << picked.err->Message();
  ASSERT_EQ(picked.files.size(), 1u);
  EXPECT_EQ(SymbolNames(*picked.files.at("src/example/p/p.go")), " example/p/B");
}

// A syntax error on the skeleton road ends the load: no files, one problem.
TEST(GoSignatures, SyntaxErrorIsTheOnlyProblem) {
  language::testing::TempDir dir, cache;
  fs::create_directories(dir.path() + "/src/example/p");
  std::ofstream(dir.path() + "/src/example/p/p.go") << "package p\n\nfunc A( {\n";
  SignaturesOnlyResult r = Signatures(testing::TestFrontend(), cache.path(), dir.path(), ProjectOf(dir.path()));
  ASSERT_EQ(r.err, nullptr);
  EXPECT_TRUE(r.files.empty());
  ASSERT_EQ(r.problems.size(), 1u);
}

// Critical problems and errors of a function step taint it; other problems
// are reported only. Every entry gets the function's file as origin.
TEST(GoSymbols, ReportingAndTainting) {
  TestWorkspace ws("src/example/p/p.go", "package p\n\nfunc F() {}\n\nfunc G() {}\n");
  ASSERT_EQ(ws.err, nullptr);
  const functionDeclaration* f = ws.Function("F");
  const functionDeclaration* g = ws.Function("G");
  ASSERT_NE(f, nullptr);
  ASSERT_NE(g, nullptr);
  auto file = ws.t->FileOfDeclaration.at(f->Function);
  auto unreachable = std::make_shared<errs::Problem>(nullptr, "unreachable code", errs::ProblemSeverityCritical);
  auto divide = std::make_shared<errs::Problem>(nullptr, "divide by zero", errs::ProblemSeverityCritical);
  std::vector<ErrorPtr> problems;
  ws.t->reportFunctionProblems(*f, file, {unreachable}, nullptr, problems);
  EXPECT_FALSE(ws.t->IsTaintedNode(f->Function));
  ws.t->reportFunctionProblems(*f, file, {divide}, nullptr, problems);
  EXPECT_TRUE(ws.t->IsTaintedNode(f->Function));
  ws.t->reportFunctionProblems(*g, file, {}, errs::ErrUnknownNodeType, problems);
  EXPECT_TRUE(ws.t->IsTaintedNode(g->Function));
  ASSERT_EQ(problems.size(), 3u);
  for (const auto& p : problems) EXPECT_EQ(OriginOf(p), "src/example/p/p.go");
  // Errors that are no problem records taint the function, not its file.
  EXPECT_FALSE(ws.t->IsTaintedFile(file));
}

}  // namespace
}  // namespace quillmark::language::golang::symbol
