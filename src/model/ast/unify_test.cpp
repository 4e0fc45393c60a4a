/*
 * Checks how literals get their types: which type the default unifier hands back for a pair, how a
 * cast changes a literal's text and type, and how the slot functions swap nodes. The tests build
 * small trees with the helpers of test_nodes.h and keep a second pointer to a node that also
 * stands elsewhere. They run an operation on a slot and then mostly compare pointers, not
 * contents, so both a change to a shared node and a needless copy would show. Expected failures
 * are matched with ContainsError.
 */
#include <gtest/gtest.h>

#include <thread>

#include "model/ast/depth.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/temporary.h"
#include "model/ast/test_nodes.h"
#include "model/ast/types.h"
#include "model/ast/unify.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {
namespace {

using namespace testing;  // NOLINT
using errors::ContainsError;

using testing::Bin;

TEST(Unify, Table) {
  Scope scope = NewScope();
  auto s = Struct("p.S");
  scope.Add("p.S", s);
  // The alias gives the 32-bit integer a second name, so that one row can unify a reference with
  // the type it leads to.
  auto alias = std::make_shared<TypeAlias>();
  alias->Name = "p.MyInt";
  alias->Type = Int32();
  scope.Add("p.MyInt", alias);
  // These types are held in variables because the results are compared as pointers: the unifier
  // must hand back the object it was given as x or y, not merely an equal type.
  auto int32 = Int32();
  auto int64 = Prim("int", 64);
  auto untyped = Prim("int", 0);
  auto float64 = Prim("float", 64);
  struct Case {
    const char* name;
    TypePtr x, y;
    TypePtr want;    // null: nothing to apply
    ErrorPtr error;  // expected error, or null
  };
  // Width 0 stands for an unspecified width. With x of width 32 and y of width 0 the result is x,
  // and with the sides swapped it is y. An integer of width 0 gives way to float 64 although the
  // kinds differ, while widths 32 and 64 cannot agree. A null y is the type of nil, which a
  // pointer accepts and an integer does not.
  Case cases[] = {
      {"sized declared, untyped value", int32, untyped, int32, nullptr},
      {"untyped declared, sized value", untyped, int32, int32, nullptr},
      {"untyped int adopts float", untyped, float64, float64, nullptr},
      {"different widths", int32, int64, nullptr, errors::ErrNotTheSameType},
      {"equal types", Int32(), Int32(), nullptr, nullptr},
      {"two references to one declaration", Ref("p.S"), Ref("p.S"), nullptr, nullptr},
      {"alias and its type", Ref("p.MyInt"), Int32(), nullptr, nullptr},
      {"pointer and nil", Pointer(int32), nullptr, nullptr, nullptr},
      {"int and nil", int32, nullptr, nullptr, errors::ErrUnsupportedType},
      {"bool and string", Prim("bool", 0), Prim("string", 6), nullptr, errors::ErrUnsupportedType},
  };
  for (const auto& c : cases) {
    auto got = InferZeroSizeType(scope, nullptr, c.x, c.y);
    // A row that expects an error ends here, so its want column is not looked at.
    if (c.error != nullptr) {
      EXPECT_TRUE(ContainsError(got.err, c.error)) << c.name << ": " << base::ErrorText(got.err);
      continue;
    }
    EXPECT_EQ(got.err, nullptr) << c.name << ": " << base::ErrorText(got.err);
    EXPECT_EQ(got.value, c.want) << c.name;
  }
  // The failure names both sides.
  auto mismatch = InferZeroSizeType(scope, nullptr, int32, int64);
  // The text must hold both types in argument order, x before y.
  std::string text = base::ErrorText(mismatch.err);
  EXPECT_NE(text.find(int32->String() + " vs " + int64->String()), std::string::npos) << text;
}

TEST(CastLiteral, Table) {
  auto char16 = Prim("char", 16, true);
  auto int32 = Int32();
  struct Case {
    const char* name;
    std::string value;
    TypePrimitivePtr from, to;
    std::string want;  // the value afterwards
    ErrorPtr error;
  };
  // Rows that fail repeat the input in the want column, since the text must survive a failed cast.
  // Integers and characters convert by character code, so 65 becomes 'A' and back. A float without
  // a width becomes an integer only when its value is whole: 3.0 gives 3 and 1e3 gives 1000, but
  // 2.5 is refused. A cast from float to float leaves the text alone, so 2.50 keeps its last zero.
  Case cases[] = {
      {"untyped int to char", "65", Prim("int", 0), char16, "'A'", nullptr},
      {"untyped char to int", "'A'", Prim("char", 0), int32, "65", nullptr},
      {"untyped int to int", "7", Prim("int", 0), int32, "7", nullptr},
      {"sized int to other width", "7", Int32(), Prim("int", 64), "7", errors::ErrUnsupportedTypeCast},
      {"untyped float to float keeps text", "2.50", Prim("float", 0), Prim("float", 32), "2.50", nullptr},
      {"integral untyped float to int", "3.0", Prim("float", 0), int32, "3", nullptr},
      {"integral untyped float with exponent", "1e3", Prim("float", 0), int32, "1000", nullptr},
      {"integral untyped float to char", "65.0", Prim("float", 0), char16, "'A'", nullptr},
      {"fractional untyped float to int", "2.5", Prim("float", 0), int32, "2.5", errors::ErrUnsupportedTypeCast},
      {"untyped float to bool", "1.0", Prim("float", 0), Prim("bool", 0), "1.0", errors::ErrUnsupportedTypeCast},
      {"untyped float to string", "1.0", Prim("float", 0), Prim("string", 6), "1.0", errors::ErrUnsupportedTypeCast},
      {"int to bool", "1", Prim("int", 0), Prim("bool", 0), "1", errors::ErrUnsupportedTypeCast},
      {"bool to bool", "true", Prim("bool", 0), Prim("bool", 0), "true", nullptr},
  };
  for (const auto& c : cases) {
    Literal lit;
    lit.Type = c.from;
    lit.Value = c.value;
    ErrorPtr err = CastLiteralToType(lit, c.to);
    // Compared ahead of the branch, so that the text is checked for successful and failed casts
    // alike.
    EXPECT_EQ(lit.Value, c.want) << c.name;
    if (c.error != nullptr) {
      EXPECT_TRUE(ContainsError(err, c.error)) << c.name << ": " << base::ErrorText(err);
      EXPECT_EQ(lit.Type, c.from) << c.name << ": a failed cast leaves the literal unchanged";
    } else {
      EXPECT_EQ(err, nullptr) << c.name << ": " << base::ErrorText(err);
      // A pointer comparison: the literal takes the very type object passed in.
      EXPECT_EQ(lit.Type, c.to) << c.name;
    }
  }
}

TEST(SetLiteralTypes, CastsCopiesOfTheOperandsLiterals) {
  Scope scope = NewScope();
  auto int64 = Prim("int", 64);
  auto shared = NewLiteralInteger(Prim("int", 0), "1");
  ExpressionPtr sum = Bin("+", Ident("x"), InSlot(shared));
  ASSERT_EQ(SetLiteralTypes(scope, sum, int64), nullptr);
  // The tree has to be read again through sum, because the call put a new binary node into that
  // slot.
  auto b = std::dynamic_pointer_cast<ExpressionBinary>(sum);
  auto cast = std::dynamic_pointer_cast<Literal>(b->Y);
  ASSERT_NE(cast, nullptr);
  EXPECT_EQ(cast->Type, int64);
  EXPECT_EQ(b->X->KindId(), NodeKind::Identifier);
  // The shared literal stands in other trees too and stays as it was.
  EXPECT_NE(cast, shared);
  // Width 0 shows that the cast to 64 bits went to the copy alone.
  EXPECT_EQ(shared->Type->Size, 0);

  // A literal in a slot is replaced by its cast copy.
  ExpressionPtr slot = InSlot(shared);
  ASSERT_EQ(SetLiteralTypes(scope, slot, int64), nullptr);
  EXPECT_NE(slot, shared);
  EXPECT_EQ(std::dynamic_pointer_cast<Literal>(slot)->Type, int64);
  EXPECT_EQ(shared->Type->Size, 0);

  // The shared constants are never changed either.
  ExpressionPtr truth = Bin("&&", InSlot(defaultConstantTrue), Ident("b"));
  ASSERT_EQ(SetLiteralTypes(scope, truth, TypeBoolean), nullptr);
  EXPECT_EQ(defaultConstantTrue->Type, TypeBoolean);
}

TEST(SetLiteralTypes, StopsWhereOperandsKeepTheirTypes) {
  Scope scope = NewScope();
  auto int64 = Prim("int", 64);
  // The 1 is an argument of f and not an operand of the sum. In f(1) + 2 the cast reaches the 2,
  // while the argument keeps width 0.
  auto arg = Lit("1", Prim("int", 0));
  auto call = std::make_shared<Call>();
  call->Function = Ident("f");
  call->Arguments.push_back(arg);
  ExpressionPtr e = Bin("+", call, Lit("2", Prim("int", 0)));
  ASSERT_EQ(SetLiteralTypes(scope, e, int64), nullptr);
  EXPECT_EQ(arg->Type->Size, 0);

  // No operand is set on the conditional, so it is the node's kind that is refused.
  auto cond = std::make_shared<ExpressionConditional>();
  ExpressionPtr c = cond;
  EXPECT_TRUE(ContainsError(SetLiteralTypes(scope, c, int64), errors::ErrUnsupportedNode));

  // A literal that already has width 32 is not widened to 64. The message must give its value, its
  // present type and the target.
  ExpressionPtr sized = Lit("1", Int32());
  ErrorPtr err = SetLiteralTypes(scope, sized, int64);
  EXPECT_TRUE(ContainsError(err, errors::ErrUnsupportedTypeCast));
  EXPECT_NE(base::ErrorText(err).find("1 with " + Int32()->String() + " to " + int64->String()), std::string::npos)
      << base::ErrorText(err);
  // The target is resolved too, so a reference to an undeclared name is an error of its own.
  EXPECT_TRUE(ContainsError(SetLiteralTypes(scope, sized, Ref("p.Nope")), errors::ErrUnresolvedType));
}

TEST(SetValueTypes, VariablesAndDeclarationsPassTheirTypeOn) {
  Scope scope = NewScope();
  auto int64 = Prim("int", 64);
  auto shared = NewLiteralInteger(Prim("int", 0), "5");
  auto v = Var("v", int64);
  v->DefaultValue = InSlot(shared);
  // The declared width 64 meets a value of width 0, so the unifier returns int64 and InferType
  // casts the literal through the DefaultValue slot.
  ASSERT_EQ(v->InferType(scope, InferZeroSizeType), nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<Literal>(v->DefaultValue)->Type, int64);
  EXPECT_EQ(shared->Type->Size, 0);

  // A composite literal without type takes the declared type.
  auto s = Struct("p.S");
  scope.Add("p.S", s);
  auto composite = std::make_shared<LiteralComposite>();
  ExpressionPtr value = composite;
  // A null zeroType selects the other path of SetValueTypes: nothing is cast, and the untyped
  // composite receives the node type instead.
  ASSERT_EQ(SetValueTypes(scope, Ref("p.S"), value, nullptr, nullptr), nullptr);
  auto typed = std::dynamic_pointer_cast<LiteralComposite>(value);
  ASSERT_NE(typed, nullptr);
  ASSERT_NE(typed->Type, nullptr);
  EXPECT_EQ(typed->Type->String(), Ref("p.S")->String());
  EXPECT_EQ(composite->Type, nullptr);  // the slot took a typed copy
}

TEST(SetLiteralTypes, CopiesThePathToASharedOperand) {
  Scope scope = NewScope();
  auto int64 = Prim("int", 64);
  // This sum stands under both product and other. Casting through product has to copy the product,
  // the sum and the literal 1, while other goes on pointing at the original sum.
  auto shared = Bin("+", Ident("x"), Lit("1", Prim("int", 0)));
  ExpressionPtr product = Bin("*", shared, Ident("y"));
  ExpressionPtr other = Bin("-", shared, Ident("z"));
  ASSERT_EQ(SetLiteralTypes(scope, product, int64), nullptr);
  auto copied = std::dynamic_pointer_cast<ExpressionBinary>(std::dynamic_pointer_cast<ExpressionBinary>(product)->X);
  ASSERT_NE(copied, shared);
  EXPECT_EQ(std::dynamic_pointer_cast<Literal>(copied->Y)->Type, int64);
  // The operand x lies off the path to the literal, so the copied sum reuses the same node.
  EXPECT_EQ(copied->X, shared->X);
  EXPECT_EQ(std::dynamic_pointer_cast<Literal>(shared->Y)->Type->Size, 0);
  EXPECT_EQ(std::dynamic_pointer_cast<ExpressionBinary>(other)->X, shared);

  // Nothing to cast: the slot keeps its node.
  ExpressionPtr plain = Bin("+", Ident("x"), Ident("y"));
  ExpressionPtr before = plain;
  ASSERT_EQ(SetLiteralTypes(scope, plain, int64), nullptr);
  EXPECT_EQ(plain, before);
}

// Redundant-type removal used to clear the type of the process-wide shared
// integer literal in place, for every tree holding it: its next print raised.
TEST(RedundantTypes, SharedValuesAreCopiedNeverChanged) {
  Scope scope = NewScope();
  auto shared = NewLiteralInteger(TypeInteger64, "0");
  ExpressionPtr slot = InSlot(shared);
  // The literal's type equals the type passed, so it is redundant and becomes null in the copy.
  // The later call to AddRedundantTypeInSlot puts it back.
  ASSERT_EQ(RemoveRedundantTypeInSlot(scope, slot, TypeInteger64), nullptr);
  ASSERT_NE(slot, shared);
  EXPECT_EQ(std::dynamic_pointer_cast<Literal>(slot)->Type, nullptr);
  EXPECT_EQ(shared->Type, TypeInteger64);
  EXPECT_EQ(shared->String(), "0");
  ASSERT_EQ(AddRedundantTypeInSlot(scope, slot, TypeInteger64), nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<Literal>(slot)->Type, TypeInteger64);

  // Nothing to remove: the slot keeps the shared node itself.
  ExpressionPtr kept = InSlot(shared);
  // The literal is 64 bits wide and the type passed is 32, so its type is not redundant here.
  ASSERT_EQ(RemoveRedundantTypeInSlot(scope, kept, TypeInteger32), nullptr);
  EXPECT_EQ(kept, shared);
  // A failure leaves the slot as it was.
  ExpressionPtr untyped = Lit("5", nullptr);
  ExpressionPtr failing = untyped;
  EXPECT_TRUE(ContainsError(AddRedundantTypeInSlot(scope, failing, Pointer(Struct("p.S"))), errors::ErrUnknownType));
  EXPECT_EQ(failing, untyped);

  // A zero value of an array holds one element node in every place, and the
  // zero value itself may stand in two trees.
  auto array = Array(TypeInteger64);
  array->Size = 3;
  auto zero = ZeroValue(scope, array);
  ASSERT_EQ(zero.err, nullptr);
  // The printed text is kept as a snapshot of the whole tree, so a type lost in a shared element
  // would show as well as one lost in the composite.
  const std::string printed = zero.value->String();
  ExpressionPtr one = zero.value;
  ExpressionPtr other = zero.value;
  // Removal reaches the elements too: the composite loses its array type and each element its
  // integer type, all in copies.
  ASSERT_EQ(RemoveRedundantTypeInSlot(scope, one, array), nullptr);
  auto stripped = std::dynamic_pointer_cast<LiteralComposite>(one);
  ASSERT_NE(stripped, zero.value);
  EXPECT_EQ(stripped->Type, nullptr);
  for (const auto& v : stripped->Values) EXPECT_EQ(std::dynamic_pointer_cast<Literal>(v)->Type, nullptr);
  EXPECT_EQ(other, zero.value);
  EXPECT_EQ(zero.value->String(), printed);

  // An "&" expression passes the change to its operand through its own copy.
  auto address = std::make_shared<ExpressionUnary>();
  address->Operator = UnOp("&");
  address->X = zero.value;
  ExpressionPtr pointer = address;
  // The type passed is a pointer to the array, matching what "&" applied to an array value yields.
  ASSERT_EQ(RemoveRedundantTypeInSlot(scope, pointer, Pointer(array)), nullptr);
  ASSERT_NE(pointer, address);
  EXPECT_EQ(address->X, zero.value);
  EXPECT_EQ(zero.value->String(), printed);
}


TEST(SetLiteralTypes, DeepOperandChainsCastWithinTheLimitAndFailBeyondIt) {
  // Wraps the literal from the inside out: chain(2) is -(-1). The result has one node more than
  // its negations, so chain(kMaxNodeDepth - 1) is exactly kMaxNodeDepth nodes deep and
  // chain(kMaxNodeDepth) is one too deep.
  auto chain = [](int negations) {
    ExpressionPtr e = Lit("1", Prim("int", 0));
    for (int i = 0; i < negations; ++i) {
      auto u = std::make_shared<ExpressionUnary>();
      u->Operator = UnOp("-");
      u->X = std::move(e);
      e = std::move(u);
    }
    return e;
  };
  auto check = [&] {
    Scope scope = NewScope();
    ExpressionPtr within = chain(kMaxNodeDepth - 1);
    ASSERT_EQ(SetLiteralTypes(scope, within, TypeInteger64), nullptr);
    ExpressionPtr beyond = chain(kMaxNodeDepth);
    ExpressionPtr before = beyond;
    EXPECT_TRUE(ContainsError(SetLiteralTypes(scope, beyond, TypeInteger64), errors::ErrMaxNodeDepthExceeded));
    EXPECT_EQ(beyond, before);
  };
  check();
  std::thread worker(check);  // a thread's default stack
  // The worker must be joined before the test returns, since check refers to the local chain and
  // destroying a joinable std::thread ends the process.
  worker.join();
}

}  // namespace
}  // namespace quillmark::model::ast
