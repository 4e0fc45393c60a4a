// The expression handlers on real type-checked Go: every statement of the
// fixture functions in testdata/expressions/p.go is one case, its expression
// translated and compared with the golden dump beside it (model nodes in the
// pretty form of error data, failures as their text with their data).
// QUILLMARK_UPDATE_GOLDEN=1 rewrites the golden files.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "base/golden_test.h"
#include "base/pretty.h"
#include "base/strconv.h"
#include "language/golang/symbol/test_workspace.h"
#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::golang::symbol {
namespace {

using testing::TestWorkspace;
namespace errs = model::errors;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// The error's text without the stack trace that internal errors carry.
std::string WithoutTrace(const ErrorPtr& err) {
  std::string text = err->Message();
  if (auto cut = text.find("\nStacktrace:"); cut != std::string::npos) text.resize(cut);
  return text;
}

std::string Dump(const mast::NodePtr& node) { return base::PrettyFormat(node); }

// The expression a fixture statement holds: the right side of "_ = x" or
// "_, _ = m[k]", the value of "var v T = x", or an expression statement.
const goast::Expr* ExpressionOf(const goast::Stmt& stmt) {
  if (const auto* assign = goast::As<goast::AssignStmt>(&stmt); assign != nullptr && !assign->rhs.empty()) {
    return assign->rhs[0].get();
  }
  if (const auto* decl = goast::As<goast::DeclStmt>(&stmt)) {
    if (const auto* gen = goast::As<goast::GenDecl>(decl->decl.get()); gen != nullptr && !gen->specs.empty()) {
      if (const auto* value = goast::As<goast::ValueSpec>(gen->specs[0].get()); value != nullptr &&
                                                                               !value->values.empty()) {
        return value->values[0].get();
      }
    }
  }
  if (const auto* e = goast::As<goast::ExprStmt>(&stmt)) return e->x.get();
  return nullptr;
}

class GoExpressions : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ws_ = new TestWorkspace(testing::SourceFiles{{"src/example/p/p.go", ReadAll("testdata/expressions/p.go")},
                                                 {"src/example/q/q.go", ReadAll("testdata/expressions/q.go")}});
    if (ws_->t == nullptr) return;
    // Pass 2 attaches the methods to their types, which member look-ups find.
    for (auto& [package, files] : ws_->t->PackageFiles) {
      for (const fileDeclaration& file : files) {
        for (const functionDeclaration& fd : file.FunctionDeclarations) {
          EXPECT_EQ(ws_->t->handleFuncDeclBodiesResolveTypes(fd), nullptr);
        }
      }
    }
  }
  static void TearDownTestSuite() {
    delete ws_;
    ws_ = nullptr;
  }

  // The translation of every statement of a fixture function, one entry per
  // statement: the Go source of the expression and its dump or error.
  static std::string TranslateAll(const std::string& function, bool exists = false) {
    const functionDeclaration* f = ws_->Function(function);
    EXPECT_NE(f, nullptr) << function;
    if (f == nullptr || f->Declaration->body == nullptr) return "";
    const std::string source = ReadAll("testdata/expressions/p.go");
    std::string out;
    for (const auto& stmt : f->Declaration->body->list) {
      const goast::Expr* expr = ExpressionOf(*stmt);
      if (expr == nullptr) continue;
      out += source.substr(static_cast<size_t>(expr->pos), static_cast<size_t>(expr->end - expr->pos)) + "\n";
      base::Result<mast::ExpressionPtr> result = mast::ExpressionPtr{};
      if (const auto* index = goast::As<goast::IndexExpr>(expr); exists && index != nullptr) {
        result = ws_->t->handleExistsIndexExpression(*index);
      } else {
        result = ws_->t->handleExpression(expr);
      }
      std::string text = result.ok() ? Dump(result.value) : "error: " + WithoutTrace(result.err);
      std::string indented;
      for (char c : text) {
        indented += c;
        if (c == '\n') indented += "  ";
      }
      out += "  " + indented + "\n\n";
    }
    return out;
  }

  static void ExpectGolden(const std::string& function, bool exists = false) {
    ASSERT_NE(ws_, nullptr);
    ASSERT_EQ(ws_->err, nullptr);
    const std::string got = TranslateAll(function, exists);
    base::testing::ExpectGolden("testdata/expressions/" + function + ".golden", got);
  }

  // The statement of a fixture function whose expression is written as text.
  static const goast::Expr* Find(const std::string& function, const std::string& text) {
    const functionDeclaration* f = ws_->Function(function);
    if (f == nullptr || f->Declaration->body == nullptr) return nullptr;
    const std::string source = ReadAll("testdata/expressions/p.go");
    for (const auto& stmt : f->Declaration->body->list) {
      const goast::Expr* expr = ExpressionOf(*stmt);
      if (expr != nullptr &&
          source.substr(static_cast<size_t>(expr->pos), static_cast<size_t>(expr->end - expr->pos)) == text) {
        return expr;
      }
    }
    return nullptr;
  }

  static TestWorkspace* ws_;
};

