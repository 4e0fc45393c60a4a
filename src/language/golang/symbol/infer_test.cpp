// Go's typing of untyped constants in model type inference.
#include <gtest/gtest.h>

#include "language/golang/ast/load.h"
#include "language/golang/ast/types.h"
#include "language/golang/symbol/transpiler.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::golang::symbol {
namespace {

namespace errs = model::errors;

// The identifier carries no type; inference finds it through the Variable that Declare put in the
// scope under the same name.
mast::ExpressionPtr Name(const std::string& name) {
  auto id = std::make_shared<mast::Identifier>();
  id->Name = name;
  return id;
}

// Shares the global mast::TypeInteger, which has size zero, so tests can check by pointer whether
// the literal was retyped.
std::shared_ptr<mast::Literal> Untyped(const std::string& value) {
  auto l = std::make_shared<mast::Literal>();
  l->Type = mast::TypeInteger;
  l->Value = value;
  return l;
}

void Declare(mast::Scope& scope, const std::string& name, const mast::TypePtr& type) {
  auto v = std::make_shared<mast::Variable>();
  v->Name = name;
  v->Type = type;
  scope.Add(name, v);
}

// The index type comes from goast, as for translated Go code; the tests below expect casts to a
// signed 64-bit integer from it.
mast::TypePtr ArrayOf(const mast::TypePtr& element) {
  auto a = std::make_shared<mast::TypeArray>();
  a->Type = element;
  a->IndexType = goast::IndexType();
  return a;
}

// Covers the branch for untyped indexes: m[1] takes the map's int8 key type, s[1] falls back to
// Go's int, which is 64 bits wide here.
TEST(GoInferTypes, UntypedIndexTakesTheKeyTypeOrInt) {
  mast::Scope scope = goast::NewScope();
  scope.Push();
  auto map = std::make_shared<mast::TypeMap>();
  map->KeyType = mast::TypeInteger8;
  map->ValueType = mast::TypeString64WithUTF8;
  Declare(scope, "m", map);
  Declare(scope, "s", ArrayOf(mast::TypeString64WithUTF8));

  struct Case {
    std::string collection;
    mast::TypePrimitivePtr indexType;
  };
  for (const Case& c : {Case{"m", mast::TypeInteger8}, Case{"s", mast::TypeInteger64}}) {
    auto literal = Untyped("1");
    auto index = std::make_shared<mast::ExpressionIndex>();
    index->Element = Name(c.collection);
    index->Index = literal;
    // Both types are the element type and agree, so unification has no conflict to report; the
    // index is typed from the node alone.
    auto result = inferTypes(scope, index, mast::TypeString64WithUTF8, mast::TypeString64WithUTF8);
    ASSERT_TRUE(result.ok()) << c.collection << ": " << result.err->Message();
    // The index has to be read again from the node, because inference puts a new literal there.
    auto typed = std::dynamic_pointer_cast<mast::Literal>(index->Index);
    ASSERT_NE(typed, nullptr) << c.collection;
    EXPECT_EQ(typed->Type->Compare(c.indexType.get()), 0) << c.collection << ": " << typed->Type->String();
    EXPECT_EQ(literal->Type, mast::TypeInteger) << "the literal itself stays as it was";
  }
}

// Two steps show up as two layers in shift->Y: the outer cast has the int32 of a, and the literal
// 3 inside it is uint. Checking only the outer type would miss a count that skipped the uint step.
TEST(GoInferTypes, UntypedShiftCountBecomesUintCastToTheLeftType) {
  mast::Scope scope = goast::NewScope();
  scope.Push();
  Declare(scope, "a", mast::TypeInteger32);
  auto shift = std::make_shared<mast::ExpressionBinary>();
  shift->Operator = mast::ExpressionBinaryOperatorKind::ShiftLeft;
  shift->X = Name("a");
  shift->Y = Untyped("3");
  auto result = inferTypes(scope, shift, mast::TypeInteger32, mast::TypeInteger32);
  ASSERT_TRUE(result.ok()) << result.err->Message();
  auto cast = std::dynamic_pointer_cast<mast::ExpressionCast>(shift->Y);
  ASSERT_NE(cast, nullptr) << shift->Y->String();
  EXPECT_EQ(cast->Type->Compare(mast::TypeInteger32.get()), 0);
  auto count = std::dynamic_pointer_cast<mast::Literal>(cast->X);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->Type->Compare(mast::TypeIntegerUnsigned64.get()), 0) << count->Type->String();

