/*
 * Tests how identifiers and variables find their types, pass verification and decide on
 * visibility. Each test fills a fresh scope with named nodes, since lookups by identifier, call or
 * call stack all go through it. Inference is run with a null unifier where a call supplies the
 * value, and with a stub where the unifier's answer matters. Types are compared as pointers, which
 * shows that the stored object itself is handed on.
 */
#include <gtest/gtest.h>

#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {
namespace {

using namespace testing;  // NOLINT

TEST(Identifier, ExpressionTypeFollowsTheBinding) {
  Scope scope = NewScope();
  auto array = Array(Int32());
  auto variadic = std::make_shared<TypeVariadicParameter>();
  variadic->Type = array;
  auto rest = Var("rest", variadic);
  scope.Add("rest", rest);
  auto fn = Func("p/f");
  scope.Add("p/f", fn);
  // Binds a name to another identifier, so the lookup takes two steps: alias leads to rest, and
  // rest to the variable with its variadic type.
  scope.Add("alias", Ident("rest"));

  EXPECT_EQ(Ident("rest")->ExpressionType(scope).value, variadic);  // the wrapper, as stored
  EXPECT_EQ(rest->ExpressionType(scope).value, array);              // the variable itself unwraps
  EXPECT_EQ(Ident("p/f")->ExpressionType(scope).value, fn);
  EXPECT_EQ(Ident("alias")->ExpressionType(scope).value, variadic);
  EXPECT_TRUE(errors::ContainsError(Ident("nope")->ExpressionType(scope).err, errors::ErrUnknownIdentifier));
}

TEST(Identifier, VerifyChecksTheName) {
  Scope scope = NewScope();
  EXPECT_EQ(Ident("x")->Verify(scope), nullptr);
  // Two leading "@" are accepted, while a single one, or one after the first other character, is
  // refused.
  EXPECT_EQ(Ident("@@init")->Verify(scope), nullptr);
  EXPECT_TRUE(errors::ContainsError(Ident("")->Verify(scope), errors::ErrMissingName));
  EXPECT_TRUE(errors::ContainsError(Ident("@x")->Verify(scope), errors::ErrInvalidVariableNameStartsWithAtCharacter));
  EXPECT_TRUE(errors::ContainsError(Ident("a@b")->Verify(scope), errors::ErrInvalidNameAtCharacterNotAtBeginning));
}

TEST(Variable, VerifyAndRedundantTypes) {
  Scope scope = NewScope();
  EXPECT_TRUE(errors::ContainsError(Var("x", nullptr)->Verify(scope), errors::ErrMissingType));
  EXPECT_EQ(Var("x", Int32())->Verify(scope), nullptr);
  // A default width that inference should have replaced.
  EXPECT_TRUE(errors::ContainsError(Var("x", Prim("int", 0))->Verify(scope), errors::ErrTypeHasPrimitiveWithSizeZero));
  // The width 0 sits in the element type, so the check has to look inside the array.
  EXPECT_TRUE(
      errors::ContainsError(Var("x", Array(Prim("float", 0)))->Verify(scope), errors::ErrTypeHasPrimitiveWithSizeZero));
  // The default value must be assignable to the variable.
  auto withDefault = Var("x", Int32());
  withDefault->DefaultValue = Lit("1");
  EXPECT_EQ(withDefault->Verify(scope), nullptr);
  auto wrongDefault = Var("x", Int32());
  // A 64-bit literal does not fit the 32-bit variable, as verification converts nothing.
  wrongDefault->DefaultValue = Lit("1", Prim("int", 64));
  EXPECT_NE(wrongDefault->Verify(scope), nullptr);
  // Both calls fail whatever type is passed, because a variable ignores the argument and refuses
  // the operation.
  EXPECT_TRUE(errors::ContainsError(Var("x", Int32())->AddRedundantType(scope, Int32()), errors::ErrUnsupportedNode));
  EXPECT_TRUE(
      errors::ContainsError(Var("x", Int32())->RemoveRedundantType(scope, Int32()), errors::ErrUnsupportedNode));
}

TEST(Variable, InferTypeFromACall) {
  Scope scope = NewScope();
  auto twoResults = Func("p/pair");
  twoResults->Returns = NodeList<Variable>{Var("", Int32()), Var("", Int32())};
  auto oneResult = Func("p/one");
  oneResult->Returns.push_back(Var("", Prim("int", 64)));
  scope.Add("p/pair", twoResults);
  scope.Add("p/one", oneResult);
  auto call = [](const std::string& name) {
    auto c = std::make_shared<Call>();
    c->Function = Ident(name);
    return c;
  };

  auto untyped = Var("x", nullptr);
  untyped->DefaultValue = call("p/pair");
  // The null unifier is never reached, since the branch for calls returns before it.
  EXPECT_TRUE(errors::ContainsError(untyped->InferType(scope, nullptr), errors::ErrNamesAndValuesHaveDifferentLength));
  EXPECT_EQ(untyped->Type, nullptr);

  // With a declared type InferType returns before it counts results, so the same call with two
  // results passes here.
  auto typed = Var("x", Int32());
  typed->DefaultValue = call("p/pair");
  EXPECT_EQ(typed->InferType(scope, nullptr), nullptr);

  auto fromOne = Var("y", nullptr);
  fromOne->DefaultValue = call("p/one");
  EXPECT_EQ(fromOne->InferType(scope, nullptr), nullptr);
  // The variable shares the type object of the function's result.
  EXPECT_EQ(fromOne->Type, oneResult->Returns[0]->Type);

  auto unknown = Var("z", nullptr);
  unknown->DefaultValue = call("p/none");
  EXPECT_TRUE(errors::ContainsError(unknown->InferType(scope, nullptr), errors::ErrUnknownFunction));
}

TEST(Variable, InferTypeFromAValueAndTheUnifier) {
  Scope scope = NewScope();
  scope.Add("y", Var("y", Prim("int", 64)));
  auto v = Var("x", Prim("int", 0));
  v->DefaultValue = Ident("y");
  auto sized = Prim("int", 64);
  // This stub stands in for the unifier: it checks that it receives the variable and two types,
  // then returns sized. The value is an identifier, so there is no literal to cast, and the
  // variable's primitive type must become that very object.
  ErrorPtr err = v->InferType(scope, [&](Scope&, const NodePtr& n, const TypePtr& x, const TypePtr& y) {
    EXPECT_EQ(n, v);
    EXPECT_NE(x, nullptr);
    EXPECT_NE(y, nullptr);
    return base::Result<TypePtr>(sized);
  });
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(v->Type, sized);
}

TEST(Variable, IsVisible) {
  auto parent = Struct("p/T");
  struct Case {
    Modifier modifier;
    const char* function;  // on top of the call stack; "" for an empty stack
    bool visible;
  };
  // The function column gives the caller, whose package is compared with that of p/T. A caller in
  // q sees just the public member, and the private one is hidden even from p/T//m.
  const Case cases[] = {
      {Modifier(16385), "p/T//m", true},  // protected, same package
      {Modifier(16385), "q/U//m", false},
      {ModifierVisibilityPackagePrivate, "p/f", true},
      {ModifierVisibilityPrivate, "p/T//m", false},
      {ModifierVisibilityPrivate, "q/U//m", false},
      {ModifierVisibilityPublic, "q/U//m", true},
      {ModifierVisibilityPublic, "", true},
  };
  for (const auto& c : cases) {
    Scope scope = NewScope();
    // A new scope for each row keeps a single function on the stack, or none when the name is
    // empty.
    if (*c.function != '\0') scope.Call(Func(c.function));
    auto result = Var("p/T//f", Int32(), c.modifier)->IsVisible(scope, *parent);
    EXPECT_EQ(result.err, nullptr);
    EXPECT_EQ(result.value, c.visible) << c.modifier.bits << " from " << c.function;
  }
  // For a member that is not public an empty stack is an error, not a plain "no".
  Scope empty = NewScope();
  auto result = Var("p/T//f", Int32(), ModifierVisibilityPackagePrivate)->IsVisible(empty, *parent);
  EXPECT_FALSE(result.value);
  EXPECT_TRUE(errors::ContainsError(result.err, errors::ErrEmptyStack));
}

}  // namespace
}  // namespace quillmark::model::ast