TestWorkspace* GoExpressions::ws_ = nullptr;

TEST_F(GoExpressions, Literals) { ExpectGolden("Literals"); }
TEST_F(GoExpressions, Operators) { ExpectGolden("Operators"); }
TEST_F(GoExpressions, Selectors) { ExpectGolden("Selectors"); }
TEST_F(GoExpressions, Calls) { ExpectGolden("Calls"); }
TEST_F(GoExpressions, Composites) { ExpectGolden("Composites"); }
TEST_F(GoExpressions, ExistsIndex) { ExpectGolden("Exists", true); }

// Each unsupported form fails with its error value, and the data shows the
// Go expression it names (the offending expression, or the callee name where
// a predeclared name is the fault).
TEST_F(GoExpressions, UnsupportedFormsName) {
  ASSERT_NE(ws_, nullptr);
  struct Case {
    const char* function;
    const char* expression;
    ErrorPtr want;
    const char* data;  // the Go text whose dump the data holds; null: the expression itself
  } cases[] = {
      {"Operators", "m >> 1", errs::ErrUnsupportedType, nullptr},
      {"Operators", "<-ch", errs::ErrUnknownOperator, nullptr},
      {"Calls", "append(xs, xs...)", errs::ErrUnsupportedAppendArguments, nullptr},
      {"Calls", "make(map[string]int)", errs::ErrUnsupportedAllocation, nullptr},
      {"Calls", "make([]int, 1, 2)", errs::ErrUnsupportedAllocation, nullptr},
      {"Calls", "cap(xs)", errs::ErrTypeNotDefined, "cap"},
      {"Calls", "new(int)", errs::ErrTypeNotDefined, "new"},
      {"Calls", "complex(1, 2)", errs::ErrTypeNotDefined, "complex"},
      {"Calls", "error(nil)", errs::ErrTypeNotDefined, "error"},
      {"Calls", "vi(two())", errs::ErrMissingValue, nullptr},
      {"Calls", "xs[1:]", errs::ErrUnsupportedType, nullptr},
      {"Calls", "interface{}(s).(string)", errs::ErrUnknownNodeType, nullptr},
      {"Calls", "T.String", errs::ErrUnknownNodeType, nullptr},
      {"Calls", "2i", errs::ErrUnsupportedTypeKind, nullptr},
      {"Calls", "(add)(1, 2)", errs::ErrUnknownFunction, nullptr},
      {"Calls", "[]byte(s)", errs::ErrUnknownFunction, nullptr},
      {"Composites", "[3]int{2: 5}", errs::ErrNotAnIdentifier, "2: 5"},
      {"Composites", "struct{ X int }{X: 1}", errs::ErrUnknownType, "struct{ X int }"},
  };
  const std::string source = ReadAll("testdata/expressions/p.go");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    const goast::Expr* expr = Find(c.function, c.expression);
    ASSERT_NE(expr, nullptr);
    auto got = ws_->t->handleExpression(expr);
    ASSERT_FALSE(got.ok());
    EXPECT_TRUE(errs::ContainsError(got.err, c.want)) << got.err->Message();
    if (c.data == nullptr) {
      EXPECT_NE(got.err->Message().find(base::Quote(goast::ReadableAST(*expr))), std::string::npos)
          << got.err->Message();
      continue;
    }
    // A part of the expression: its dump is rooted at the part's range.
    auto at = source.find(c.data, static_cast<size_t>(expr->pos));
    ASSERT_NE(at, std::string::npos);
    const std::string range = "Pos: " + std::to_string(at) + "\\n.  End: " +
                              std::to_string(at + std::string(c.data).size()) + "\\n";
    EXPECT_NE(got.err->Message().find(range), std::string::npos) << got.err->Message() << "\n" << range;
  }
}

