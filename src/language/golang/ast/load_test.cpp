// Workspace loading against the real front-end program and the machine's Go
// installation: fixtures in testdata/loadws (Go-path layout) and
// testdata/go-lib (a root package in a CRLF file); links are made at run time.
#include "language/golang/ast/load.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "executil/executil.h"
#include "language/golang/ast/types.h"
#include "language/temp_dir_test.h"
#include "model/analyze.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::golang::ast {
namespace {

namespace fs = std::filesystem;
namespace errs = model::errors;
using language::testing::TempDir;

// The path is resolved against the working directory, so the tests must run from the folder that
// holds testdata. It has to be absolute because the expected file names below are built from it
// and compared as whole strings.
std::string Fixture(const std::string& name) { return fs::absolute("testdata/" + name).string(); }
Frontend MakeFrontend() { return Frontend(QUILLMARK_GO_FRONTEND); }

// The parent folders are made first because an ofstream does not create them. Binary mode keeps
// "\r\n" as written, which the CRLF cases need. The stream is a temporary, so the text is flushed
// and closed when the statement ends, before the front-end program reads it. An existing file is
// replaced, which lets a test rewrite root.go.
void WriteText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The keys keep the grouping's own iteration order. Callers compare them with lists in byte order,
// so they also check that the grouping is sorted.
std::vector<std::string> Keys(const FileGrouping& g) {
  std::vector<std::string> keys;
  for (const auto& [k, v] : g) keys.push_back(k);
  return keys;
}

// Finds the first AnalyzeProblem whose file name ends in the suffix; errors of other types are
// passed over, and null means no match.
std::shared_ptr<const model::AnalyzeProblem> ProblemIn(const std::vector<base::ErrorPtr>& list,
                                                       const std::string& fileSuffix) {
  for (const auto& e : list) {
    auto p = std::dynamic_pointer_cast<const model::AnalyzeProblem>(e);
    // The length check must come first: with File "a.go" (4 bytes) and the suffix
    // "broken/broken.go" (16), the unsigned 4 - 16 would wrap and compare would throw
    // std::out_of_range.
    if (p != nullptr && p->File.size() >= fileSuffix.size() &&
        p->File.compare(p->File.size() - fileSuffix.size(), fileSuffix.size(), fileSuffix) == 0) {
      return p;
    }
  }
  return nullptr;
}

// Asks the go command for its root. A failed run gives an empty string, which callers must check
// before they build paths from it.
std::string GoRoot() {
  executil::Command c;
  c.Cmd = {"go", "env", "GOROOT"};
  c.Capture = true;
  auto [r, err] = executil::Run(c);
  if (err != nullptr) return "";
  std::string out = r->StdOut;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

TEST(GoTypes, TablesAndScope) {
  const auto& prims = GoPrimitiveTypeToSymbolicType();
  EXPECT_EQ(prims.size(), 16u);
  EXPECT_EQ(prims.at("byte"), model::ast::TypeCharacterUnsigned8);
  EXPECT_EQ(prims.at("uint8"), model::ast::TypeIntegerUnsigned8);
  // In Go byte is an alias of uint8, yet the table keeps the two apart: byte is a character type
  // and uint8 an integer.
  EXPECT_NE(prims.at("byte"), prims.at("uint8"));
  EXPECT_EQ(prims.at("int"), TypeInt);
  EXPECT_EQ(prims.at("uint"), TypeUInt);
  for (const char* absent : {"uintptr", "complex128", "error"}) EXPECT_EQ(prims.count(absent), 0u) << absent;
  EXPECT_EQ(IndexType(), model::ast::TypeInteger64);

  model::ast::Scope scope = NewScope();
  EXPECT_EQ(scope.CurrentScopeLevel(), 2);
  auto [intType, err] = scope.GetType("int");
  // The part after << runs only when the assertion fails, so err->Message() is not called on a
  // null err. The same pattern is used throughout these tests.
  ASSERT_EQ(err, nullptr) << err->Message();
  EXPECT_EQ(intType, DefaultTypeAliases().at("int"));
  EXPECT_EQ(DefaultTypeAliases().at("uint")->Type, model::ast::TypeIntegerUnsigned64);
  // The bottom level holds the aliases; the level above is the caller's.
  EXPECT_EQ(scope.GetLocal("int"), nullptr);
}

// The import path is what follows the last "/src/": "/tmp/x/ws/a/src/b/src/c/" gives "c". With no
// src folder on the way, the path starts with the workspace folder's own name, so "/tmp/x/ws/a/b/"
// gives "ws/a/b".
TEST(GoLoad, PackageOfPath) {
  const std::string ws = "/tmp/x/ws";
  struct Case {
    std::string folder, want;
  } cases[] = {
      {"/tmp/x/ws/", "ws"},
      {"/tmp/x/ws/a/b/", "ws/a/b"},
      {"/tmp/x/ws/src/acme/lib/", "acme/lib"},
      {"/tmp/x/ws/x/src/y/", "y"},
      {"/tmp/x/ws/a/src/b/src/c/", "c"},
  };
  for (const auto& c : cases) EXPECT_EQ(PackageOfPath(ws, c.folder), c.want) << c.folder;
  // A trailing slash on the workspace path must not change the result.
  EXPECT_EQ(PackageOfPath(ws + "/", "/tmp/x/ws/src/acme/"), "acme");
}

TEST(GoLoad, PackageNameAndPackageOfFile) {
  TempDir tmp;
  const std::string ws = tmp.path() + "/go-main";
  struct Case {
    std::string text, want;
  } cases[] = {
      {"package main\n", "main"},
      {"// doc\npackage main\r\n\r\nfunc f() {}\r\n", "main"},
      {"package main // the command\n", "main"},
      {"package main /* c */\n", "main"},
      {"/* x\npackage not */\npackage main\n", "not */"},  // the first line that begins so
  };
  // The cases share one file name, so the file is written again before each look-up. A line ending
  // or a comment after the clause must not become part of the name.
  for (const auto& c : cases) {
    WriteText(ws + "/root.go", c.text);
    auto [name, err] = PackageName(ws, "root.go");
    ASSERT_EQ(err, nullptr) << err->Message();
    EXPECT_EQ(name, c.want) << c.text;
  }
  WriteText(ws + "/root.go", "package main\r\n");
  auto [importPath, err] = PackageOfFile(ws, ws + "/root.go");
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(importPath, "go-main");  // the folder's part after "-" is the package name
  // The folder is still "go-main", but "other" does not match its part after "-", so the package
  // name itself becomes the import path.
  WriteText(ws + "/root.go", "package other\n");
  EXPECT_EQ(PackageOfFile(ws, ws + "/root.go").value, "other");
  // This file does not exist in the temporary folder: below src the answer comes from the path
  // alone, without reading a clause.
  EXPECT_EQ(PackageOfFile(ws, ws + "/src/acme/lib/lib.go").value, "acme/lib");

  WriteText(ws + "/root.go", "// no clause\npackage\tmain\n");
  EXPECT_EQ(PackageName(ws, "root.go").err, errs::ErrNoPackageStatementFound);
  // Unlike the missing clause, whose error is returned as it is, a missing file comes back inside
  // an InternalError, and ContainsError finds the cause within it.
  auto missing = PackageOfFile(ws, ws + "/missing.go");
  ASSERT_NE(missing.err, nullptr);
  EXPECT_NE(base::As<errs::InternalError>(missing.err), nullptr);
  EXPECT_TRUE(errs::ContainsError(missing.err, errs::ErrNoSuchFileOrDirectory));

  // With the "\r" left on the clause, the name would not match the part of "go-lib" after the
  // dash, and the folder's name would not be the result.
  auto [fromFixture, fixtureErr] = PackageOfFile(Fixture("go-lib"), Fixture("go-lib") + "/lib.go");
  ASSERT_EQ(fixtureErr, nullptr);
  EXPECT_EQ(fromFixture, "go-lib");
}

TEST(GoLoad, FileCollection) {
  const std::string ws = Fixture("loadws");
  const std::string lib = ws + "/src/acme/lib";
  // Overlapping paths give each file once, sorted by bytes; ".GO" counts.
  auto [files, err] = filePathsForFilteredPaths({lib, ws, lib + "/lib.go"}, {});
  ASSERT_EQ(err, nullptr) << err->Message();
  // Byte order puts "Extra.GO" before "lib.go", as 'E' is less than 'l', and "lib.go" before
  // "lib_test.go", as '.' is less than '_'. Test files are part of this list; leaving them out is
  // a parser option, not the work of the collection.
  std::vector<std::string> want = {ws + "/main.go", ws + "/src/acme/broken/broken.go", lib + "/Extra.GO",
                                   lib + "/lib.go", lib + "/lib_test.go", ws + "/src/acme/typeerr/typeerr.go"};
  EXPECT_EQ(files, want);

  // Filters see the path relative to the searched path.
  auto [filtered, ferr] = filePathsForFilteredPaths({ws}, {model::AnalyzeFilter("src/acme/lib/*.go", "")});
  ASSERT_EQ(ferr, nullptr);
  // The pattern is matched with regard to case, so "Extra.GO" drops out here although the
  // collection counts it as a Go file.
  EXPECT_EQ(filtered, (std::vector<std::string>{lib + "/lib.go", lib + "/lib_test.go"}));
  // An unclosed "[" is not a valid pattern. It must come back as an error, not as a filter that
  // matches nothing.
  auto [bad, badErr] = filePathsForFilteredPaths({ws}, {model::AnalyzeFilter("[", "")});
  ASSERT_NE(badErr, nullptr);
  EXPECT_NE(base::As<errs::InternalError>(badErr), nullptr);

  // One missing path fails the call even though the other path exists, and the message names the
  // missing one.
  auto [none, missingErr] = filePathsForFilteredPaths({ws, ws + "/nope"}, {});
  ASSERT_NE(missingErr, nullptr);
  EXPECT_TRUE(errs::ContainsError(missingErr, errs::ErrNoSuchFileOrDirectory));
  EXPECT_NE(missingErr->Message().find(ws + "/nope"), std::string::npos);
}

TEST(GoLoad, FileCollectionStaysInsideAndEndsOnLinkCycles) {
  TempDir tmp;
  const std::string ws = tmp.path() + "/ws";
  WriteText(ws + "/src/a/a.go", "package a\n");
  WriteText(tmp.path() + "/outside/o.go", "package o\n");
  // A linked folder that leads out of the workspace: o.go must not appear in the result.
  fs::create_directory_symlink(tmp.path() + "/outside", ws + "/src/out");
  fs::create_directory_symlink(ws + "/src", ws + "/src/a/loop");  // a cycle
  fs::create_symlink(ws + "/src/a/a.go", ws + "/src/b.go");       // a link to a file is a file
  auto [files, err] = filePathsForFilteredPaths({ws}, {});
  ASSERT_EQ(err, nullptr) << err->Message();
  // The linked file is listed under its own path, not under that of its target, so a.go and b.go
  // both appear although they are the same file on disk.
  EXPECT_EQ(files, (std::vector<std::string>{ws + "/src/a/a.go", ws + "/src/b.go"}));
}

// The fixture workspace loaded once with types: it takes about a second.
class LoadWorkspace : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The tests share result_ and must only read it,
  // or their outcome would depend on the order they run in.
  static void SetUpTestSuite() {
    BuildContext context = DefaultBuildContext();
    context.GOPATH = Fixture("loadws");
    result_ = new LoadResult(ParsePathsWithTypes(MakeFrontend(), context, {context.GOPATH}, ParserOptionIgnoreTestFiles));
  }
  // Clearing the pointer after the delete keeps a repeated run of the suite from seeing the freed
  // result.
  static void TearDownTestSuite() {
    delete result_;
    result_ = nullptr;
  }
  static LoadResult* result_;
};
LoadResult* LoadWorkspace::result_ = nullptr;

TEST_F(LoadWorkspace, GroupsPackagesByImportPath) {
  ASSERT_NE(result_->Program, nullptr);
  const std::string ws = Fixture("loadws");
  EXPECT_EQ(Keys(result_->Grouping), (std::vector<std::string>{"acme/broken", "acme/lib", "acme/typeerr", "main"}));
  // The parser option has dropped lib_test.go, which the plain file collection does return.
  EXPECT_EQ(result_->Grouping.at("acme/lib"),
            (std::vector<std::string>{ws + "/src/acme/lib/Extra.GO", ws + "/src/acme/lib/lib.go"}));
  const PackageInfo& main = result_->Program->Packages.at("main");
  EXPECT_TRUE(main.HasInfo());
  EXPECT_EQ(main.Name(), "main");
  EXPECT_TRUE(main.Errors().empty());
  const PackageInfo& lib = result_->Program->Packages.at("acme/lib");
  EXPECT_TRUE(lib.Errors().empty());
  EXPECT_EQ(lib.Files().size(), 2u);
  EXPECT_NE(result_->Program->File(ws + "/main.go"), nullptr);
}

TEST_F(LoadWorkspace, SyntaxAndTypeErrorsAreProblemsOfTheirPackage) {
  const std::string ws = Fixture("loadws");
  // One syntax error and one type error, each reported once. Neither stops the load: the program
  // exists and the other packages are free of errors.
  EXPECT_EQ(result_->Errors.size(), 2u);
  auto syntax = ProblemIn(result_->Errors, "broken/broken.go");
  ASSERT_NE(syntax, nullptr);
  // The two kinds differ in shape: a syntax problem carries the parser's error in Err, while a
  // type problem leaves Err null and puts its words in Text.
  EXPECT_NE(syntax->Err, nullptr);
  EXPECT_EQ(syntax->File, ws + "/src/acme/broken/broken.go");
  EXPECT_EQ(syntax->Severity, errs::ProblemSeverityError);
  EXPECT_EQ(syntax->Category, errs::ProblemCategorySourceCode);
  ASSERT_TRUE(syntax->Location.has_value());
  EXPECT_EQ(syntax->Location->Line, 5);
  EXPECT_EQ(syntax->Location->Column, 1);

  auto type = ProblemIn(result_->Errors, "typeerr/typeerr.go");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->Err, nullptr);
  EXPECT_NE(type->Text.find("\"text\""), std::string::npos) << type->Text;
  ASSERT_TRUE(type->Location.has_value());
  EXPECT_EQ(type->Location->Line, 4);
  EXPECT_EQ(type->Location->Column, 9);
  EXPECT_EQ(type->Message(), "(error) " + type->Text + " at " + ws + "/src/acme/typeerr/typeerr.go:4:9");

