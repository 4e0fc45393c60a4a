// Operator vocabularies, typing and verification of the expression kinds,
// casts, and composite literals.
#include <gtest/gtest.h>

#include "model/ast/kinds.h"
#include "model/ast/operators.h"
#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "model/ast/types.h"
#include "model/ast/unify.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {
namespace {

using testing::Array;
using testing::Bin;
using testing::Ident;
using testing::Lit;
using testing::Pointer;
using testing::Ref;
using testing::Struct;
using testing::Un;
using testing::Var;

// Checks how the expression nodes of the syntax tree are typed, verified, inferred and folded.
// Small builders put nodes together, Fixture gives them a scope with bound variables, and Outcome
// turns the resulting error into a short string that can stand in a table. Most checks follow one
// path: build the node, call Verify, ExpressionType, InferType or Evaluate with the fixture's
// scope, and compare the outcome. Names have to be bound in the scope before a node that refers to
// them is checked. Other tests look at what a call leaves behind, such as types written into
// literals or the depth of the scope stack.
template <class T>
std::shared_ptr<T> Make() {
  return std::make_shared<T>();
}
// Takes over both type pointers. Pass TypeNode pointers that are shared with other checks by copy,
// as the tests do, since some of them compare by pointer identity afterwards.
std::shared_ptr<TypeMap> MapOf(TypePtr k, TypePtr v) {
  auto m = Make<TypeMap>();
  m->KeyType = std::move(k);
  m->ValueType = std::move(v);
  return m;
}
// Starts from the same node as a slice and sets Size. A Size of 0 is how the tests write a slice,
// so FixedArray(t, 0) would not give a fixed array of no elements.
std::shared_ptr<TypeArray> FixedArray(TypePtr element, uint64_t size) {
  auto a = Array(std::move(element));
  a->Size = size;
  return a;
}
// Adds one variable declaration per pair, in the given order, which is the order positional
// literals are matched against. The modifier decides between a plain, an abstract and an interface
// type.
std::shared_ptr<TypeStruct> StructWith(std::string name, std::vector<std::pair<std::string, TypePtr>> fields,
                                       Modifier m = {}) {
  auto s = Struct(std::move(name), m);
  for (auto& [n, t] : fields) s->Declarations.push_back(Var(n, t));
  return s;
}

// A scope with variables of the given types bound under their names (a name
// is bound once; later uses refer to the first binding).
struct Fixture {
  Scope scope = NewScope();
  // The type counts on the first call for a name and is ignored afterwards. Of("i", TypeInteger32)
  // followed by Of("i", TypeFloat64) therefore still refers to the 32-bit variable, so a test that
  // needs another type has to pick another name.
  ExpressionPtr Of(const std::string& name, const TypePtr& t) {
    if (scope.GetLocal(name) == nullptr) scope.Add(name, Var(name, t));
    return Ident(name);
  }
};

// "ok", or the name of the first vocabulary error err carries, or "problem:<text>".
std::string Outcome(const ErrorPtr& err) {
  // A null error pointer means success throughout these tests.
  if (err == nullptr) return "ok";
  // Tested before the table because a Problem is reported by its text and severity, for example
  // "problem:index out of range/3". The cast looks at err itself, not at errors it may contain.
  if (auto p = std::dynamic_pointer_cast<const errors::Problem>(err); p != nullptr) {
    return "problem:" + p->Text + "/" + std::to_string(p->Severity.value);
  }
  // The order of the rows matters: when an error contains several of these, the upper row gives
  // the result. Built once, on the first call that gets this far.
  static const std::vector<std::pair<std::string, ErrorPtr>> known = {
      {"UnsupportedOperator", errors::ErrUnsupportedOperator},
      {"UnsupportedType", errors::ErrUnsupportedType},
      {"UnsupportedNode", errors::ErrUnsupportedNode},
      {"NotTheSameType", errors::ErrNotTheSameType},
      {"NotTheSameIndexType", errors::ErrNotTheSameIndexType},
      {"NotAnIntegerValue", errors::ErrNotAnIntegerValue},
      {"UnexpectedNil", errors::ErrUnexpectedNil},
      {"EnsureNotNilOfNonNilableExpression", errors::ErrEnsureNotNilOfNonNilableExpression},
      {"UnknownOperator", errors::ErrUnknownOperator},
      {"UnsupportedTypeCast", errors::ErrUnsupportedTypeCast},
      {"UnsupportedTypeConversion", errors::ErrUnsupportedTypeConversion},
      {"NotATypeArray", errors::ErrNotATypeArray},
      {"UnsupportedSelectOperator", errors::ErrUnsupportedSelectOperator},
      {"UnknownSelector", errors::ErrUnknownSelector},
      {"MissingKey", errors::ErrMissingKey},
      {"MissingValue", errors::ErrMissingValue},
      {"NotABooleanType", errors::ErrNotABooleanType},
      {"TypeDoesNotSupportNilValues", errors::ErrTypeDoesNotSupportNilValues},
      {"EmptyExpressions", errors::ErrEmptyExpressions},
      {"LiteralHasDifferentSize", errors::ErrLiteralHasDifferentSize},
      {"UnsupportedOverwriteOfKeys", errors::ErrUnsupportedOverwriteOfKeys},
      {"MixedNotation", errors::ErrMixedNotation},
      {"ElementIsNotDefined", errors::ErrElementIsNotDefined},
      {"ObjectCreationOnAbstractClass", errors::ErrObjectCreationOnAbstractClass},
      {"UnknownEnumerator", errors::ErrUnknownEnumerator},
      {"UnknownNode", errors::ErrUnknownNode},
      {"UnknownField", errors::ErrUnknownField},
      {"UnknownType", errors::ErrUnknownType},
      {"UnsupportedOperand", errors::ErrUnsupportedOperand},
  };
  // ContainsError is used rather than pointer equality, so an error that carries a known one along
  // with more context is still recognised.
  for (const auto& [name, e] : known) {
    if (errors::ContainsError(err, e)) return name;
  }
  // An error that has no row ends up here and fails the comparison with its message in the output.
  // A new vocabulary error needs a row above before a test can expect it by name.
  return "other: " + err->Message();
}

TEST(Operators, Vocabularies) {
  // These are 34 texts, the same number that the enumerator loop in the next test runs through, so
  // a new operator has to be added in both places.
  for (const char* op : {"=", "+", "-", "*", "/", "mod", "rem", "&", "|", "^", "<<", ">>", ">>>", "==", "!=", "<",
                         "<=", ">", ">=", "&&", "||", "exists-key", "has-prefix", "has-suffix", "add_no_of",
                         "add_s_no_of", "add_s_no_uf", "sub_no_uf", "sub_s_no_of", "sub_s_no_uf", "mul_no_of",
                         "mul_s_no_of", "mul_s_no_uf", "div_s_no_of"}) {
    EXPECT_EQ(Text(ExpressionBinaryOperatorKindFromString(op)), op);
  }
  // The FromString functions throw on an unknown text, whereas ParseBinaryOperator, used in the
  // next test, reports it through an empty optional.
  for (const char* op : {"%", "AND", "=>", ""}) {
    EXPECT_THROW((void)ExpressionBinaryOperatorKindFromString(op), base::InternalFailure) << op;
  }
  // The position of the operand is part of the text: "x++" and "++x" are two different operators,
  // and a bare "++" is rejected below.
  for (const char* op : {"+", "-", "~", "!", "&", "*", "len", "x++", "x--", "++x", "--x", "keys", "is_nil",
                         "addressOf", "never_nil", "neg_s_no_of", "ensure_not_nil"}) {
    EXPECT_EQ(Text(ExpressionUnaryOperatorKindFromString(op)), op);
  }
  for (const char* op : {"++", "neg"}) {
    EXPECT_THROW((void)ExpressionUnaryOperatorKindFromString(op), base::InternalFailure) << op;
  }
  // The class predicates do not follow everyday use of the words. The boolean connectives && and
  // || do not count as logical, while >>> is both logical and a shift, so the predicates may
  // overlap. The operands can be null because only the operator is looked at.
  EXPECT_FALSE(Bin("&&", nullptr, nullptr)->IsLogical());
  EXPECT_FALSE(Bin("||", nullptr, nullptr)->IsLogical());
  EXPECT_TRUE(Bin(">>>", nullptr, nullptr)->IsLogical());
  EXPECT_TRUE(Bin(">>>", nullptr, nullptr)->IsShift());
  EXPECT_FALSE(Bin("&", nullptr, nullptr)->IsArithmetic());
  EXPECT_TRUE(Bin("rem", nullptr, nullptr)->IsArithmetic());
  // exists-key gives a yes or no answer but is still kept out of the comparisons.
  EXPECT_FALSE(Bin("exists-key", nullptr, nullptr)->IsComparison());
  EXPECT_EQ(NewAssignment(Ident("a"), Ident("b"))->String(), "=(a, b)");
  EXPECT_EQ(NewNot(Ident("a"))->String(), "!(a)");
}

// Every enumerator reads back from its text, and nodes order by the texts,
// not by the enumerators ("=" is the first binary enumerator but sorts after "+").
TEST(Operators, EnumeratorsRoundTripAndNodesOrderByText) {
  // Runs over the raw numbers, so it relies on the enumerators being numbered from 1 to 34 without
  // gaps. The ClassOf check catches an operator that has a text but was not assigned to a class.
  for (int i = 1; i <= 34; ++i) {
    auto op = static_cast<ExpressionBinaryOperatorKind>(i);
    EXPECT_EQ(ParseBinaryOperator(Text(op)), op) << i;
    EXPECT_NE(ClassOf(op), OperatorClass::None) << i;
  }
  for (int i = 1; i <= 17; ++i) {
    auto op = static_cast<ExpressionUnaryOperatorKind>(i);
    EXPECT_EQ(ParseUnaryOperator(Text(op)), op) << i;
    EXPECT_NE(ClassOf(op), OperatorClass::None) << i;
  }
  for (int i = 1; i <= 5; ++i) {
    auto kind = static_cast<TypePrimitiveKind>(i);
    EXPECT_EQ(ParsePrimitiveKind(Text(kind)), kind) << i;
  }
  EXPECT_EQ(Text(ExpressionBinaryOperatorKind::None), "");
  EXPECT_FALSE(ParseBinaryOperator("").has_value());
  EXPECT_GT(Bin("=", Ident("a"), Ident("b"))->Compare(Bin("+", Ident("a"), Ident("b")).get()), 0);
  // The unary order follows the character codes too: "+" is 43 and "!" is 33, so "+" sorts after
  // "!".
  EXPECT_GT(Un("+", Ident("a"))->Compare(Un("!", Ident("a")).get()), 0);
}

TEST(Operators, ExpressionTypes) {
  Fixture f;
  // Comparisons are bool without looking at the operands (which do not exist here).
  auto lt = Bin("<", Ident("undefined1"), Ident("undefined2"))->ExpressionType(f.scope);
  ASSERT_EQ(lt.err, nullptr);
  EXPECT_EQ(lt.value, TypeBoolean);
  // A shift has the type of its left operand, so an 8-bit value shifted by an unsigned 64-bit
  // count stays 8 bits wide.
  auto shift = Bin("<<", f.Of("a", TypeInteger8), f.Of("b", TypeIntegerUnsigned64))->ExpressionType(f.scope);
  EXPECT_EQ(shift.value, TypeInteger8);
  // With a primitive on one side and a named type on the other, the named type wins even though it
  // is the right operand. Celsius is not bound in the scope, so the result cannot depend on
  // resolving it.
  auto named = Ref("Celsius");
  auto plus = Bin("+", f.Of("c", TypeInteger32), f.Of("d", named))->ExpressionType(f.scope);
  EXPECT_EQ(plus.value, named);

  auto m = f.Of("m", MapOf(TypeString64WithUTF8, TypeInteger32));
  // The width of a length depends on the operand: 32 bits for this map and 64 bits for the UTF-8
  // string. A pointer has no length and gives an error instead.
  EXPECT_EQ(Un("len", m)->ExpressionType(f.scope).value, TypeInteger32);
  EXPECT_EQ(Un("len", f.Of("s", TypeString64WithUTF8))->ExpressionType(f.scope).value, TypeInteger64);
  EXPECT_EQ(Outcome(Un("len", f.Of("p", Pointer(TypeInteger32)))->ExpressionType(f.scope).err), "NotATypeArray");
  // The keys of a map come as a slice: the element type is the map's key type, the index type is 8
  // bits wide and Size is 0.
  auto keys = Un("keys", m)->ExpressionType(f.scope);
  auto* ka = dynamic_cast<TypeArray*>(keys.value.get());
  ASSERT_NE(ka, nullptr);
  EXPECT_EQ(ka->Type, TypeString64WithUTF8);
  EXPECT_EQ(ka->IndexType, TypeInteger8);
  EXPECT_EQ(ka->Size, 0u);

  // The two directions are not symmetric for a unary minus. Adding redundant types succeeds, while
  // removing them reports an error, so a caller cannot assume that the second call works where the
  // first did. The identifier x is unbound in both.
  EXPECT_EQ(Outcome(Un("-", Ident("x"))->RemoveRedundantType(f.scope, TypeInteger32)), "UnknownOperator");
  EXPECT_EQ(Un("-", Ident("x"))->AddRedundantType(f.scope, TypeInteger32), nullptr);
}

TEST(Operators, BinaryVerify) {
  Fixture f;
  // These lambdas share one variable per name, so i() on both sides of an operator means the same
  // variable used twice.
  auto i = [&] { return f.Of("i", TypeInteger32); };
  auto fl = [&] { return f.Of("fl", TypeFloat64); };
  auto b = [&] { return f.Of("b", TypeBoolean); };
  auto s = [&] { return f.Of("s", TypeString64WithUTF8); };
  auto map = MapOf(TypeString64WithUTF8, TypeInteger32);
  auto m = [&] { return f.Of("m", map); };
  auto iface = StructWith("I", {}, ModifierInterface);
  auto plain = StructWith("P", {{"x", TypeInteger32}});
  // A map keyed by an alias (as Go's int is).
  auto alias = std::make_shared<TypeAlias>();
  alias->Name = "int";
  alias->Type = TypeInteger64;
  f.scope.Add("int", alias);
  // The map type is built again on each call, but the fixture keeps the one from the first call,
  // so the rows share a single key type.
  auto byAlias = [&] { return f.Of("ma", MapOf(Ref("int"), TypeBoolean)); };
  // Type parameters as the scope of a generic declaration binds them: one
  // bounded by a class pointer (a Java type variable), one by an interface.
  auto parameter = [&](const std::string& name, TypePtr bound) {
    // Binds the parameter itself under its name and then a variable of that type under the name
    // with "v" added. parameter("T", ...) thus gives the identifier Tv, whose type is a reference
    // to T.
    auto g = std::make_shared<TypeGenericParameter>();
    g->Name = name;
    g->Extends = std::move(bound);
    f.scope.Add(name, g);
    return f.Of(name + "v", Ref(name));
  };
  auto reference = parameter("T", Pointer(plain));
  auto constrained = parameter("C", iface);
  // The expressions are built from top to bottom while the table is initialised, before the first
  // Verify, so later rows can use variables bound by earlier ones. The row "fixed array == fixed
  // array" depends on this: it passes nullptr as the type of fa, which is harmless because the row
  // before has already bound fa. Moved above that row, it could bind fa without a type.
  struct Case {
    const char* name;
    ExpressionPtr expr;
    const char* outcome;
  } cases[] = {
      {"float + float", Bin("+", fl(), fl()), "ok"},
      {"float & float", Bin("&", fl(), fl()), "UnsupportedOperator"},
      {"int add_no_of", Bin("add_no_of", i(), i()), "UnsupportedOperator"},
      {"bool add_no_of", Bin("add_no_of", b(), b()), "ok"},
      {"string <", Bin("<", s(), s()), "UnsupportedOperator"},
      {"string has-prefix", Bin("has-prefix", s(), s()), "ok"},
      {"map == nil", Bin("==", m(), Make<Nil>()), "ok"},
      {"map == map", Bin("==", m(), m()), "UnsupportedType"},
      {"exists-key right key", Bin("exists-key", m(), s()), "ok"},
      {"exists-key wrong key", Bin("exists-key", m(), i()), "NotTheSameType"},
      {"exists-key alias key", Bin("exists-key", byAlias(), f.Of("i64", TypeInteger64)), "ok"},
      {"exists-key alias key, other width", Bin("exists-key", byAlias(), i()), "NotTheSameType"},
      {"slice == nil", Bin("==", f.Of("sl", Array(TypeInteger32)), Make<Nil>()), "ok"},
      // A fixed-size array admits no nil: the operand compatibility check refuses it first.
      {"fixed array == nil", Bin("==", f.Of("fa", FixedArray(TypeInteger32, 3)), Make<Nil>()),
       "TypeDoesNotSupportNilValues"},
      {"fixed array == fixed array", Bin("==", f.Of("fa", FixedArray(TypeInteger32, 3)), f.Of("fa", nullptr)),
       "UnsupportedType"},
      {"struct == struct", Bin("==", f.Of("p1", plain), f.Of("p2", plain)), "UnsupportedNode"},
      {"interface == interface", Bin("==", f.Of("i1", iface), f.Of("i2", iface)), "ok"},
      {"nil == nil", Bin("==", Make<Nil>(), Make<Nil>()), "ok"},
      {"type variable == nil", Bin("==", reference, Make<Nil>()), "ok"},
      {"type variable != type variable", Bin("!=", reference, reference), "ok"},
      {"type variable < type variable", Bin("<", reference, reference), "UnsupportedOperator"},
      {"constrained parameter == itself", Bin("==", constrained, constrained), "UnsupportedNode"},
      {"empty operator", Bin("", i(), i()), "UnknownOperator"},
  };
  // The trace puts the row's name into the failure output, since the loop would otherwise report
  // the same source line for each row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Outcome(c.expr->Verify(f.scope)), c.outcome);
  }
}

