/*
 * Builds small classes as syntax trees, runs the analyzer on them and checks which fields it finds
 * settable and which calls it picks for wanted values. The Class helper puts a type into a scope
 * and collects its members, and the tests then compare fields by pointer, as the analysis does.
 * Members have to be complete before the first analysis, because a successful result is cached and
 * later changes would not show. Functions that a body calls by name must be added to the scope
 * separately, since Class only lists its functions in the type's declarations.
 */
#include "model/ast/getter_setter.h"

#include <gtest/gtest.h>

#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {
namespace {

using namespace ast::testing;  // NOLINT

ExpressionPtr This() { return Ident("this"); }
std::shared_ptr<ExpressionSelect> Sel(ExpressionPtr element, std::string selector) {
  auto n = std::make_shared<ExpressionSelect>();
  n->Element = std::move(element);
  n->Selector = std::move(selector);
  return n;
}
// this.<field> = value
StatementPtr SetField(const std::string& field, ExpressionPtr value) {
  return NewAssignment(Sel(This(), field), std::move(value));
}
// The cast is built even when the target type equals the operand's type, which lets a test show
// that the analysis reacts to the cast as such.
std::shared_ptr<ExpressionCast> CastTo(ExpressionPtr x, TypePtr t) {
  auto n = std::make_shared<ExpressionCast>();
  n->X = std::move(x);
  n->Type = std::move(t);
  return n;
}
std::shared_ptr<Call> CallOf(ExpressionPtr callee, std::vector<ExpressionPtr> args = {}) {
  auto n = std::make_shared<Call>();
  n->Function = std::move(callee);
  for (auto& a : args) n->Arguments.push_back(std::move(a));
  return n;
}
StatementBlockPtr Block(std::vector<StatementPtr> list) {
  auto b = std::make_shared<StatementBlock>();
  // Marks the list as present before anything is added, so a body without statements still has a
  // present, empty list.
  b->List.SetPresent();
  for (auto& s : list) b->List.push_back(std::move(s));
  return b;
}

// Builds one class into a scope.
struct Class {
  std::shared_ptr<TypeStruct> type;
  // Keeps the declared variables by name, so that a test can get the very pointer the analysis
  // uses as its key.
  std::map<std::string, VariablePtr> fields;