  // The errors are also kept on their packages, and both packages stay in the program.
  EXPECT_FALSE(result_->Program->Packages.at("acme/broken").Errors().empty());
  EXPECT_FALSE(result_->Program->Packages.at("acme/typeerr").Errors().empty());
}

TEST_F(LoadWorkspace, SourceAndReadableAST) {
  const std::string ws = Fixture("loadws");
  const SourceFile* file = result_->Program->File(ws + "/src/acme/lib/lib.go");
  ASSERT_NE(file, nullptr);
  auto [text, err] = Source(MakeFrontend(), *file);
  ASSERT_EQ(err, nullptr) << err->Message();
  EXPECT_NE(text.find("func Add(a, b int) int {"), std::string::npos);

  std::string dump = ReadableAST(*file->tree->decls.at(0));
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(dump.rfind("FuncDecl {\n", 0), 0u) << dump;
  EXPECT_NE(dump.find("Name: \"Add\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("Op: \"+\""), std::string::npos) << dump;
  // A second dump of the same node must be identical: each call starts with a fresh Dumper, and
  // the text holds no addresses.
  EXPECT_EQ(dump, ReadableAST(*file->tree->decls.at(0)));
}

TEST(GoLoad, LoadFailuresAndEmptyWorkspaces) {
  Frontend fe = MakeFrontend();
  // A BuildContext made by default has an empty GOPATH. The load then returns a single error and
  // no program.
  LoadResult noPath = ParsePathsWithTypes(fe, BuildContext{}, {"/x"}, ParserOptionIgnoreTestFiles);
  ASSERT_EQ(noPath.Errors.size(), 1u);
  EXPECT_EQ(noPath.Program, nullptr);
  EXPECT_EQ(noPath.Errors[0]->Message().rfind("Internal error: empty GOPATH", 0), 0u);

  TempDir tmp;
  BuildContext context = DefaultBuildContext();
  context.GOPATH = tmp.path();
  WriteText(tmp.path() + "/README", "no Go here\n");
  // The only Go file here is a test file, which the option ignores. Nothing to load is not a
  // failure: Program is null while Errors is empty, so callers can't take a null Program as proof
  // of an error.
  WriteText(tmp.path() + "/a_test.go", "package main\n");
  LoadResult empty = ParsePathsWithTypes(fe, context, {tmp.path()}, ParserOptionIgnoreTestFiles);
  EXPECT_EQ(empty.Program, nullptr);
  EXPECT_TRUE(empty.Errors.empty());
  EXPECT_TRUE(empty.Grouping.empty());

  // A root file without a package clause stops the whole load.
  WriteText(tmp.path() + "/src/ok/ok.go", "package ok\n");
  WriteText(tmp.path() + "/root.go", "// nothing\n");
  LoadResult noClause = ParsePathsWithTypes(fe, context, {tmp.path()}, ParserOptionIgnoreTestFiles);
  EXPECT_EQ(noClause.Program, nullptr);
  ASSERT_EQ(noClause.Errors.size(), 1u);
  auto p = std::dynamic_pointer_cast<const errs::Problem>(noClause.Errors[0]);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->File, tmp.path() + "/root.go");
  EXPECT_EQ(p->Severity, errs::ProblemSeverityError);
  EXPECT_EQ(p->Err, errs::ErrNoPackageStatementFound);
}

