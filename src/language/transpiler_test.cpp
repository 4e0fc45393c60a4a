/*
 * Checks the closing steps of a translation run against program models built by hand, without
 * parsing any source. The fixture writes source text into a temporary workspace, enters files and
 * functions into the run's tables, and hands the resulting file table to the collecting step.
 * Tests taint nodes and fill the tables first, then run the step and look at what is left in the
 * package, the returned files, the problems and the coverage. Files have to be written before
 * collecting, because line lengths and coverable lines depend on their text. The remaining tests
 * call the free helpers directly with small syntax trees, problems, filters and paths.
 */
#include "language/transpiler.h"

#include <fstream>

#include <gtest/gtest.h>

#include "bytesutil/bytesutil.h"
#include "language/cache.h"
#include "language/temp_dir_test.h"
#include "model/ast/json.h"
#include "model/ast/location/coverage.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "model/symbol.h"

namespace quillmark::language {
namespace {

namespace ast = model::ast;
namespace errors = model::errors;

// Takes the list by value so that its pointers can be moved into the node list, with statement
// order kept.
std::shared_ptr<ast::StatementBlock> block(std::vector<ast::StatementPtr> list) {
  auto b = std::make_shared<ast::StatementBlock>();
  for (auto& s : list) b->List.push_back(std::move(s));
  return b;
}

// The body is a block even when no statements are given, so a function made here has an empty body
// rather than a null one.
std::shared_ptr<ast::Function> function(std::string name, std::vector<ast::StatementPtr> body = {}) {
  auto f = std::make_shared<ast::Function>();
  f->Name = std::move(name);
  f->Body = block(std::move(body));
  return f;
}

// Each call builds its own 32-bit integer type node, so two literals do not share a type object.
// The value is kept as text, which is why a folded result is later compared with a string.
std::shared_ptr<ast::Literal> literal(std::string value) {
  auto type = std::make_shared<ast::TypePrimitive>();
  type->Kind = ast::TypePrimitiveKind::Int;
  type->Size = 32;
  auto l = std::make_shared<ast::Literal>();
  l->Type = type;
  l->Value = std::move(value);
  return l;
}

// Text and first argument are fixed, so cases built with this differ in severity alone.
std::shared_ptr<errors::Problem> problemOf(errors::ProblemSeverity severity) {
  return std::make_shared<errors::Problem>(nullptr, "failed", severity);
}

// A project whose workspace holds one source file per name, each with the
// given text, with a Transpiler over it.
struct Fixture {
  // Members are destroyed in reverse order of declaration, so both directories outlive the project
  // and the run state that hold paths into them.
  testing::TempDir workspace;
  testing::TempDir cache;
  std::shared_ptr<model::Project> project = std::make_shared<model::Project>();
  Transpiler t;
  // Keyed by the path relative to the workspace. Adding a path twice replaces the earlier file
  // object here, though tables that already hold the old object keep it.
  std::map<std::string, std::shared_ptr<model::AnalyzeFile>> files;

  Fixture() {
    // The configuration has to be in place before the run state is made, because the offset path
    // is derived from it.
    project->Configuration = std::make_shared<model::ProjectConfiguration>();
    project->Configuration->URL = workspace.path();
    auto made = NewTranspiler(cache.path(), workspace.path(), project, false);
    // A fatal ASSERT cannot stand in a constructor, since it expands to a return statement with a
    // value, so a failure is recorded here and the test goes on.
    EXPECT_EQ(made.err, nullptr);
    t = std::move(made.value);
  }

  std::shared_ptr<model::AnalyzeFile> file(const std::string& path, const std::string& text) {
    // The stream is a temporary, so the text is flushed and the file closed by the end of this
    // statement. No directory is created, so the path must lie directly in the workspace or in a
    // directory that already exists.
    std::ofstream(workspace.path() + "/" + path) << text;
    auto f = std::make_shared<model::AnalyzeFile>();
    f->Project = project;
    f->File = std::make_shared<model::ProjectFile>();
    f->File->Project = project;
    f->File->Path = path;
    f->File->Package = "pkg";
    f->File->Language = "golang";
    files[path] = f;
    return f;
  }