TEST(Operators, UnaryVerify) {
  Fixture f;
  // An empty literal of an unregistered struct is enough here: the address operator accepts it as
  // a composite literal, while it refuses an identifier, which names a variable.
  auto composite = Make<LiteralComposite>();
  composite->Type = StructWith("Q", {});
  // Nil checks depend on the kind of type. ensure_not_nil tells a plain nil from a value that
  // could not be nil, such as 5, with two different errors. is_nil accepts a map but refuses both
  // a pointer and a fixed-size array, though len works on that same array.
  struct Case {
    const char* name;
    ExpressionPtr expr;
    const char* outcome;
  } cases[] = {
      {"& composite", Un("&", composite), "ok"},
      {"& identifier", Un("&", f.Of("i", TypeInteger32)), "UnsupportedNode"},
      {"ensure_not_nil nil", Un("ensure_not_nil", Make<Nil>()), "UnexpectedNil"},
      {"ensure_not_nil 5", Un("ensure_not_nil", Lit("5")), "EnsureNotNilOfNonNilableExpression"},
      {"is_nil pointer", Un("is_nil", f.Of("p", Pointer(TypeInteger32))), "UnsupportedOperator"},
      {"is_nil map", Un("is_nil", f.Of("m", MapOf(TypeInteger32, TypeInteger32))), "ok"},
      {"len fixed array", Un("len", f.Of("fa", FixedArray(TypeInteger32, 2))), "ok"},
      {"is_nil fixed array", Un("is_nil", f.Of("fa", FixedArray(TypeInteger32, 2))), "UnsupportedOperator"},
      {"~ int", Un("~", f.Of("i", TypeInteger32)), "ok"},
      {"~ float", Un("~", f.Of("fl", TypeFloat64)), "UnsupportedOperator"},
      {"! bool", Un("!", f.Of("b", TypeBoolean)), "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Outcome(c.expr->Verify(f.scope)), c.outcome);
  }
}

// Builds the node without checking it. Wrong combinations are allowed on purpose, so that Verify
// is what finds them.
std::shared_ptr<ExpressionIndex> Index(ExpressionPtr element, ExpressionPtr index) {
  auto n = Make<ExpressionIndex>();
  n->Element = std::move(element);
  n->Index = std::move(index);
  return n;
}
// Begin and End are positions in the element, with End one past the last position taken: [1:3] of
// abcde covers b and c.
std::shared_ptr<ExpressionSlice> Slice(ExpressionPtr element, ExpressionPtr begin, ExpressionPtr end) {
  auto n = Make<ExpressionSlice>();
  n->Element = std::move(element);
  n->Begin = std::move(begin);
  n->End = std::move(end);
  return n;
}

TEST(Access, IndexAndSliceVerify) {
  Fixture f;
  // A map keyed by an alias (as Go's int is) takes an index of the aliased type.
  auto alias = std::make_shared<TypeAlias>();
  alias->Name = "int";
  alias->Type = TypeInteger64;
  f.scope.Add("int", alias);
  // The text and severity as Outcome joins them. Range errors are Problems, not entries of the
  // error vocabulary.
  const std::string outOfRange = "problem:index out of range/3";
  auto abc = [] { return Lit("abc", TypeString64WithUTF8); };
  // Valid indexes run from 0 to the size minus 1, so an array of 5 takes 4 and refuses 5. A string
  // literal is measured in its characters: é takes two bytes in UTF-8 but is one UCS-2 unit, so
  // index 1 is already outside. Some errors need no known size, such as a negative index or a
  // slice that begins at 3 and ends at 2. In the row "wrong index type" the index is also
  // negative, yet the type error is the one reported.
  struct Case {
    const char* name;
    ExpressionPtr expr;
    std::string outcome;
  } cases[] = {
      {"-1 into a slice", Index(f.Of("a", Array(TypeInteger32)), Lit("-1")), outOfRange},
      {"5 into array of 5", Index(f.Of("a5", FixedArray(TypeInteger32, 5)), Lit("5")), outOfRange},
      {"4 into array of 5", Index(f.Of("a5", FixedArray(TypeInteger32, 5)), Lit("4")), "ok"},
      {"3 into abc", Index(abc(), Lit("3", TypeInteger64)), outOfRange},
      {"2 into abc", Index(abc(), Lit("2", TypeInteger64)), "ok"},
      {"1 into Java é", Index(Lit("\xc3\xa9", TypeString32WithUCS2), Lit("1", TypeInteger32)), outOfRange},
      {"float index", Index(f.Of("af", Array(TypeInteger32, TypePrimitivePtr(TypeFloat64))), Lit("1.0", TypeFloat64)),
       "NotAnIntegerValue"},
      {"wrong index type", Index(f.Of("a", Array(TypeInteger32)), Lit("-1", TypeInteger64)), "NotTheSameIndexType"},
      {"alias key", Index(f.Of("m", MapOf(Ref("int"), TypeBoolean)), f.Of("k", TypeInteger64)), "ok"},
      {"alias key, other width", Index(f.Of("m", MapOf(Ref("int"), TypeBoolean)), f.Of("k32", TypeInteger32)),
       "NotTheSameIndexType"},
      {"abcde[1:3]", Slice(Lit("abcde", TypeString64WithUTF8), Lit("1", TypeInteger64), Lit("3", TypeInteger64)),
       "ok"},
      {"abcde[1:9]", Slice(Lit("abcde", TypeString64WithUTF8), Lit("1", TypeInteger64), Lit("9", TypeInteger64)),
       outOfRange},
      {"s[-1:2]", Slice(f.Of("s", TypeString64WithUTF8), Lit("-1", TypeInteger64), Lit("2", TypeInteger64)),
       outOfRange},
      {"s[3:2]", Slice(f.Of("s", TypeString64WithUTF8), Lit("3", TypeInteger64), Lit("2", TypeInteger64)),
       outOfRange},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Outcome(c.expr->Verify(f.scope)), c.outcome);
  }
  // Indexing a string is an unsigned 8-bit character for both string types.
  EXPECT_EQ(Index(f.Of("j", TypeString32WithUCS2), Lit("0"))->ExpressionType(f.scope).value, TypeCharacterUnsigned8);
}