// A method of a value of an interface type: without a model declaration of
// the interface the look-up of its type fails; with one, the selector is
// refused (the model has no dispatch through Go interfaces).
TEST_F(GoExpressions, SelectorOnInterfaceValue) {
  ASSERT_NE(ws_, nullptr);
  const goast::Expr* call = Find("Interfaces", "i.M()");
  ASSERT_NE(call, nullptr);
  auto undeclared = ws_->t->handleExpression(call);
  ASSERT_FALSE(undeclared.ok());
  EXPECT_TRUE(errs::ContainsError(undeclared.err, errs::ErrNotAType)) << undeclared.err->Message();

  auto iface = std::make_shared<mast::TypeStruct>();
  iface->Name = "example/p/I";
  iface->Modifier = mast::ModifierInterface;
  ws_->t->Scope->Push();
  ws_->t->Scope->Add(iface->Name, iface);
  auto declared = ws_->t->handleExpression(call);
  ws_->t->Scope->Pop();
  ASSERT_FALSE(declared.ok());
  EXPECT_TRUE(errs::ContainsError(declared.err, errs::ErrUnsupportedType)) << declared.err->Message();
  EXPECT_NE(declared.err->Message().find("example/p/I"), std::string::npos) << declared.err->Message();

  auto search = ws_->t->desugarStructMemberAccess(iface, std::make_shared<mast::Identifier>(), "M");
  ASSERT_FALSE(search.ok());
  EXPECT_TRUE(errs::ContainsError(search.err, errs::ErrUnexpectedInterface));
}

// A call without arguments has no argument list: the model refuses a
// present but empty one, which would fail the whole function.
TEST_F(GoExpressions, CallWithoutArgumentsHasNoArgumentList) {
  ASSERT_NE(ws_, nullptr);
  const goast::Expr* expr = Find("Selectors", "o.M()");
  ASSERT_NE(expr, nullptr);
  auto got = ws_->t->handleExpression(expr);
  ASSERT_TRUE(got.ok()) << got.err->Message();
  auto call = std::dynamic_pointer_cast<mast::Call>(got.value);
  ASSERT_NE(call, nullptr);
  EXPECT_TRUE(call->Arguments.IsNil());
}

// Types that embed each other end the member search instead of looping.
TEST_F(GoExpressions, MemberSearchEndsOnEmbeddingCycles) {
  ASSERT_NE(ws_, nullptr);
  ASSERT_NE(ws_->Function("Selectors"), nullptr);
  auto cyc = std::dynamic_pointer_cast<mast::TypeStruct>(ws_->t->Scope->Get("example/p/Cyc1"));
  ASSERT_NE(cyc, nullptr);
  auto operand = std::make_shared<mast::Identifier>();
  operand->Name = "c";
  auto missing = ws_->t->desugarStructMemberAccess(cyc, operand, "Missing");
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(errs::ContainsError(missing.err, errs::ErrUnsupportedSelectOperator));
  // A member two embeddings deep: c.Cyc2.Cyc1 is Cyc1 again and holds nothing new.
  auto found = ws_->t->desugarStructMemberAccess(cyc, operand, "Cyc1");
  ASSERT_TRUE(found.ok()) << found.err->Message();
  EXPECT_EQ(base::PrettyFormat(found.value),
            "&ast.ExpressionSelect{\n"
            "    Element: &ast.ExpressionSelect{\n"
            "        Element:  &ast.Identifier{Name:\"c\"},\n"
            "        Selector: \"Cyc2\",\n"
            "    },\n"
            "    Selector: \"Cyc1\",\n"
            "}");
}

