/*
 * Checks the type identifiers, the pointer fitting and the execution limits on small hand-built
 * types and expressions. Identifier cases run through a table that compares both the raw text and
 * the symbol made from it with one expected string. The fitting cases cover a wrap in each
 * direction and the two ways of leaving an expression untouched, where pointer equality shows that
 * the same node is returned.
 */
#include "symbolicexecution/smtlib_types.h"

#include <gtest/gtest.h>

#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "symbolicexecution/errors.h"

namespace quillmark::symbolicexecution {
namespace {

using namespace model::ast::testing;  // NOLINT
namespace ast = model::ast;

TEST(TypeIdentifiers, FollowTheTypeAsPassed) {
  auto fixed = Array(Int32(), Prim("int", 64));
  fixed->Size = 3;
  // The name "M" shows up only in the pointer case, "@TM"; the alias itself must give the
  // identifier of its map.
  auto alias = std::make_shared<ast::TypeAlias>();
  alias->Name = "M";
  auto map = std::make_shared<ast::TypeMap>();
  map->KeyType = Prim("string", 0);
  map->ValueType = Prim("bool", 1);
  alias->Type = map;
  const std::pair<ast::TypePtr, std::string> cases[] = {
      {Int32(), "int32"},
      {Prim("int", 32, true), "int32"},
      {Prim("char", 16, true), "char16"},
      {fixed, "@Array_int64_int32"},
      {Array(Int32(), Prim("int", 64)), "@Slice_int64_int32"},
      {map, "@Map_string0_bool1"},
      {alias, "@Map_string0_bool1"},
      {Struct("Node"), "@TNode"},
      {Pointer(Struct("Node")), "@TNode"},
      {Pointer(alias), "@TM"},
      {Pointer(Int32()), "@Pointer_int32"},
      {Ref("pkg/T"), "@Tpkg/T"},
  };
  for (const auto& [type, id] : cases) {
    EXPECT_EQ(smtLibv2TypeIDString(type), id);
    // The symbol's value equals the raw text because none of these names needs quoting, not even
    // the one with a slash.
    EXPECT_EQ(smtLibv2TypeID(type)->Value(), id);
  }
  // The two ways to the failure: a kind without a name, and no type at all.
  auto variadic = std::make_shared<ast::TypeVariadicParameter>();
  EXPECT_THROW((void)smtLibv2TypeIDString(variadic), base::InternalFailure);
  EXPECT_THROW((void)smtLibv2TypeIDString(nullptr), base::InternalFailure);
}

TEST(PointerFitting, WrapsWhereTargetAndValueDifferInBeingPointers) {
  auto scope = ast::NewScope();
  auto intVariable = Var("i_0", Int32());
  auto pointerVariable = Var("p_0", Pointer(Int32()));
  auto nil = std::make_shared<ast::Nil>();

  // Null needs no wrapping for a pointer target, even when its type is unknown.
  EXPECT_EQ(addOrRemovePointerTypesForSMTEncoding(Pointer(Int32()), nil, nullptr), nil);
  auto referenced = std::dynamic_pointer_cast<ast::ExpressionUnary>(
      addOrRemovePointerTypesForSMTEncodingByExpressionType(scope, Pointer(Int32()), intVariable));
  // Stops the test here if no unary node came back, since the next line dereferences it.
  ASSERT_NE(referenced, nullptr);
  EXPECT_EQ(referenced->Operator, ast::ExpressionUnaryOperatorKind::Reference);
  auto dereferenced = std::dynamic_pointer_cast<ast::ExpressionUnary>(
      addOrRemovePointerTypesForSMTEncodingByExpressionType(scope, Int32(), pointerVariable));
  ASSERT_NE(dereferenced, nullptr);
  EXPECT_EQ(dereferenced->Operator, ast::ExpressionUnaryOperatorKind::Dereference);
  EXPECT_EQ(addOrRemovePointerTypesForSMTEncodingByExpressionType(scope, Int32(), intVariable), intVariable);
  // Pointer-likeness is decided on the type as passed.
  EXPECT_FALSE(isPointerLike(Ref("SomeMap")));
  EXPECT_TRUE(isPointerLike(Struct("I", ast::ModifierInterface)));
}

TEST(Limits, DefaultsAndTheTimeOutFallback) {
  EXPECT_EQ(ExecutionMaxLoopDepth, 30);
  EXPECT_EQ(ExecutionMaxRecursionDepth, 30);
  // Zero selects the fallback of 600, while a nonzero value such as 30 is kept.
  EXPECT_EQ(ExecutionTimeout(0), 600u);
  EXPECT_EQ(ExecutionTimeout(30), 30u);
}

}  // namespace
}  // namespace quillmark::symbolicexecution