TEST(Access, SliceInfersPositionWidth) {
  Fixture f;
  // The identifier s is a placeholder for End and is replaced on the next line, so that both
  // bounds are untyped literals when inference runs.
  auto slice = Slice(f.Of("s", TypeString32WithUCS2), Lit("1", TypeInteger), Ident("s"));
  slice->End = Lit("2", TypeInteger);
  ASSERT_EQ(slice->InferType(f.scope, InferZeroSizeType), nullptr);
  // A 32-bit position goes with the UCS-2 string type. Begin is read back from the slice after the
  // call, so the check holds whether the literal was changed in place or replaced.
  EXPECT_EQ(std::dynamic_pointer_cast<Literal>(slice->Begin)->Type, TypeInteger32);
}

TEST(Access, SelectThroughPointer) {
  Fixture f;
  auto point = StructWith("Point", {{"x", TypeInteger32}});
  f.scope.Add("Point", point);
  auto sel = Make<ExpressionSelect>();
  // The selector has to pass through two steps to reach the field: from the pointer to the
  // reference, and from the reference to the struct bound as Point. Without that binding the
  // second step could not be made.
  sel->Element = f.Of("p", Pointer(Ref("Point")));
  sel->Selector = "x";
  auto t = sel->ExpressionType(f.scope);
  ASSERT_EQ(t.err, nullptr);
  EXPECT_EQ(t.value, TypeInteger32);
  sel->Selector = "";
  EXPECT_EQ(Outcome(sel->Verify(f.scope)), "UnsupportedSelectOperator");
  // An element that has no fields is refused with the same error.
  auto onInt = Make<ExpressionSelect>();
  onInt->Element = f.Of("i", TypeInteger32);
  onInt->Selector = "x";
  EXPECT_EQ(Outcome(onInt->Verify(f.scope)), "UnsupportedSelectOperator");
}

