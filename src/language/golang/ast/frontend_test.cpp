// Runs the real front-end program over the fixture workspace in testdata/ws.
#include "language/golang/ast/frontend.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <tuple>

namespace quillmark::language::golang::ast {
namespace {

namespace fs = std::filesystem;

std::string Workspace() { return fs::absolute("testdata/ws").string(); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Frontend MakeFrontend() { return Frontend(QUILLMARK_GO_FRONTEND); }

LoadRequest FixtureRequest(bool types) {
  std::string ws = Workspace();
  LoadRequest r;
  r.gopath = ws;
  r.types = types;
  r.packages = {
      {"main", {ws + "/main.go"}},
      {"acme/lib", {ws + "/src/acme/lib/lib.go"}},
      {"acme/broken", {ws + "/src/acme/broken/broken.go"}},
      {"acme/typeerr", {ws + "/src/acme/typeerr/typeerr.go"}},
      {"acme/rawbytes", {ws + "/src/acme/rawbytes/raw.go"}},
  };
  return r;
}

const FuncDecl& Function(const Package& p, std::string_view name) {
  for (const SourceFile& f : p.syntax) {
    for (const DeclPtr& d : f.tree->decls) {
      if (const auto* fn = As<FuncDecl>(d.get()); fn != nullptr && fn->name->name == name) return *fn;
    }
  }
  throw std::runtime_error("no function " + std::string(name));
}

// The value of the first declaration `var name ...` or `name := ...` found.
const Object& Variable(const Package& p, std::string_view name) {
  for (const Object& o : p.objects) {
    if (o.kind == Object::Kind::Var && o.name == name && o.package == p.path) return o;
  }
  throw std::runtime_error("no variable " + std::string(name));
}

const Stmt& Statement(const FuncDecl& fn, std::size_t i) { return *fn.body->list.at(i); }

// Loaded once: the fixture takes a few hundred milliseconds to load.
class LoadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto start = std::chrono::steady_clock::now();
    auto [pkgs, err] = MakeFrontend().Load(FixtureRequest(true));
    load_ms_ = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(err, nullptr) << err->Message();
    packages_ = new std::vector<std::unique_ptr<Package>>(std::move(pkgs));
  }
  static void TearDownTestSuite() {
    delete packages_;
    packages_ = nullptr;
  }
  const Package& Pkg(std::size_t i) { return *packages_->at(i); }