  // Registering the type under its name is what lets Ref(name) in receivers, results and parent
  // lists be resolved later.
  Class(Scope& scope, const std::string& name, Modifier modifier = {}) : type(Struct(name, modifier)) {
    scope.Add(name, type);
  }
  // Each field has type Int32. Returning the class itself allows calls to be chained.
  Class& Field(const std::string& name, Modifier modifier = {}) {
    auto v = Var(name, Int32(), modifier);
    fields[name] = v;
    type->Declarations.push_back(v);
    return *this;
  }
  // Takes the parent by name, so the parent has to be in the same scope by the time the class is
  // analyzed.
  Class& Inherit(const std::string& parent) {
    type->Inherits.push_back(Ref(parent));
    return *this;
  }
  // A method with receiver "this" and int parameters.
  std::shared_ptr<Function> Method(const std::string& name, std::vector<std::string> params,
                                   std::vector<StatementPtr> body, Modifier modifier = {}) {
    auto f = Func(type->Name + "//" + name, Ref(type->Name), modifier);
    for (auto& p : params) f->Parameters.push_back(Var(p, Int32()));
    f->Body = Block(std::move(body));
    type->Declarations.push_back(f);
    return f;
  }
  std::shared_ptr<Function> Constructor(const std::string& name, std::vector<std::string> params,
                                        std::vector<StatementPtr> body, Modifier visibility = {}) {
    // A constructor has no receiver. Its object is the result named this, and the analysis takes
    // the class from that result's type. The visibility is combined with the constructor bit, so a
    // private constructor needs just the extra modifier.
    auto f = Func(type->Name + "//" + name, nullptr, Modifier(ModifierConstructor | visibility));
    for (auto& p : params) f->Parameters.push_back(Var(p, Int32()));
    f->Returns.push_back(Var("this", Ref(type->Name)));
    f->Body = Block(std::move(body));
    type->Declarations.push_back(f);
    return f;
  }
  // Uses at, so a misspelled field name throws instead of quietly giving a null key.
  const Variable* F(const std::string& name) { return fields.at(name).get(); }
};

// A field without an entry reads as false, so a false answer does not prove that the field was
// analyzed.
bool Flag(const FieldFlags& flags, const Variable* v) {
  auto it = flags.find(v);
  return it != flags.end() && it->second;
}

GetterSetterAnalysisOfStructPtr Analyze(GetterSetterAnalyzer& analyzer, const std::shared_ptr<TypeStruct>& t) {
  // An error is reported but does not end the test here, and the value returned is then null. That
  // is why several callers assert on the pointer before using it.
  auto r = analyzer.AnalyzeTypeStruct(t);
  EXPECT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  return r.value;
}

TEST(GetterSetterAnalysis, SettersFromParametersAndCasts) {
  Scope scope = NewScope();
  Class c(scope, "C");
  c.Field("a").Field("b").Field("d").Field("hidden", ModifierVisibilityPrivate);
  c.Method("setA", {"x"}, {SetField("a", Ident("x"))});
  c.Method("setHidden", {"x"}, {SetField("hidden", Ident("x"))});
  c.Method("setB", {"x"}, {SetField("b", CastTo(Ident("x"), Int32()))});
  // Three methods store x into d, and each fails for a different reason: this one also calls an
  // ordinary method, the next returns a result, and the last is private.
  c.Method("setDAndCall", {"x"}, {SetField("d", Ident("x")), CallOf(Sel(This(), "other"))});
  auto withResult = c.Method("setDWithResult", {"x"}, {SetField("d", Ident("x"))});
  // Methods are built without results, so the result that disqualifies this one is added
  // afterwards, still before the analysis runs.
  withResult->Returns.push_back(Var("r", Int32()));
  c.Method("setDPrivate", {"x"}, {SetField("d", Ident("x"))}, ModifierVisibilityPrivate);
  GetterSetterAnalyzer analyzer(scope);
  auto a = Analyze(analyzer, c.type);
  ASSERT_NE(a, nullptr);

  EXPECT_TRUE(Flag(a->HasSetterForMember, c.F("a")));
  EXPECT_TRUE(Flag(a->CanSetMemberToAnyValue, c.F("a")));
  EXPECT_TRUE(Flag(a->HasSetterForMember, c.F("b")));
  // The cast in setB goes to the field's own type, yet it is enough to withhold this flag, because
  // a cast value has to be evaluated first.
  EXPECT_FALSE(Flag(a->CanSetMemberToAnyValue, c.F("b")));
  EXPECT_FALSE(Flag(a->HasSetterForMember, c.F("d")));  // calls, results and private methods do not count
  EXPECT_TRUE(Flag(a->CanSetMemberToAnyValue, c.F("hidden")));  // a private field with a public setter
  // Calls are recorded in the order of declaration: setA, setHidden, setB. Index 2 below is
  // therefore setB.
  ASSERT_EQ(a->AnalyzedMethods.size(), 3U);
  const MemberValue* b = a->AnalyzedMethods[2]->MemberToValue.Find(c.F("b"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Kind, MemberValueKindParameter);
  EXPECT_TRUE(b->Evaluate);
  EXPECT_EQ(b->Parameter->Name, "x");
  // d is the one field without a setter, as none of its three candidates was recorded.
  EXPECT_EQ(a->FieldsWithoutASetter(), (std::vector<VariablePtr>{c.fields["d"]}));
  EXPECT_EQ(a->FieldNameOccurrence.at("a"), 1);

  // The same class again gives the very same analysis.
  EXPECT_EQ(Analyze(analyzer, c.type), a);
}

TEST(GetterSetterAnalysis, ConstructorsAndShadowedParameters) {
  Scope scope = NewScope();
  Class c(scope, "C");
  c.Field("a").Field("b").Field("p", ModifierVisibilityPrivate);
  auto empty = c.Constructor("C", {}, {});
  // Stores into a like a proper setter would, but being private it must leave no trace, which is
  // why three calls are expected from four constructors.
  c.Constructor("CPrivate", {"x"}, {SetField("a", Ident("x"))}, ModifierVisibilityPrivate);
  auto twice = c.Constructor("CTwice", {"x"}, {SetField("a", Ident("x")), SetField("b", Ident("x"))});
  auto toPrivate = c.Constructor("CPrivateSecond", {"x"}, {SetField("a", Ident("x")), SetField("p", Ident("x"))});
  GetterSetterAnalyzer analyzer(scope);
  auto a = Analyze(analyzer, c.type);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->AnalyzedMethods.size(), 3U);

  EXPECT_EQ(a->AnalyzedMethods[0]->Function, empty);
  // The constructor without statements is recorded with an empty table: it sets nothing but can
  // still create the object.
  EXPECT_TRUE(a->AnalyzedMethods[0]->MemberToValue.empty());

  const SetterCall& t = *a->AnalyzedMethods[1];
  EXPECT_EQ(t.Function, twice);
  // Both fields receive x, and one argument cannot give them different values. The first one, a,
  // keeps the parameter and b is listed as shadowed.
  EXPECT_NE(t.MemberToValue.Find(c.F("a")), nullptr);
  EXPECT_EQ(t.MemberToValue.Find(c.F("b")), nullptr);
  EXPECT_TRUE(t.ShadowedFields.Has(c.F("b")));

  const SetterCall& p = *a->AnalyzedMethods[2];
  EXPECT_EQ(p.Function, toPrivate);
  // The order of the stores is the same as in CTwice, but p is private and so takes the parameter
  // over from a.
  EXPECT_EQ(p.MemberToValue.Find(c.F("a")), nullptr);
  EXPECT_NE(p.MemberToValue.Find(c.F("p")), nullptr);
  EXPECT_TRUE(p.ShadowedFields.Has(c.F("a")));
}

TEST(GetterSetterAnalysis, InheritedFieldsAndParentConstructor) {
  Scope scope = NewScope();
  Class parent(scope, "P");
  parent.Field("q");
  auto parentCtor = parent.Constructor("P", {"v"}, {SetField("q", Ident("v"))});
  // The child's constructor calls this function by name, and the lookup goes through the scope,
  // not through the declarations of P.
  scope.Add(parentCtor->Name, parentCtor);
  parent.Method("setQ", {"v"}, {SetField("q", Ident("v"))});

  Class child(scope, "C");
  child.Inherit("P").Field("a");
  // this.@P = P(5); this.a = x
  child.Constructor("C", {"x"},
                    {SetField("@P", CallOf(Ident(parentCtor->Name), {Lit("5")})), SetField("a", Ident("x"))});
  GetterSetterAnalyzer analyzer(scope);
  auto a = Analyze(analyzer, child.type);
  ASSERT_NE(a, nullptr);

  // The parent's fields and methods come first; its constructor is not analysed.
  ASSERT_EQ(a->VariableIndex.size(), 2U);
  // Taken from the analysis, which shows that the parent's own variable is the key for the
  // inherited field.
  const Variable* q = a->VariableIndex[0].get();
  EXPECT_EQ(q->Name, "q");
  EXPECT_EQ(a->VariableIndex[1].get(), child.F("a"));
  ASSERT_EQ(a->AnalyzedMethods.size(), 2U);
  EXPECT_EQ(a->AnalyzedMethods[0]->Function->Name, "P//setQ");

  const SetterCall& ctor = *a->AnalyzedMethods[1];
  const MemberValue* qv = ctor.MemberToValue.Find(q);
  ASSERT_NE(qv, nullptr);
  // The parent stores its parameter v into q, and the child passes 5 for v. Substituting the
  // argument turns the entry for q from a parameter into the literal 5.
  EXPECT_EQ(qv->Kind, MemberValueKindLiteral);
  EXPECT_EQ(CompareNodes(qv->Value, Lit("5")), 0);
  // A literal entry can produce just that literal, so 5 is possible and 6 is not.
  auto can = ctor.CanSetFieldToValue(scope, q, Lit("5"));
  EXPECT_TRUE(can.value);
  can = ctor.CanSetFieldToValue(scope, q, Lit("6"));
  EXPECT_FALSE(can.value);
}

TEST(GetterSetterAnalysis, ShadowConstructorAndInitializerAreInlined) {
  Scope scope = NewScope();
  Class c(scope, "C");
  c.Field("a").Field("b");
  // The shadow constructor and the initializer go into the scope but not into the declarations of
  // C. They can be found by name, yet they are not analyzed as methods of their own, so a single
  // recorded call is expected.
  auto shadow = Func("C//@@constructor", Ref("C"));
  shadow->Body = Block({SetField("a", Lit("7"))});
  scope.Add(shadow->Name, shadow);
  auto init = Func("C//@@init", Ref("C"));
  init->Body = Block({SetField("b", Lit("8"))});
  scope.Add(init->Name, init);
  // this = this.@@constructor(); this.@@init()
  auto assignThis = std::make_shared<ExpressionBinary>();
  assignThis->Operator = ExpressionBinaryOperatorKind::Assign;
  // The target is this itself and not a field, so the assignment stores nothing. What counts is
  // the call on its right side, whose body replaces the statement.
  assignThis->X = This();
  assignThis->Y = CallOf(Sel(This(), "@@constructor"));
  c.Constructor("C", {}, {assignThis, CallOf(Sel(This(), "@@init"))});
  GetterSetterAnalyzer analyzer(scope);
  auto a = Analyze(analyzer, c.type);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->AnalyzedMethods.size(), 1U);
  const auto& values = a->AnalyzedMethods[0]->MemberToValue;
  ASSERT_NE(values.Find(c.F("a")), nullptr);
  ASSERT_NE(values.Find(c.F("b")), nullptr);
  // Finding both literals shows that the two ways of inlining work: a comes through the assignment
  // and b through the call that stands alone.
  EXPECT_EQ(values.Find(c.F("b"))->Kind, MemberValueKindLiteral);
  EXPECT_FALSE(Flag(a->CanSetMemberToAnyValue, c.F("a")));
}