TEST(Access, SelectThroughGenericInstance) {
  Fixture f;
  auto param = Make<TypeGenericParameter>();
  param->Name = "T";
  // The field has type T, which means nothing outside Box. Selecting v from an instance has to put
  // the type argument in place of T.
  auto box = StructWith("Box", {{"v", Ref("T")}});
  box->TypeParameters.push_back(param);
  f.scope.Add("Box", box);
  auto instance = Make<TypeGenericInstance>();
  instance->Type = Ref("Box");
  instance->TypeArguments.push_back(TypeInteger32);
  auto sel = Make<ExpressionSelect>();
  sel->Element = f.Of("b", instance);
  sel->Selector = "v";
  // Remembered so that the checks below can tell whether typing the selection left a scope open. A
  // scope left behind would make later lookups see the wrong names.
  const int depth = f.scope.CurrentScopeLevel();
  auto t = sel->ExpressionType(f.scope);
  ASSERT_EQ(t.err, nullptr);
  // Compares by structure, not by pointer, so the resulting type may be a different node from the
  // TypeInteger32 that was passed as the argument.
  EXPECT_EQ(CompareNodes(t.value, TypeInteger32), 0);
  EXPECT_EQ(f.scope.CurrentScopeLevel(), depth);
  sel->Selector = "missing";
  EXPECT_EQ(Outcome(sel->ExpressionType(f.scope).err), "UnknownSelector");
  // The failing path has to restore the scope level as well, since an early return is where
  // closing a scope is easily missed.
  EXPECT_EQ(f.scope.CurrentScopeLevel(), depth);
}