TEST(GoLoad, TwoClausesInOneFolderAreOnePackageWithTheMismatch) {
  TempDir tmp;
  WriteText(tmp.path() + "/src/two/a.go", "package a\n");
  WriteText(tmp.path() + "/src/two/b.go", "package b\n");
  BuildContext context = DefaultBuildContext();
  context.GOPATH = tmp.path();
  LoadResult r = ParsePathsWithTypes(MakeFrontend(), context, {tmp.path()}, ParserOptionIgnoreTestFiles);
  ASSERT_NE(r.Program, nullptr);
  // The folder decides the group, so both files land in "two". The mismatch is counted once in the
  // result and once on the package.
  ASSERT_EQ(r.Errors.size(), 1u);
  EXPECT_EQ(r.Program->Packages.at("two").Errors().size(), 1u);
}

TEST(GoLoad, ParseFilesForFilters) {
  Frontend fe = MakeFrontend();
  const std::string ws = Fixture("loadws");
  // The filter keeps the broken package out of the parse, which is why this load succeeds on the
  // same workspace that fails below.
  LoadResult r = ParseFilesForFilters(fe, ws, {model::AnalyzeFilter("src/acme/lib/**", "")}, ParserOptionIgnoreTestFiles);
  ASSERT_TRUE(r.Errors.empty()) << r.Errors[0]->Message();
  ASSERT_NE(r.Program, nullptr);
  EXPECT_EQ(Keys(r.Grouping), std::vector<std::string>{"acme/lib"});
  const PackageInfo& lib = r.Program->Packages.at("acme/lib");
  // This path parses without a type check, so there is no type information, yet the package name
  // is still known.
  EXPECT_FALSE(lib.HasInfo());
  EXPECT_EQ(lib.Name(), "lib");
  EXPECT_EQ(lib.Files().size(), 2u);

  // Over the whole workspace the syntax error ends it, as the parser wrote it.
  LoadResult all = ParseFilesForFilters(fe, ws, {}, ParserOptionIgnoreTestFiles);
  // Unlike ParsePathsWithTypes, which keeps the program and puts the error on its package, one
  // syntax error here leaves no program at all. The message starts with file, line and column
  // instead of the "(error) ... at ..." form of a problem.
  EXPECT_EQ(all.Program, nullptr);
  ASSERT_EQ(all.Errors.size(), 1u);
  EXPECT_EQ(all.Errors[0]->Message().rfind(ws + "/src/acme/broken/broken.go:5:1: ", 0), 0u)
      << all.Errors[0]->Message();
}