TEST(GetterSetterAnalysis, SelfInliningInitializerIsNoSetter) {
  Scope scope = NewScope();
  Class c(scope, "C");
  c.Field("a");
  auto init = Func("C//@@init", Ref("C"));
  // Each time the body is inlined it brings in another call of itself, so the expansion would not
  // end without the limit.
  init->Body = Block({SetField("a", Lit("1")), CallOf(Sel(This(), "@@init"))});
  scope.Add(init->Name, init);
  c.Method("m", {}, {CallOf(Sel(This(), "@@init"))});
  GetterSetterAnalyzer analyzer(scope);
  auto a = Analyze(analyzer, c.type);
  ASSERT_NE(a, nullptr);
  // The stores into a that were read before the limit was hit are discarded as well, so m is not
  // recorded.
  EXPECT_TRUE(a->AnalyzedMethods.empty());
}

TEST(GetterSetterAnalysis, FailuresAreNotCached) {
  Scope scope = NewScope();
  Class i(scope, "I", ModifierInterface);
  GetterSetterAnalyzer analyzer(scope);
  EXPECT_TRUE(errors::ContainsError(analyzer.AnalyzeTypeStruct(i.type).err, errors::ErrUnexpectedInterface));

  Class c(scope, "C");
  c.Field("a");
  c.Method("setA", {"x"}, {SetField("a", Ident("x"))});
  // One method with an unknown field fails the whole class, although setA alone could be analyzed.
  c.Method("setMissing", {"x"}, {SetField("missing", Ident("x"))});
  // The second round matters: had the first attempt left a partial analysis in the cache, the
  // second would return it without an error.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto r = analyzer.AnalyzeTypeStruct(c.type);
    EXPECT_TRUE(errors::ContainsError(r.err, errors::ErrUnknownField)) << attempt;
    EXPECT_EQ(r.value, nullptr) << attempt;
  }
}