// X is the value and Type the target. Neither is checked until Verify or VerifyCast is called.
std::shared_ptr<ExpressionCast> Cast(ExpressionPtr x, TypePtr t) {
  auto n = Make<ExpressionCast>();
  n->X = std::move(x);
  n->Type = std::move(t);
  return n;
}

TEST(Cast, VerifyTable) {
  Fixture f;
  auto iface = StructWith("Shape", {}, ModifierInterface);
  auto klass = StructWith("Square", {});
  f.scope.Add("Shape", iface);
  f.scope.Add("Square", klass);
  // Numbers and characters cast into one another, while booleans and strings do not cast to int.
  // Nil needs a target that can hold it, so a pointer or map works and an int does not. A cast to
  // a class is accepted even from an int, but a cast to an interface is refused here because
  // Square does not list Shape among the types it implements.
  struct Case {
    const char* name;
    ExpressionPtr x;
    TypePtr into;
    const char* outcome;
  } cases[] = {
      {"float to int", f.Of("fl", TypeFloat64), TypeInteger32, "ok"},
      {"int to char", f.Of("i", TypeInteger32), TypeCharacterUnsigned16, "ok"},
      {"char to float", f.Of("c", TypeCharacterUnsigned8), TypeFloat32, "ok"},
      {"bool to int", f.Of("b", TypeBoolean), TypeInteger32, "UnsupportedTypeCast"},
      {"string to int", f.Of("s", TypeString64WithUTF8), TypeInteger32, "UnsupportedTypeCast"},
      {"int to string", f.Of("i", TypeInteger32), TypeString64WithUTF8, "UnsupportedTypeCast"},
      {"nil to pointer", Make<Nil>(), Pointer(TypeInteger32), "ok"},
      {"nil to map", Make<Nil>(), MapOf(TypeInteger32, TypeInteger32), "ok"},
      {"nil to int", Make<Nil>(), TypeInteger32, "UnsupportedTypeCast"},
      {"anything to a class", f.Of("i", TypeInteger32), Ref("Square"), "ok"},
      {"non-implementing class to interface", f.Of("sq", Ref("Square")), Ref("Shape"), "UnsupportedTypeCast"},
      {"int to array", f.Of("i", TypeInteger32), Array(TypeInteger32), "UnsupportedTypeCast"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Outcome(Cast(c.x, c.into)->Verify(f.scope)), c.outcome);
  }
  // Nil has no type of its own, so the cast succeeds with a null from. Callers of VerifyCast have
  // to test from before using it, even when err is null.
  auto nilCast = Cast(Make<Nil>(), Pointer(TypeInteger32))->VerifyCast(f.scope);
  ASSERT_EQ(nilCast.err, nullptr);
  EXPECT_EQ(nilCast.value.from, nullptr);
  EXPECT_NE(nilCast.value.into, nullptr);

  // A conversion covers a different set of pairs than a cast: int to string is refused by the cast
  // table above but accepted here, while int to a wider int is refused here. Code that builds
  // these nodes has to choose the right kind.
  auto convert = [](ExpressionPtr x, TypePtr t) {
    auto n = Make<ExpressionConvert>();
    n->X = std::move(x);
    n->Type = std::move(t);
    return n;
  };
  EXPECT_EQ(Outcome(convert(f.Of("i", TypeInteger32), TypeString32WithUCS2)->Verify(f.scope)), "ok");
  EXPECT_EQ(Outcome(convert(f.Of("fl", TypeFloat64), TypeString32WithUCS2)->Verify(f.scope)),
            "UnsupportedTypeConversion");
  EXPECT_EQ(Outcome(convert(f.Of("i", TypeInteger32), TypeInteger64)->Verify(f.scope)), "UnsupportedTypeConversion");
}

