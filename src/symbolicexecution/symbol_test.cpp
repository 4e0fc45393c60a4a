// The set-up of the analysed function on program-model fixtures: its first
// path, the inputs and mocks, and the pinning of fields a test cannot set.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/ast/test_nodes.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/test_explore.h"
#include "symbolicexecution/test_paths.h"

namespace quillmark::symbolicexecution {
namespace {

namespace ast = model::ast;
namespace errors = model::errors;
using namespace model::ast::testing;

// A scope as the analysis prepares it, with a struct S and an interface I.
ast::Scope analysisScope() {
  auto scope = ast::NewScope();
  scope.MarkGlobal();
  auto s = Struct("S");
  s->Declarations.push_back(Var("A", Int32()));
  scope.AddGlobal("S", s);
  scope.AddGlobal("I", Struct("I", ast::ModifierInterface));
  scope.Push();
  return scope;
}

// Builds the least that handleSymbol accepts: it raises an internal error unless symbol, file and
// function are all set, and it takes the adapter from the file's language, so the Go adapter must
// be registered first.
std::shared_ptr<model::Symbol> symbolOf(const ast::FunctionPtr& f) {
  testing::registerGoAdapterOnce();
  auto s = std::make_shared<model::Symbol>();
  s->File = std::make_shared<model::ProjectFile>();
  s->File->Language = model::language::LanguageGolang;
  s->Function = f;
  // A null body would end in ErrMissingBody. The block is stored in f itself, so tests can compare
  // the entry point with f->Body by pointer.
  if (f->Body == nullptr) f->Body = std::make_shared<ast::StatementBlock>();
  return s;
}

TEST(StepSymbol, FirstPathDeclaresReceiverAndParametersAndMocksInterfaces) {
  auto f = Func("M", Ref("S"));
  // An unnamed receiver is declared under the substitute name "@R".
  f->Receiver->Name = "";
  f->Parameters.push_back(Var("a", Int32()));
  f->Parameters.push_back(Var("i", Ref("I")));
  auto scope = analysisScope();
  quillmarkExecution ex;
  ASSERT_EQ(ex.handleSymbol(scope, symbolOf(f)), nullptr);
  EXPECT_EQ(ex.metrics->GeneratedPaths, 1u);
  // The language rule comes from the function's adapter.
  EXPECT_TRUE(ex.nilSlicesAreEmpty);
  // The first call takes the only path handleSymbol added; the second must then find nothing.
  auto path = ex.Scheduler->NextPath();
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(ex.Scheduler->NextPath(), nullptr);
  ASSERT_NE(path->entryPoint, nullptr);
  EXPECT_EQ(path->entryPoint->Node, f->Body);  // no static initializers
  EXPECT_EQ(path->entryPoint->Parent, nullptr);
  ASSERT_NE(path->parameters.Receiver, nullptr);
  EXPECT_EQ(path->parameters.Receiver->Name, "@R_0");  // its first version
  ASSERT_EQ(path->parameters.Arguments.size(), 2u);
  EXPECT_EQ(path->parameters.Arguments[0]->Name, "a_0");
  // Both parameters become arguments, but only i resolves to an interface, so a gets no mock.
  ASSERT_EQ(path->parameters.mocks.size(), 1u);
  EXPECT_EQ(path->parameters.mocks[0].first->Name, "i_0");
  EXPECT_EQ(path->scope.Function().value, f);
  // Entering the analysed function already counts as one level of recursion.
  EXPECT_EQ(path->metrics.RecursionDepths[f], 1);
}

TEST(StepSymbol, StaticInitializersRunBeforeTheBody) {
  // C//f belongs to the class C, whose static initializer must run first.
  auto init = Func("C//init", nullptr, ast::Modifier(ast::ModifierInitializer.bits | ast::ModifierStatic.bits));
  init->Body = std::make_shared<ast::StatementBlock>();
  auto c = Struct("C");
  c->Declarations.push_back(init);
  // The body runs once per log level, because entryBlock adds its two marker comments only at
  // debug level. Function, scope and engine are built anew each time; c and init are shared.
  testing::atWarnAndDebugLevel([&](bool debug, const std::ostringstream&) {
    auto f = Func("C//f");
    auto scope = analysisScope();
    scope.AddGlobal("C", c);
    scope.AddGlobal("C//init", init);
    quillmarkExecution ex;
    ASSERT_EQ(ex.handleSymbol(scope, symbolOf(f)), nullptr);
    auto path = ex.Scheduler->NextPath();
    ASSERT_NE(path, nullptr);
    // With an initializer to run, the entry point is a new block wrapped around f->Body, not
    // f->Body itself.
    auto block = std::dynamic_pointer_cast<ast::StatementBlock>(path->entryPoint->Node);
    ASSERT_NE(block, nullptr);
    std::vector<std::string> kinds;
    for (const auto& st : block->List) {
      if (auto comment = std::dynamic_pointer_cast<ast::SMTComment>(st)) {
        kinds.push_back(comment->Comment);
      } else if (st == f->Body) {
        // Recognised by identity, since the body is a statement block like others and its kind
        // would not tell which one it is.
        kinds.push_back("body");
      } else {
        kinds.push_back(std::string(ast::KindName(st->KindId())));
      }
    }
    // Call runs C//init, Callback records which globals were assigned, and only then comes the
    // body.
    const std::vector<std::string> plain = {"Call", "Callback", "body"};
    const std::vector<std::string> commented = {"Static initializers begin here.", "Call", "Callback",
                                                "Static initializers end here.", "body"};
    EXPECT_EQ(kinds, debug ? commented : plain);
  });
}

TEST(StepSymbol, PointerToAnInterfaceIsRefused) {
  auto f = Func("F");
  f->Parameters.push_back(Var("p", Pointer(Ref("I"))));
  auto scope = analysisScope();
  quillmarkExecution ex;
  auto err = ex.handleSymbol(scope, symbolOf(f));
  // The message is built only on failure, which includes err being null, hence the check.
  EXPECT_TRUE(errors::ContainsError(err, errors::ErrUnsupportedType)) << (err ? err->Message() : "no error");
  // The error returns before addPath, so no half-prepared path is left to explore.
  EXPECT_EQ(ex.Scheduler->NextPath(), nullptr);
}

TEST(StepSymbol, InvisibleAndFinalFieldsArePinned) {
  // hidden: private, no setter; fixed: final with a default; open: public.
  auto s = Struct("P");
  s->Declarations.push_back(Var("hidden", Int32(), ast::ModifierVisibilityPrivate));
  auto fixed = Var("Fixed", Int32(), ast::ModifierFinal);
  fixed->DefaultValue = Lit("7");
  s->Declarations.push_back(fixed);
  s->Declarations.push_back(Var("Open", Int32()));
  // Without reflection, hidden is pinned to its type's zero value, 0, and Fixed to its declared
  // default, 7. With reflection a test can set hidden, so that field is skipped, but a final field
  // stays pinned. Open is visible and not final, so it is left free both times.
  for (bool reflection : {false, true}) {
    SCOPED_TRACE(reflection);
    auto path = NewPath(ast::NewScope());
    path->scope.MarkGlobal();
    path->scope.AddGlobal("P", s);
    ASSERT_EQ(path->Call(Func("g")), nullptr);
    quillmarkExecution ex;
    ex.Configuration.AllowReflectionForFields = reflection;
    auto c = ex.setInvisibleAndFinalFieldsToDefaultValue(*path, Var("x", Ref("P")));
    ASSERT_EQ(c.err, nullptr) << c.err->Message();
    ASSERT_NE(c.value, nullptr);
    const std::string hidden = "==(select(variable(x, reference(P)), hidden), 0)";
    const std::string fixed = "==(select(variable(x, reference(P)), Fixed), 7)";
    // Constraints are joined in declaration order, so hidden stands to the left of Fixed.
    EXPECT_EQ(c.value->String(), reflection ? fixed : "&&(" + hidden + ", " + fixed + ")");
  }
  auto path = NewPath(ast::NewScope());
  quillmarkExecution ex;
  // A type that is not a struct has no fields to pin: a null value without an error means no
  // constraint, which callers must tell apart from a failure.
  auto none = ex.setInvisibleAndFinalFieldsToDefaultValue(*path, Var("n", Int32()));
  EXPECT_EQ(none.err, nullptr);
  EXPECT_EQ(none.value, nullptr);
}

}  // namespace
}  // namespace quillmark::symbolicexecution