TEST(GetterSetterAnalysis, ReservedMethodNames) {
  const std::string suffix = "!0123456789abcdef0123456789abcdef";
  struct Case {
    std::string name, receiver, identifier, want;
  };
  // The cases cover qualifying a bare name, keeping the overload suffix, leaving an already
  // qualified name with its own class even when the receiver differs, an empty receiver, and names
  // that do not match. The last case shows that a suffix of just the separator is kept too.
  std::vector<Case> cases = {
      {"@@constructor", "C", "constructor", "C//@@constructor"},
      {"@@constructor" + suffix, "C", "constructor", "C//@@constructor" + suffix},
      {"C//@@constructor", "D", "constructor", "C//@@constructor"},
      {"@@constructor", "", "constructor", "@@constructor"},
      {"C//other", "C", "constructor", ""},
      {"@@init", "C", "constructor", ""},
      {"@@init!", "C", "init", "C//@@init!"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reservedMethodName(c.name, c.receiver, c.identifier), c.want) << c.name;
  }
  // The class part may itself be qualified by a path; what is compared is the part after the last
  // separator.
  EXPECT_TRUE(IsShadowConstructorName("pkg/C//@@constructor"));
  EXPECT_FALSE(IsShadowConstructorName("@@init"));
  EXPECT_EQ(shadowConstructorOrNonStaticInitializerName("@@init", "C"), "C//@@init");
}