TEST(SmallExpressions, VerifyAndTypes) {
  Fixture f;
  auto fv = Make<ExpressionFieldValue>();
  fv->Value = Lit("1");
  EXPECT_EQ(Outcome(fv->Verify(f.scope)), "MissingKey");
  // The key is checked before the value. The same node is reused with the key filled in and the
  // value taken away to reach the second error.
  auto kv = Make<ExpressionKeyValue>();
  kv->Value = Lit("1");
  EXPECT_EQ(Outcome(kv->Verify(f.scope)), "MissingKey");
  kv->Key = Lit("1");
  kv->Value = nullptr;
  EXPECT_EQ(Outcome(kv->Verify(f.scope)), "MissingValue");

  auto cond = [&](ExpressionPtr c, ExpressionPtr t, ExpressionPtr e) {
    auto n = Make<ExpressionConditional>();
    n->Condition = std::move(c);
    n->Then = std::move(t);
    n->Else = std::move(e);
    return n;
  };
  auto b = f.Of("b", TypeBoolean);
  auto ptr = Pointer(TypeInteger32);
  // A nil branch takes the type of the other branch, whichever side it is on. With an int on the
  // other side there is no common type, because an int cannot be nil.
  EXPECT_EQ(cond(b, f.Of("p", ptr), Make<Nil>())->ExpressionType(f.scope).value, ptr);
  EXPECT_EQ(cond(b, Make<Nil>(), f.Of("p", ptr))->ExpressionType(f.scope).value, ptr);
  EXPECT_EQ(Outcome(cond(b, f.Of("i", TypeInteger32), Make<Nil>())->ExpressionType(f.scope).err), "NotTheSameType");
  // Two nil branches are not an error but leave no type to report. A null err therefore does not
  // guarantee a non-null value.
  auto both = cond(b, Make<Nil>(), Make<Nil>())->ExpressionType(f.scope);
  EXPECT_EQ(both.err, nullptr);
  EXPECT_EQ(both.value, nullptr);
  // The name is bound straight to the boolean type, yet a variable whose type refers to it is not
  // accepted as a condition.
  f.scope.Add("Flag", TypeBoolean);
  EXPECT_EQ(Outcome(cond(f.Of("r", Ref("Flag")), Lit("1"), Lit("2"))->Verify(f.scope)), "NotABooleanType");

  auto instanceOf = Make<ExpressionInstanceOf>();
  instanceOf->X = f.Of("i", TypeInteger32);
  instanceOf->Type = TypeInteger32;
  // An int cannot be nil, and the test requires an operand that can, so it fails even though
  // operand and target have the same type.
  EXPECT_EQ(Outcome(instanceOf->Verify(f.scope)), "TypeDoesNotSupportNilValues");
  instanceOf->X = Make<Nil>();
  instanceOf->Type = Pointer(TypeInteger32);
  // Nil is an instance of nothing, so the test folds to the constant false without needing the
  // operand's type.
  EXPECT_EQ(instanceOf->Evaluate(f.scope).value, defaultConstantFalse);

  auto pp = Make<ExpressionPartialPath>();
  EXPECT_EQ(pp->Verify(f.scope), nullptr);
  EXPECT_EQ(pp->String(), "partialPath");
  EXPECT_EQ(pp->Compare(Make<ExpressionPartialPath>().get()), 0);
}

// Values tells an absent list from one that is present but empty. With no values the loop does not
// run, so the list stays absent until a caller marks it with SetPresent.
std::shared_ptr<LiteralComposite> Composite(TypePtr t, std::vector<ExpressionPtr> values) {
  auto n = Make<LiteralComposite>();
  n->Type = std::move(t);
  for (auto& v : values) n->Values.push_back(std::move(v));
  return n;
}
// Makes a keyed entry of a struct literal. Entries without this wrapper are positional.
std::shared_ptr<ExpressionFieldValue> FV(std::string field, ExpressionPtr v) {
  auto n = Make<ExpressionFieldValue>();
  n->Field = std::move(field);
  n->Value = std::move(v);
  return n;
}

