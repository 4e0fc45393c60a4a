/*
 * Checks the verification rules for assignments, operands, statements, types and names, the
 * insertion of statements into a list, and the allocation nodes Make, New and Append. Most tests
 * build small syntax trees by hand and run one rule on them against a scope with a few known
 * names. A null error means that the rule accepts the input. For Make and Append, type inference
 * fills in the types of untyped literals, and verification then expects them to be in place.
 */
#include <gtest/gtest.h>

#include <functional>

#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "model/ast/types.h"
#include "model/ast/unify.h"
#include "model/ast/verify_rules.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {
namespace {

using namespace testing;  // NOLINT
using errors::ContainsError;

// The node type cannot be deduced from a lambda, so callers name it, as in Build<Call>. The fill
// function runs before the node is handed out, and its captures by reference are therefore still
// alive.
template <class T>
std::shared_ptr<T> Build(std::function<void(T&)> fill) {
  auto n = std::make_shared<T>();
  fill(*n);
  return n;
}
// Null operands are allowed, which the assignment test uses for a parent node without sides.
std::shared_ptr<ExpressionBinary> Binary(std::string op, ExpressionPtr x, ExpressionPtr y) {
  return Build<ExpressionBinary>([&](auto& b) {
    b.Operator = testing::BinOp(op);
    b.X = x;
    b.Y = y;
  });
}
std::shared_ptr<ExpressionUnary> Unary(std::string op, ExpressionPtr x) {
  return Build<ExpressionUnary>([&](auto& u) {
    u.Operator = testing::UnOp(op);
    u.X = x;
  });
}
std::shared_ptr<Call> CallOf(std::string name, Expressions args = {}) {
  return Build<Call>([&](auto& c) {
    c.Function = Ident(name);
    c.Arguments = args;
  });
}
std::shared_ptr<TypeGenericParameter> Param(std::string name) {
  return Build<TypeGenericParameter>([&](auto& p) { p.Name = name; });
}

// The two functions differ only in their results: p/none returns nothing and p/one returns one
// int32. The variable x has that same int32 type, so a call of p/one fits it exactly.
struct Fixture {
  Scope scope = NewScope();
  std::shared_ptr<TypeStruct> s = Struct("p.S");
  Fixture() {
    scope.Add("p.S", s);
    auto alias = std::make_shared<TypeAlias>();
    alias->Name = "p.MyInt";
    alias->Type = Int32();
    scope.Add("p.MyInt", alias);
    scope.Add("x", Var("x", Int32()));
    scope.Add("xs", Var("xs", Array(Int32())));
    auto noResult = Func("p/none");
    scope.Add("p/none", noResult);
    auto one = Func("p/one");
    one->Returns.push_back(Var("", Int32()));
    scope.Add("p/one", one);
  }
};

TEST(VerifyRules, Assignment) {
  Fixture f;
  // Both sides are passed to the rule as separate arguments, so the parent can stay without
  // operands.
  auto parent = Binary("=", nullptr, nullptr);
  // The left side has to be a place that can be written to. A literal is none, and neither is the
  // result of a call, even if its type would fit.
  EXPECT_TRUE(ContainsError(VerifyAssignment(f.scope, parent, Lit("1"), Lit("2")), errors::ErrUnsupportedAccess));
  EXPECT_TRUE(
      ContainsError(VerifyAssignment(f.scope, parent, CallOf("p/one"), Lit("2")), errors::ErrUnsupportedAccess));
  // A call used as a value must deliver exactly one result here; p/none delivers zero, which is
  // reported as a wrong count and not as a type mismatch.
  EXPECT_TRUE(ContainsError(VerifyAssignment(f.scope, parent, Ident("x"), CallOf("p/none")),
                            errors::ErrIncorrectAmountOfReturnArguments));
  EXPECT_EQ(VerifyAssignment(f.scope, parent, Ident("x"), CallOf("p/one")), nullptr);
  // Width is part of the type: an int64 literal does not fit the int32 variable, and no conversion
  // is made.
  EXPECT_TRUE(ContainsError(VerifyAssignment(f.scope, parent, Ident("x"), Lit("1", Prim("int", 64))),
                            errors::ErrNotTheSameType));
}

TEST(VerifyRules, Compatibility) {
  Fixture f;
  auto variadic = std::make_shared<TypeVariadicParameter>();
  variadic->Type = Int32();
  struct Case {
    const char* name;
    TypePtr x, y;
    ErrorPtr error;
  };
  // A null type stands for nil and may be on either side. It goes together with a pointer but not
  // with a primitive, and an alias counts as the type it names.
  Case cases[] = {
      {"two references to one struct", Ref("p.S"), Ref("p.S"), nullptr},
      {"alias of int and int", Ref("p.MyInt"), Int32(), nullptr},
      {"int32 and int64", Int32(), Prim("int", 64), errors::ErrNotTheSameType},
      {"variadic and element", variadic, Int32(), nullptr},
      {"pointer and nil", Pointer(Int32()), nullptr, nullptr},
      {"nil and pointer", nullptr, Pointer(Int32()), nullptr},
      {"primitive and nil", Int32(), nullptr, errors::ErrTypeDoesNotSupportNilValues},
  };
  for (const auto& c : cases) {
    auto got = VerifyCompatibilityOfUnresolvedTypes(f.scope, c.x, c.y);
    if (c.error == nullptr) {
      EXPECT_EQ(got.err, nullptr) << c.name << ": " << base::ErrorText(got.err);
    } else {
      // The plain error value, for the caller to wrap.
      EXPECT_EQ(got.err, c.error) << c.name << ": " << base::ErrorText(got.err);
    }
  }
  // The result puts the type that is not nil first, whatever the order of the arguments. Nil and
  // pointer go in, pointer and null come out, so a caller must not assume that x belongs to its
  // first argument.
  auto nil = VerifyCompatibilityOfUnresolvedTypes(f.scope, nullptr, Pointer(Int32()));
  EXPECT_EQ(nil.x->KindId(), NodeKind::TypePointer);
  EXPECT_EQ(nil.y, nullptr);
}

TEST(VerifyRules, OperandsAndStatements) {
  Fixture f;
  // This is the variable node itself and not an identifier that names it; the difference is what
  // the rule looks for.
  auto variable = Var("v", Int32());
  EXPECT_TRUE(ContainsError(VerifyExpressionIsNotVariable(Binary("+", Ident("x"), variable)),
                            errors::ErrUnsupportedVariable));
  auto cond = Build<ExpressionConditional>([&](auto& c) {
    c.Condition = variable;
    c.Then = Ident("x");
    c.Else = Ident("x");
  });
  // The same variable node is accepted as the condition of a conditional, though it is refused as
  // an operand of a plus.
  EXPECT_EQ(VerifyExpressionIsNotVariable(cond), nullptr);
  // A kind of node that the rule does not know is an error, so a new kind of expression has to be
  // added to it explicitly.
  EXPECT_TRUE(ContainsError(VerifyExpressionIsNotVariable(std::make_shared<Mock>()), errors::ErrUnknownNode));

  auto index = Build<ExpressionIndex>([&](auto& i) {
    // The assignment is hidden inside the indexed element, so the rule has to look into the
    // operands and not only at the top node.
    i.Element = Binary("=", Ident("x"), Lit("1"));
    i.Index = Lit("0");
  });
  EXPECT_TRUE(ContainsError(VerifyExpressionCannotModifyElement(f.scope, index), errors::ErrUnsupportedOperand));
  EXPECT_EQ(VerifyExpressionCannotModifyElement(f.scope, Binary("+", Ident("x"), Lit("1"))), nullptr);

  struct Case {
    const char* name;
    StatementPtr s;
    bool ok;
  };
  // For binary and unary nodes the operator decides and not the kind: "==" leaves an unused value
  // and fails, while "=" and "x++" change something and pass. A call passes even though the result
  // of p/one is dropped.
  Case cases[] = {
      {"identifier", Ident("x"), false},
      {"literal", Lit("1"), false},
      {"comparison", Binary("==", Ident("x"), Lit("1")), false},
      {"is_nil", Unary("is_nil", Ident("x")), false},
      {"increment", Unary("x++", Ident("x")), true},
      {"assignment", Binary("=", Ident("x"), Lit("1")), true},
      {"call", CallOf("p/one"), true},
      {"statement", std::make_shared<StatementBranch>(), true},
  };
  for (const auto& c : cases) {
    ErrorPtr err = VerifyStatementIsNoUnusedExpression(f.scope, c.s);
    EXPECT_EQ(err == nullptr, c.ok) << c.name;
    if (!c.ok) {
      EXPECT_TRUE(ContainsError(err, errors::ErrUnusedExpression)) << c.name;
    }
  }
}

TEST(VerifyRules, ConcreteTypesAndNames) {
  Fixture f;
  auto declaration = Func("p/g");
  // The modifier separates a function type, which may stand as a concrete type, from the
  // declaration above, which may not.
  auto fnType = Func("", nullptr, ModifierFunctionType);
  auto generic = Struct("p.G");
  generic->TypeParameters.push_back(Param("T"));
  struct Case {
    const char* name;
    TypePtr t;
    ErrorPtr error;
  };
  // The search goes into array elements and behind pointers, but not into a struct declaration:
  // p.G passes although it declares the parameter T. An absent type passes as well, so a missing
  // type has to be caught elsewhere.
  Case cases[] = {
      {"absent", nullptr, nullptr},
      {"generic parameter", Param("T"), errors::ErrTypeGenericParameterNotConcrete},
      {"array of generic parameters", Array(Param("T")), errors::ErrTypeGenericParameterNotConcrete},
      {"struct declaration not examined", generic, nullptr},
      {"pointer to function declaration", Pointer(declaration), errors::ErrFunctionNotConcrete},
      {"pointer to function type", Pointer(fnType), nullptr},
  };
  for (const auto& c : cases) {
    ErrorPtr err = VerifyTypeIsConcrete(f.scope, c.t);
    if (c.error == nullptr) {
      EXPECT_EQ(err, nullptr) << c.name << ": " << base::ErrorText(err);
    } else {
      EXPECT_TRUE(ContainsError(err, c.error)) << c.name << ": " << base::ErrorText(err);
    }
  }

  struct NameCase {
    std::string name;
    ErrorPtr error;
  };
  // A single leading @ is refused, also after a path as in p/@x. Two are accepted if something
  // follows them, so @@x passes and @@ alone fails. An @ further inside, as in a@b, has an error
  // of its own.
  NameCase names[] = {
      {"x", nullptr},
      {"p/q.f", nullptr},
      {"@@x", nullptr},
      {"", errors::ErrMissingName},
      {"@x", errors::ErrInvalidVariableNameStartsWithAtCharacter},
      {"p/@x", errors::ErrInvalidVariableNameStartsWithAtCharacter},
      {"@@", errors::ErrInvalidMemberNameLeadingAt},
      {"a@b", errors::ErrInvalidNameAtCharacterNotAtBeginning},
  };
  for (const auto& c : names) {
    ErrorPtr err = VerifyIdentifierName(c.name);
    if (c.error == nullptr) {
      EXPECT_EQ(err, nullptr) << c.name;
    } else {
      EXPECT_TRUE(ContainsError(err, c.error)) << c.name << ": " << base::ErrorText(err);
    }
  }
}

TEST(InsertStatements, Table) {
  auto a = std::make_shared<StatementBranch>();
  auto b = std::make_shared<StatementBranch>();
  auto c = std::make_shared<StatementBranch>();
  auto x = std::make_shared<StatementBranch>();
  auto y = std::make_shared<StatementBranch>();
  NodeList<Statement> list{a, b, c};
  NodeList<Statement> inserts{x, y};
  // Index 1 means the statement b. Without replacement the new statements go behind it, giving a,
  // b, x, y, c; with replacement they take its place, giving a, x, y, c.
  auto after = InsertStatements(list, inserts, 1, false);
  ASSERT_TRUE(after.ok());
  EXPECT_EQ(after.value.Items(), (std::vector<StatementPtr>{a, b, x, y, c}));
  auto replaced = InsertStatements(list, inserts, 1, true);
  EXPECT_EQ(replaced.value.Items(), (std::vector<StatementPtr>{a, x, y, c}));
  // The insertions build new lists, so the input still has its three statements after both calls.
  EXPECT_EQ(list.size(), 3u);
  // The index must name an existing statement, here 0 to 2. The list size is already out of range,
  // so adding at the end uses the last index without replacement.
  EXPECT_TRUE(ContainsError(InsertStatements(list, inserts, 3, false).err, errors::ErrMalformedData));
  EXPECT_TRUE(ContainsError(InsertStatements(list, inserts, -1, false).err, errors::ErrMalformedData));
}

// --- Allocation ---------------------------------------------------------------

TEST(Allocation, MakeInfersAndVerifiesItsLength) {
  Fixture f;
  auto int64 = Prim("int", 64);
  auto make = std::make_shared<Make>();
  make->Type = Array(Int32(), int64);
  // The literal starts as an int of size 0. Inference has to give it the index type of the array
  // before Verify compares the two.
  make->Length = Lit("3", Prim("int", 0));
  ASSERT_EQ(make->InferType(f.scope, InferZeroSizeType), nullptr);
  // Equal pointers show that the literal receives the index type node of the array itself and not
  // a copy.
  EXPECT_EQ(std::dynamic_pointer_cast<Literal>(make->Length)->Type, int64);
  EXPECT_EQ(make->Verify(f.scope), nullptr);

  // The literal already has the right index type, so the negative value is the only thing left to
  // refuse.
  make->Length = Lit("-1", int64);
  ErrorPtr negative = make->Verify(f.scope);
  auto problem = base::As<errors::Problem>(negative);
  ASSERT_NE(problem, nullptr) << base::ErrorText(negative);
  EXPECT_EQ(problem->Text, "length out of range");
  EXPECT_EQ(problem->Severity, errors::ProblemSeverityCritical);

  make->Length = Lit("1", Int32());
  EXPECT_TRUE(ContainsError(make->Verify(f.scope), errors::ErrNotTheSameIndexType));

  auto fixed = Array(Int32(), int64);
  // A length makes sense only for a dynamic array; one with a fixed size is refused even when the
  // length would fit into it.
  fixed->Size = 4;
  make->Type = fixed;
  make->Length = Lit("1", int64);
  EXPECT_TRUE(ContainsError(make->Verify(f.scope), errors::ErrUnsupportedType));

  f.scope.Add("p.Slice", Array(Int32(), int64));
  // The name refers to a dynamic array that would be accepted if written out, but inference
  // refuses the reference before Verify is reached.
  make->Type = Ref("p.Slice");
  EXPECT_TRUE(ContainsError(make->InferType(f.scope, InferZeroSizeType), errors::ErrUnsupportedAllocation));
  EXPECT_EQ(make->String(), "make(" + Ref("p.Slice")->String() + ", " + make->Length->String() + ")");
}

TEST(Allocation, NewOfStructTypesOnly) {
  Fixture f;
  auto iface = Struct("p.I", Modifier(ModifierInterface | ModifierAbstract));
  f.scope.Add("p.I", iface);
  auto generic = Struct("p.G");
  generic->TypeParameters.push_back(Param("T"));
  f.scope.Add("p.G", generic);
  auto instance = std::make_shared<TypeGenericInstance>();
  instance->Type = Ref("p.G");
  instance->TypeArguments.push_back(Int32());
  struct Case {
    const char* name;
    TypePtr t;
    ErrorPtr error;
  };
  // A pointer and a generic instance are looked through to the class behind them. An absent type
  // has its own error, which keeps it apart from a type that is present but cannot be allocated.
  Case cases[] = {
      {"pointer to class", Pointer(Ref("p.S")), nullptr},
      {"generic instance of class", instance, nullptr},
      {"interface", Ref("p.I"), errors::ErrUnsupportedType},
      {"primitive", Int32(), errors::ErrUnsupportedType},
      {"array", Array(Ref("p.S")), errors::ErrUnsupportedType},
      {"absent", nullptr, errors::ErrMissingType},
  };
  for (const auto& c : cases) {
    auto n = std::make_shared<New>();
    n->Type = c.t;
    ErrorPtr err = n->Verify(f.scope);
    if (c.error == nullptr) {
      EXPECT_EQ(err, nullptr) << c.name << ": " << base::ErrorText(err);
    } else {
      EXPECT_TRUE(ContainsError(err, c.error)) << c.name << ": " << base::ErrorText(err);
    }
  }
}

TEST(Allocation, Append) {
  Fixture f;
  auto append = std::make_shared<Append>();
  append->Collection = Ident("xs");
  append->Elements.push_back(Lit("1", Prim("int", 0)));
  ASSERT_EQ(append->InferType(f.scope, InferZeroSizeType), nullptr);
  // The element literal had size 0 and takes over the int32 element type of xs, hence 32.
  EXPECT_EQ(std::dynamic_pointer_cast<Literal>(append->Elements[0])->Type->Size, 32);
  EXPECT_EQ(append->Verify(f.scope), nullptr);
  EXPECT_EQ(append->String(), "append(" + Ident("xs")->String() + ", [" + append->Elements[0]->String() + "])");

  // An append without elements is refused, even though its collection is valid.
  auto empty = std::make_shared<Append>();
  empty->Collection = Ident("xs");
  EXPECT_TRUE(ContainsError(empty->Verify(f.scope), errors::ErrUnsupportedNode));
  auto select = std::make_shared<Append>();
  // The collection may not be a field selection. The name o is not bound, yet the error reported
  // concerns the kind of node.
  select->Collection = Build<ExpressionSelect>([](auto& s) {
    s.Element = Ident("o");
    s.Selector = "xs";
  });
  select->Elements.push_back(Lit("1"));
  EXPECT_TRUE(ContainsError(select->Verify(f.scope), errors::ErrUnsupportedNode));
  auto fixed = Array(Int32());
  // A fixed array cannot grow, so it is refused as a collection although its element type is the
  // same as that of xs.
  fixed->Size = 2;
  f.scope.Add("arr", Var("arr", fixed));
  auto toFixed = std::make_shared<Append>();
  toFixed->Collection = Ident("arr");
  toFixed->Elements.push_back(Lit("1"));
  EXPECT_TRUE(ContainsError(toFixed->Verify(f.scope), errors::ErrUnsupportedTypeKind));

  auto shorter = std::make_shared<Append>();
  shorter->Collection = Ident("xs");
  shorter->Elements.push_back(Ident("a"));
  auto longer = std::make_shared<Append>();
  longer->Collection = Ident("xs");
  longer->Elements = Expressions{Ident("a"), Ident("b")};
  // Both nodes agree up to the first element, so the one with fewer elements sorts first.
  // Comparing needs no scope, which is why a and b may stay unbound.
  EXPECT_EQ(shorter->Compare(longer.get()), -1);
}

}  // namespace
}  // namespace quillmark::model::ast