// --- Choosing setter calls ---------------------------------------------------------------

TEST(SetterChoice, FilterAndAbsentValues) {
  Scope scope = NewScope();
  Class c(scope, "C");
  c.Field("a");
  c.Method("setA", {"x"}, {SetField("a", Ident("x"))});
  GetterSetterAnalyzer analyzer(scope);
  auto a = Analyze(analyzer, c.type);
  FieldFlags set, undetermined;
  // Without a table of wanted values there is nothing to choose, so each filter succeeds with an
  // empty list, even the one that is refused below.
  for (SettersFilter f : {SettersFilterNone, SettersFilterConstructors, SettersFilterMethods}) {
    auto r = a->SettersForMembers(scope, nullptr, nullptr, set, undetermined, f);
    EXPECT_EQ(r.err, nullptr);
    EXPECT_TRUE(r.value.empty());
  }
  FieldExpressions wanted{{c.F("a"), Lit("1")}};
  // As soon as values are wanted, a filter that selects neither constructors nor methods is an
  // error, and the state passed in has to stay untouched.
  auto r = a->SettersForMembers(scope, &wanted, nullptr, set, undetermined, SettersFilterNone);
  EXPECT_TRUE(errors::ContainsError(r.err, errors::ErrExactlyOneArgumentAllowed));
  EXPECT_TRUE(set.empty());
}

TEST(SetterChoice, BestConstructorThenSetters) {
  Scope scope = NewScope();
  Class c(scope, "C");
  c.Field("a").Field("b").Field("n");
  c.Constructor("CNone", {}, {});
  // Stores the wanted literal 1 into a, which makes it a better choice than CNone, although CNone
  // is declared first.
  auto setsA = c.Constructor("CSetsA", {}, {SetField("a", Lit("1"))});
  auto setB = c.Method("setB", {"x"}, {SetField("b", Ident("x"))});
  GetterSetterAnalyzer analyzer(scope);
  auto a = Analyze(analyzer, c.type);
  FieldExpressions wanted{{c.F("a"), Lit("1")}, {c.F("b"), Lit("2")}};
  // Both tables are carried from the constructor step into the method step. That is how the second
  // call knows that a is done and looks for a setter of b alone.
  FieldFlags set, undetermined;

  auto ctors = a->SettersForMembers(scope, &wanted, nullptr, set, undetermined, SettersFilterConstructors);
  ASSERT_EQ(ctors.err, nullptr);
  ASSERT_EQ(ctors.value.size(), 1U);
  EXPECT_EQ(ctors.value[0]->Function, setsA);
  EXPECT_TRUE(Flag(set, c.F("a")));

  auto methods = a->SettersForMembers(scope, &wanted, nullptr, set, undetermined, SettersFilterMethods);
  ASSERT_EQ(methods.err, nullptr);
  ASSERT_EQ(methods.value.size(), 1U);
  EXPECT_EQ(methods.value[0]->Function, setB);
  EXPECT_TRUE(Flag(set, c.F("b")));
  // n is missing here because no recorded function sets it; such fields are reported by
  // FieldsWithoutASetter instead.
  EXPECT_TRUE(a->FieldsNotAbleToSet(set, undetermined).empty());
  EXPECT_EQ(a->FieldsWithoutASetter(), (std::vector<VariablePtr>{c.fields["n"]}));
}