  // Registers f as a top-level function of pkg from file, with its symbol.
  void addFunction(const std::shared_ptr<ast::Package>& pkg, const std::shared_ptr<ast::Function>& f,
                   const std::shared_ptr<model::AnalyzeFile>& file, int64_t fromLine, int64_t toLine,
                   bool topLevel = true) {
    // With topLevel false the function still gets its file and symbol records but is not put into
    // the package. Linking it to its enclosing type is then left to the caller.
    if (topLevel) pkg->Declarations.push_back(f);
    t.FileOfDeclaration[f] = file;
    auto s = std::make_shared<model::AnalyzeSymbol>();
    // Assigns just the file part that the symbol record inherits; the symbol itself is filled in
    // below.
    static_cast<model::AnalyzeFile&>(*s) = *file;
    s->Symbol = std::make_shared<model::Symbol>();
    s->Symbol->File = file->File;
    s->Symbol->Function = f;
    s->Symbol->CoverageStructure = std::make_shared<ast::location::Function>();
    s->Symbol->CoverageStructure->Location = {{fromLine, 1}, {toLine, 1}};
    // The order of these calls becomes the order of the collected symbols.
    t.Symbols.Set(f, s);
  }

  // Builds new entries without symbols on each call, so the collecting step starts from an empty
  // list for each file.
  FilesWithSymbols rawFiles() const {
    FilesWithSymbols raw;
    for (const auto& [path, f] : files) {
      auto entry = std::make_shared<model::AnalyzeFileWithSymbols>();
      entry->File = f;
      raw[path] = entry;
    }
    return raw;
  }
};

TEST(Transpiler, NewTranspilerPaths) {
  testing::TempDir dir;
  auto project = std::make_shared<model::Project>();
  project->Configuration = std::make_shared<model::ProjectConfiguration>();
  // The directory x does not exist, so the path has to be reduced by its text: "/./x/.." cancels
  // out and leaves the directory itself.
  auto plain = NewTranspiler("c", dir.path() + "/./x/..", project, false);
  ASSERT_EQ(plain.err, nullptr);
  EXPECT_EQ(plain.value.DataPath, dir.path() + "/");
  EXPECT_EQ(plain.value.DataOffsetPath, dir.path() + "/");
  EXPECT_EQ(plain.value.FilteredPaths(), std::vector<std::string>{dir.path() + "/"});
  EXPECT_FALSE(plain.value.Scope->KeepsOverloads());

  project->Configuration->PathOffset = "src";
  // "b/../c" comes out as "c" and stays ahead of "a", which shows that paths are cleaned when
  // joined but not sorted.
  project->Configuration->FilteredPaths = {"b/../c", "a"};
  auto offset = NewTranspiler("c", dir.path(), project, true);
  ASSERT_EQ(offset.err, nullptr);
  EXPECT_EQ(offset.value.DataOffsetPath, dir.path() + "/src/");
  EXPECT_EQ(offset.value.FilteredPaths(), (std::vector<std::string>{dir.path() + "/c", dir.path() + "/a"}));
  EXPECT_TRUE(offset.value.Scope->KeepsOverloads());
}

TEST(Transpiler, TaintRules) {
  struct Case {
    std::string name;
    ErrorPtr reason;
    bool fileTainted;
  };
  // The file is tainted when the reason itself is a problem of severity unknown, internal or
  // error. A problem of severity error inside a wrapping error does not count, so wrapping a
  // reason before tainting changes how much is dropped.
  const std::vector<Case> cases = {
      {"unknown severity", problemOf(errors::ProblemSeverityUnknown), true},
      {"internal", problemOf(errors::ProblemSeverityInternal), true},
      {"error", problemOf(errors::ProblemSeverityError), true},
      {"critical", problemOf(errors::ProblemSeverityCritical), false},
      {"warning", problemOf(errors::ProblemSeverityWarning), false},
      {"plain error", base::NewError("plain"), false},
      {"wrapped problem of severity error", base::WrapError("w", problemOf(errors::ProblemSeverityError)), false},
      {"internal error", errors::NewInternalError(errors::ErrMalformedData), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Taints stay in the run state, so each case needs a new one.
    Fixture fx;
    auto file = fx.file("a.go", "");
    auto pkg = std::make_shared<ast::Package>();
    pkg->Path = "pkg";
    auto type = std::make_shared<ast::TypeStruct>();
    type->Name = "pkg.T";
    auto method = function("pkg.T.m");
    type->Declarations.push_back(method);
    auto other = function("pkg.g");
    pkg->Declarations.push_back(type);
    pkg->Declarations.push_back(other);
    fx.t.FileOfDeclaration[type] = file;
    fx.t.FileOfDeclaration[other] = file;

    fx.t.Taint(type, c.reason);
    EXPECT_TRUE(fx.t.IsTaintedNode(type));
    EXPECT_TRUE(fx.t.IsTaintedNode(method));  // members of a composed declaration
    EXPECT_EQ(fx.t.IsTaintedFile(file), c.fileTainted);
    // The second function was not tainted itself; it counts as tainted through its file.
    EXPECT_EQ(fx.t.IsTaintedNode(other), c.fileTainted);

    ast::SymbolTable packages;
  packages["pkg"] = pkg;
    // Stubbing hides the recorded taints without erasing them: nothing is removed while it is set,
    // and the same call drops declarations once it is cleared.
    fx.t.IsStubbing = true;
    fx.t.RemoveTaintedDeclarations(packages);
    EXPECT_EQ(pkg->Declarations.size(), 2U);
    EXPECT_FALSE(fx.t.IsTaintedNode(type));
    fx.t.IsStubbing = false;
    fx.t.RemoveTaintedDeclarations(packages);
    // A tainted file takes both declarations with it; otherwise the struct goes and the function
    // stays.
    EXPECT_EQ(pkg->Declarations.size(), c.fileTainted ? 0U : 1U);
  }
}

TEST(Transpiler, DependenciesAndTypeParameterStack) {
  Transpiler t;
  auto f = function("f");
  auto pkg = std::make_shared<ast::Package>();
  auto g = function("g");
  // The edge to a package is not recorded, so the set compared below holds the function g alone.
  t.AddDependency(f, pkg);
  t.AddDependency(f, g);
  EXPECT_EQ(t.Dependencies[f], NodeSet{g});

  EXPECT_FALSE(t.HasTypeParameters());
  t.PushTypeParameters({});
  EXPECT_TRUE(t.HasTypeParameters());
  t.PopTypeParameters();
  // The single pushed entry is already gone, so this pop meets an empty stack. ADD_FAILURE is
  // reached if it returns normally.
  try {
    t.PopTypeParameters();
    ADD_FAILURE() << "no raise";
  } catch (const base::InternalFailure& e) {
    EXPECT_EQ(base::ErrorText(e.error()), "cannot pop from empty stack");
  }
}

TEST(Transpiler, ProblemsCarryTheFileInFileOrder) {
  Fixture fx;
  auto b = fx.file("b.go", "");
  auto a = fx.file("a.go", "");
  // b.go is entered before a.go on purpose: the problems must still come out by path, with the two
  // of a.go first and the one of b.go at index 2.
  fx.t.Contexts[b] = NewContext(b);
  fx.t.Contexts[a] = NewContext(a);
  auto pb = fx.t.Contexts[b]->AddProblem(base::NewError("in b"));
  fx.t.Contexts[a]->AddProblems({base::NewError("in a 1"), base::NewError("in a 2")});
  auto all = fx.t.Problems();
  ASSERT_EQ(all.size(), 3U);
  // Compares pointers, so the record AddProblem returned has to be the stored one and not an equal
  // copy.
  EXPECT_EQ(all[2], pb);
  auto first = model::AsAnalyzeProblem(all[0]);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Origin.File, a->File);
}

const std::string kSource =
    "package pkg\n"       // 1
    "\n"                  // 2
    "func f() {\n"        // 3
    "\n"                  // 4
    "}\n"                 // 5
    "func g() {\n"        // 6
    "}\n";                // 7

TEST(VerifyAndCollectSymbols, CollectsSavesAndCountsCoverableLines) {
  Fixture fx;
  auto file = fx.file("a.go", kSource);
  auto pkg = std::make_shared<ast::Package>();
  pkg->Path = "pkg";
  auto f = function("pkg.f");
  auto g = function("pkg.g");
  fx.addFunction(pkg, f, file, 3, 5);
  fx.addFunction(pkg, g, file, 6, 7);
  ast::SymbolTable packages;
  packages["pkg"] = pkg;

  // The trailing "/./" checks that the workspace path is cleaned before it is used as the cache
  // name; the lookups below use the plain path.
  auto got = fx.t.VerifyAndCollectSymbols(fx.rawFiles(), fx.workspace.path() + "/./", "golang", packages, true);
  ASSERT_EQ(got.err, nullptr) << base::ErrorText(got.err);
  EXPECT_TRUE(got.problems.empty());
  ASSERT_EQ(got.files.size(), 1U);
  const auto& entry = got.files.at("a.go");
  ASSERT_EQ(entry->Symbols.size(), 2U);
  EXPECT_EQ(entry->Symbols[0]->Symbol->Function->Name, "pkg.f");  // in the order the translator added them
  const auto& symbol = *entry->Symbols[0]->Symbol;
  EXPECT_NE(symbol.Function, f);  // a copy
  ASSERT_NE(symbol.CoverageStructure->Lines, nullptr);
  EXPECT_EQ(*symbol.CoverageStructure->Lines, bytesutil::LineLengths(kSource));
  // One table for the file, shared by its functions.
  EXPECT_EQ(entry->Symbols[1]->Symbol->CoverageStructure->Lines, symbol.CoverageStructure->Lines);
  ASSERT_TRUE(symbol.Packages.has_value());
  // The collected symbol refers to its packages by the cleaned name under which they were saved.
  EXPECT_EQ(symbol.Packages->at("pkg")->Dependencies->at("golang"), std::vector<std::string>{fx.workspace.path()});

  const auto& coverage = file->File->Coverage;
  ASSERT_NE(coverage, nullptr);
  EXPECT_EQ(coverage->Coverable, 4);  // lines 3, 5, 6, 7
  EXPECT_EQ(coverage->Covered, 0);
  // The table has one entry for each range of the whole text, not one for each coverable line, so
  // its size differs in meaning from the count above.
  EXPECT_EQ(coverage->CoverableLines->size(), ast::location::Ranges(kSource).size());

  // The project is in the declaration cache under its cleaned workspace path.
  auto saved = Dependency("", "golang", fx.workspace.path());
  ASSERT_EQ(saved.err, nullptr);
  EXPECT_EQ(saved.value->Packages.at("pkg")->Declarations.size(), 2U);
}

TEST(VerifyAndCollectSymbols, TaintedFilesMethodsAndFailedVerification) {
  Fixture fx;
  auto a = fx.file("a.go", kSource);
  auto b = fx.file("b.go", kSource);
  auto pkg = std::make_shared<ast::Package>();
  pkg->Path = "pkg";
  auto f = function("pkg.f");
  auto g = function("pkg.g");
  fx.addFunction(pkg, f, a, 3, 5);
  fx.addFunction(pkg, g, a, 6, 7);
  fx.t.Taint(f, problemOf(errors::ProblemSeverityError));  // drops all of a.go

  // In b.go: a clean method of a tainted type, and a declaration that fails
  // verification (a static variable without a type).
  auto type = std::make_shared<ast::TypeStruct>();
  type->Name = "pkg.T";
  auto method = function("pkg.T.m");
  pkg->Declarations.push_back(type);
  fx.t.FileOfDeclaration[type] = b;
  fx.addFunction(pkg, method, b, 3, 5, false);
  // The method is not in the type's own declarations, so tainting the type does not mark it. This
  // parent entry is what lets the collecting step leave it out.
  fx.t.Parents[method] = type;
  // Severity critical taints the type but not b.go, so h in the same file can still be collected.
  fx.t.Taint(type, problemOf(errors::ProblemSeverityCritical));
  auto broken = std::make_shared<ast::Variable>();
  broken->Name = "pkg.x";
  broken->Modifier = ast::ModifierStatic;
  pkg->Declarations.push_back(broken);
  fx.t.FileOfDeclaration[broken] = b;
  auto h = function("pkg.h");
  fx.addFunction(pkg, h, b, 6, 7);

  ast::SymbolTable packages;
  packages["pkg"] = pkg;
  auto got = fx.t.VerifyAndCollectSymbols(fx.rawFiles(), fx.workspace.path(), "golang", packages, true);
  ASSERT_EQ(got.err, nullptr) << base::ErrorText(got.err);
  // Dropping tainted declarations adds no problem to the result; the single one comes from the
  // failed verification.
  ASSERT_EQ(got.problems.size(), 1U);
  EXPECT_TRUE(errors::ContainsError(got.problems[0], errors::ErrInvalidAST));
  EXPECT_TRUE(errors::ContainsError(got.problems[0], errors::ErrMissingType));
  // Only b.go's h remains in the package: a.go is tainted, the type too, and
  // the broken variable failed verification.
  ASSERT_EQ(pkg->Declarations.size(), 1U);
  EXPECT_EQ(pkg->Declarations[0], h);

  // A tainted file keeps its entry, with no symbols and a coverage of zero rather than none.
  ASSERT_EQ(got.files.size(), 2U);
  EXPECT_TRUE(got.files.at("a.go")->Symbols.empty());
  EXPECT_EQ(a->File->Coverage->Coverable, 0);
  EXPECT_TRUE(a->File->Coverage->CoverableLines->empty());
  ASSERT_EQ(got.files.at("b.go")->Symbols.size(), 1U);
  EXPECT_EQ(got.files.at("b.go")->Symbols[0]->Symbol->Function->Name, "pkg.h");
  EXPECT_EQ(b->File->Coverage->Coverable, 2);  // lines 6 and 7
}

TEST(VerifyAndCollectSymbols, StubbingKeepsEverythingAndFiltersDropFiles) {
  Fixture fx;
  auto a = fx.file("a.go", kSource);
  auto b = fx.file("b.go", kSource);
  auto pkg = std::make_shared<ast::Package>();
  pkg->Path = "pkg";
  auto f = function("pkg.f");
  auto g = function("pkg.g");
  fx.addFunction(pkg, f, a, 3, 5);
  fx.addFunction(pkg, g, b, 3, 5);
  fx.t.Taint(f, problemOf(errors::ProblemSeverityError));
  // Set after the taint, so f is recorded as tainted and yet is kept and collected.
  fx.t.IsStubbing = true;
  fx.project->Configuration->Filters = {model::AnalyzeFilter("a.go", "")};

  ast::SymbolTable packages;
  packages["pkg"] = pkg;
  auto got = fx.t.VerifyAndCollectSymbols(fx.rawFiles(), fx.workspace.path(), "golang", packages, true);
  ASSERT_EQ(got.err, nullptr) << base::ErrorText(got.err);
  EXPECT_EQ(pkg->Declarations.size(), 2U);
  // The filter removes b.go from the returned files, while its function g stays in the package.
  ASSERT_EQ(got.files.size(), 1U);
  ASSERT_EQ(got.files.at("a.go")->Symbols.size(), 1U);

  // Without collecting, nothing is saved and the files come back as given.
  Fixture other;
  auto c = other.file("c.go", kSource);
  ast::SymbolTable none;
  auto plain = other.t.VerifyAndCollectSymbols(other.rawFiles(), other.workspace.path(), "golang", none, false);
  ASSERT_EQ(plain.err, nullptr);
  EXPECT_EQ(plain.files.size(), 1U);
  // Coverage is set by the collecting part, so it is still null when collecting is off.
  EXPECT_EQ(c->File->Coverage, nullptr);
}

TEST(OptimizeAndVerify, OneUnreachableCodeProblemAfterReturn) {
  ast::Scope scope = ast::NewScope();
  // Two statements follow the return, but one problem is expected for the whole unreachable
  // stretch.
  auto f = function("f", {std::make_shared<ast::StatementReturn>(), literal("1"), literal("2")});
  auto got = OptimizeAndVerify(scope, f);
  ASSERT_EQ(got.err, nullptr) << base::ErrorText(got.err);
  ASSERT_EQ(got.problems.size(), 1U);
  auto p = std::dynamic_pointer_cast<const errors::Problem>(got.problems[0]);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Text, "unreachable code");
  EXPECT_EQ(p->Severity, errors::ProblemSeverityCritical);

