/*
 * Builds small syntax trees by hand and checks how functions, calls, blocks, declarations,
 * assignments and control statements verify, infer types, print, compare and bind names. Helpers
 * at the top make the nodes; the tests pass them with a Scope to Verify, InferType, ExpressionType
 * or the ScopeVisit and ScopeExit pair. Many cases sit in tables of rows, where a null error means
 * the tree must pass and ContainsError otherwise looks for the expected error in the result.
 * Several checks often share one scope, so a recurring rule is that an operation leaves the scope
 * level as it found it, even when it fails. The last test runs inference and verification over a
 * whole function through the walkers.
 */
#include <gtest/gtest.h>

#include <functional>

#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "model/ast/types.h"
#include "model/ast/unify.h"
#include "model/ast/verify_rules.h"
#include "model/ast/walk.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {
namespace {

using namespace testing;  // NOLINT
using errors::ContainsError;

// T has to be named at the call, since it cannot be deduced from a lambda. Naming it also fixes
// the parameter type of the std::function, which is what lets callers pass lambdas taking auto&.
// Without a fill function the node keeps its default field values.
template <class T>
std::shared_ptr<T> New1(std::function<void(T&)> fill = nullptr) {
  auto n = std::make_shared<T>();
  if (fill) fill(*n);
  return n;
}
StatementBlockPtr Block(std::vector<StatementPtr> list) {
  return New1<StatementBlock>([&](auto& b) { b.List = NodeList<Statement>(std::move(list)); });
}
std::shared_ptr<StatementReturn> Return(Expressions values = {}) {
  return New1<StatementReturn>([&](auto& r) { r.Returns = values; });
}
std::shared_ptr<StatementBranch> Branch(std::string kind) {
  return New1<StatementBranch>([&](auto& b) { b.Kind = kind; });
}
// Assignment is a binary expression with the operator "=", so this helper also builds the
// assignment statements used in the blocks below.
std::shared_ptr<ExpressionBinary> Binary(std::string op, ExpressionPtr x, ExpressionPtr y) {
  return New1<ExpressionBinary>([&](auto& b) {
    b.Operator = testing::BinOp(op);
    b.X = x;
    b.Y = y;
  });
}
// The condition is the identifier c. A test that verifies the if statement itself, or walks into
// it, has to bind c in its scope first.
std::shared_ptr<StatementIf> If(StatementPtr body, StatementPtr otherwise = nullptr) {
  return New1<StatementIf>([&](auto& s) {
    s.Condition = Ident("c");
    s.Body = body;
    s.Else = otherwise;
  });
}
// A null pre-condition makes an endless loop, which the missing-return check treats differently
// from a loop that has a condition.
std::shared_ptr<StatementLoop> Loop(StatementPtr body, ExpressionPtr pre = nullptr) {
  return New1<StatementLoop>([&](auto& l) {
    l.Body = body;
    l.PreCondition = pre;
  });
}
// A case whose expression list is nil is the default clause, and that is what the default argument
// gives. Expressions::Empty() is a different value, present but empty, and is rejected by
// verification.
std::shared_ptr<ClauseCase> Case(StatementBlockPtr body, Expressions list = {}) {
  return New1<ClauseCase>([&](auto& c) {
    c.List = list;
    c.Body = body;
  });
}
std::shared_ptr<Call> CallOf(ExpressionPtr fn, Expressions args = {}, Types typeArgs = {}) {
  return New1<Call>([&](auto& c) {
    c.Function = fn;
    c.Arguments = args;
    c.TypeArguments = typeArgs;
  });
}
std::shared_ptr<TypeGenericParameter> Param(std::string name) {
  return New1<TypeGenericParameter>([&](auto& p) { p.Name = name; });
}
// Changes the function passed in and returns the same pointer, so it can wrap a Func call inline.
// The result variable has no name.
std::shared_ptr<Function> WithResult(std::shared_ptr<Function> f, TypePtr t = Int32()) {
  f->Returns.push_back(Var("", t));
  return f;
}

// --- Functions -------------------------------------------------------------------

TEST(Function, MissingReturnFollowsTerminatingStatements) {
  // One scope serves every row. This test adds neither c nor x to it, yet rows that mention them
  // are expected to pass, so Verify on a function is checked here without its body's names being
  // declared.
  Scope scope = NewScope();
  // A lambda rather than one shared node, so each place in a tree gets a return statement of its
  // own.
  auto ret = [] { return Return({Lit("1")}); };
  auto trueLit = Lit("true", TypeBoolean);
  // Builds a try with exactly one catch. A null finally means there is none, while Block({}) is a
  // finally that exists and does nothing; the rows cover both.
  auto tryOf = [](StatementBlockPtr body, StatementBlockPtr catchBody, StatementBlockPtr finally) {
    return New1<Try>([&](auto& t) {
      t.Body = body;
      t.Catch.push_back(New1<Catch>([&](auto& c) { c.Body = catchBody; }));
      t.Finally = finally;
    });
  };
  auto switchOf = [](std::vector<std::shared_ptr<ClauseCase>> cases) {
    return New1<StatementSwitch>([&](auto& s) {
      for (const auto& c : cases) s.Cases.push_back(c);
    });
  };
  struct Row {
    const char* name;
    StatementBlockPtr body;
    // True when control cannot reach the end of the body, so no return is missing.
    bool ok;
  };
  // A loop ends the function if it has no condition or the literal true, and no break leaves it. A
  // break belongs to the nearest loop or switch, so a break in an inner loop does not open the
  // outer one. A loop on c fails even if its body returns, because the body may run zero times. A
  // switch needs a default, and neither a break of its own nor a case that runs off its end.
  Row rows[] = {
      {"ends with return", Block({ret()}), true},
      {"empty body", Block({}), false},
      {"if with else, both return", Block({If(Block({ret()}), Block({ret()}))}), true},
      {"if without else", Block({If(Block({ret()}))}), false},
      {"endless loop", Block({Loop(Block({Binary("=", Ident("x"), Lit("1"))}))}), true},
      {"while true", Block({Loop(Block({}), trueLit)}), true},
      {"endless loop with break", Block({Loop(Block({If(Block({Branch("break")}))}))}), false},
      {"break of an inner loop", Block({Loop(Block({Loop(Block({Branch("break")}), Ident("c"))}))}), true},
      {"conditional loop", Block({Loop(Block({ret()}), Ident("c"))}), false},
      {"switch, every case returns or branches",
       Block({New1<StatementSwitch>([&](auto& s) {
         s.Cases.push_back(Case(Block({ret()}), {Ident("c")}));
         // With no expression list this is the default clause. Ending in fallthrough is accepted
         // in place of a return.
         s.Cases.push_back(Case(Block({Branch("fallthrough")})));
       })}),
       true},
      {"switch without cases", Block({New1<StatementSwitch>([](auto& s) { s.Cases.SetPresent(); })}), false},
      {"try with finally returning", Block({New1<Try>([&](auto& t) {
         t.Body = Block({});
         // A finally that returns is enough by itself: the try body is empty and there is no
         // catch, yet the row passes.
         t.Finally = Block({ret()});
       })}),
       true},
      {"try and catch return, finally does not", Block({tryOf(Block({ret()}), Block({ret()}), Block({}))}), true},
      {"try returns, catch does not, finally does not",
       Block({tryOf(Block({ret()}), Block({Ident("x")}), Block({}))}), false},
      {"try and catch return, no finally", Block({tryOf(Block({ret()}), Block({ret()}), nullptr)}), true},
      {"switch without default, every case returns", Block({switchOf({Case(Block({ret()}), {Ident("c")})})}), false},
      {"switch with a case ending in break",
       Block({switchOf({Case(Block({ret()}), {Ident("c")}), Case(Block({Ident("x"), Branch("break")}))})}), false},
      {"switch with a break inside a case",
       Block({switchOf({Case(Block({If(Block({Branch("break")})), ret()}), {Ident("c")}), Case(Block({ret()}))})}),
       false},
      {"switch with a break of an inner loop",
       Block({switchOf({Case(Block({Loop(Block({Branch("break")}), Ident("c")), ret()}))})}), true},
  };
  for (const auto& row : rows) {
    // The function has one int32 result, which is what makes a return necessary.
    auto f = WithResult(Func("p/f"));
    f->Body = row.body;
    ErrorPtr err = f->Verify(scope);
    if (row.ok) {
      EXPECT_EQ(err, nullptr) << row.name << ": " << base::ErrorText(err);
    } else {
      EXPECT_TRUE(ContainsError(err, errors::ErrMissingReturnStatement)) << row.name << ": " << base::ErrorText(err);
    }
  }
  // Without results, running off the end is allowed, so the same empty body that fails in the
  // table passes here.
  auto noResults = Func("p/g");
  noResults->Body = Block({});
  EXPECT_EQ(noResults->Verify(scope), nullptr);
}

TEST(Function, VerifyLadder) {
  Scope scope = NewScope();
  // Gives each row a fresh body, so a change made by one row cannot reach the next.
  auto body = [] { return Block({}); };
  // The variadic parameter's type is held as an array of its element type, here an array of int32.
  auto variadic = New1<TypeVariadicParameter>([](auto& v) { v.Type = Array(Int32()); });
  struct Row {
    const char* name;
    // Applied to a function that is valid with an empty body, so a row states just what differs
    // from the passing case.
    std::function<void(Function&)> change;
    ErrorPtr error;
  };
  // SetPresent makes a list that is empty but not nil. The rows using it show that an absent list
  // must be nil: an empty one that is present is an error of its own for type parameters,
  // parameters, results and throws.
  Row rows[] = {
      {"plain", [](Function&) {}, nullptr},
      {"receiver without type", [](Function& f) { f.Receiver = Var("this", nullptr); }, errors::ErrMissingType},
      {"empty type parameters", [](Function& f) { f.TypeParameters.SetPresent(); },
       errors::ErrTypeParametersShouldBeNilIfEmpty},
      {"empty parameters", [](Function& f) { f.Parameters.SetPresent(); }, errors::ErrParametersShouldBeNilIfEmpty},
      {"unnamed parameter", [](Function& f) { f.Parameters.push_back(Var("", Int32())); }, errors::ErrMissingName},
      {"variadic in the middle",
       [&](Function& f) {
         // The order of these two lines is the point of the row: a variadic parameter must come
         // last, and x follows it.
         f.Parameters.push_back(Var("rest", variadic));
         f.Parameters.push_back(Var("x", Int32()));
       },
       errors::ErrInvalidVariadicParameterPosition},
      {"empty results", [](Function& f) { f.Returns.SetPresent(); }, errors::ErrReturnsShouldBeNilIfEmpty},
      {"abstract and static", [](Function& f) { f.Modifier = Modifier(ModifierAbstract | ModifierStatic); },
       errors::ErrModifierCantBeAbstractAndStatic},
      {"abstract with body", [](Function& f) { f.Modifier = ModifierAbstract; },
       errors::ErrMissingBodyOrAbstractModifer},
      {"no body", [](Function& f) { f.Body = nullptr; }, errors::ErrMissingBody},
      {"function type", [](Function& f) {
         // A function type describes a signature and must have no body, so the default one is
         // removed. The next row keeps it and expects an error.
         f.Body = nullptr;
         f.Modifier = ModifierFunctionType;
       },
       nullptr},
      {"function type with body", [](Function& f) { f.Modifier = ModifierFunctionType; },
       errors::ErrFunctionTypeCantHaveBody},
      {"function type and static", [](Function& f) {
         // Dropping the body first leaves the extra static modifier as the thing to complain
         // about.
         f.Body = nullptr;
         f.Modifier = Modifier(ModifierFunctionType | ModifierStatic);
       },
       errors::ErrFunctionTypeCantHaveOtherModifiers},
      {"initializer with parameter", [](Function& f) {
         f.Modifier = ModifierInitializer;
         f.Parameters.push_back(Var("x", Int32()));
       },
       errors::ErrInitializerCannotTakeArgumentOrReturn},
      {"empty throws", [](Function& f) { f.Throws.SetPresent(); }, errors::ErrThrowsShouldBeNilIfEmpty},
      {"duplicate throws", [](Function& f) {
         f.Throws.push_back(Ref("p.E"));
         f.Throws.push_back(Ref("p.E"));
       },
       errors::ErrDuplicateEntry},
  };
  for (const auto& row : rows) {
    auto f = Func("p/f");
    f->Body = body();
    // Must run after the body is set, because some rows clear the body again.
    row.change(*f);
    ErrorPtr err = f->Verify(scope);
    if (row.error == nullptr) {
      EXPECT_EQ(err, nullptr) << row.name << ": " << base::ErrorText(err);
    } else {
      EXPECT_TRUE(ContainsError(err, row.error)) << row.name << ": " << base::ErrorText(err);
    }
  }
}

TEST(Function, VariadicParametersAndType) {
  // The function takes a fixed int32 and then any number of int32 values.
  auto f = Func("p/f");
  f->Parameters.push_back(Var("a", Int32()));
  f->Parameters.push_back(Var("rest", New1<TypeVariadicParameter>([](auto& v) { v.Type = Array(Int32()); })));
  auto x = Ident("x");
  auto y = Ident("y");
  auto z = Ident("z");
  // Arguments are split at the variadic position: with one fixed parameter, x stays fixed and y
  // and z go to the variadic part. The element type is int32, not the array around it.
  auto split = f->VariadicParameters(Expressions{x, y, z});
  EXPECT_EQ(split.err, nullptr);
  // Comparing vectors of shared pointers compares addresses, so the split must hand back the
  // argument nodes themselves and not copies.
  EXPECT_EQ(split.fixed.Items(), (std::vector<ExpressionPtr>{x}));
  EXPECT_EQ(split.elementType->String(), Int32()->String());
  EXPECT_EQ(split.variadic.Items(), (std::vector<ExpressionPtr>{y, z}));
  auto one = f->VariadicParameters(Expressions{x});
  EXPECT_EQ(one.fixed.Items(), (std::vector<ExpressionPtr>{x}));
  // With no extra arguments the variadic part is nil, not an empty list.
  EXPECT_TRUE(one.variadic.IsNil());

  Scope scope = NewScope();
  // The type of a function is again a Function node, reduced to its signature: the body is gone
  // and the function-type bit is the one modifier left. The parameter nodes are shared with the
  // declaration, as the pointer comparison below shows.
  auto type = std::dynamic_pointer_cast<Function>(f->ExpressionType(scope).value);
  ASSERT_NE(type, nullptr);
  EXPECT_TRUE(type->IsFunctionType());
  EXPECT_EQ(type->Modifier.bits, ModifierFunctionType.bits);
  EXPECT_EQ(type->Body, nullptr);
  EXPECT_EQ(type->Parameters.Items(), f->Parameters.Items());
  EXPECT_EQ(Func("p/f")->String(), "function(<nil>, p/f, [], [], <nil>)");
}

TEST(Function, ScopeExitPopsWhatTheVisitPushed) {
  // The struct's type parameter has the same name, T, as one declared by the method below, so both
  // meet during the visit.
  auto generic = Struct("p.G");
  generic->TypeParameters.push_back(Param("T"));
  auto instance = New1<TypeGenericInstance>([](auto& g) {
    g.Type = Ref("p.G");
    g.TypeArguments.push_back(Ref("T"));
  });
  struct Row {
    const char* name;
    TypePtr receiver;
    std::string receiverName;
    int pushed;  // levels on top of the start while visited
  };
  // Three levels are pushed even for an unnamed receiver. A named receiver adds one, giving 4 for
  // the pointer to the plain struct, and a named receiver of a generic type adds another, giving
  // 5. ScopeExit therefore has to find out how many levels this visit pushed and cannot pop a
  // fixed number.
  Row rows[] = {
      {"generic instance receiver", instance, "this", 5},
      {"generic struct written directly", Ref("p.G"), "this", 5},
      {"pointer to plain struct", Pointer(Ref("p.S")), "this", 4},
      {"unnamed receiver", Ref("p.G"), "", 3},
  };
  for (const auto& row : rows) {
    Scope scope = NewScope();
    scope.Add("p.G", generic);
    scope.Add("p.S", Struct("p.S"));
    auto f = Func("p.G//m", row.receiver);
    f->Receiver->Name = row.receiverName;
    f->TypeParameters.push_back(Param("T"));
    f->TypeParameters.push_back(Param("U"));
    // The parameter's type refers to the type parameter U, so U has to be bound before the visit
    // reaches the parameters.
    f->Parameters.push_back(Var("u", Ref("U")));
    f->Body = Block({});
    int start = scope.CurrentScopeLevel();
    ASSERT_EQ(f->ScopeVisit(scope), nullptr) << row.name;
    EXPECT_EQ(scope.CurrentScopeLevel(), start + row.pushed) << row.name;
    EXPECT_EQ(scope.Function().value, f) << row.name;
    EXPECT_NE(scope.Get("u"), nullptr) << row.name;
    f->ScopeExit(scope);
    EXPECT_EQ(scope.CurrentScopeLevel(), start) << row.name;
    // The level count alone would not show a leftover entry on the stack, so both are checked.
    EXPECT_TRUE(scope.Stack.empty()) << row.name;
  }

  // A failed visit leaves the scope as it was.
  Scope scope = NewScope();
  auto f = Func("p/f");
  // The name p.Nope is not added to this scope, so the visit fails on the parameter's type. No
  // ScopeExit follows, which means the visit has to undo its own pushes.
  f->Parameters.push_back(Var("a", Ref("p.Nope")));
  int start = scope.CurrentScopeLevel();
  EXPECT_NE(f->ScopeVisit(scope), nullptr);
  EXPECT_EQ(scope.CurrentScopeLevel(), start);
  EXPECT_TRUE(scope.Stack.empty());
}

TEST(Function, ParameterTypesBindWithoutChangingTheDeclaration) {
  Scope scope = NewScope();
  auto t = Param("T");
  auto f = Func("p/f");
  f->TypeParameters.push_back(t);
  // The declared type points straight at the type parameter node. While the function is visited,
  // the variable in scope has a reference to T in its place.
  auto declared = Pointer(t);
  f->Parameters.push_back(Var("a", declared));
  f->Body = Block({});
  ASSERT_EQ(f->ScopeVisit(scope), nullptr);
  auto bound = std::dynamic_pointer_cast<Variable>(scope.Get("a"));
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(bound->Type->String(), Pointer(Ref("T"))->String());
  // The declaration must still hold the original node. Replacing it in place would change the tree
  // for whatever reads it after the visit.
  EXPECT_EQ(declared->Type, t);
  f->ScopeExit(scope);
}

// --- Calls -----------------------------------------------------------------------

struct CallFixture {
  // Holds one scope with a callee for each shape the call tests need. The scope stores the same
  // nodes as the fields, so a test can compare what it gets back with a field by pointer.
  Scope scope = NewScope();
  std::shared_ptr<Function> two = Func("p/two");
  std::shared_ptr<Function> generic = Func("p/gen");
  std::shared_ptr<Function> results = Func("p/results");
  std::shared_ptr<Function> none = Func("p/none");
  std::shared_ptr<Function> method = Func("p.S//m", Ref("p.S"));
  CallFixture() {
    two->Parameters.push_back(Var("a", Int32()));
    two->Parameters.push_back(Var("b", Int32()));
    two->Returns.push_back(Var("", Int32()));
    // Two type parameters but one parameter: U appears only in the type argument list, so a call
    // with a single type argument is wrong even though T is covered.
    generic->TypeParameters = NodeList<TypeGenericParameter>{Param("T"), Param("U")};
    // Declared types name the type parameters by reference.
    generic->Parameters.push_back(Var("a", Ref("T")));
    generic->Returns.push_back(Var("", Ref("T")));
    results->Returns.push_back(Var("", Int32()));
    results->Returns.push_back(Var("", Ref("error")));
    scope.Add("p/two", two);
    scope.Add("p/gen", generic);
    scope.Add("p/results", results);
    scope.Add("p/none", none);
    scope.Add("p.S", Struct("p.S"));
    scope.Add("p.S//m", method);
  }
};

TEST(Call, VerifyLadder) {
  CallFixture f;
  // The selector carries a path, where a plain method name such as m is expected.
  auto selector = New1<ExpressionSelect>([](auto& s) {
    s.Element = Ident("o");
    s.Selector = "p/x.m";
  });
  struct Row {
    const char* name;
    std::shared_ptr<Call> call;
    ErrorPtr error;
  };
  // A literal made without a type passes for an int32 parameter, while one of 64-bit int does not,
  // as the well-formed and incompatible rows show. The empty argument list fails although p/none
  // takes no arguments, because having no arguments is written as nil.
  Row rows[] = {
      {"well formed", CallOf(Ident("p/two"), {Lit("1"), Lit("2")}), nullptr},
      {"method name with a path", CallOf(selector), errors::ErrMethodNameIsInvalid},
      {"named function in place", CallOf(Func("p/h")), errors::ErrMisplacedFunctionDeclaration},
      {"unknown callee", CallOf(Ident("p/nope")), errors::ErrUnknownFunction},
      {"method without receiver", CallOf(Ident("p.S//m")), errors::ErrMissingReceiver},
      {"wrong number of type arguments", CallOf(Ident("p/gen"), {Lit("1")}, {Int32()}),
       errors::ErrCallHasIncorrectAmountOfTypeParameters},
      {"wrong number of arguments", CallOf(Ident("p/two"), {Lit("1")}), errors::ErrCallHasIncorrectAmountOfParameters},
      {"empty argument list", CallOf(Ident("p/none"), Expressions::Empty()), errors::ErrEmptyExpressions},
      {"incompatible argument", CallOf(Ident("p/two"), {Lit("1"), Lit("2", Prim("int", 64))}),
       errors::ErrNotTheSameType},
      {"variable argument", CallOf(Ident("p/two"), {Lit("1"), Var("v", Int32())}), errors::ErrUnsupportedVariable},
  };
  for (const auto& row : rows) {
    // Measured anew for each row. The rows share the fixture's scope, so a failing Verify that
    // left a level behind would change how later rows look up names.
    int start = f.scope.CurrentScopeLevel();
    ErrorPtr err = row.call->Verify(f.scope);
    if (row.error == nullptr) {
      EXPECT_EQ(err, nullptr) << row.name << ": " << base::ErrorText(err);
    } else {
      EXPECT_TRUE(ContainsError(err, row.error)) << row.name << ": " << base::ErrorText(err);
    }
    EXPECT_EQ(f.scope.CurrentScopeLevel(), start) << row.name;
  }
  // A function with an empty name is a literal and may be called where it stands. The row with the
  // name p/h shows that a named one may not.
  auto lambda = Func("");
  lambda->Body = Block({});
  EXPECT_EQ(CallOf(lambda)->Verify(f.scope), nullptr);
}

TEST(Call, MethodReceivers) {
  Scope scope = NewScope();
  auto base = Struct("p/B");
  auto m = Func("p/B//m", Ref("p/B"));
  m->Body = Block({});
  base->Declarations.push_back(m);
  // The derived struct declares no method m, so a call on it has to find m through the inherited
  // reference.
  auto derived = Struct("p/C");
  derived->Inherits.push_back(Ref("p/B"));
  scope.AddDeclaration(base);
  scope.AddDeclaration(derived);
  scope.Add("b", Var("b", Ref("p/B")));
  scope.Add("c", Var("c", Ref("p/C")));
  scope.Add("pb", Var("pb", Pointer(Ref("p/B"))));
  auto on = [](std::string receiver) {
    return CallOf(New1<ExpressionSelect>([&](auto& s) {
      s.Element = Ident(receiver);
      s.Selector = "m";
    }));
  };
  EXPECT_EQ(on("b")->Verify(scope), nullptr);
  ErrorPtr inherited = on("c")->Verify(scope);
  EXPECT_EQ(inherited, nullptr) << base::ErrorText(inherited);
  // The method's receiver is p/B itself and no implicit dereference takes place, so a pointer to
  // p/B is a type mismatch.
  EXPECT_TRUE(ContainsError(on("pb")->Verify(scope), errors::ErrNotTheSameType));
}

TEST(Call, TypeArgumentsBindWhileTheCallIsLookedAt) {
  CallFixture f;
  // One type argument for two type parameters, which makes the call fail before anything can be
  // bound.
  auto wrong = CallOf(Ident("p/gen"), {Lit("1")}, {Int32()});
  int start = f.scope.CurrentScopeLevel();
  // The braced list is evaluated in full before the first pass of the loop, so the level check
  // sees the state after all three calls.
  for (ErrorPtr err : {wrong->ScopeVisit(f.scope), wrong->InferType(f.scope, InferZeroSizeType),
                       wrong->ExpressionType(f.scope).err}) {
    EXPECT_TRUE(ContainsError(err, errors::ErrCallHasIncorrectAmountOfTypeParameters)) << base::ErrorText(err);
    EXPECT_EQ(f.scope.CurrentScopeLevel(), start);
  }
  // A call without type arguments pushes no level, so its ScopeExit must not pop one either.
  auto plain = CallOf(Ident("p/two"), {Lit("1"), Lit("2")});
  ASSERT_EQ(plain->ScopeVisit(f.scope), nullptr);
  EXPECT_EQ(f.scope.CurrentScopeLevel(), start);
  plain->ScopeExit(f.scope);
  EXPECT_EQ(f.scope.CurrentScopeLevel(), start);

  // T is bound to the 64-bit int and U to int32. The literal has size 0, meaning its width is
  // still open.
  auto good = CallOf(Ident("p/gen"), {Lit("1", Prim("int", 0))}, {Prim("int", 64), Int32()});
  ASSERT_EQ(good->ScopeVisit(f.scope), nullptr);
  EXPECT_EQ(f.scope.CurrentScopeLevel(), start + 1);
  EXPECT_EQ(f.scope.GetType("T").value->String(), Prim("int", 64)->String());
  good->ScopeExit(f.scope);
  EXPECT_EQ(f.scope.CurrentScopeLevel(), start);
  // Inference gives the untyped argument the bound type argument.
  ASSERT_EQ(good->InferType(f.scope, InferZeroSizeType), nullptr);
  // The parameter has type T, so the literal's size goes from 0 to 64. The level check after it
  // shows that inference also removed the binding level.
  EXPECT_EQ(std::dynamic_pointer_cast<Literal>(good->Arguments[0])->Type->Size, 64);
  EXPECT_EQ(f.scope.CurrentScopeLevel(), start);
}

TEST(Call, TypeAndPrint) {
  CallFixture f;
  // The callee returns an int32 and an error, and as a single expression the call has the type of
  // the first result.
  auto t = CallOf(Ident("p/results"))->ExpressionType(f.scope);
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(t.value->String(), Int32()->String());
  EXPECT_TRUE(ContainsError(CallOf(Ident("p/none"))->ExpressionType(f.scope).err, errors::ErrMissingReturnType));
  auto one = Lit("1");
  auto two = Lit("2");
  // The expected text is put together from the parts' own String results, so the check covers just
  // the format of the call.
  EXPECT_EQ(CallOf(Ident("f"), {one, two})->String(),
            "call(" + Ident("f")->String() + ", [" + one->String() + ", " + two->String() + "])");
  auto a = CallOf(Ident("f"), {Ident("a")});
  auto b = CallOf(Ident("f"), {Ident("a"), Ident("b")});
  // Both calls share the callee and the first argument, so the shorter argument list decides and
  // sorts first.
  EXPECT_EQ(a->Compare(b.get()), -1);
}

// --- Blocks, declarations, assignments ---------------------------------------------

TEST(Statements, BlocksAndAssignments) {
  CallFixture f;
  f.scope.Add("x", Var("x", Int32()));
  f.scope.Add("y", Var("y", Int32()));
  auto ret = Return();
  EXPECT_TRUE(ContainsError(Block({ret, Binary("=", Ident("x"), Lit("1"))})->Verify(f.scope),
                            errors::ErrStatementReturnMustBeLastStatement));
  EXPECT_EQ(Block({})->Verify(f.scope), nullptr);
  // A bare identifier has no effect as a statement and is reported, while an assignment is an
  // expression that may stand alone.
  EXPECT_TRUE(ContainsError(Block({Ident("x")})->Verify(f.scope), errors::ErrUnusedExpression));
  auto inner = Binary("=", Ident("x"), Lit("1"));
  auto block = Block({If(Block({inner}))});
  EXPECT_TRUE(block->ContainsNode(block.get()));
  EXPECT_TRUE(block->ContainsNode(inner.get()));
  // A copy with equal contents is not contained: ContainsNode goes by the node's address. The
  // checks above show that it counts the block itself and looks inside nested statements.
  auto copy = std::make_shared<ExpressionBinary>(*inner);
  EXPECT_FALSE(block->ContainsNode(copy.get()));
  EXPECT_EQ(Block({ret})->Compare(Block({ret, ret}).get()), -1);

  auto assign = [](Expressions x, Expressions y) {
    return New1<StatementAssignmentMultiple>([&](auto& a) {
      a.X = x;
      a.Y = y;
    });
  };
  struct Row {
    const char* name;
    std::shared_ptr<StatementAssignmentMultiple> a;
    ErrorPtr error;
  };
  // One target with one value must be written as a binary "=" instead. A single call may supply
  // several values, so the row using p/results passes the length check and then fails on types, as
  // y is int32 and the second result is an error.
  Row rows[] = {
      {"two targets", assign({Ident("x"), Ident("y")}, {Lit("1"), Lit("2")}), nullptr},
      {"single target", assign({Ident("x")}, {Lit("1")}), errors::ErrSingleAssignmentShouldBeAssignmentExpression},
      {"call target", assign({CallOf(Ident("p/two")), Ident("y")}, {Lit("1"), Lit("2")}),
       errors::ErrUnsupportedAccess},
      {"literal target", assign({Lit("1"), Ident("y")}, {Lit("1"), Lit("2")}), errors::ErrUnsupportedAccess},
      {"results of a call", assign({Ident("x"), Ident("y")}, {CallOf(Ident("p/results"))}), errors::ErrNotTheSameType},
      {"lengths differ", assign({Ident("x"), Ident("y")}, {Lit("1")}), errors::ErrNamesAndValuesHaveDifferentLength},
      {"no values", assign({Ident("x")}, {}), errors::ErrMissingExpression},
  };
  for (const auto& row : rows) {
    ErrorPtr err = row.a->Verify(f.scope);
    if (row.error == nullptr) {
      EXPECT_EQ(err, nullptr) << row.name << ": " << base::ErrorText(err);
    } else {
      EXPECT_TRUE(ContainsError(err, row.error)) << row.name << ": " << base::ErrorText(err);
    }
  }
  auto untyped = assign({Ident("x"), Ident("y")}, {Lit("1", Prim("int", 0)), Lit("2", Prim("int", 0))});
  ASSERT_EQ(untyped->InferType(f.scope, InferZeroSizeType), nullptr);
  // The targets are int32 variables, so the untyped literals go from size 0 to 32.
  EXPECT_EQ(std::dynamic_pointer_cast<Literal>(untyped->Y[1])->Type->Size, 32);
}

// Types has one slot per name. A null slot asks InferType to fill that type in from the matching
// value or call result.
std::shared_ptr<StatementDeclaration> Declare(List<std::string> names, Types types, Expressions values) {
  return New1<StatementDeclaration>([&](auto& d) {
    d.Name = names;
    d.Type = types;
    d.Value = values;
  });
}

TEST(Statements, Declarations) {
  CallFixture f;
  // Missing types are taken from the callee's results.
  auto fromCall = Declare({"a", "b"}, Types{Int32(), nullptr}, {CallOf(Ident("p/results"))});
  ASSERT_EQ(fromCall->InferType(f.scope, InferZeroSizeType), nullptr);
  // Pointer equality: the declaration shares the type node of the callee's declared result.
  // Changing that node later would change both.
  EXPECT_EQ(fromCall->Type[1], f.results->Returns[1]->Type);

  auto literal = Lit("1", Prim("int", 0));
  auto fromLiteral = Declare({"a"}, Types{nullptr}, {literal});
  ASSERT_EQ(fromLiteral->InferType(f.scope, InferZeroSizeType), nullptr);
  EXPECT_EQ(fromLiteral->Type[0], literal->Type);

  // Here inference runs the other way: the declared int32 gives the literal its width, 0 becoming
  // 32, and the result then verifies.
  auto typed = Declare({"a"}, Types{Int32()}, {Lit("1", Prim("int", 0))});
  ASSERT_EQ(typed->InferType(f.scope, InferZeroSizeType), nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<Literal>(typed->Value[0])->Type->Size, 32);
  EXPECT_EQ(typed->Verify(f.scope), nullptr);

  // A nil value leaves the type open; leaving the declaration binds the name
  // anyway and verification reports the missing type.
  auto nil = Declare({"p"}, Types{nullptr}, {InSlot(defaultNil)});
  ASSERT_EQ(nil->InferType(f.scope, InferZeroSizeType), nullptr);
  EXPECT_EQ(nil->Type[0], nullptr);
  // The name is bound in a level of its own, so the Pop below removes it before the later checks
  // use the same scope.
  f.scope.Push();
  nil->ScopeExit(f.scope);
  EXPECT_NE(f.scope.GetLocal("p"), nullptr);
  f.scope.Pop();
  EXPECT_TRUE(ContainsError(nil->Verify(f.scope), errors::ErrMissingType));

  struct Row {
    const char* name;
    std::shared_ptr<StatementDeclaration> d;
    ErrorPtr error;
  };
  // A call stands for as many values as it has results, so p/results fits two names and fails for
  // one. A type of size 0 is fine on a literal before inference but is an error in a declaration
  // being verified.
  Row rows[] = {
      {"no values", Declare({"a"}, Types{Int32()}, {}), errors::ErrMissingValue},
      {"two names, one value", Declare({"a", "b"}, Types{Int32(), Int32()}, {Lit("1")}),
       errors::ErrNamesAndValuesHaveDifferentLength},
      {"call results", Declare({"a", "b"}, Types{Int32(), Ref("error")}, {CallOf(Ident("p/results"))}), nullptr},
      {"call result count", Declare({"a"}, Types{Int32()}, {CallOf(Ident("p/results"))}),
       errors::ErrIncorrectAmountOfReturnArguments},
      {"zero width type", Declare({"a"}, Types{Prim("int", 0)}, {Lit("1", Prim("int", 0))}),
       errors::ErrTypeHasPrimitiveWithSizeZero},
      {"bad name", Declare({"@a"}, Types{Int32()}, {Lit("1")}), errors::ErrInvalidVariableNameStartsWithAtCharacter},
  };
  for (const auto& row : rows) {
    ErrorPtr err = row.d->Verify(f.scope);
    if (row.error == nullptr) {
      EXPECT_EQ(err, nullptr) << row.name << ": " << base::ErrorText(err);
    } else {
      EXPECT_TRUE(ContainsError(err, row.error)) << row.name << ": " << base::ErrorText(err);
    }
  }
  // The missing type is printed as nil, since the declaration is printed without inference having
  // run.
  auto printed = Declare({"x"}, Types{nullptr}, {Lit("1")});
  EXPECT_EQ(printed->String(), "declaration([x], [nil], [" + Lit("1")->String() + "], public)");
}

// --- Control statements --------------------------------------------------------------

TEST(Statements, ReturnSwitchAndConditions) {
  CallFixture f;
  f.scope.Add("n", Var("n", Int32()));
  f.scope.Add("c", Var("c", TypeBoolean));
  f.scope.Add("p.Bool", TypeBoolean);
  // The type of rb is a reference that leads to the boolean type, not the boolean type itself. The
  // condition check below tells the two apart.
  f.scope.Add("rb", Var("rb", Ref("p.Bool")));

  auto two = Return({Lit("1"), Lit("2")});
  // A return is checked against the function being visited. None has been entered yet, so both
  // verification and inference report an empty stack.
  EXPECT_TRUE(ContainsError(two->Verify(f.scope), errors::ErrEmptyStack));
  EXPECT_TRUE(ContainsError(two->InferType(f.scope, InferZeroSizeType), errors::ErrEmptyStack));

  auto fn = WithResult(Func("p/f"));
  fn->Body = Block({});
  // Puts the function on the scope's stack. Until the matching ScopeExit below, the returns are
  // checked against its single int32 result.
  ASSERT_EQ(fn->ScopeVisit(f.scope), nullptr);
  EXPECT_TRUE(ContainsError(two->Verify(f.scope), errors::ErrIncorrectAmountOfReturnArguments));
  auto untyped = Return({Lit("7", Prim("int", 0))});
  // Inference has to come first: it gives the size-0 literal the int32 type of the result, and
  // Verify then accepts it.
  ASSERT_EQ(untyped->InferType(f.scope, InferZeroSizeType), nullptr);
  EXPECT_EQ(untyped->Verify(f.scope), nullptr);
  EXPECT_TRUE(ContainsError(Return({Lit("1", Prim("int", 64))})->Verify(f.scope), errors::ErrNotTheSameType));
  // A returned call counts by its results: p/two yields one int32 and fits, while p/results yields
  // two and does not.
  EXPECT_EQ(Return({CallOf(Ident("p/two"), {Lit("1"), Lit("2")})})->Verify(f.scope), nullptr);
  EXPECT_TRUE(ContainsError(Return({CallOf(Ident("p/results"))})->Verify(f.scope),
                            errors::ErrIncorrectAmountOfReturnArguments));
  fn->ScopeExit(f.scope);

  auto cond = [](ExpressionPtr c) {
    return New1<StatementIf>([&](auto& s) {
      s.Condition = c;
      s.Body = Block({});
    });
  };
  EXPECT_EQ(cond(Ident("c"))->Verify(f.scope), nullptr);
  EXPECT_TRUE(ContainsError(cond(Ident("n"))->Verify(f.scope), errors::ErrNotABooleanType));
  EXPECT_TRUE(ContainsError(cond(Ident("rb"))->Verify(f.scope), errors::ErrNotABooleanType));
  EXPECT_TRUE(ContainsError(New1<StatementIf>()->Verify(f.scope), errors::ErrMissingCondition));
  EXPECT_TRUE(ContainsError(New1<StatementAssert>([](auto& a) { a.Condition = Ident("n"); })->Verify(f.scope),
                            errors::ErrNotABooleanType));

  // Both clauses have nil expression lists, so both are defaults.
  auto twoDefaults = New1<StatementSwitch>([](auto& s) {
    s.Cases.push_back(Case(nullptr));
    s.Cases.push_back(Case(nullptr));
  });
  EXPECT_TRUE(ContainsError(twoDefaults->Verify(f.scope), errors::ErrOnlyOneDefaultClauseAllowed));
  // This switch has no value to compare with, so its case expressions are conditions and an int32
  // one is rejected.
  auto intCase = New1<StatementSwitch>([](auto& s) { s.Cases.push_back(Case(nullptr, {Ident("n")})); });
  EXPECT_TRUE(ContainsError(intCase->Verify(f.scope), errors::ErrNotABooleanValue));
  EXPECT_TRUE(ContainsError(Case(nullptr, Expressions::Empty())->Verify(f.scope),
                            errors::ErrDefaultClauseMustHaveNilExpressions));
  // A clause with nothing to do must have a null body. An empty block in its place is an error.
  EXPECT_TRUE(ContainsError(Case(Block({}))->Verify(f.scope), errors::ErrEmptyButNotNil));

  EXPECT_EQ(Branch("continue")->String(), "branch(continue)");
  EXPECT_EQ(Branch("continue")->Compare(Branch("break").get()), 1);
  // With equal conditions and bodies, the if without an else sorts before the one that has it. The
  // next line compares two separately built trees and gets 0, so Compare goes by content.
  EXPECT_EQ(If(Block({}))->Compare(If(Block({}), Block({})).get()), -1);
  EXPECT_EQ(If(Block({}))->Compare(If(Block({})).get()), 0);
}

TEST(Statements, WholeFunctionInfersAndVerifies) {
  // func f(a int32) int32 { var x int32 = 1; return x + a }
  Scope scope = NewScope();
  auto f = WithResult(Func("p/f"));
  f->Parameters.push_back(Var("a", Int32()));
  auto one = Lit("1", Prim("int", 0));
  // The return uses x, so the walkers must bind it when they leave the declaration and before they
  // reach the next statement.
  f->Body = Block({Declare({"x"}, Types{Int32()}, {one}), Return({Binary("+", Ident("x"), Ident("a"))})});
  scope.Add("p/f", f);
  // Inference runs before verification, as it would in normal use of the tree: the literal starts
  // with size 0 and takes 32 from the declared type.
  ASSERT_EQ(WalkInferTypes(scope, f, InferZeroSizeType), nullptr);
  auto declaration = std::dynamic_pointer_cast<StatementDeclaration>(f->Body->List[0]);
  EXPECT_EQ(std::dynamic_pointer_cast<Literal>(declaration->Value[0])->Type->Size, 32);
  int start = scope.CurrentScopeLevel();
  ErrorPtr err = WalkVerify(scope, f);
  EXPECT_EQ(err, nullptr) << base::ErrorText(err);
  EXPECT_EQ(scope.CurrentScopeLevel(), start);

  // The same body without its return fails the missing-return test.
  f->Body->List.Items().pop_back();
  // With the return removed, the declaration is the last statement. It does not end the function,
  // and the int32 result still requires a value.
  EXPECT_TRUE(ContainsError(WalkVerify(scope, f), errors::ErrMissingReturnStatement));
}

}  // namespace
}  // namespace quillmark::model::ast