TEST(SetterChoice, TieBreaksAndUndeterminedFields) {
  Scope scope = NewScope();
  Class c(scope, "C");
  c.Field("a").Field("b");
  // Equal scores: the setter with fewer parameters goes first.
  c.Method("setATwo", {"x", "y"}, {SetField("a", Ident("x"))});
  auto setA = c.Method("setA", {"x"}, {SetField("a", Ident("x"))});
  GetterSetterAnalyzer analyzer(scope);
  auto a = Analyze(analyzer, c.type);
  FieldExpressions wanted{{c.F("a"), Lit("5")}};
  FieldFlags set, undetermined;
  auto r = a->SettersForMembers(scope, &wanted, nullptr, set, undetermined, SettersFilterMethods);
  ASSERT_EQ(r.err, nullptr);
  ASSERT_EQ(r.value.size(), 1U);
  // setATwo is declared first, so picking setA shows that the number of parameters decides the tie
  // and not the order of declaration.
  EXPECT_EQ(r.value[0]->Function, setA);

  // A setter that puts the wanted value into a and another literal into b
  // leaves b undetermined even though it was set before.
  Class d(scope, "D");
  d.Field("a").Field("b");
  d.Method("setBoth", {"x"}, {SetField("a", Ident("x")), SetField("b", Lit("9"))});
  auto da = Analyze(analyzer, d.type);
  FieldExpressions want{{d.F("a"), Lit("1")}, {d.F("b"), Lit("2")}};
  // b starts out as set, to show that a later call can take that state away again.
  FieldFlags dset{{d.F("b"), true}}, dundetermined;
  auto chosen = da->SettersForMembers(scope, &want, nullptr, dset, dundetermined, SettersFilterMethods);
  ASSERT_EQ(chosen.err, nullptr);
  ASSERT_EQ(chosen.value.size(), 1U);
  EXPECT_TRUE(Flag(dset, d.F("a")));
  // setBoth is worth calling for a = 1, but it also writes 9 into b, where 2 is wanted. The
  // earlier value of b is lost, so its set mark is cleared and b becomes undetermined.
  EXPECT_FALSE(Flag(dset, d.F("b")));
  EXPECT_TRUE(Flag(dundetermined, d.F("b")));
  EXPECT_EQ(da->FieldsNotAbleToSet(dset, dundetermined), (std::vector<VariablePtr>{d.fields["b"]}));
}

TEST(SetterChoice, CanSetFieldToValue) {
  Scope scope = NewScope();
  Class c(scope, "C");
  c.Field("a").Field("b");
  c.Method("setA", {"x"}, {SetField("a", Ident("x"))});
  c.Method("setB5", {}, {SetField("b", Lit("5"))});
  c.Method("setBCast", {"x"}, {SetField("b", CastTo(Ident("x"), Prim("int", 8)))});
  GetterSetterAnalyzer analyzer(scope);
  auto a = Analyze(analyzer, c.type);
  ASSERT_EQ(a->AnalyzedMethods.size(), 3U);
  // The references point into the analysis, so a has to stay alive as long as the cases use them.
  const SetterCall& setA = *a->AnalyzedMethods[0];
  const SetterCall& setB5 = *a->AnalyzedMethods[1];
  const SetterCall& setBCast = *a->AnalyzedMethods[2];
  struct Case {
    std::string name;
    const SetterCall& call;
    const Variable* field;
    ExpressionPtr value;
    bool want;
  };
  // The cast cases turn on the round trip through int8. 5 comes back as 5, while 300 wraps to 300
  // - 256 = 44 and no longer equals the wanted value. In the last case the number survives, but
  // the result has another type than the literal asked for.
  std::vector<Case> cases = {
      {"parameter, any value", setA, c.F("a"), Lit("12345"), true},
      {"parameter, nil", setA, c.F("a"), std::make_shared<Nil>(), true},
      {"literal 5", setB5, c.F("b"), Lit("5"), true},
      {"literal 6", setB5, c.F("b"), Lit("6"), false},
      {"field not set", setB5, c.F("a"), Lit("5"), false},
      {"absent value", setA, c.F("a"), nullptr, false},
      // Through a cast: only values that survive the round trip unchanged.
      {"cast keeps 5", setBCast, c.F("b"), Lit("5", Prim("int", 8)), true},
      {"cast wraps 300", setBCast, c.F("b"), Lit("300", Prim("int", 16)), false},
      {"cast changes the type", setBCast, c.F("b"), Lit("5"), false},
  };
  for (const auto& k : cases) {
    auto r = k.call.CanSetFieldToValue(scope, k.field, k.value);
    // A value that cannot be set is an ordinary false answer, so no error is expected in the
    // negative cases either.
    EXPECT_EQ(r.err, nullptr) << k.name;
    EXPECT_EQ(r.value, k.want) << k.name;
  }
}