  static inline std::vector<std::unique_ptr<Package>>* packages_ = nullptr;
  static inline int64_t load_ms_ = 0;
};

TEST_F(LoadTest, EveryGroupIsListedWithItsErrors) {
  ASSERT_EQ(packages_->size(), 5u);
  struct Want {
    const char* path;
    const char* name;
    std::vector<std::tuple<LoadError::Kind, int, int, const char*>> errors;  // kind, line, column, file suffix
  };
  std::vector<Want> wants = {
      {"main", "main", {}},
      {"acme/lib", "lib", {}},
      {"acme/broken", "broken", {{LoadError::Kind::Parse, 5, 1, "broken/broken.go"}}},
      {"acme/typeerr", "typeerr", {{LoadError::Kind::Type, 4, 9, "typeerr/typeerr.go"}}},
      {"acme/rawbytes", "rawbytes", {{LoadError::Kind::Parse, 3, 13, "rawbytes/raw.go"},
                                     {LoadError::Kind::Parse, 3, 14, "rawbytes/raw.go"}}},
  };
  for (std::size_t i = 0; i < wants.size(); ++i) {
    const Package& p = Pkg(i);
    SCOPED_TRACE(p.path);
    EXPECT_EQ(p.path, wants[i].path);
    EXPECT_EQ(p.name, wants[i].name);
    EXPECT_TRUE(p.typed);
    ASSERT_EQ(p.syntax.size(), 1u) << "a package with errors keeps its file";
    ASSERT_EQ(p.errors.size(), wants[i].errors.size());
    for (std::size_t e = 0; e < p.errors.size(); ++e) {
      auto [kind, line, column, suffix] = wants[i].errors[e];
      EXPECT_EQ(p.errors[e].kind, kind);
      EXPECT_EQ(p.errors[e].line, line);
      EXPECT_EQ(p.errors[e].column, column);
      EXPECT_TRUE(p.errors[e].file.ends_with(suffix)) << p.errors[e].file;
      EXPECT_FALSE(p.errors[e].message.empty());
    }
  }
  EXPECT_NE(Pkg(3).errors[0].message.find("cannot use \"text\""), std::string::npos);
}

TEST_F(LoadTest, QualifiedCallIntoTheStandardLibrary) {
  const Package& p = Pkg(0);
  // return strings.HasPrefix(name, lib.Greeting)
  const auto* ret = As<ReturnStmt>(&Statement(Function(p, "greet"), 0));
  ASSERT_NE(ret, nullptr);
  const auto* call = As<CallExpr>(ret->results.at(0).get());
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(p.TypeOf(*call)->name, "bool");
  EXPECT_EQ(call->mode, Mode::Value);
  const auto* fun = As<SelectorExpr>(call->fun.get());
  ASSERT_NE(fun, nullptr);
  EXPECT_FALSE(fun->selection.has_value()) << "a qualified identifier is no selection";
  const Object* pkg = p.ObjectOf(*As<Ident>(fun->x.get()));
  ASSERT_NE(pkg, nullptr);
  EXPECT_EQ(pkg->kind, Object::Kind::PkgName);
  EXPECT_EQ(pkg->imported, "strings");
  const Object* has_prefix = p.ObjectOf(*fun->sel);
  ASSERT_NE(has_prefix, nullptr);
  EXPECT_EQ(has_prefix->kind, Object::Kind::Func);
  EXPECT_EQ(has_prefix->package, "strings");
  const Type* sig = p.TypeOf(has_prefix->type);
  ASSERT_EQ(sig->kind, Type::Kind::Signature);
  ASSERT_EQ(sig->params.size(), 2u);
  EXPECT_EQ(p.TypeOf(p.ObjectOf(sig->params[1])->type)->name, "string");
  ASSERT_EQ(sig->results.size(), 1u);
  EXPECT_EQ(p.TypeOf(p.ObjectOf(sig->results[0])->type)->name, "bool");
  // lib.Greeting is a constant of the workspace library whose bytes are not UTF-8.
  const auto* greeting = As<SelectorExpr>(call->args.at(1).get());
  ASSERT_NE(greeting, nullptr);
  ASSERT_TRUE(greeting->value.has_value());
  EXPECT_EQ(greeting->value->kind, Constant::Kind::String);
  EXPECT_EQ(greeting->value->text, std::string("hi\xff\xfe"));
  EXPECT_EQ(p.ObjectOf(*greeting->sel)->package, "acme/lib");
}

TEST_F(LoadTest, TypesKeepTheirExactNames) {
  const Package& p = Pkg(0);
  std::map<std::string, std::string> want = {{"b", "byte"}, {"u", "uint8"}, {"total", "int"}};
  for (const auto& [var, type] : want) {
    const Type* t = p.TypeOf(Variable(p, var).type);
    ASSERT_NE(t, nullptr) << var;
    EXPECT_EQ(t->kind, Type::Kind::Basic) << var;
    EXPECT_EQ(t->name, type) << var;
  }
  // s := &lib.Stack{}: a pointer to the named type of the library.
  const Type* s = p.TypeOf(Variable(p, "s").type);
  ASSERT_EQ(s->kind, Type::Kind::Pointer);
  const Type* stack = p.TypeOf(s->elem);
  ASSERT_EQ(stack->kind, Type::Kind::Named);
  EXPECT_EQ(stack->name, "Stack");
  EXPECT_EQ(stack->package, "acme/lib");
  ASSERT_EQ(stack->methods.size(), 1u);
  EXPECT_EQ(p.ObjectOf(stack->methods[0])->name, "Push");
  const Type* fields = p.Underlying(s->elem);
  ASSERT_EQ(fields->kind, Type::Kind::Struct);
  ASSERT_EQ(fields->fields.size(), 2u);
  EXPECT_EQ(p.ObjectOf(fields->fields[0])->name, "Items");
  EXPECT_FALSE(p.ObjectOf(fields->fields[0])->embedded);
  EXPECT_TRUE(p.ObjectOf(fields->fields[1])->embedded);
  EXPECT_EQ(p.TypeOf(p.ObjectOf(fields->fields[1])->type)->name, "Label");
  // m := map[string][]int{...}
  const Type* m = p.TypeOf(Variable(p, "m").type);
  ASSERT_EQ(m->kind, Type::Kind::Map);
  EXPECT_EQ(p.TypeOf(m->key)->name, "string");
  ASSERT_EQ(p.TypeOf(m->elem)->kind, Type::Kind::Slice);
  EXPECT_EQ(p.TypeOf(p.TypeOf(m->elem)->elem)->name, "int");
}

TEST_F(LoadTest, DeclaredTypesOfTheLibrary) {
  const Package& lib = Pkg(1);
  auto type_of = [&](std::string_view name) -> const Type* {
    for (const Object& o : lib.objects) {
      if (o.name == name && o.package == "acme/lib") return lib.TypeOf(o.type);
    }
    return nullptr;
  };
  const Type* chan = type_of("Chan");
  ASSERT_NE(chan, nullptr);
  EXPECT_EQ(chan->kind, Type::Kind::Chan);
  EXPECT_EQ(chan->dir, "send");
  const Type* arr = type_of("Arr");
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(arr->kind, Type::Kind::Array);
  EXPECT_EQ(arr->length, 4);
  EXPECT_EQ(lib.TypeOf(arr->elem)->name, "uint16");
  const Type* fn = type_of("Fn");
  ASSERT_NE(fn, nullptr);
  ASSERT_EQ(fn->kind, Type::Kind::Signature);
  EXPECT_EQ(fn->params.size(), 2u);
  ASSERT_EQ(fn->results.size(), 2u);
  const Type* err = lib.TypeOf(lib.ObjectOf(fn->results[1])->type);
  EXPECT_EQ(err->kind, Type::Kind::Named);
  EXPECT_EQ(err->name, "error");
  EXPECT_EQ(err->package, "") << "error belongs to no package";
  EXPECT_EQ(lib.Underlying(lib.ObjectOf(fn->results[1])->type)->kind, Type::Kind::Interface);
  const Type* sum = type_of("Sum");
  ASSERT_NE(sum, nullptr);
  EXPECT_TRUE(sum->variadic);
  EXPECT_EQ(lib.TypeOf(lib.ObjectOf(sum->params.at(0))->type)->kind, Type::Kind::Slice);
  const Type* map_fn = type_of("Map");
  ASSERT_NE(map_fn, nullptr);
  ASSERT_EQ(map_fn->type_params.size(), 1u);
  EXPECT_EQ(lib.TypeOf(map_fn->type_params[0])->kind, Type::Kind::TypeParam);
  EXPECT_EQ(lib.TypeOf(map_fn->type_params[0])->name, "T");
}

TEST_F(LoadTest, SelectionsAndInstances) {
  const Package& p = Pkg(0);
  const FuncDecl& run = Function(p, "run");
  // s.Push(3)
  const auto* push = As<CallExpr>(As<ExprStmt>(&Statement(run, 1))->x.get());
  ASSERT_NE(push, nullptr);
  EXPECT_EQ(push->mode, Mode::NoValue);
  const auto* push_sel = As<SelectorExpr>(push->fun.get());
  ASSERT_TRUE(push_sel->selection.has_value());
  EXPECT_EQ(push_sel->selection->kind, Selection::Kind::Method);
  EXPECT_EQ(p.ObjectOf(push_sel->selection->object)->name, "Push");
  EXPECT_EQ(p.TypeOf(push_sel->selection->recv)->kind, Type::Kind::Pointer);
  // return total + len(m) + len(s.Items) + lib.Map([]int{1}, ...)[0]
  const auto* ret = As<ReturnStmt>(&Statement(run, 7));
  ASSERT_NE(ret, nullptr);
  const auto* sum = As<BinaryExpr>(ret->results.at(0).get());
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(sum->op, "+");
  const auto* index = As<IndexExpr>(sum->y.get());
  ASSERT_NE(index, nullptr);
  const auto* map_call = As<CallExpr>(index->x.get());
  const auto* map_ident = As<Ident>(As<SelectorExpr>(map_call->fun.get())->sel.get());
  ASSERT_TRUE(map_ident->instance.has_value());
  ASSERT_EQ(map_ident->instance->type_args.size(), 1u);
  EXPECT_EQ(p.TypeOf(map_ident->instance->type_args[0])->name, "int");
  const auto* items = As<SelectorExpr>(As<CallExpr>(As<BinaryExpr>(sum->x.get())->y.get())->args.at(0).get());
  ASSERT_NE(items, nullptr);
  ASSERT_TRUE(items->selection.has_value());
  EXPECT_EQ(items->selection->kind, Selection::Kind::Field);
  EXPECT_EQ(items->selection->index, std::vector<int>{0});
  EXPECT_TRUE(items->selection->indirect);
  // Positions are byte offsets in the file; lines and columns count from 1.
  const SourceFile& file = p.syntax[0];
  std::string text = ReadAll(file.name);
  EXPECT_EQ(text.substr(static_cast<std::size_t>(map_call->pos), 7), "lib.Map");
  LineColumn lc = file.Position(map_call->pos);
  EXPECT_EQ(lc.line, 21);
  EXPECT_EQ(lc.column, static_cast<int>(text.substr(0, static_cast<std::size_t>(map_call->pos)).size() -
                                        text.rfind('\n', static_cast<std::size_t>(map_call->pos))));
}

TEST_F(LoadTest, LiteralBytesSurviveExactly) {
  // The file holds raw bytes 0xff 0xfe in a string literal: a parse error, but
  // the literal's text arrives unchanged.
  const Package& p = Pkg(4);
  const auto* decl = As<GenDecl>(p.syntax[0].tree->decls.at(0).get());
  const auto* spec = As<ValueSpec>(decl->specs.at(0).get());
  const auto* lit = As<BasicLit>(spec->values.at(0).get());
  ASSERT_NE(lit, nullptr);
  EXPECT_EQ(lit->token, "STRING");
  EXPECT_EQ(lit->literal, std::string("\"a\xff\xfe" "b\""));
}

TEST_F(LoadTest, LoadingAPackageThatImportsTheStandardLibraryIsFast) {
  // main imports acme/lib and strings (with its own imports, checked from source).
  std::string ws = Workspace();
  LoadRequest r;
  r.gopath = ws;
  r.packages = {{"main", {ws + "/main.go"}}};
  auto start = std::chrono::steady_clock::now();
  auto [pkgs, err] = MakeFrontend().Load(r);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(err, nullptr) << err->Message();
  ASSERT_EQ(pkgs.size(), 1u);
  EXPECT_TRUE(pkgs[0]->errors.empty());
  RecordProperty("load_ms", std::to_string(ms));
  RecordProperty("fixture_load_ms", std::to_string(load_ms_));
  std::cout << "load of main with acme/lib and strings: " << ms << " ms; whole fixture: " << load_ms_ << " ms\n";
  // Typically a few hundred milliseconds; the bound leaves room for loaded CI machines.
  EXPECT_LT(ms, 5000);
}

TEST(Load, ParseOnlyHasNoTypesButKeepsErrors) {
  auto [pkgs, err] = MakeFrontend().Load(FixtureRequest(false));
  ASSERT_EQ(err, nullptr) << err->Message();
  ASSERT_EQ(pkgs.size(), 5u);
  for (const auto& p : pkgs) {
    EXPECT_FALSE(p->typed);
    EXPECT_TRUE(p->types.empty());
    EXPECT_TRUE(p->objects.empty());
    ASSERT_EQ(p->syntax.size(), 1u);
  }
  EXPECT_EQ(pkgs[0]->name, "main");
  EXPECT_EQ(pkgs[2]->errors.size(), 1u) << "syntax errors are still reported";
  EXPECT_TRUE(pkgs[3]->errors.empty()) << "no type check, no type error";
  const auto* ident = As<Ident>(As<FuncDecl>(pkgs[0]->syntax[0].tree->decls.at(1).get())->name.get());
  EXPECT_EQ(ident->object, NoId);
}

TEST(Load, FailuresOfTheLoadItself) {
  std::string ws = Workspace();
  {
    LoadRequest r;  // no GOPATH
    r.packages = {{"main", {ws + "/main.go"}}};
    auto [pkgs, err] = MakeFrontend().Load(r);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->Message(), "empty GOPATH");
  }
  {
    // A missing file is an error of its package, not of the load.
    LoadRequest r;
    r.gopath = ws;
    r.packages = {{"gone", {ws + "/src/gone/gone.go"}}, {"acme/lib", {ws + "/src/acme/lib/lib.go"}}};
    auto [pkgs, err] = MakeFrontend().Load(r);
    ASSERT_EQ(err, nullptr) << err->Message();
    ASSERT_EQ(pkgs.size(), 2u);
    EXPECT_TRUE(pkgs[0]->syntax.empty());
    ASSERT_FALSE(pkgs[0]->errors.empty());
    EXPECT_EQ(pkgs[0]->errors[0].kind, LoadError::Kind::Other);
    EXPECT_TRUE(pkgs[1]->errors.empty());
  }
  {
    Frontend missing("/nonexistent/quillmark-go");
    auto [pkgs, err] = missing.Load(FixtureRequest(true));
    EXPECT_NE(err, nullptr);
  }
}