TEST(Composite, Verify) {
  Fixture f;
  auto pair = StructWith("Pair", {{"a", TypeInteger32}, {"b", TypeInteger32}});
  auto abstractPair = StructWith("AbstractPair", {{"a", TypeInteger32}}, ModifierAbstract);
  auto iface = StructWith("Iface", {}, ModifierInterface);
  auto color = Make<TypeEnum>();
  color->Name = "Color";
  color->Enumerators = std::map<std::string, ExpressionPtr>{{"RED", Lit("0")}};
  // The list holds the common base type, so that the classes and the enum can be registered by the
  // same loop under their own names.
  for (const auto& t : std::vector<std::shared_ptr<TypeNamed>>{pair, abstractPair, iface, color}) {
    f.scope.Add(t->TypeName(), t);
  }
  auto one = [] { return Lit("1", TypeInteger32); };
  auto emptyList = Composite(Ref("Pair"), {});
  // This call is the sole difference between the first two rows of the table, one of which passes
  // while the other reports EmptyExpressions.
  emptyList->Values.SetPresent();
  // A struct literal has no values or exactly one per field, all positional or all keyed, with
  // keys in any order. The rows "keyed twice" and "unknown field" hold two entries for two fields,
  // so they pass the count and reach the check on names. An abstract class is refused only once
  // values are given, and an interface takes three values though it declares no fields. A fixed
  // array needs its full size, while a slice takes any number. An enum takes one value, which has
  // to name an enumerator.
  struct Case {
    const char* name;
    ExpressionPtr literal;
    const char* outcome;
  } cases[] = {
      {"absent values", Composite(Ref("Pair"), {}), "ok"},
      {"present empty values", emptyList, "EmptyExpressions"},
      {"one positional of two", Composite(Ref("Pair"), {one()}), "LiteralHasDifferentSize"},
      {"one keyed of two", Composite(Ref("Pair"), {FV("a", one())}), "LiteralHasDifferentSize"},
      {"positional", Composite(Ref("Pair"), {one(), one()}), "ok"},
      {"keyed", Composite(Ref("Pair"), {FV("b", one()), FV("a", one())}), "ok"},
      {"keyed twice", Composite(Ref("Pair"), {FV("a", one()), FV("a", one())}), "UnsupportedOverwriteOfKeys"},
      {"mixed", Composite(Ref("Pair"), {one(), FV("b", one())}), "MixedNotation"},
      {"mixed reverse", Composite(Ref("Pair"), {FV("a", one()), one()}), "MixedNotation"},
      {"unknown field", Composite(Ref("Pair"), {FV("a", one()), FV("z", one())}), "ElementIsNotDefined"},
      {"abstract with values", Composite(Ref("AbstractPair"), {one()}), "ObjectCreationOnAbstractClass"},
      {"abstract without values", Composite(Ref("AbstractPair"), {}), "ok"},
      {"interface", Composite(Ref("Iface"), {one(), one(), one()}), "ok"},
      {"array of 3 with 2", Composite(FixedArray(TypeInteger32, 3), {one(), one()}), "LiteralHasDifferentSize"},
      {"slice with 3", Composite(Array(TypeInteger32), {one(), one(), one()}), "ok"},
      {"enumerator", Composite(Ref("Color"), {Lit("RED", TypeString32WithUCS2)}), "ok"},
      {"unknown enumerator", Composite(Ref("Color"), {Lit("BLUE", TypeString32WithUCS2)}), "UnknownEnumerator"},
      {"two enumerators", Composite(Ref("Color"), {Lit("RED", TypeString32WithUCS2), Lit("RED", TypeString32WithUCS2)}),
       "LiteralHasDifferentSize"},
      {"pointer to struct", Composite(Pointer(Ref("Pair")), {one(), one()}), "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Outcome(c.literal->Verify(f.scope)), c.outcome);
  }
  // The value matches the map's 32-bit value type, so the error comes from the key: an int where
  // the map has string keys.
  auto map = Make<ExpressionKeyValue>();
  map->Key = Lit("1", TypeInteger32);
  map->Value = one();
  EXPECT_EQ(Outcome(Composite(MapOf(TypeString64WithUTF8, TypeInteger32), {map})->Verify(f.scope)), "NotTheSameType");
}

TEST(Composite, RedundantTypes) {
  Fixture f;
  auto pair = StructWith("Pair", {{"a", TypeInteger32}, {"b", TypeInteger32}});
  f.scope.Add("Pair", pair);
  auto array = Array(Ref("Pair"));
  // The inner literals start without a type, as in a nested notation where the element type is
  // already given by the array around them.
  auto inner1 = Composite(nullptr, {FV("a", Lit("1", TypeInteger32)), FV("b", Lit("2", TypeInteger32))});
  auto inner2 = Composite(nullptr, {FV("a", Lit("3", TypeInteger32)), FV("b", Lit("4", TypeInteger32))});
  auto outer = Composite(nullptr, {inner1, inner2});
  // The elements change through the outer literal's slots: typed copies
  // replace them, and the element nodes themselves stay as they were.
  auto element = [&](size_t i) { return std::dynamic_pointer_cast<LiteralComposite>(outer->Values[i]); };
  ASSERT_EQ(outer->AddRedundantType(f.scope, array), nullptr);
  EXPECT_EQ(outer->Type, array);
  // The element type comes from the array that is passed in: outer gets the array type and hands
  // Ref("Pair") down to both elements.
  EXPECT_EQ(element(0)->Type, array->Type);
  EXPECT_EQ(element(1)->Type, array->Type);
  EXPECT_EQ(inner1->Type, nullptr);
  // Takes away what the call before added, for the outer literal and its elements alike. The array
  // type is passed again because a type is redundant only in relation to the one expected from the
  // context.
  ASSERT_EQ(outer->RemoveRedundantType(f.scope, array), nullptr);
  EXPECT_EQ(outer->Type, nullptr);
  EXPECT_EQ(element(0)->Type, nullptr);
  EXPECT_EQ(element(1)->Type, nullptr);

  // The three failures differ in their cause: an entry of a struct literal that is not keyed, a
  // key that names no field, and an expected type that is a pointer instead of the struct itself.
  EXPECT_EQ(Outcome(Composite(nullptr, {Lit("1", TypeInteger32)})->AddRedundantType(f.scope, Ref("Pair"))),
            "UnknownNode");
  EXPECT_EQ(Outcome(Composite(nullptr, {FV("z", Lit("1", TypeInteger32))})->AddRedundantType(f.scope, Ref("Pair"))),
            "UnknownField");
  EXPECT_EQ(Outcome(Composite(Pointer(Ref("Pair")), {})->RemoveRedundantType(f.scope, Pointer(Ref("Pair")))),
            "UnknownType");

  // A literal without type orders before one with a type; equal types compare by values.
  auto typed = Composite(Ref("Pair"), {Lit("1")});
  EXPECT_LT(Composite(nullptr, {Lit("1")})->Compare(typed.get()), 0);
  // With equal types the values decide, and the literal 0 orders before 1.
  EXPECT_LT(Composite(Ref("Pair"), {Lit("0")})->Compare(typed.get()), 0);
}

TEST(Composite, InlineStructScope) {
  Fixture f;
  const int depth = f.scope.CurrentScopeLevel();
  // The two halves of this test differ in the "@@" at the start of the struct's name. With it,
  // visiting the literal opens a scope and binds the struct there; without it, the depth stays the
  // same.
  auto lambda = Composite(StructWith("@@Lambda1", {}), {});
  ASSERT_EQ(lambda->ScopeVisit(f.scope), nullptr);
  EXPECT_EQ(f.scope.CurrentScopeLevel(), depth + 1);
  // Has to be read before ScopeExit, which closes the scope that holds the binding.
  EXPECT_EQ(f.scope.GetLocal("@@Lambda1"), lambda->Type);
  lambda->ScopeExit(f.scope);
  EXPECT_EQ(f.scope.CurrentScopeLevel(), depth);

  auto named = Composite(StructWith("Lambda1", {}), {});
  ASSERT_EQ(named->ScopeVisit(f.scope), nullptr);
  EXPECT_EQ(f.scope.CurrentScopeLevel(), depth);
  // ScopeExit is called for the named struct too and must not close a scope that ScopeVisit did
  // not open. An unconditional pop would drop the depth below where it started.
  named->ScopeExit(f.scope);
  EXPECT_EQ(f.scope.CurrentScopeLevel(), depth);
}

// Untyped literals take their width from the context.
TEST(Inference, UntypedLiteralsTakeTheContextType) {
  Fixture f;
  // The other operand supplies the width: an 8-bit variable plus an untyped 1 makes the 1 an 8-bit
  // literal.
  auto sum = Bin("+", f.Of("a", TypeInteger8), Lit("1", TypeInteger));
  ASSERT_EQ(sum->InferType(f.scope, InferZeroSizeType), nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<Literal>(sum->Y)->Type, TypeInteger8);

  // Here the target of the cast is the context, so the literal becomes 64 bits wide before the
  // cast is applied.
  auto cast = Cast(Lit("5", TypeInteger), TypeInteger64);
  ASSERT_EQ(cast->InferType(f.scope, InferZeroSizeType), nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<Literal>(cast->X)->Type, TypeInteger64);

  auto array = Composite(Array(TypeInteger16), {Lit("1", TypeInteger), Lit("2", TypeInteger)});
  ASSERT_EQ(array->InferType(f.scope, InferZeroSizeType), nullptr);
  for (const auto& v : array->Values) EXPECT_EQ(std::dynamic_pointer_cast<Literal>(v)->Type, TypeInteger16);

  auto map = MapOf(TypeInteger32, TypeInteger64);
  auto kv = Make<ExpressionKeyValue>();
  kv->Key = Lit("1", TypeInteger);
  kv->Value = Lit("2", TypeInteger);
  ASSERT_EQ(Composite(map, {kv})->InferType(f.scope, InferZeroSizeType), nullptr);
  // The literal is a temporary and is gone by now, but it shared the kv node. Inference has
  // written into that node, unlike AddRedundantType, which leaves the element nodes alone. The key
  // and the value get their types separately, 32 and 64 bits.
  EXPECT_EQ(std::dynamic_pointer_cast<Literal>(kv->Key)->Type, TypeInteger32);
  EXPECT_EQ(std::dynamic_pointer_cast<Literal>(kv->Value)->Type, TypeInteger64);
}

TEST(Fold, InstanceOfByStaticType) {
  Fixture f;
  auto shape = StructWith("Shape", {}, ModifierInterface);
  auto square = StructWith("Square", {});
  // The link is by name, so both types have to be bound in the scope before Evaluate can follow it
  // from Square to Shape.
  square->Implements.push_back(Ref("Shape"));
  f.scope.Add("Shape", shape);
  f.scope.Add("Square", square);
  auto test = Make<ExpressionInstanceOf>();
  test->X = f.Of("sq", Ref("Square"));
  test->Type = Ref("Shape");
  auto e = test->Evaluate(f.scope);
  ASSERT_EQ(e.err, nullptr);
  // A value of a class type that is not a pointer cannot be nil here, so the static type alone
  // settles the answer.
  EXPECT_EQ(e.value, defaultConstantTrue);
  // A value that can be nil is an instance only when it is not nil.
  test->X = f.Of("p", Pointer(Ref("Square")));
  test->Type = Pointer(Ref("Shape"));
  e = test->Evaluate(f.scope);
  ASSERT_EQ(e.err, nullptr);
  // The static types match, so what remains to be decided at run time is whether the pointer is
  // nil. The test is rewritten to p != nil, reusing the operand node itself and not a copy.
  auto notNil = std::dynamic_pointer_cast<ExpressionBinary>(e.value);
  ASSERT_NE(notNil, nullptr);
  EXPECT_EQ(notNil->Operator, ExpressionBinaryOperatorKind::NotEqual);
  EXPECT_EQ(notNil->X, test->X);
  EXPECT_NE(std::dynamic_pointer_cast<Nil>(notNil->Y), nullptr);
  // Against a type the operand's class does not reach, nothing is decided.
  auto other = StructWith("Circle", {});
  f.scope.Add("Circle", other);
  // X is still the pointer to Square from the step before.
  test->Type = Ref("Circle");
  e = test->Evaluate(f.scope);
  ASSERT_EQ(e.err, nullptr);
  // A null value without an error means that the test could not be folded, which is not the same
  // as false. Callers have to keep the original expression in that case.
  EXPECT_EQ(e.value, nullptr);
}

}  // namespace
}  // namespace quillmark::model::ast