// A variadic signature always has its variadic parameter; a record without
// parameters is refused rather than read past its end.
TEST_F(GoExpressions, VariadicSignatureWithoutParameters) {
  ASSERT_NE(ws_, nullptr);
  const auto* call = goast::As<goast::CallExpr>(Find("Calls", "vf(\"a\")"));
  ASSERT_NE(call, nullptr);
  goast::Type signature;
  signature.kind = goast::Type::Kind::Signature;
  signature.variadic = true;
  auto boxed = ws_->t->boxParametersForVariadic(signature, *call, mast::Expressions::Empty());
  ASSERT_FALSE(boxed.ok());
  EXPECT_TRUE(errs::ContainsError(boxed.err, errs::ErrMissingVariadicParameter));
}

// Literal texts that a type-checked package cannot hold, built by hand: the
// handler still fails cleanly with the error of its table.
TEST_F(GoExpressions, MalformedLiteralTexts) {
  ASSERT_NE(ws_, nullptr);
  struct Case {
    const char* token;
    const char* text;
    ErrorPtr want;          // null: a plain error with the text below
    const char* message;    // a part of the error's text
  } cases[] = {
      {"CHAR", "'ab'", errs::ErrInvalidEncodingForData, "[97 98]"},
      {"CHAR", "'\\q'", nullptr, "cannot unquote character literal: invalid syntax"},
      {"CHAR", "''", nullptr, "cannot unquote character literal: invalid syntax"},
      {"STRING", "\"\\q\"", nullptr, "cannot unquote string literal: invalid syntax"},
      {"FLOAT", "1e", nullptr, "1e"},
      {"FLOAT", "0x1p999999", errs::ErrUnsupportedType, "0x1p999999"},
      {"IMAG", "2i", errs::ErrUnsupportedTypeKind, "2i"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    goast::BasicLit lit;
    lit.token = c.token;
    lit.literal = c.text;
    auto got = ws_->t->handleExpression(&lit);
    ASSERT_FALSE(got.ok());
    if (c.want != nullptr) {
      EXPECT_TRUE(errs::ContainsError(got.err, c.want)) << got.err->Message();
    }
    EXPECT_NE(got.err->Message().find(c.message), std::string::npos) << got.err->Message();
  }
}

// The boxed slice of a variadic call has the declared element type: a box of
// ints for ...int infers and verifies; a box for ...interface{} keeps the
// values' own types, which the model's inference refuses (it has no
// structural interfaces) instead of analysing an ill-typed []int.
TEST_F(GoExpressions, BoxedVariadicArgumentsUnderInference) {
  ASSERT_NE(ws_, nullptr);
  auto box = [](const char* text) -> std::shared_ptr<mast::LiteralComposite> {
    const goast::Expr* expr = Find("Calls", text);
    if (expr == nullptr) return nullptr;
    auto got = ws_->t->handleExpression(expr);
    auto call = got.ok() ? std::dynamic_pointer_cast<mast::Call>(got.value) : nullptr;
    if (call == nullptr || call->Arguments.size() == 0) return nullptr;
    return std::dynamic_pointer_cast<mast::LiteralComposite>(call->Arguments[call->Arguments.size() - 1]);
  };
  auto ints = box("vf(\"a\", 1, 2)");
  ASSERT_NE(ints, nullptr);
  EXPECT_EQ(ints->InferType(*ws_->t->Scope, inferTypes), nullptr);
  EXPECT_EQ(ints->Verify(*ws_->t->Scope), nullptr);

  auto any = box("fmt.Sprintf(\"%d %s\", 1, \"x\")");
  ASSERT_NE(any, nullptr);
  ErrorPtr err = any->InferType(*ws_->t->Scope, inferTypes);
  ASSERT_NE(err, nullptr);
  EXPECT_TRUE(errs::ContainsError(err, errs::ErrUnsupportedType)) << err->Message();
}

}  // namespace
}  // namespace quillmark::language::golang::symbol