TEST(Load, ImportsOfUnknownPackagesAndCgoAreTypeErrorsOrAccepted) {
  fs::path dir = fs::temp_directory_path() / ("qm-gofront-" + std::to_string(::getpid()));
  fs::create_directories(dir / "src" / "x");
  std::ofstream(dir / "src" / "x" / "x.go") << "package x\n\nimport \"C\"\nimport \"no/such/pkg\"\n\n"
                                               "var V = C.int(1)\nvar W = pkg.Thing\n";
  LoadRequest r;
  r.gopath = dir.string();
  r.packages = {{"x", {(dir / "src" / "x" / "x.go").string()}}};
  auto [pkgs, err] = MakeFrontend().Load(r);
  fs::remove_all(dir);
  ASSERT_EQ(err, nullptr) << err->Message();
  ASSERT_EQ(pkgs.size(), 1u);
  ASSERT_FALSE(pkgs[0]->errors.empty());
  for (const LoadError& e : pkgs[0]->errors) {
    EXPECT_EQ(e.kind, LoadError::Kind::Type);
    EXPECT_EQ(e.message.find("\"C\""), std::string::npos) << "cgo is accepted: " << e.message;
  }
  EXPECT_NE(pkgs[0]->errors[0].message.find("no/such/pkg"), std::string::npos) << pkgs[0]->errors[0].message;
}