  // A count that is no integer is refused.
  auto bad = std::make_shared<mast::ExpressionBinary>();
  // A right shift with a declared left operand leaves the string count as the only reason for
  // refusal.
  bad->Operator = mast::ExpressionBinaryOperatorKind::ShiftRight;
  bad->X = Name("a");
  auto text = std::make_shared<mast::Literal>();
  text->Type = mast::TypeString64WithUTF8;
  text->Value = "x";
  bad->Y = text;
  // Null types are enough, since the count is rejected before either of them is used.
  auto refused = inferTypes(scope, bad, nullptr, nullptr);
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(errs::ContainsError(refused.err, errs::ErrUnsupportedType));
}

// Runs the same untyped types through two kinds of node. The declaration must settle on float64, a
// 32-bit character or int, while the assignment must not default at all.
TEST(GoInferTypes, DeclarationsTakeTheDefaultTypeOfTheirKind) {
  mast::Scope scope = goast::NewScope();
  // The declaration stays empty: its node kind alone selects the defaulting.
  auto declaration = std::make_shared<mast::StatementDeclaration>();
  auto assignment = std::make_shared<mast::ExpressionBinary>();
  // Assign is no shift, so this binary node skips the operand checks and its missing X and Y do no
  // harm.
  assignment->Operator = mast::ExpressionBinaryOperatorKind::Assign;
  struct Case {
    mast::TypePrimitivePtr unsized;
    mast::TypePtr defaulted;
  };
  for (const Case& c : {Case{mast::TypeFloat, mast::TypeFloat64}, Case{mast::TypeCharacter, mast::TypeCharacter32},
                        Case{mast::TypeInteger, goast::TypeInt}}) {
    auto decided = inferTypes(scope, declaration, c.unsized, c.unsized);
    ASSERT_TRUE(decided.ok()) << decided.err->Message();
    // Compares pointers, so the result must be the shared type object itself and not merely an
    // equal type.
    EXPECT_EQ(decided.value, c.defaulted) << c.unsized->String();
    auto kept = inferTypes(scope, assignment, c.unsized, c.unsized);
    ASSERT_TRUE(kept.ok());
    // Null tells the caller that nothing was decided, which leaves the constant untyped.
    EXPECT_EQ(kept.value, nullptr) << c.unsized->String();
  }
}

// Covers sized indexes, one narrower than the index type and one of equal width but unsigned. Both
// need the cast, so a difference in sign alone counts. The array supplies its IndexType and the
// string the type of its size, both int64.
TEST(GoInferTypes, IndexOfAnyIntegerTypeIsConvertedToTheIndexTypeOfAnArrayOrString) {
  mast::Scope scope = goast::NewScope();
  scope.Push();
  Declare(scope, "a", ArrayOf(mast::TypeInteger32));
  Declare(scope, "s", mast::TypeString64WithUTF8);
  Declare(scope, "i8", mast::TypeInteger8);
  Declare(scope, "u64", mast::TypeIntegerUnsigned64);
  struct Case {
    const char* name;
    mast::TypePtr type;
  };
  for (const char* collection : {"a", "s"}) {
    for (const Case& i : {Case{"i8", mast::TypeInteger8}, Case{"u64", mast::TypeIntegerUnsigned64}}) {
      SCOPED_TRACE(std::string(collection) + "[" + i.name + "]");
      auto index = std::make_shared<mast::ExpressionIndex>();
      index->Element = Name(collection);
      index->Index = Name(i.name);
      // As the index node asks: the collection's index type against the index's.
      auto result = inferTypes(scope, index, mast::TypeInteger64, i.type);
      ASSERT_TRUE(result.ok()) << result.err->Message();
      auto cast = std::dynamic_pointer_cast<mast::ExpressionCast>(index->Index);
      ASSERT_NE(cast, nullptr);
      EXPECT_EQ(cast->Type->Compare(mast::TypeInteger64.get()), 0) << cast->Type->String();
      // The cast wraps the original identifier, so the index still reads the same variable.
      EXPECT_EQ(std::dynamic_pointer_cast<mast::Identifier>(cast->X)->Name, i.name);
    }
  }
}

}  // namespace
}  // namespace quillmark::language::golang::symbol