TEST(GoLoad, ErrorConversion) {
  LoadError parse{LoadError::Kind::Parse, "expected operand", "/w/a.go", 3, 7, false};
  auto converted = convertGoErrorToProblems(parse);
  ASSERT_EQ(converted.size(), 1u);
  auto p = std::dynamic_pointer_cast<const model::AnalyzeProblem>(converted[0]);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Err->Message(), "expected operand");
  EXPECT_EQ(p->Message(), "(error) expected operand at /w/a.go:3:7");

  // An error of kind Other without a position stays a plain error with its message unchanged; it
  // is not turned into a Problem.
  LoadError other{LoadError::Kind::Other, "open /w/b.go: permission denied", "/w/b.go", 0, 0, false};
  converted = convertGoErrorToProblems(other);
  ASSERT_EQ(converted.size(), 1u);
  EXPECT_EQ(std::dynamic_pointer_cast<const errs::Problem>(converted[0]), nullptr);
  EXPECT_EQ(converted[0]->Message(), "open /w/b.go: permission denied");

  // The phrase may stand anywhere in the message, but it must match in full: the singular
  // "package" below is not ignored. A null error is not ignored either.
  EXPECT_TRUE(ignoreError(base::NewError("x: couldn't load packages due to errors: y")));
  EXPECT_FALSE(ignoreError(base::NewError("couldn't load package")));
  EXPECT_FALSE(ignoreError(nullptr));
}

