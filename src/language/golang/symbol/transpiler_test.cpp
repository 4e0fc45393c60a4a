// The Go translation driver, declarations and type translation against the
// real front end and the machine's Go installation.
#include "language/golang/symbol/transpiler.h"

#include <gtest/gtest.h>

#include "language/golang/symbol/test_workspace.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::golang::symbol {
namespace {

using testing::TestWorkspace;
namespace errs = model::errors;

TEST(GoTestWorkspace, FunctionReadyForHandlers) {
  TestWorkspace ws("src/example/p/p.go", "package p\n\nfunc F(x int) int {\n\treturn x\n}\n");
  ASSERT_EQ(ws.err, nullptr);
  const functionDeclaration* f = ws.Function("F");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Function->Name, "example/p/F");
  ASSERT_NE(ws.t->Package, nullptr);
  EXPECT_EQ(ws.t->Package->Path(), "example/p");
  ASSERT_NE(f->Declaration->body, nullptr);
  auto stmts = ws.t->handleStatement(f->Declaration->body->list[0].get());
  EXPECT_TRUE(stmts.ok() || errs::ContainsError(stmts.err, errs::ErrUnknownNodeType));
}

}  // namespace
}  // namespace quillmark::language::golang::symbol