TEST(Load, WithoutAGoInstallationOnlyStandardImportsFail) {
  std::string ws = Workspace();
  LoadRequest r;
  r.goroot = "/nonexistent/go";
  r.gopath = ws;
  r.packages = {{"main", {ws + "/main.go"}}, {"acme/lib", {ws + "/src/acme/lib/lib.go"}}};
  auto [pkgs, err] = MakeFrontend().Load(r);
  ASSERT_EQ(err, nullptr) << err->Message();
  ASSERT_EQ(pkgs.size(), 2u);
  ASSERT_FALSE(pkgs[0]->errors.empty());
  EXPECT_EQ(pkgs[0]->errors[0].kind, LoadError::Kind::Type);
  EXPECT_NE(pkgs[0]->errors[0].message.find("strings"), std::string::npos) << pkgs[0]->errors[0].message;
  EXPECT_TRUE(pkgs[1]->errors.empty()) << "a package without imports still loads";
}

TEST(Format, KeepsCommentsAndBlankLines) {
  auto [out, err] = MakeFrontend().Format(ReadAll("testdata/edit/existing_test.go"));
  ASSERT_EQ(err, nullptr) << err->Message();
  EXPECT_EQ(out, ReadAll("testdata/edit/existing_test.go.format.golden"));
}

