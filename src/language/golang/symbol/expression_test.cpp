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

#include "base/pretty.h"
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
    const std::string path = "testdata/expressions/" + function + ".golden";
    const char* update = std::getenv("QUILLMARK_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
      std::ofstream(path, std::ios::binary) << got;
      return;
    }
    EXPECT_EQ(got, ReadAll(path)) << "golden " << path;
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

}  // namespace
}  // namespace quillmark::language::golang::symbol
