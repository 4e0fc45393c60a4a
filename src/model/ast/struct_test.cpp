/*
 * Checks struct types, their member lists and the queries along the inheritance chain, and also
 * try, catch, throw and mock nodes. Small trees are built by hand from helper constructors, bound
 * in a scope through a package p, and then verified, printed, compared, cloned or queried.
 * Verification is driven by tables that pair a node with the error it must give, null meaning that
 * it must pass. The member tests share a fixture of two classes, and because the lists are cached
 * on first use, the order of queries and edits in them is part of what is tested.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "model/ast/package.h"
#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {
namespace {

using namespace testing;  // NOLINT

// An interface must carry the abstract modifier too; the interface modifier alone is an error in
// the Verify table below.
const Modifier kInterface(ModifierInterface | ModifierAbstract);

// Wraps the declarations in a package p, which is why the test types are named p/A and so on. The
// nodes themselves are shared, so a later change to a struct is also seen through the scope.
Scope ScopeWith(const std::vector<DeclarationPtr>& decls) {
  auto pkg = Pkg("p");
  for (const auto& d : decls) pkg->Declarations.push_back(d);
  SymbolTable table;
  table["p"] = pkg;
  Scope scope = NewScope();
  scope.AddDeclarations(table);
  return scope;
}

// Looks for the wanted error anywhere in the returned one, as Verify may wrap it. A null want
// demands that there is no error at all.
void ExpectError(const ErrorPtr& err, const ErrorPtr& want, const std::string& what) {
  if (want == nullptr) {
    EXPECT_EQ(err, nullptr) << what << ": " << (err ? err->Message() : "");
  } else {
    EXPECT_TRUE(errors::ContainsError(err, want)) << what << ": " << (err ? err->Message() : "no error");
  }
}

// Parents are given as references by name, so they need not exist yet; this is what lets a test
// build two structs that inherit from each other.
std::shared_ptr<TypeStruct> StructInheriting(std::string name, std::vector<std::string> parents,
                                             Modifier modifier = {}) {
  auto s = Struct(std::move(name), modifier);
  for (auto& p : parents) s->Inherits.push_back(Ref(p));
  return s;
}

std::vector<std::string> Names(const std::vector<VariablePtr>& vars) {
  std::vector<std::string> out;
  for (const auto& v : vars) out.push_back(v->Name);
  return out;
}

TEST(TypeStruct, Verify) {
  auto finalClass = Struct("p/Final", ModifierFinal);
  auto iface = Struct("p/I", kInterface);
  auto iface2 = Struct("p/J", kInterface);
  auto cls = Struct("p/C");
  Scope scope = ScopeWith({finalClass, iface, iface2, cls});

  // Adds to the struct it is given and returns the same one, so a table row can build its type in
  // a single expression.
  auto with = [](std::shared_ptr<TypeStruct> s, std::vector<DeclarationPtr> members) {
    for (auto& m : members) s->Declarations.push_back(m);
    return s;
  };
  // Used in two rows: the missing body is an error in an abstract struct and accepted in a plain
  // one.
  auto abstractMethod = Func("p/A//m", Ref("p/A"));  // no body, not abstract
  // Builds a struct with the given number of fields f0, f1 and so on. There must be one padding
  // for each field: two paddings pass with two fields and fail with three.
  auto paddings = [&](std::vector<int64_t> p, size_t members) {
    auto s = Struct("p/P");
    for (size_t i = 0; i < members; ++i) s->Declarations.push_back(Var("p/P//f" + std::to_string(i), TypeInteger32));
    s->Paddings = List<int64_t>(std::move(p));
    return s;
  };
  auto typeParams = Struct("p/G");
  // Makes the list present but without entries, which Verify tells apart from a list that was
  // never set.
  typeParams->TypeParameters.SetPresent();
  auto emptyInherits = Struct("p/E");
  emptyInherits->Inherits.SetPresent();
  auto implementsClass = Struct("p/X");
  implementsClass->Implements.push_back(Ref("p/C"));
  auto implementsIface = Struct("p/Y");
  implementsIface->Implements.push_back(Ref("p/I"));
  auto ifaceImplements = Struct("p/Z", kInterface);
  ifaceImplements->Implements.push_back(Ref("p/J"));

  // A null want marks a type that must pass.
  struct Case {
    std::shared_ptr<TypeStruct> type;
    ErrorPtr want;
  };
  // The rows on @ fix the rule for member names: @x and @@outer pass, while @ or @@ alone, three
  // of them in front, or one in the middle of a name are refused. Further rows let an interface
  // hold static fields but no instance fields, and extend several interfaces where a class may not
  // inherit both a class and an interface.
  const Case cases[] = {
      {Struct(""), errors::ErrMissingName},
      {typeParams, errors::ErrTypeParametersShouldBeNilIfEmpty},
      {Struct("p/A", Modifier(ModifierAbstract | ModifierFinal)), errors::ErrModifierCantBeAbstractAndFinal},
      {Struct("p/A", ModifierInterface), errors::ErrModifierCantBeInterfaceAndNotAbstract},
      {Struct("p/A", kInterface), nullptr},
      {with(Struct("p/A", kInterface), {Var("p/A//f", TypeInteger32)}), errors::ErrUnsupportedInterfaceField},
      {with(Struct("p/A", kInterface), {Var("p/A//f", TypeInteger32, ModifierStatic)}), nullptr},
      {with(Struct("p/A"), {Var("x", TypeInteger32), Var("x", TypeInteger64)}), errors::ErrNameAlreadyDefined},
      {with(Struct("p/A"), {Var("p/A//@", TypeInteger32)}), errors::ErrInvalidMemberNameLeadingAt},
      {with(Struct("p/A"), {Var("p/A//@@", TypeInteger32)}), errors::ErrInvalidMemberNameLeadingAt},
      {with(Struct("p/A"), {Var("p/A//@@@x", TypeInteger32)}), errors::ErrInvalidMemberNameLeadingAt},
      {with(Struct("p/A"), {Var("p/A//a@b", TypeInteger32)}), errors::ErrInvalidNameAtCharacterNotAtBeginning},
      {with(Struct("p/A"), {Var("p/A//@@outer", TypeInteger32), Var("p/A//@x", TypeInteger32)}), nullptr},
      {with(Struct("p/A", ModifierAbstract), {abstractMethod}), errors::ErrMissingBodyOrAbstractModifer},
      {with(Struct("p/A"), {abstractMethod}), nullptr},
      {paddings({0, 8}, 3), errors::ErrNotTheSameSize},
      {paddings({0, -1}, 2), errors::ErrCannotBeNegative},
      {paddings({0, 8}, 2), nullptr},
      {emptyInherits, errors::ErrInheritsShouldBeNilIfEmpty},
      {StructInheriting("p/A", {"p/C", "p/I"}), errors::ErrUnsupportedMultipleInheritance},
      {StructInheriting("p/A", {"p/I", "p/J"}, kInterface), nullptr},
      {StructInheriting("p/A", {"p/Final"}), errors::ErrCannotInheritFinalClass},
      {implementsClass, errors::ErrUnsupportedImplementsType},
      {implementsIface, nullptr},
      {ifaceImplements, errors::ErrUnsupportedInheritanceType},
  };
  for (const auto& c : cases) ExpectError(c.type->Verify(scope), c.want, c.type->String());
  // The misplaced "@" is returned bare.
  EXPECT_EQ(with(Struct("p/A"), {Var("p/A//a@b", TypeInteger32)})->Verify(scope),
            errors::ErrInvalidNameAtCharacterNotAtBeginning);
}

// A cycle must be told apart from a type that is merely reached twice.
TEST(TypeStruct, CyclesAreRefusedAndDiamondsAccepted) {
  auto a = StructInheriting("p/A", {"p/B"});
  auto b = StructInheriting("p/B", {"p/A"});
  // D extends the interfaces L and R, which both extend Top; class K inherits D.
  auto top = Struct("p/Top", kInterface);
  auto left = StructInheriting("p/L", {"p/Top"}, kInterface);
  auto right = StructInheriting("p/R", {"p/Top"}, kInterface);
  auto d = StructInheriting("p/D", {"p/L", "p/R"}, kInterface);
  auto k = StructInheriting("p/K", {"p/D"});
  Scope scope = ScopeWith({a, b, top, left, right, d, k});

  // The cycle is found from either of its members, through Verify as well as through the direct
  // check.
  EXPECT_TRUE(errors::ContainsError(a->Verify(scope), errors::ErrInheritsIsCyclic));
  EXPECT_TRUE(errors::ContainsError(VerifyNoCyclicInheritance(scope, b), errors::ErrInheritsIsCyclic));
  // K reaches Top by way of L and of R. A check that refused any type seen before, instead of one
  // still on the current path, would fail here.
  EXPECT_EQ(k->Verify(scope), nullptr);
  EXPECT_EQ(VerifyNoCyclicInheritance(scope, d), nullptr);
}

// Covers the struct node itself: its printed form, comparison, independent clones, refused
// duplicates, nested types and the binding of type parameters.
TEST(TypeStruct, PrintCompareCloneAndScope) {
  auto s = Struct("p/A");
  s->Paddings = List<int64_t>({1, 2});
  EXPECT_EQ(s->String(), "struct(p/A, [], [1, 2], [], [])");

  auto x = Struct("p/A");
  x->Declarations.push_back(Var("f", TypeInteger32));
  x->Declarations.push_back(Var("g", TypeInteger32));
  auto y = std::dynamic_pointer_cast<TypeStruct>(x->Clone());
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(x->Compare(y.get()), 0);
  y->Declarations[1] = Var("h", TypeInteger32);  // the clone's list is its own
  EXPECT_NE(x->Compare(y.get()), 0);
  EXPECT_EQ(std::dynamic_pointer_cast<Variable>(x->Declarations[1])->Name, "g");
  // A list that was never set must stay so in the clone; a present but empty Inherits would be
  // refused by Verify.
  EXPECT_TRUE(y->Inherits.IsNil());

  // A second f is refused although its type differs, and the refused declaration must not be left
  // in the list.
  ASSERT_EQ(x->AddDeclaration(Var("f", TypeInteger64)) != nullptr, true);
  EXPECT_EQ(x->Declarations.size(), 2u);

  auto outer = Struct("p/O");
  auto nested = Struct("p/O//N");
  outer->Declarations.push_back(nested);
  Scope plain = NewScope();
  auto dependents = outer->DependentStructTypes(plain);
  ASSERT_EQ(dependents.err, nullptr);
  // The struct itself comes first, then the struct nested in it.
  EXPECT_EQ(dependents.value, (std::vector<TypeStructPtr>{outer, nested}));

  // Two parameters with the same name show that the later one wins in the scope.
  auto g = Struct("p/G");
  auto t1 = std::make_shared<TypeGenericParameter>();
  t1->Name = "T";
  auto t2 = std::make_shared<TypeGenericParameter>();
  t2->Name = "T";
  g->TypeParameters.push_back(t1);
  g->TypeParameters.push_back(t2);
  Scope scope = NewScope();
  // Taken before the visit, so the last check proves that ScopeExit closes what ScopeVisit opened.
  const int levels = scope.CurrentScopeLevel();
  ASSERT_EQ(g->ScopeVisit(scope), nullptr);
  EXPECT_EQ(scope.Get("T"), t2);
  g->ScopeExit(scope);
  EXPECT_EQ(scope.CurrentScopeLevel(), levels);
}

// Both structs declare m. The lookup must give the one of the subclass, and still find the name
// that only the parent declares.
TEST(TypeStruct, DeclarationsLookupWithInherits) {
  auto a = Struct("p/A");
  auto am = Var("m", TypeInteger32);
  a->Declarations.push_back(am);
  a->Declarations.push_back(Var("only", TypeInteger32));
  auto b = StructInheriting("p/B", {"p/A"});
  auto bm = Var("m", TypeInteger64);
  b->Declarations.push_back(bm);
  Scope scope = ScopeWith({a, b});
  auto r = b->DeclarationsLookupWithInherits(scope);
  ASSERT_EQ(r.err, nullptr);
  EXPECT_EQ(r.value["m"], bm);
  EXPECT_NE(r.value["only"], nullptr);
}

// Class B inherits A; B has an instance field x, a static field s, a method,
// a constructor and a plain function.
struct MembersFixture {
  std::shared_ptr<TypeStruct> a = Struct("p/A");
  std::shared_ptr<TypeStruct> b = StructInheriting("p/B", {"p/A"});
  // Kept as a member so that a test can pass this very function to UnsafeRemoveMember.
  std::shared_ptr<Function> abstractMethod = Func("p/B//am", Ref("p/B"), ModifierAbstract);
  // Holds an empty scope until the constructor has filled both structs and replaces it.
  Scope scope = NewScope();

  MembersFixture() {
    a->Declarations.push_back(Var("ax", TypeInteger32));
    b->Declarations.push_back(Var("x", TypeInteger32));
    b->Declarations.push_back(Var("p/B//s", TypeInteger32, ModifierStatic));
    b->Declarations.push_back(Func("p/B//m", Ref("p/B")));
    b->Declarations.push_back(abstractMethod);
    b->Declarations.push_back(Func("p/B//<init>", nullptr, ModifierConstructor));
    b->Declarations.push_back(Func("p/B//plain"));
    scope = ScopeWith({a, b});
    // Added after binding: the scope binds members by their single name.
    auto pair = std::make_shared<StatementDeclaration>();
    pair->Name = List<std::string>({"c", "d"});
    pair->Type = Types({TypeInteger8, TypeInteger16});
    // Goes in behind x and the static field, ahead of the methods. As static fields are listed
    // apart, the instance fields read @p/A, x, c, d.
    b->Declarations.Items().insert(b->Declarations.begin() + 2, pair);
  }
};

// Runs the queries on the fixture's struct p/B, with no edits in between, so they all answer from
// the same cached lists.
TEST(StructMembers, ListsAndLookups) {
  MembersFixture f;
  auto fields = f.b->Fields(f.scope);
  EXPECT_EQ(Names(fields), (std::vector<std::string>{"@p/A", "x", "c", "d"}));
  EXPECT_EQ(fields[0]->Type->String(), "reference(p/A)");
  // The pair c, d is split by position: d must get the second type.
  EXPECT_EQ(fields[3]->Type, TypeInteger16);
  EXPECT_EQ(Names(f.b->StaticFields(f.scope)), std::vector<std::string>{"p/B//s"});
  EXPECT_NE(f.b->StaticField(f.scope, "s"), nullptr);
  // The static field is found by StaticField under its short name and must not turn up among the
  // instance fields.
  EXPECT_EQ(f.b->Field(f.scope, "s"), nullptr);
  // The inherited part takes index 0 and x index 1, so c is at 2.
  EXPECT_EQ(f.b->FieldIndex(f.scope, "c"), std::make_pair(2, true));
  EXPECT_EQ(f.b->FieldIndex(f.scope, "nope"), std::make_pair(0, false));
  // The plain function has neither a receiver nor the constructor modifier and is not counted.
  EXPECT_EQ(f.b->Methods(f.scope).size(), 3u);  // m, am, the constructor
  EXPECT_EQ(f.b->MethodsAbstract(f.scope).size(), 1u);
  EXPECT_EQ(f.b->MethodsImplemented(f.scope).size(), 2u);

  auto all = f.b->FieldsIncludingInheritedFields(f.scope);
  ASSERT_EQ(all.err, nullptr);
  // The parent's field ax stands directly behind the part that holds it, ahead of the struct's own
  // x.
  EXPECT_EQ(Names(all.value), (std::vector<std::string>{"@p/A", "ax", "x", "c", "d"}));
  EXPECT_EQ(Names(Fields(f.scope, Ref("p/B")).value), Names(fields));
  // A type with no struct behind it is an error, not an empty list.
  EXPECT_TRUE(errors::ContainsError(Fields(f.scope, TypeInteger32).err, errors::ErrNotATypeStruct));

  EXPECT_EQ(f.b->DeclaringTypeForField(f.scope, "ax").value, f.a);
  EXPECT_EQ(f.b->DeclaringTypeForField(f.scope, "x").value, f.b);
  // An unknown name gives null without being an error.
  EXPECT_EQ(f.b->DeclaringTypeForField(f.scope, "zz").value, nullptr);
  EXPECT_TRUE(f.b->DeclaresNameDirectly("m"));
  // d is the second name of a declaration with two names, so each name in it has to be checked.
  EXPECT_TRUE(f.b->DeclaresNameDirectly("d"));
  EXPECT_FALSE(f.b->DeclaresNameDirectly("ax"));

  auto access = f.b->ExpressionMemberAccess(f.scope, Ident("o"), "ax", {});
  ASSERT_EQ(access.err, nullptr);
  EXPECT_EQ(access.value->String(), "select(select(o, @p/A), ax)");
  // Asking for the struct's own type must not add a selection.
  auto self = f.b->ExpressionSuperTypeAccess(f.scope, Ident("o"), f.b);
  ASSERT_NE(self.value, nullptr);
  EXPECT_EQ(self.value->String(), "o");
  auto super = f.b->ExpressionSuperTypeAccess(f.scope, Ident("o"), f.a);
  ASSERT_NE(super.value, nullptr);
  EXPECT_EQ(super.value->String(), "select(o, @p/A)");
  auto stat = f.b->ExpressionStaticFieldAccess(f.scope, "s", {});
  ASSERT_NE(stat.value, nullptr);
  EXPECT_EQ(stat.value->String(), "p/B//s");
}

// Eight threads ask the same struct for its fields before anything else in the test has done so,
// so they compete for the first build.
TEST(StructMembers, CacheIsBuiltOnceUnderConcurrency) {
  MembersFixture f;
  // Each reader works in its own clone of the scope; the made-up inherited
  // part field must be one and the same object for all of them.
  std::vector<Scope> scopes;
  for (int i = 0; i < 8; ++i) scopes.push_back(f.scope.Clone());
  // Sized before the threads start: each one writes its own slot, so the vector needs no lock.
  std::vector<VariablePtr> seen(scopes.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < scopes.size(); ++i) {
    // The index is captured by value because the loop variable changes while the threads run.
    // Entry 0 is the part field @p/A, which is created during the build.
    threads.emplace_back([&, i] { seen[i] = f.b->Fields(scopes[i])[0]; });
  }
  for (auto& t : threads) t.join();
  // Compares pointers, not names. Had two threads built the lists separately, the names would
  // agree and the objects would differ.
  for (const auto& v : seen) EXPECT_EQ(v, seen[0]);
}

// Follows the cache through its life: built, out of date after an addition, reset, and edited by a
// removal.
TEST(StructMembers, InvalidationAndRemoval) {
  MembersFixture f;
  // This first query builds the lists. Without it the lookup of y below would build them after the
  // addition and find y.
  auto before = f.b->Fields(f.scope);
  auto methods = f.b->Methods(f.scope);
  ASSERT_EQ(f.b->AddDeclaration(Var("y", TypeInteger32)), nullptr);
  // The lists are older than the addition, so y stays unseen until they are reset.
  EXPECT_EQ(f.b->Field(f.scope, "y"), nullptr);
  f.b->InvalidateMemberCache();
  EXPECT_NE(f.b->Field(f.scope, "y"), nullptr);

  auto held = f.b->Fields(f.scope);
  // The argument is a new variable that merely shares the name, as the removal goes by name.
  ASSERT_EQ(f.b->UnsafeRemoveMember(Var("x", TypeInteger32)), nullptr);
  EXPECT_EQ(f.b->Field(f.scope, "x"), nullptr);
  EXPECT_EQ(Names(held)[1], "x");  // a list handed out earlier is untouched
  ASSERT_EQ(f.b->UnsafeRemoveMember(f.abstractMethod), nullptr);
  // Three methods become two, and the abstract one has to leave the list of abstract methods as
  // well.
  EXPECT_EQ(f.b->Methods(f.scope).size(), 2u);
  EXPECT_TRUE(f.b->MethodsAbstract(f.scope).empty());
  // A declaration with several names is not a kind that can be removed this way.
  EXPECT_TRUE(errors::ContainsError(f.b->UnsafeRemoveMember(std::make_shared<StatementDeclaration>()),
                                    errors::ErrUnsupportedType));

  // A type whose lists were never built stays without lists; a clone has its own.
  auto fresh = Struct("p/F");
  EXPECT_EQ(fresh->UnsafeRemoveMember(Var("x", TypeInteger32)), nullptr);
  auto clone = std::dynamic_pointer_cast<TypeStruct>(f.b->Clone());
  // The clone builds its lists from its own declarations, so z is found there; the original must
  // neither see z nor lose its lists.
  clone->Declarations.push_back(Var("z", TypeInteger32));
  EXPECT_NE(clone->Field(f.scope, "z"), nullptr);
  EXPECT_EQ(f.b->Field(f.scope, "z"), nullptr);
}

// Checks the order in which methods are gathered through the chain, the scope handling for a
// generic base, and the yes or no questions between types.
TEST(StructMembers, InheritedMethodsAndRelations) {
  // C implements I and inherits B, which inherits A; G<T> is a generic base.
  auto a = Struct("p/A");
  a->Declarations.push_back(Func("p/A//ma", Ref("p/A")));
  auto b = StructInheriting("p/B", {"p/A"});
  b->Declarations.push_back(Func("p/B//mb", Ref("p/B")));
  auto i = Struct("p/I", kInterface);
  i->Declarations.push_back(Func("p/I//mi", Ref("p/I"), ModifierAbstract));
  auto c = StructInheriting("p/C", {"p/B"});
  c->Implements.push_back(Ref("p/I"));
  c->Declarations.push_back(Func("p/C//mc", Ref("p/C")));
  auto g = Struct("p/G");
  auto t = std::make_shared<TypeGenericParameter>();
  t->Name = "T";
  t->Extends = Pointer(Ref("p/A"));
  g->TypeParameters.push_back(t);
  g->Declarations.push_back(Func("p/G//mg", Ref("p/G")));
  auto h = Struct("p/H");
  // H inherits an instance of p/G, not a plain reference, so that the queries have to bind T
  // before they read the generic struct.
  auto instance = std::make_shared<TypeGenericInstance>();
  instance->Type = Ref("p/G");
  instance->TypeArguments.push_back(Pointer(Ref("p/A")));
  h->Inherits.push_back(instance);
  Scope scope = ScopeWith({a, b, i, c, g, h});

  auto names = [](const std::vector<FunctionPtr>& fs) {
    std::vector<std::string> out;
    for (const auto& f : fs) out.push_back(f->Name);
    return out;
  };
  auto all = c->MethodsWithInherited(scope);
  ASSERT_EQ(all.err, nullptr);
  // Own methods come first, then those of implemented interfaces, then the inherited ones from the
  // nearest class upwards.
  EXPECT_EQ(names(all.value), (std::vector<std::string>{"p/C//mc", "p/I//mi", "p/B//mb", "p/A//ma"}));
  // Only the interface's method is abstract, though it is reached through Implements.
  EXPECT_EQ(names(c->MethodsAbstractWithInherited(scope).value), std::vector<std::string>{"p/I//mi"});

  // Both the collecting query and the walk open a level for the generic base; the check after them
  // shows that neither leaves one open.
  const int levels = scope.CurrentScopeLevel();
  auto viaInstance = h->MethodsWithInherited(scope);
  ASSERT_EQ(viaInstance.err, nullptr);
  EXPECT_EQ(names(viaInstance.value), std::vector<std::string>{"p/G//mg"});
  std::vector<std::string> walked;
  ASSERT_EQ(h->WalkMethodsWithInherited(scope,
                                        [&](Scope& s, const FunctionPtr& m) -> ErrorPtr {
                                          walked.push_back(m->Name);
                                          // T must be bound while the method is visited, not just
                                          // while its struct is looked up.
                                          EXPECT_NE(s.Get("T"), nullptr);
                                          return nullptr;
                                        }),
            nullptr);
  EXPECT_EQ(walked, std::vector<std::string>{"p/G//mg"});
  EXPECT_EQ(scope.CurrentScopeLevel(), levels);

  EXPECT_TRUE(c->InheritsFrom(scope, *a).value);
  // A type does not inherit from itself.
  EXPECT_FALSE(c->InheritsFrom(scope, *c).value);
  EXPECT_TRUE(c->ImplementsExplicitly(scope, *i).value);
  // D is not bound in the scope itself; only its reference to p/C has to resolve. It implements
  // the interface through its base class.
  auto d = StructInheriting("p/D", {"p/C"});
  EXPECT_TRUE(d->ImplementsExplicitly(scope, *i).value);
  // An interface extends others but does not count as implementing any, itself included.
  EXPECT_FALSE(i->ImplementsExplicitly(scope, *i).value);
}

// Covers the three nodes of exception handling: what they must contain, how they print and
// compare, and what a catch clause binds.
TEST(TryCatchThrow, VerifyPrintCompareAndScope) {
  // The caught variable and the list of accepted types are separate. An empty name or an empty
  // list is accepted here so that Verify can be seen to refuse it.
  auto catchOf = [](std::string name, std::vector<TypePtr> types) {
    auto c = std::make_shared<Catch>();
    c->Exception = Var(std::move(name), Pointer(Ref("p/E")));
    for (auto& t : types) c->Types.push_back(t);
    c->Body = std::make_shared<StatementBlock>();
    return c;
  };
  // A list given as {} was never set, while NodeList<Catch>::Empty() is present without entries.
  // The table needs both.
  auto tryOf = [](NodeList<Catch> catches, bool withFinally) {
    auto t = std::make_shared<Try>();
    t->Body = std::make_shared<StatementBlock>();
    t->Catch = std::move(catches);
    if (withFinally) t->Finally = std::make_shared<StatementBlock>();
    return t;
  };
  auto e = Struct("p/E");
  Scope scope = ScopeWith({e});
  struct Case {
    NodePtr node;
    ErrorPtr want;
  };
  // Without a finally block, both forms of an empty catch list give the same error. With one, the
  // unset list passes and the present but empty list is refused.
  const Case cases[] = {
      {tryOf({}, false), errors::ErrMissingCatchOrFinally},
      {tryOf(NodeList<Catch>::Empty(), false), errors::ErrMissingCatchOrFinally},
      {tryOf(NodeList<Catch>::Empty(), true), errors::ErrCatchShouldBeNilIfEmpty},
      {tryOf({}, true), nullptr},
      {catchOf("", {}), errors::ErrMissingName},
      {catchOf("e", {}), errors::ErrMissingType},
      {std::make_shared<Throw>(), errors::ErrMissingExpression},
  };
  for (const auto& c : cases) ExpectError(c.node->Verify(scope), c.want, c.node->String());

  // A child that is not set prints as this fixed text, so the printed form can be made of
  // incomplete nodes too.
  EXPECT_EQ(std::make_shared<Throw>()->String(), "throw(%!s(<nil>))");
  EXPECT_EQ(tryOf({}, false)->String(), "try(block([]), [], %!s(<nil>))");
  EXPECT_EQ(catchOf("e", {Ref("p/E")})->String(), "catch([reference(p/E)], e , block([]))");

  // Clause and type lists of different lengths compare by length, both ways.
  auto one = tryOf({catchOf("e", {Ref("p/E")})}, false);
  auto two = tryOf({catchOf("e", {Ref("p/E")}), catchOf("f", {Ref("p/E")})}, false);
  EXPECT_EQ(one->Compare(two.get()), -1);
  EXPECT_EQ(two->Compare(one.get()), 1);
  auto multi = catchOf("e", {Ref("p/E"), Ref("p/F")});
  EXPECT_EQ(multi->Compare(catchOf("e", {Ref("p/E")}).get()), 1);
  // Nodes of different kinds also have a fixed order: a try sorts before a catch, and a throw
  // after a try.
  EXPECT_EQ(one->Compare(catchOf("e", {}).get()), -1);
  EXPECT_EQ(std::make_shared<Throw>()->Compare(one.get()), 1);

  const int levels = scope.CurrentScopeLevel();
  auto clause = catchOf("e", {Ref("p/E")});
  ASSERT_EQ(clause->ScopeVisit(scope), nullptr);
  auto bound = std::dynamic_pointer_cast<Variable>(scope.Get("e"));
  ASSERT_NE(bound, nullptr);
  // The scope gets a variable of its own instead of the clause's node, so the two pointers must
  // differ.
  EXPECT_NE(bound, clause->Exception);
  EXPECT_EQ(bound->Type->String(), "pointer(reference(p/E))");
  clause->ScopeExit(scope);
  EXPECT_EQ(scope.CurrentScopeLevel(), levels);
}

// Mocks an interface whose method takes an int32 and returns an int64, then checks verification,
// comparison, cloning and the passing of types to the values.
TEST(Mock, VerifyCompareCloneAndTypes) {
  auto iface = Struct("p/I", kInterface);
  auto m = Func("p/I//m", Ref("p/I"), ModifierAbstract);
  m->Parameters.push_back(Var("a", TypeInteger32));
  m->Returns.push_back(Var("r", TypeInteger64));
  iface->Declarations.push_back(m);
  // An interface that inherits the method but does not declare it.
  auto sub = StructInheriting("p/J", {"p/I"}, kInterface);
  auto cls = Struct("p/C");
  auto plain = Func("p/f");
  Scope scope = ScopeWith({iface, sub, cls, plain});

  auto entry = [](std::string method, Expressions args, Expressions rets) {
    auto e = std::make_shared<MockEntry>();
    e->MethodName = std::move(method);
    e->Arguments = std::move(args);
    e->ReturnArguments = std::move(rets);
    return e;
  };
  // The mocked type is given by name, so a row can also name a class and have it refused.
  auto mockOf = [](std::string type, NodeList<MockEntry> calls) {
    auto mk = std::make_shared<Mock>();
    mk->Type = Ref(std::move(type));
    mk->Calls = std::move(calls);
    return mk;
  };
  // One value for each parameter and result, with matching types. The other rows on this method
  // each depart from this entry in one respect.
  auto good = entry("p/I//m", {Lit("1", TypeInteger32)}, {Lit("2", TypeInteger64)});
  struct Case {
    NodePtr node;
    ErrorPtr want;
  };
  // An entry can be verified alone or inside a mock. Alone, it is held against the method it
  // names; the same good entry passes under p/I and is refused under p/J, which only inherits the
  // method.
  const Case cases[] = {
      {mockOf("p/C", {}), errors::ErrNotAnInterface},
      {mockOf("p/I", NodeList<MockEntry>::Empty()), errors::ErrCallsShouldBeNilIfEmpty},
      {mockOf("p/I", {good}), nullptr},
      {mockOf("p/J", {good}), errors::ErrUnknownFunction},
      {good, nullptr},
      {entry("p/f", {}, {}), errors::ErrNotAMethod},
      {entry("p/I//m", {}, {Lit("2", TypeInteger64)}), errors::ErrIncorrectAmountOfReturnArguments},
      {entry("p/I//m", Expressions::Empty(), {Lit("2", TypeInteger64)}), errors::ErrEmptyButNotNil},
      {entry("p/I//m", {Lit("1", TypeInteger64)}, {Lit("2", TypeInteger64)}), errors::ErrNotTheSameType},
  };
  for (const auto& c : cases) ExpectError(c.node->Verify(scope), c.want, c.node->String());

  // Entries of different methods differ even with equal values.
  EXPECT_NE(entry("p/I//m", {}, {})->Compare(entry("p/I//n", {}, {}).get()), 0);
  EXPECT_EQ(entry("p/I//m", {}, {})->Compare(entry("p/I//m", {}, {}).get()), 0);
  EXPECT_EQ(mockOf("p/I", {})->String(), "mock()");
  EXPECT_EQ(entry("p/I//m", {}, {})->String(), "mockEntry(p/I//m, [], [])");

  auto original = mockOf("p/I", {good, entry("p/I//m", {Lit("3", TypeInteger32)}, {})});
  auto clone = original->Clone();
  ASSERT_EQ(clone->Calls.size(), 2u);
  // The clone has its own entries, while the argument expressions inside them are still shared, as
  // the next check shows.
  EXPECT_NE(clone->Calls[0], original->Calls[0]);
  EXPECT_EQ(clone->Calls[0]->Arguments[0], original->Calls[0]->Arguments[0]);
  clone->Calls.push_back(entry("p/I//m", {}, {}));
  EXPECT_EQ(original->Calls.size(), 2u);

  // The declared types pass to the values, also for inherited methods.
  auto untyped = mockOf("p/J", {entry("p/I//m", {Lit("1", nullptr)}, {Lit("2", nullptr)})});
  ASSERT_EQ(untyped->AddRedundantType(scope, nullptr), nullptr);
  // Held across the removal below: the entry must then have a literal without a type, while this
  // one keeps the type it was given.
  auto arg = std::dynamic_pointer_cast<Literal>(untyped->Calls[0]->Arguments[0]);
  auto ret = std::dynamic_pointer_cast<Literal>(untyped->Calls[0]->ReturnArguments[0]);
  EXPECT_EQ(arg->Type->Compare(TypeInteger32.get()), 0);
  EXPECT_EQ(ret->Type->Compare(TypeInteger64.get()), 0);
  ASSERT_EQ(untyped->RemoveRedundantType(scope, nullptr), nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<Literal>(untyped->Calls[0]->Arguments[0])->Type, nullptr);
  EXPECT_NE(arg->Type, nullptr);  // the entry changed through a copy
}

}  // namespace
}  // namespace quillmark::model::ast