// The standard library as a workspace: a big, real input for the front end
// and the reader (under the sanitizer build it takes a few seconds).
TEST(GoLoad, StandardPackagesAsWorkspace) {
  std::string goroot = GoRoot();
  ASSERT_FALSE(goroot.empty());
  BuildContext context = DefaultBuildContext();
  // With the Go root as GOPATH, the library folders sit below its src, so "/src/strings" gives the
  // import path "strings".
  context.GOPATH = goroot;
  auto start = std::chrono::steady_clock::now();
  LoadResult r = ParsePathsWithTypes(MakeFrontend(), context,
                                     {goroot + "/src/strings", goroot + "/src/strconv", goroot + "/src/unsafe"},
                                     ParserOptionIgnoreTestFiles);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  std::cout << "strings, strconv and unsafe loaded in " << ms << " ms\n";
  ASSERT_NE(r.Program, nullptr) << (r.Errors.empty() ? "" : r.Errors[0]->Message());
  EXPECT_EQ(Keys(r.Grouping), (std::vector<std::string>{"strconv", "strings", "unsafe"}));
  // Build constraints hold, so strconv's generator (package main, "ignore")
  // and its bootstrap twin stay out and the package checks cleanly; strings,
  // which converts through unsafe.Pointer, checks cleanly only when the group
  // named unsafe leaves the built-in package alone.
  for (const char* name : {"strings", "strconv"}) {
    const PackageInfo& p = r.Program->Packages.at(name);
    EXPECT_TRUE(p.HasInfo()) << name;
    // Reports each error as its own failure, so one run shows them all with their positions.
    for (const LoadError& e : p.Errors()) ADD_FAILURE() << e.file << ":" << e.line << ": " << e.message;
  }
  const PackageInfo& strings = r.Program->Packages.at("strings");

  // Objects read from compiled export data point into the real source file
  // at the start of their line.
  const Object* runeError = nullptr;
  // The object table of strings also holds objects of packages it uses, so the search goes by
  // package path as well as name.
  for (const Object& o : strings.Pkg->objects) {
    if (o.package == "unicode/utf8" && o.name == "RuneError") runeError = &o;
  }
  ASSERT_NE(runeError, nullptr);
  EXPECT_EQ(runeError->file, goroot + "/src/unicode/utf8/utf8.go");
  std::ifstream in(runeError->file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Both bounds are checked before the cast and substr: a negative offset would become a huge
  // index, and substr throws when the start lies past the end.
  ASSERT_GE(runeError->offset, 0);
  ASSERT_LT(static_cast<std::size_t>(runeError->offset), text.size());
  std::string line = text.substr(static_cast<std::size_t>(runeError->offset));
  line = line.substr(0, line.find('\n'));
  // The offset marks the start of the line, not the name, so the name is searched for within the
  // line.
  EXPECT_NE(line.find("RuneError"), std::string::npos) << line;
}

// A constant string built of thousands of "+" (as Go's own time/tzdata):
// its value is written once, and the chain is read without a depth limit.
TEST(GoLoad, LongConstantConcatenation) {
  TempDir tmp;
  constexpr int kLines = 5000;
  std::string src = "package big\n\nconst Data = \"start\" +\n";
  for (int i = 0; i < kLines; ++i) src += "\t\"0123456789abcdef0123456789abcdef\" +\n";
  src += "\t\"end\"\n";
  WriteText(tmp.path() + "/src/big/big.go", src);
  BuildContext context = DefaultBuildContext();
  context.GOPATH = tmp.path();
  LoadResult r = ParsePathsWithTypes(MakeFrontend(), context, {tmp.path()}, ParserOptionIgnoreTestFiles);
  ASSERT_TRUE(r.Errors.empty()) << r.Errors[0]->Message();
  ASSERT_NE(r.Program, nullptr);
  const SourceFile& file = r.Program->Packages.at("big").Files().at(0);
  const auto* spec = As<ValueSpec>(As<GenDecl>(file.tree->decls.at(0).get())->specs.at(0).get());
  // "+" groups from the left, so the top node is the last "+": its right side is "end" and x is
  // the chain of the 5000 operators before it.
  const auto* top = As<BinaryExpr>(spec->values.at(0).get());
  ASSERT_NE(top, nullptr);
  ASSERT_TRUE(top->value.has_value());
  // The value is the joined text without quotes: 5 for "start", 32 * 5000 = 160000 for the lines
  // and 3 for "end", 160008 bytes in total.
  EXPECT_EQ(top->value->text.size(), 5 + 32 * kLines + 3);
  const auto* inner = As<BinaryExpr>(top->x.get());
  ASSERT_NE(inner, nullptr);
  // An inner node is marked constant but has no value, so code that reads the tree must not expect
  // a value on every constant expression. Written at each level, the growing prefixes would add up
  // to about 32 * 5000 * 5000 / 2 bytes, some 400 MB.
  EXPECT_FALSE(inner->value.has_value());
  EXPECT_EQ(inner->mode, Mode::Constant);
}

// The whole standard library as a workspace (about 620 packages; the front
// end alone writes over 1 GB of JSON in about 35 s). Reading that takes more
// than 8 minutes under the sanitizer build, so the test is run by hand with
// --gtest_also_run_disabled_tests, in an optimised build. Test data folders
// hold broken code on purpose; the load must still end whole.
TEST(GoLoad, DISABLED_WholeGoRootAsWorkspace) {
  std::string goroot = GoRoot();
  ASSERT_FALSE(goroot.empty());
  BuildContext context = DefaultBuildContext();
  context.GOPATH = goroot;
  auto start = std::chrono::steady_clock::now();
  LoadResult r = ParsePathsWithTypes(MakeFrontend(), context, {goroot + "/src"}, ParserOptionIgnoreTestFiles);
  auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
  // The counts are printed and not checked, as they depend on the Go installation of the machine.
  std::cout << r.Grouping.size() << " packages, " << r.Errors.size() << " problems in " << s << " s\n";
  ASSERT_NE(r.Program, nullptr) << (r.Errors.empty() ? "" : r.Errors[0]->Message());
  // Errors in other packages must not spill over into one that is sound.
  EXPECT_TRUE(r.Program->Packages.at("strings").Errors().empty());
}

}  // namespace
}  // namespace quillmark::language::golang::ast
