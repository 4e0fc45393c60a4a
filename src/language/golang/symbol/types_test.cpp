// Go type expressions and type-checker types as model types, on a real
// type-checked package.
#include <gtest/gtest.h>

#include <iostream>

#include "language/golang/symbol/test_workspace.h"
#include "language/golang/symbol/transpiler.h"
#include "model/ast/kinds.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/symbol.h"

namespace quillmark::language::golang::symbol {
namespace {

namespace errs = model::errors;
using testing::SourceFiles;
using testing::TestWorkspace;

// The tests tie their expectations to this signature. The first one pairs the parameters with its
// cases by position, and the second finds them by name. Each parameter has its own name and type,
// so the syntax tree holds one field for each of the 19 names. Writing two names before one type
// would merge two fields and shift every later case.
const char* kTypesSource = R"(package p

import "example/q"

const N = 3

type T struct{}

func F(a []byte, b []uint8, c [3]int, d map[string][]int, e *T, f error, g q.R, h int, i func(x int) string,
	j [0]int, k struct{}, l chan int, m complex128, n uintptr, o interface{}, p [N]int, r (int), s uint,
	t ...string) {
}

func G[U any](x U, y []U) {}
)";

// One expectation. A non-null error decides that the translation must fail, and text is then left
// empty. Only the test on type expressions reads needsLiterals; the type-checker test ignores it.
struct TypeCase {
  std::string text;    // the model type's String(), when it translates
  ErrorPtr error;      // else the error it contains
  bool needsLiterals;  // the length goes through the expression translation
};

// Whether the expression translation handles integer literals yet.
bool LiteralsTranslate(transpiler& t, const goast::ArrayType& array) {
  // Only ErrUnknownNodeType counts as not handled yet. A length that fails with another error
  // still returns true, so its case runs and is compared instead of being skipped.
  auto length = t.handleExpression(array.len.get());
  return length.ok() || !errs::ContainsError(length.err, errs::ErrUnknownNodeType);
}

// Translates the types as they are written in the source. byte and uint8 are one type in Go, yet a
// and b must stay apart here: the first gives a char primitive, the second an int primitive.
TEST(GoTypes, TypeExpressionsOfParameters) {
  TestWorkspace ws(SourceFiles{{"src/example/q/q.go", "package q\n\ntype R struct{}\n"},
                               {"src/example/p/p.go", kTypesSource}});
  ASSERT_EQ(ws.err, nullptr);
  const goast::FuncDecl* f = ws.GoFunction("F");
  ASSERT_NE(f, nullptr);
  const std::vector<TypeCase> cases = {
      {"array(primitive(char, 8, true), primitive(int, 64, false), 0)", nullptr, false},
      {"array(primitive(int, 8, true), primitive(int, 64, false), 0)", nullptr, false},
      {"array(reference(int), primitive(int, 64, false), 3)", nullptr, true},
      {"map(primitive(string, 22, false), array(reference(int), primitive(int, 64, false), 0))", nullptr, false},
      {"pointer(reference(example/p/T))", nullptr, false},
      {"", errs::ErrUnsupportedType, false},
      {"reference(example/q/R)", nullptr, false},
      {"reference(int)", nullptr, false},
      {"function(<nil>, , [variable(x, reference(int))], [variable(, primitive(string, 22, false))], <nil>)", nullptr, false},
      {"", errs::ErrUnsupportedTypeArray, true},
      {"", errs::ErrUnknownType, false},
      {"", errs::ErrUnknownType, false},
      {"", errs::ErrUnsupportedType, false},
      {"", errs::ErrUnsupportedType, false},
      {"", errs::ErrUnknownType, false},
      {"", errs::ErrUnsupportedTypeArray, true},
      {"", errs::ErrUnknownType, false},
      {"reference(uint)", nullptr, false},
      {"variadic(array(primitive(string, 22, false), primitive(int, 64, false), 0))", nullptr, false},
  };
  const auto& params = f->type_expr->params->list;
  // The loop below indexes cases with the parameter's position, so both lists must have the same
  // length before it starts.
  ASSERT_EQ(params.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const goast::Expr* expr = params[i]->type.get();
    const std::string name = params[i]->names.at(0)->name;
    const auto* array = goast::As<goast::ArrayType>(expr);
    // Applies to c, j and p, whose array lengths are expressions. A skipped case prints a line, so
    // a passing run still shows what it did not check.
    if (cases[i].needsLiterals && array != nullptr && !LiteralsTranslate(*ws.t, *array)) {
      std::cout << "parameter " << name << ": skipped until literals translate\n";
      continue;
    }
    auto type = ws.t->handleType(expr);
    if (cases[i].error == nullptr) {
      // The assertion stops the test before type.value is used. The text after it is evaluated
      // only on failure, which is when type.err is set.
      ASSERT_TRUE(type.ok()) << name << ": " << type.err->Message();
      EXPECT_EQ(type.value->String(), cases[i].text) << name;
    } else {
      ASSERT_FALSE(type.ok()) << name << ": " << type.value->String();
      EXPECT_TRUE(errs::ContainsError(type.err, cases[i].error)) << name << ": " << type.err->Message();
    }
  }
  // The function type's modifier is exactly the function-type bit.
  auto fn = ws.t->handleType(params[8]->type.get());
  // Index 8 is parameter i, func(x int) string, counting a as 0. A parameter inserted before it in
  // the source would move this index.
  ASSERT_TRUE(fn.ok());
  EXPECT_EQ(std::dynamic_pointer_cast<mast::Function>(fn.value)->Modifier.bits, mast::ModifierFunctionType.bits);
  // An absent expression is no type and no error.
  auto absent = ws.t->handleType(nullptr);
  EXPECT_TRUE(absent.ok());
  // Checked along with ok(), because a null value is the only sign that tells an absent type from
  // a translated one.
  EXPECT_EQ(absent.value, nullptr);
}

// Runs the same parameters through the type checker's types, where some results differ from those
// of the written expressions. The map d translates as an expression but is unsupported here, error
// does the reverse, and the variadic t arrives as a plain array of strings without the variadic
// wrapper.
TEST(GoTypes, TypeCheckerTypes) {
  TestWorkspace ws(SourceFiles{{"src/example/q/q.go", "package q\n\ntype R struct{}\n"},
                               {"src/example/p/p.go", kTypesSource}});
  ASSERT_EQ(ws.err, nullptr);
  const goast::FuncDecl* f = ws.GoFunction("F");
  ASSERT_NE(f, nullptr);
  const goast::Package& pkg = *ws.t->Package->Pkg;
  // Keyed by parameter name, so order does not matter here. Parameters without an entry, such as j
  // and l, are passed over by the loop.
  const std::map<std::string, TypeCase> cases = {
      {"a", {"array(primitive(char, 8, true), primitive(int, 64, false), 0)", nullptr, false}},
      {"b", {"array(primitive(int, 8, true), primitive(int, 64, false), 0)", nullptr, false}},
      {"c", {"array(reference(int), primitive(int, 64, false), 3)", nullptr, false}},
      {"d", {"", errs::ErrUnsupportedType, false}},
      {"e", {"pointer(reference(example/p/T))", nullptr, false}},
      {"f", {"reference(error)", nullptr, false}},
      {"g", {"reference(example/q/R)", nullptr, false}},
      {"h", {"reference(int)", nullptr, false}},
      {"i", {"", errs::ErrUnsupportedType, false}},
      {"k", {"", errs::ErrUnsupportedType, false}},
      {"m", {"", errs::ErrUnknownTypeKind, false}},
      {"t", {"array(primitive(string, 22, false), primitive(int, 64, false), 0)", nullptr, false}},
  };
  for (const auto& field : f->type_expr->params->list) {
    const std::string name = field->names.at(0)->name;
    auto it = cases.find(name);
    if (it == cases.end()) continue;
    // The parameter's own object carries its type (a variadic one's is the slice).
    const goast::Object* object = pkg.ObjectOf(*field->names[0]);
    ASSERT_NE(object, nullptr) << name;
    // Works from the type stored on the checked object, not from field->type, so no syntax is
    // translated here.
    auto type = ConvertGoTypeToSymbolicType(pkg, object->type);
    if (it->second.error == nullptr) {
      ASSERT_TRUE(type.ok()) << name << ": " << type.err->Message();
      EXPECT_EQ(type.value->String(), it->second.text) << name;
    } else {
      ASSERT_FALSE(type.ok()) << name;
      EXPECT_TRUE(errs::ContainsError(type.err, it->second.error)) << name << ": " << type.err->Message();
    }
  }
}

// A generic function: its type parameter becomes a reference named like a
// declared type of the package, which the model does not know; the function
// is reported with that unknown type and never offered.
TEST(GoTypes, GenericFunction) {
  TestWorkspace ws(SourceFiles{{"src/example/q/q.go", "package q\n\ntype R struct{}\n"},
                               {"src/example/p/p.go", kTypesSource}});
  ASSERT_EQ(ws.err, nullptr);
  const functionDeclaration* g = ws.Function("G");
  ASSERT_NE(g, nullptr);
  // The declaration itself is still built: U appears as example/p/U, just as a type declared in
  // the package would.
  EXPECT_EQ(g->Function->String(),
            "function(<nil>, example/p/G, [variable(x, reference(example/p/U)), variable(y, array(reference(example/p/U), "
            "primitive(int, 64, false), 0))], [], <nil>)");

  // The second half runs the whole symbol analysis on the same workspace, with a temporary cache
  // directory of its own.
  language::testing::TempDir cache;
  SymbolsAndPackagesResult r = Symbols(testing::TestFrontend(), cache.path(), ws.dir.path(), ws.analyzeProject, false);
  ASSERT_EQ(r.err, nullptr);
  for (const auto& [path, file] : r.files) {
    for (const auto& s : file->Symbols) EXPECT_NE(s->Symbol->Name(), "example/p/G");
  }
  // One problem must meet all the conditions together. Parameters of F also fail with
  // ErrUnknownType and stand in the same file, so it is the name example/p/U in the message that
  // ties the problem to G.
  bool reported = false;
  for (const auto& p : r.problems) {
    auto ap = model::AsAnalyzeProblem(p);
    reported = reported || (ap != nullptr && ap->Origin.File != nullptr && ap->Origin.File->Path == "src/example/p/p.go" &&
                            errs::ContainsError(p, errs::ErrUnknownType) &&
                            p->Message().find("example/p/U") != std::string::npos);
  }
  EXPECT_TRUE(reported);

}

}  // namespace
}  // namespace quillmark::language::golang::symbol