// A field a constructor fills with a copying function's result of one of its
// parameters can hold any value but nil; a call of any other function, a
// copy of something else than a parameter, or a copy of another type cannot.
TEST(GetterSetterAnalysis, CopiesOfParametersHoldAnyValueButNil) {
  Scope scope = NewScope();
  // The copy modifier is what marks the function. Its body plays no part in the decision, so none
  // is given.
  auto copy = Func("copy", nullptr, ModifierCopy);
  copy->Parameters.push_back(Var("v", Int32()));
  copy->Returns.push_back(Var("r", Int32()));
  scope.Add(copy->Name, copy);
  // Also marked as a copy, but with a 64-bit result, which differs from the type of the 32-bit
  // fields.
  auto wide = Func("copyWide", nullptr, ModifierCopy);
  wide->Parameters.push_back(Var("v", Int32()));
  wide->Returns.push_back(Var("r", Prim("int", 64)));
  scope.Add(wide->Name, wide);
  // Has the same signature as copy but lacks the modifier, so its result may be anything.
  auto compute = Func("compute");
  compute->Parameters.push_back(Var("v", Int32()));
  compute->Returns.push_back(Var("r", Int32()));
  scope.Add(compute->Name, compute);

  Class c(scope, "C");
  c.Field("copied", ModifierFinal).Field("computed", ModifierFinal).Field("ofOther", ModifierFinal);
  c.Field("widened", ModifierFinal).Field("twoInputs", ModifierFinal);
  // One constructor can hold all the cases although x is used repeatedly: a call is a value of
  // unknown kind, and such values claim no parameter, so no field shadows another. In ofOther the
  // argument g is not a parameter, and twoInputs passes two arguments where a copy may take just
  // one.
  c.Constructor("C", {"x", "y"},
                {SetField("copied", CallOf(Ident("copy"), {Ident("x")})),
                 SetField("computed", CallOf(Ident("compute"), {Ident("x")})),
                 SetField("ofOther", CallOf(Ident("copy"), {Ident("g")})),
                 SetField("widened", CallOf(Ident("copyWide"), {Ident("x")})),
                 SetField("twoInputs", CallOf(Ident("copy"), {Ident("x"), Ident("y")}))});
  GetterSetterAnalyzer analyzer(scope);
  auto a = Analyze(analyzer, c.type);
  ASSERT_NE(a, nullptr);

  EXPECT_TRUE(Flag(a->CanSetMemberToAnyNonNilValue, c.F("copied")));
  EXPECT_FALSE(Flag(a->CanSetMemberToAnyValue, c.F("copied")));  // the other answers stay
  EXPECT_TRUE(Flag(a->HasSetterForMember, c.F("copied")));
  // Each of these fields misses exactly one condition for a copy, so a failure names the check
  // that no longer holds.
  for (const char* field : {"computed", "ofOther", "widened", "twoInputs"}) {
    EXPECT_FALSE(Flag(a->CanSetMemberToAnyNonNilValue, c.F(field))) << field;
    EXPECT_FALSE(Flag(a->CanSetMemberToAnyValue, c.F(field))) << field;
  }
}

}  // namespace
}  // namespace quillmark::model::ast