TEST(Format, ReportsTheFormattersError) {
  auto [out, err] = MakeFrontend().Format("package p\n\nfunc {\n");
  ASSERT_NE(err, nullptr);
  EXPECT_NE(err->Message().find("3:6: expected"), std::string::npos) << err->Message();
}

TEST(Format, InvalidUTF8InALiteralIsRefusedNotAltered) {
  // Go source must be UTF-8; raw bytes are the formatter's error, never replaced.
  auto [out, err] = MakeFrontend().Format("package p\n\nvar s = \"\xff\"\n");
  ASSERT_NE(err, nullptr);
  EXPECT_NE(err->Message().find("illegal UTF-8"), std::string::npos) << err->Message();
  // Escapes stay exactly as written.
  auto [escaped, err2] = MakeFrontend().Format("package p\nvar s = \"\\xff\\xfe\"\n");
  ASSERT_EQ(err2, nullptr) << err2->Message();
  EXPECT_EQ(escaped, "package p\n\nvar s = \"\\xff\\xfe\"\n");
}

TEST(Edit, SplicesAdditionsKeepingCommentsAndLayout) {
  EditRequest r;
  r.source = ReadAll("testdata/edit/existing_test.go");
  r.imports = {"github.com/stretchr/testify/assert", "testing"};
  r.decls = {"func TestAdd(t *testing.T) {\nassert.Equal(t, 3, Add(1, 2))\n}"};
  r.stmts = {{"TestOld", "\nvalidate(2)"}, {"TestOld", "validate(3)"}};
  auto [result, err] = MakeFrontend().Edit(r);
  ASSERT_EQ(err, nullptr) << err->Message();
  EXPECT_EQ(result.source, ReadAll("testdata/edit/existing_test.go.edit.golden"));
  // The tree's offsets are those of the returned text.
  const File& f = *result.file.tree;
  const std::string& s = result.source;
  EXPECT_EQ(s.compare(static_cast<std::size_t>(f.package), 12, "package calc"), 0);
  const auto* imports = As<GenDecl>(f.decls.at(0).get());
  ASSERT_NE(imports, nullptr);
  EXPECT_EQ(imports->tok, "import");
  EXPECT_EQ(s[static_cast<std::size_t>(imports->lparen)], '(');
  EXPECT_EQ(imports->specs.size(), 2u);
  const auto* old = As<FuncDecl>(f.decls.at(1).get());
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(s[static_cast<std::size_t>(old->body->lbrace)], '{');
  EXPECT_EQ(s[static_cast<std::size_t>(old->body->rbrace)], '}');
  const Stmt& last = *old->body->list.back();
  EXPECT_EQ(s.substr(static_cast<std::size_t>(last.pos), static_cast<std::size_t>(last.end - last.pos)), "validate(3)");
  EXPECT_EQ(As<FuncDecl>(f.decls.back().get())->name->name, "TestAdd");
  EXPECT_EQ(f.comments.size(), 6u);
}