  auto clean = OptimizeAndVerify(scope, function("g", {std::make_shared<ast::StatementReturn>()}));
  ASSERT_EQ(clean.err, nullptr);
  EXPECT_TRUE(clean.problems.empty());
  EXPECT_EQ(clean.function, nullptr);  // nothing folded
}

// The initial value 1 + 2 folds to 3 in the returned function. The pointer checks at the end prove
// that the input tree still holds the original sum and the original declaration.
TEST(OptimizeAndVerify, FoldsIntoANewFunctionAndLeavesTheGivenOneAlone) {
  ast::Scope scope = ast::NewScope();
  auto sum = std::make_shared<ast::ExpressionBinary>();
  sum->Operator = ast::ExpressionBinaryOperatorKind::Add;
  sum->X = literal("1");
  sum->Y = literal("2");
  auto declaration = std::make_shared<ast::StatementDeclaration>();
  declaration->Name.push_back("x");
  declaration->Type.push_back(literal("0")->Type);
  declaration->Value.push_back(sum);
  auto f = function("f", {declaration});
  auto got = OptimizeAndVerify(scope, f);
  ASSERT_EQ(got.err, nullptr) << base::ErrorText(got.err);
  EXPECT_TRUE(got.problems.empty());
  ASSERT_NE(got.function, nullptr);
  EXPECT_NE(got.function, f);
  auto folded = std::dynamic_pointer_cast<ast::StatementDeclaration>(got.function->Body->List[0]);
  ASSERT_NE(folded, nullptr);
  EXPECT_EQ(folded->Value[0]->String(), "3");
  EXPECT_EQ(declaration->Value[0], sum);
  EXPECT_EQ(f->Body->List[0], declaration);
}

TEST(ExceptionFromProblem, ReadsTheThrownValue) {
  errors::Problem plain(nullptr, "division by zero", errors::ProblemSeverityCritical);
  // Plain text is an ordinary problem message, so the result is empty and no error is raised.
  auto none = ExceptionFromProblem(plain);
  EXPECT_EQ(none.err, nullptr);
  EXPECT_EQ(none.literal, nullptr);
  EXPECT_EQ(none.type, nullptr);

  auto call = std::make_shared<ast::Call>();
  auto callee = std::make_shared<ast::Identifier>();
  callee->Name = "f";
  call->Function = callee;
  auto callJSON = ast::MarshalJSON(call);
  ASSERT_EQ(callJSON.err, nullptr);
  // The message is valid JSON of a syntax node, but a call is not an address expression, so it
  // fails at the pointer check.
  auto notPointer = ExceptionFromProblem(errors::Problem(nullptr, callJSON.value, errors::ProblemSeverityCritical));
  EXPECT_TRUE(errors::ContainsError(notPointer.err, errors::ErrNotATypePointer));

  auto type = std::make_shared<ast::TypeReference>();
  type->Name = "java.lang.RuntimeException";
  auto composite = std::make_shared<ast::LiteralComposite>();
  composite->Type = type;
  // A thrown value is recorded as a reference to a composite literal, so the reader has to step
  // through the unary node to reach the literal and its type.
  auto address = std::make_shared<ast::ExpressionUnary>();
  address->Operator = ast::ExpressionUnaryOperatorKind::Reference;
  address->X = composite;
  auto json = ast::MarshalJSON(address);
  ASSERT_EQ(json.err, nullptr);
  auto thrown = ExceptionFromProblem(errors::Problem(nullptr, json.value, errors::ProblemSeverityCritical));
  ASSERT_EQ(thrown.err, nullptr) << base::ErrorText(thrown.err);
  ASSERT_NE(thrown.literal, nullptr);
  ASSERT_NE(thrown.type, nullptr);
  EXPECT_EQ(thrown.type->TypeName(), "java.lang.RuntimeException");

  // Reuses the address node with an integer operand: the pointer check now passes and the next
  // one, for a composite literal, fails.
  address->X = literal("1");
  auto notLiteral = ExceptionFromProblem(
      errors::Problem(nullptr, ast::MarshalJSON(address).value, errors::ProblemSeverityCritical));
  EXPECT_TRUE(errors::ContainsError(notLiteral.err, errors::ErrNotALiteral));

  // An opening brace makes the message count as JSON, so a parse failure is reported here instead
  // of the empty result that plain text gives.
  auto broken = ExceptionFromProblem(errors::Problem(nullptr, "{not json", errors::ProblemSeverityCritical));
  EXPECT_NE(broken.err, nullptr);
}

TEST(InConfigurationFilter, FileSymbolAndRange) {
  auto s = std::make_shared<model::AnalyzeSymbol>();
  s->File = std::make_shared<model::ProjectFile>();
  s->File->Path = "a.go";
  s->Symbol = std::make_shared<model::Symbol>();
  s->Symbol->Function = function("pkg.f");
  const ast::location::Range lines3to5{{3, 1}, {5, 1}};
  auto ranged = [](int64_t from, int64_t to) {
    return model::AnalyzeFilter("a.go", "", ast::location::Range{{from, 1}, {to, 1}});
  };
  struct Case {
    std::string name;
    model::AnalyzeFilters filters;
    bool want;
  };
  // Ranges include both ends: 1 to 3 and 5 to 9 each share one line with the function's 3 to 5,
  // while 1 to 2 and 6 to 9 stop one line short. One matching filter is enough, as the last case
  // shows.
  const std::vector<Case> cases = {
      {"no filters", {}, true},
      {"other file", {model::AnalyzeFilter("b.go", "")}, false},
      {"file without range", {model::AnalyzeFilter("a.go", "")}, true},
      {"range ends where the function starts", {ranged(1, 3)}, true},
      {"range starts where the function ends", {ranged(5, 9)}, true},
      {"range before", {ranged(1, 2)}, false},
      {"range after", {ranged(6, 9)}, false},
      {"second filter matches", {ranged(6, 9), ranged(4, 4)}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = InConfigurationFilter(c.filters, *s, lines3to5);
    ASSERT_EQ(got.err, nullptr);
    EXPECT_EQ(got.value, c.want);
  }
}

TEST(DependencyReferenceName, CleansLexically) {
  // The dot and the doubled slash vanish, "b" is cancelled by the ".." after it, and the final
  // slash is cut. Equal directories written differently thus share one cache name.
  EXPECT_EQ(DependencyReferenceName("/w/./a//b/../c/"), "/w/a/c");
  // A path that cancels out completely becomes "." and not an empty name.
  EXPECT_EQ(DependencyReferenceName("a/.."), ".");
}

TEST(RemoveDeclarationAt, MovesLaterElementsDown) {
  ast::NodeList<ast::Declaration> list;
  auto a = function("a"), b = function("b"), c = function("c");
  list.push_back(a);
  list.push_back(b);
  list.push_back(c);
  // The index counts from zero and the list is changed in place, so a caller that removes while
  // walking forward must look at the same index again.
  RemoveDeclarationAt(list, 1);
  ASSERT_EQ(list.size(), 2U);
  EXPECT_EQ(list[0], a);
  EXPECT_EQ(list[1], c);
}

}  // namespace
}  // namespace quillmark::language
