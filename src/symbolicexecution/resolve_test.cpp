/*
 * Checks resolveAllReferencesInExpression on small expression trees built by hand, each against a
 * fresh scope that holds the declarations its type references name. Pointer comparison tells a
 * shared node from a copied one, while CompareNodes is used where only the structure of a resolved
 * type matters. The cases cover kinds that are rebuilt, kinds handed back as they are, kinds that
 * fail, and a call, whose type arguments are bound in the scope only while its children are
 * resolved.
 */
#include <gtest/gtest.h>

#include "model/ast/engine_kinds.h"
#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/path.h"

namespace quillmark::symbolicexecution {
namespace {

using namespace model::ast::testing;  // NOLINT
namespace errors = model::errors;
namespace ast = model::ast;

TEST(ResolveAllReferencesInExpression, CompositeLiteralsGetTheResolvedTypeAndKeepTheirValues) {
  auto scope = ast::NewScope();
  auto s = Struct("S");
  scope.Add("S", s);
  scope.Add("A", [] {
    auto a = std::make_shared<ast::TypeAlias>();
    a->Name = "A";
    a->Type = Int32();
    return a;
  }());
  auto literal = std::make_shared<ast::LiteralComposite>();
  literal->Type = Ref("S");
  literal->Values.push_back(Lit("1"));
  auto cast = std::make_shared<ast::ExpressionCast>();
  cast->X = literal;
  cast->Type = Ref("A");

  // The cast is copied through its expression fields, so the literal in X is reached by recursion,
  // while the cast's own reference to A is shared unresolved.
  auto r = resolveAllReferencesInExpression(scope, cast);
  ASSERT_EQ(r.err, nullptr);
  auto copy = std::dynamic_pointer_cast<ast::ExpressionCast>(r.value);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, cast);
  EXPECT_EQ(copy->Type, cast->Type);  // a cast keeps its type
  auto resolved = std::dynamic_pointer_cast<ast::LiteralComposite>(copy->X);
  ASSERT_NE(resolved, nullptr);
  EXPECT_NE(resolved, literal);
  // Pointer equality: the reference resolves to the very struct node registered in the scope, not
  // to a copy of it.
  EXPECT_EQ(resolved->Type, s);
  EXPECT_EQ(resolved->Values[0], literal->Values[0]);
  EXPECT_EQ(literal->Type->KindId(), ast::NodeKind::TypeReference);  // the original is untouched

  auto variable = Var("v_0", Ref("A"), ast::ModifierFinal);
  auto v = std::dynamic_pointer_cast<ast::Variable>(resolveAllReferencesInExpression(scope, variable).value);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Name, "v_0");
  EXPECT_EQ(ast::CompareNodes(v->Type, Int32()), 0);
  // The variable is rebuilt from its name and type alone, so ModifierFinal does not carry over to
  // the copy.
  EXPECT_EQ(v->Modifier, ast::Modifier{});
}

TEST(ResolveAllReferencesInExpression, LeavesAndMemoryReferencesStayTheSameNode) {
  auto scope = ast::NewScope();
  auto reference = std::make_shared<ast::VariableReference>();
  reference->Name = "@m_0";
  reference->Reference = "@m_0_0";
  auto store = std::make_shared<ast::ArrayStore>();
  // The null entry checks that a missing expression yields null without an error.
  for (ast::ExpressionPtr e : std::vector<ast::ExpressionPtr>{reference, store, Lit("1"), Ident("x"),
                                                              std::make_shared<ast::Nil>(), nullptr}) {
    auto r = resolveAllReferencesInExpression(scope, e);
    EXPECT_EQ(r.err, nullptr);
    EXPECT_EQ(r.value, e);
  }
}

TEST(ResolveAllReferencesInExpression, MocksAndUnlistedKindsFail) {
  auto scope = ast::NewScope();
  // The literal in X resolves first, then the mock in Y fails, and its error comes back through
  // the binary expression in place of a partial copy.
  auto binary = std::make_shared<ast::ExpressionBinary>();
  binary->Operator = BinOp("+");
  binary->X = Lit("1");
  binary->Y = std::make_shared<ast::Mock>();
  EXPECT_TRUE(
      errors::ContainsError(resolveAllReferencesInExpression(scope, binary).err, errors::ErrUnsupportedASTNode));
  EXPECT_TRUE(errors::ContainsError(
      resolveAllReferencesInExpression(scope, std::make_shared<ast::ExpressionPartialPath>()).err,
      errors::ErrUnsupportedType));
  auto unresolved = std::make_shared<ast::LiteralComposite>();
  unresolved->Type = Ref("Missing");
  EXPECT_NE(resolveAllReferencesInExpression(scope, unresolved).err, nullptr);
}

TEST(ResolveAllReferencesInExpression, ACallLeavesTheScopeAsItFoundIt) {
  auto scope = ast::NewScope();
  auto g = Func("g");
  auto t = std::make_shared<ast::TypeGenericParameter>();
  t->Name = "T";
  g->TypeParameters.push_back(t);
  scope.Add("g", g);
  auto call = std::make_shared<ast::Call>();
  call->Function = Ident("g");
  call->TypeArguments.push_back(Int32());
  auto inner = std::make_shared<ast::LiteralComposite>();
  inner->Type = Ref("T");  // bound only while the call's scope is open
  call->Arguments.push_back(inner);

  // Taken before the call is resolved, so both the successful and the failing run below can be
  // compared with it.
  const int levels = scope.CurrentScopeLevel();
  auto r = resolveAllReferencesInExpression(scope, call);
  ASSERT_EQ(r.err, nullptr);
  EXPECT_EQ(scope.CurrentScopeLevel(), levels);
  auto copy = std::dynamic_pointer_cast<ast::Call>(r.value);
  ASSERT_NE(copy, nullptr);
  auto argument = std::dynamic_pointer_cast<ast::LiteralComposite>(copy->Arguments[0]);
  ASSERT_NE(argument, nullptr);
  EXPECT_EQ(ast::CompareNodes(argument->Type, Int32()), 0);

  // The mock follows an argument that resolves, so the error arises while the call's scope is
  // open; the scope must be left on this early return too.
  call->Arguments.push_back(std::make_shared<ast::Mock>());
  EXPECT_NE(resolveAllReferencesInExpression(scope, call).err, nullptr);
  EXPECT_EQ(scope.CurrentScopeLevel(), levels);
}

}  // namespace
}  // namespace quillmark::symbolicexecution