TEST(Edit, ImportPlacement) {
  struct Case {
    const char* name;
    std::string source;
    std::vector<std::string> imports;
    std::string want;
  };
  std::vector<Case> cases = {
      {"no import declaration: a parenthesised one after the package clause",
       "package p // the package\n\n// F does nothing.\nfunc F() {}\n", {"testing"},
       "package p // the package\n\nimport (\n\t\"testing\"\n)\n\n// F does nothing.\nfunc F() {}\n"},
      {"two declarations: added to the last one",
       "package p\n\nimport \"fmt\"\n\nimport (\n\t\"os\"\n)\n\nvar _ = fmt.Sprint\nvar _ = os.Args\n", {"testing"},
       "package p\n\nimport \"fmt\"\n\nimport (\n\t\"os\"\n\t\"testing\"\n)\n\nvar _ = fmt.Sprint\nvar _ = os.Args\n"},
      {"one unparenthesised declaration becomes a group; its comments stay in place",
       "package p\n\nimport \"fmt\" // printing\n\nvar _ = fmt.Sprint\n", {"testing"},
       "package p\n\nimport (\n\t\"fmt\" // printing\n\t\"testing\"\n)\n\nvar _ = fmt.Sprint\n"},
      {"already imported under a name, blank or dot",
       "package p\n\nimport (\n\tf \"fmt\"\n\t_ \"os\"\n\t. \"testing\"\n)\n", {"fmt", "os", "testing"},
       "package p\n\nimport (\n\tf \"fmt\"\n\t_ \"os\"\n\t. \"testing\"\n)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditRequest r;
    r.source = c.source;
    r.imports = c.imports;
    auto [result, err] = MakeFrontend().Edit(r);
    ASSERT_EQ(err, nullptr) << err->Message();
    EXPECT_EQ(result.source, c.want);
  }
}

TEST(Edit, NamedImports) {
  // Two packages named util in one file: the second is imported under a name;
  // a path the file already imports keeps its spec.
  EditRequest r;
  r.source = "package p\n\nimport \"a/util\"\n";
  r.imports = {"a/util", "b/util", "c/lib"};
  r.import_names = {{"a/util", "util2"}, {"b/util", "util2"}};
  auto [result, err] = MakeFrontend().Edit(r);
  ASSERT_EQ(err, nullptr) << err->Message();
  EXPECT_EQ(result.source, "package p\n\nimport (\n\t\"a/util\"\n\tutil2 \"b/util\"\n\t\"c/lib\"\n)\n");
  // A name is spliced in as text: only an identifier is taken.
  r.import_names = {{"b/util", "x \"os\"; func init() {}; var _"}};
  auto [bad, bad_err] = MakeFrontend().Edit(r);
  ASSERT_NE(bad_err, nullptr);
  EXPECT_NE(bad_err->Message().find("is no identifier"), std::string::npos) << bad_err->Message();
}

TEST(Edit, Failures) {
  EditRequest r;
  r.source = "package p\n\nfunc F() {}\n";
  r.stmts = {{"G", "x := 1"}};
  auto [result, err] = MakeFrontend().Edit(r);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Message(), "function G not found");

  r.stmts = {{"F", "x := "}};
  auto [result2, err2] = MakeFrontend().Edit(r);
  ASSERT_NE(err2, nullptr) << "a statement that does not parse is the formatter's error";

  r.stmts = {{"F", "_ = 1"}};
  auto [result3, err3] = MakeFrontend().Edit(r);
  ASSERT_EQ(err3, nullptr) << err3->Message();
  EXPECT_EQ(result3.source, "package p\n\nfunc F() {\n\t_ = 1\n}\n") << "a one-line body gets its own lines";
}

// The merge of a new rendering into a generated file: tests of replaced
// functions go with the imports only they used, tests of kept functions and
// the user-invisible layout stay, a cut-short run with fewer tests loses.
TEST(Merge, ReplacesKeepsAndPrunesImports) {
  const std::string existing =
      "// Code generated by quillmark. DO NOT EDIT.\n\npackage p\n\nimport (\n\t\"math\"\n\t\"testing\"\n\n"
      "\t\"github.com/stretchr/testify/assert\"\n)\n\n"
      "func TestQuillmarkMax1(t *testing.T) {\n\tassert.Equal(t, math.MaxInt64, Max(math.MaxInt64, 1))\n}\n\n"
      "func TestQuillmarkMin2(t *testing.T) {\n\tassert.Equal(t, 1, Min(1, 2))\n}\n\n"
      "func TestQuillmarkMid3(t *testing.T) {\n\tassert.Equal(t, 2, Mid(1, 2, 3))\n}\n\n"
      "func TestQuillmarkMid4(t *testing.T) {\n\tassert.Equal(t, 3, Mid(3, 3, 3))\n}\n\n"
      "func TestQuillmarkGone5(t *testing.T) {\n\tassert.Equal(t, 0, 0)\n}\n";
  const std::string fresh =
      "package p\n\nimport (\n\t\"github.com/stretchr/testify/assert\"\n\t\"testing\"\n)\n\n"
      "func TestQuillmarkMax1(t *testing.T) {\n\tassert.Equal(t, 2, Max(1, 2))\n}\n\n"
      "func TestQuillmarkMid2(t *testing.T) {\n\tassert.Equal(t, 2, Mid(2, 2, 2))\n}\n";
  MergeRequest r;
  r.existing = existing;
  r.fresh = fresh;
  r.owners = {{"TestQuillmarkMax", "TestMax", "replace"},
              {"TestQuillmarkMin", "TestMin", "keep"},
              {"TestQuillmarkMid", "TestMid", "more"}};
  auto [merged, err] = MakeFrontend().Merge(r);
  ASSERT_EQ(err, nullptr) << err->Message();
  EXPECT_EQ(merged.source,
            "// Code generated by quillmark. DO NOT EDIT.\n\npackage p\n\nimport (\n\t\"testing\"\n\n"
            "\t\"github.com/stretchr/testify/assert\"\n)\n\n"
            "func TestQuillmarkMin2(t *testing.T) {\n\tassert.Equal(t, 1, Min(1, 2))\n}\n\n"
            "func TestQuillmarkMid3(t *testing.T) {\n\tassert.Equal(t, 2, Mid(1, 2, 3))\n}\n\n"
            "func TestQuillmarkMid4(t *testing.T) {\n\tassert.Equal(t, 3, Mid(3, 3, 3))\n}\n\n"
            "func TestQuillmarkMax1(t *testing.T) {\n\tassert.Equal(t, 2, Max(1, 2))\n}\n");
  EXPECT_EQ(merged.replaced, 2);  // Max1 and the unowned Gone5
  EXPECT_EQ(merged.kept, 3);
  EXPECT_EQ(merged.dropped, 1);  // the one new Mid test against two earlier ones

  // Kept when unowned tests are to stay; an unparsable file is an error.
  r.keep_unowned = true;
  auto [keeping, err2] = MakeFrontend().Merge(r);
  ASSERT_EQ(err2, nullptr) << err2->Message();
  EXPECT_NE(keeping.source.find("TestQuillmarkGone5"), std::string::npos);
  r.existing = "package p\nfunc {";
  EXPECT_NE(MakeFrontend().Merge(r).err, nullptr);
}

}  // namespace
}  // namespace quillmark::language::golang::ast
