/*
 * Checks how a scope finds functions and methods: by qualified name, by method name on a receiver
 * type, through a select expression, and as a list of overloads. Each test declares a small
 * package, binds it with ScopeWith and queries the resulting scope; the generic cases share the
 * GenericList fixture. Functions found are compared as node pointers, so a lookup has to return
 * the declared node itself and not an equal copy. Two of the generic tests also compare the scope
 * level before and after a lookup, because type parameters may be bound only while the search
 * runs.
 */
#include <gtest/gtest.h>

#include "base/error.h"
#include "model/ast/names.h"
#include "model/ast/package.h"
#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {
namespace {

using namespace testing;  // NOLINT

// Operator | works on the converted integers, 512 | 16 = 528, and the result is wrapped in a
// Modifier again.
const Modifier kInterface(ModifierInterface | ModifierAbstract);

// Binds the declarations of package p in a new scope.
Scope ScopeWith(const std::vector<DeclarationPtr>& decls, bool overloads = false) {
  auto pkg = Pkg("p");
  for (const auto& d : decls) pkg->Declarations.push_back(d);
  SymbolTable table;
  table["p"] = pkg;
  // The kind of scope is fixed before the declarations go in; only the overload test asks for the
  // second kind.
  Scope scope = overloads ? NewScopeWithOverloadedFunctions() : NewScope();
  scope.AddDeclarations(table);
  return scope;
}

// Lookups without a receiver type. A variable of function type counts as a function, and the
// lookup yields its type node, not the variable.
TEST(FunctionLookup, PlainNames) {
  auto f = Func("p/f");
  auto fnType = Func("");
  fnType->Modifier = ModifierFunctionType;
  Scope scope = ScopeWith({f, Var("p/callback", fnType, ModifierStatic), Var("p/n", Int32(), ModifierStatic)});

  EXPECT_EQ(scope.GetFunctionByName(nullptr, "p/f").function, f);
  EXPECT_EQ(scope.GetFunctionByName(nullptr, "p/callback").function, fnType);
  // A name bound to nothing is not an error: function and err are both null, so callers have to
  // test both, as Mock::Verify does. A name bound to something that is no function, like p/n
  // below, does set err.
  auto none = scope.GetFunctionByName(nullptr, "p/nothing");
  EXPECT_EQ(none.function, nullptr);
  EXPECT_EQ(none.err, nullptr);
  EXPECT_TRUE(errors::ContainsError(scope.GetFunctionByName(nullptr, "p/n").err, errors::ErrNotAFunction));

  auto byIdentifier = scope.GetFunctionWithEffectiveReceiver(Ident("p/f"));
  EXPECT_EQ(byIdentifier.function, f);
  EXPECT_EQ(byIdentifier.receiver, nullptr);
  auto lambda = Func("");
  EXPECT_EQ(scope.GetFunction(lambda).function, lambda);
  EXPECT_TRUE(errors::ContainsError(scope.GetFunction(Lit("1")).err, errors::ErrUnknownNodeType));
  EXPECT_TRUE(errors::ContainsError(scope.GetFunction(nullptr).err, errors::ErrUnknownNodeType));
}

// Ref("p/C") reaches B//m in two steps (C, A, B) and I//m in one. Getting baseMethod therefore
// shows that the whole chain of ancestors is exhausted before an implemented interface is tried.
TEST(FunctionLookup, MethodsAreSearchedDepthFirstAncestorsBeforeInterfaces) {
  auto base = Struct("p/B");
  auto baseMethod = Func("p/B//m", Ref("p/B"));
  base->Declarations.push_back(baseMethod);
  auto a = Struct("p/A");
  a->Inherits.push_back(Ref("p/B"));
  auto iface = Struct("p/I", kInterface);
  iface->Declarations.push_back(Func("p/I//m", Ref("p/I"), ModifierAbstract));
  auto c = Struct("p/C");
  c->Inherits.push_back(Ref("p/A"));
  c->Implements.push_back(Ref("p/I"));
  // An interface whose own ancestors lack m, listing an implemented type anyway.
  auto j = Struct("p/J", kInterface);
  j->Implements.push_back(Ref("p/I"));
  Scope scope = ScopeWith({base, a, iface, c, j});

  auto found = scope.GetFunctionByName(Ref("p/C"), "m");
  EXPECT_EQ(found.err, nullptr);
  EXPECT_EQ(found.function, baseMethod);

  auto viaPointer = scope.GetFunctionByName(Pointer(Ref("p/C")), "m");
  EXPECT_EQ(viaPointer.function, baseMethod);

  // The Implements list of an interface is not followed, so I//m stays unseen through p/J. The
  // miss is again a null function without an error.
  auto fromInterface = scope.GetFunctionByName(Ref("p/J"), "m");
  EXPECT_EQ(fromInterface.err, nullptr);
  EXPECT_EQ(fromInterface.function, nullptr);

  // The two errors differ: int32 resolves but is no named type that could have methods, while
  // p/Missing does not resolve at all.
  EXPECT_TRUE(errors::ContainsError(scope.GetFunctionByName(Int32(), "m").err, errors::ErrNotATypeNamed));
  EXPECT_TRUE(errors::ContainsError(scope.GetFunctionByName(Ref("p/Missing"), "m").err, errors::ErrUnknownType));
}

// Overloads are matched by the part after "!". C//m and A//m with the hash of "int" share it, so
// parentInt is overridden and dropped; parentLong has no counterpart in the child and follows the
// child's own two.
TEST(FunctionLookup, OverloadSetsListOwnBeforeInheritedAndDropOverridden) {
  const std::string intSig = ManglingHash("int");
  const std::string longSig = ManglingHash("long");
  auto parent = Struct("p/A");
  auto parentInt = Func(MangledName("p/A//m", intSig), Ref("p/A"));
  auto parentLong = Func(MangledName("p/A//m", longSig), Ref("p/A"));
  parent->Declarations = NodeList<Declaration>{parentInt, parentLong};
  auto child = Struct("p/C");
  child->Inherits.push_back(Ref("p/A"));
  auto childInt = Func(MangledName("p/C//m", intSig), Ref("p/C"));
  // The bare trailing "!" is a mangled name with an empty hash, and it still has to be listed as
  // an overload of m.
  auto childNone = Func("p/C//m!", Ref("p/C"));
  child->Declarations = NodeList<Declaration>{childInt, childNone};
  Scope scope = ScopeWith({parent, child}, /*overloads=*/true);

  auto found = scope.GetFunctionsByNameWithoutMangling(Ref("p/C"), "m");
  ASSERT_EQ(found.err, nullptr);
  EXPECT_EQ(found.value, (std::vector<FunctionPtr>{childInt, childNone, parentLong}));
  // Without a receiver type the name is fully qualified and selects the overloads of p/A alone, in
  // declaration order; parentInt is back because no child takes part.
  EXPECT_EQ(scope.GetFunctionsByNameWithoutMangling(nullptr, "p/A//m").value,
            (std::vector<FunctionPtr>{parentInt, parentLong}));
}

// A generic struct p/List with parameter T (bounded by p/Object) and a
// method get whose receiver is a pointer to p/List<T>, as the front ends
// write it: T as a reference by name.
struct GenericList {
  std::shared_ptr<TypeStruct> list = Struct("p/List");
  std::shared_ptr<TypeGenericParameter> param = std::make_shared<TypeGenericParameter>();
  std::shared_ptr<Function> get;

  GenericList() {
    param->Name = "T";
    // A raw instance binds T to this bound, so the tests declare p/Object next to p/List.
    param->Extends = Ref("p/Object");
    list->TypeParameters.push_back(param);
    // T here resolves only while something is bound to that name in the scope, which is what the
    // tests on effective receiver types depend on.
    get = Func("p/List//get", Pointer(Instance({Ref("T")})));
    list->Declarations.push_back(get);
  }
  static std::shared_ptr<TypeGenericInstance> Instance(std::vector<TypePtr> arguments, bool raw = false) {
    auto gi = std::make_shared<TypeGenericInstance>();
    gi->Type = Ref("p/List");
    for (auto& a : arguments) gi->TypeArguments.push_back(std::move(a));
    gi->IsRaw = raw;
    return gi;
  }
};

// The element is an identifier, so a test has to add a variable of that name to the scope before
// looking the selection up.
std::shared_ptr<ExpressionSelect> Select(const std::string& element, const std::string& selector) {
  auto select = std::make_shared<ExpressionSelect>();
  select->Element = Ident(element);
  select->Selector = selector;
  return select;
}

// The value is a pointer to p/List<int32>, so the lookup has to go through the pointer, bind T to
// int32, find get and then undo the binding.
TEST(FunctionLookup, SelectOnAPointerToAGenericInstance) {
  GenericList g;
  Scope scope = ScopeWith({g.list, Struct("p/Object")});
  scope.Add("xs", Var("xs", Pointer(GenericList::Instance({Int32()}))));
  auto select = Select("xs", "get");

  int levels = scope.CurrentScopeLevel();
  auto found = scope.GetFunctionWithEffectiveReceiver(select);
  ASSERT_EQ(found.err, nullptr);
  EXPECT_EQ(found.function, g.get);
  // The receiver is the element node of the select itself.
  EXPECT_EQ(found.receiver, select->Element);
  // The receiver's instance resolved while the value's arguments are bound:
  // the instance the value has.
  ASSERT_NE(found.effectiveReceiverType, nullptr);
  EXPECT_EQ(found.effectiveReceiverType->String(), "genericInstance(reference(p/List), [primitive(int, 32, false)])");
  // Both checks are needed: the level shows that what was pushed has been popped, and the null T
  // shows that no binding leaked into a scope that remains.
  EXPECT_EQ(scope.CurrentScopeLevel(), levels);
  EXPECT_EQ(scope.Get("T"), nullptr);

  // A selection of an unknown method is an error, unlike the null result of GetFunctionByName, and
  // this path must restore the scope level too.
  select->Selector = "missing";
  EXPECT_TRUE(errors::ContainsError(scope.GetFunctionWithEffectiveReceiver(select).err, errors::ErrUnknownFunction));
  EXPECT_EQ(scope.CurrentScopeLevel(), levels);
}

TEST(FunctionLookup, EffectiveReceiverTypeByPlainName) {
  GenericList g;
  auto plain = Struct("p/A");
  auto plainMethod = Func("p/A//m", Pointer(Ref("p/A")));
  plain->Declarations.push_back(plainMethod);
  Scope scope = ScopeWith({g.list, Struct("p/Object"), plain});

  auto nonGeneric = scope.GetFunctionByName(nullptr, "p/A//m");
  EXPECT_EQ(nonGeneric.err, nullptr);
  EXPECT_EQ(nonGeneric.function, plainMethod);
  // The receiver is a pointer to a plain struct, so there is no generic instance to report and the
  // effective type stays null.
  EXPECT_EQ(nonGeneric.effectiveReceiverType, nullptr);

  // Inside the method's own visit T stands for the parameter itself, which
  // the effective receiver type writes as a reference by name.
  scope.Push();
  scope.Add("T", g.param);
  auto inside = scope.GetFunctionByName(nullptr, "p/List//get");
  EXPECT_EQ(inside.err, nullptr);
  EXPECT_EQ(inside.function, g.get);
  ASSERT_NE(inside.effectiveReceiverType, nullptr);
  EXPECT_EQ(inside.effectiveReceiverType->String(), "genericInstance(reference(p/List), [reference(T)])");
  scope.Pop();

  // Where T is bound to nothing the receiver does not resolve: that error.
  auto unbound = scope.GetFunctionByName(nullptr, "p/List//get");
  EXPECT_TRUE(errors::ContainsError(unbound.err, errors::ErrUnknownType));
  EXPECT_EQ(unbound.function, nullptr);
}

// Covers the ways into a generic instance other than a plain value: through an ancestor, raw, with
// an unresolvable argument, and on a type that cannot be generic. The scope level has to be the
// same after each, whether the lookup succeeds, returns an error or throws.
TEST(FunctionLookup, GenericInstancesAreVisitedOnlyForTheSearch) {
  GenericList g;
  // A class inheriting the instance p/List<int32>.
  auto ints = Struct("p/Ints");
  ints->Inherits.push_back(GenericList::Instance({Int32()}));
  // An enum used as if it were generic: binding its parameters raises.
  auto color = std::make_shared<TypeEnum>();
  color->Name = "p/Color";
  Scope scope = ScopeWith({g.list, Struct("p/Object"), ints, color});
  scope.Add("raw", Var("raw", GenericList::Instance({Ref("p/Object")}, /*raw=*/true)));
  scope.Add("broken", Var("broken", Pointer(GenericList::Instance({Ref("p/Missing")}))));
  auto enumInstance = std::make_shared<TypeGenericInstance>();
  enumInstance->Type = Ref("p/Color");
  enumInstance->TypeArguments.push_back(Int32());
  scope.Add("colors", Var("colors", enumInstance));
  // Taken after the variables are added, so that it is the baseline for all four lookups.
  const int levels = scope.CurrentScopeLevel();

  // The method is found through the Inherits entry p/List<int32>, so the effective receiver
  // carries int32 although p/Ints has no type arguments itself.
  auto inherited = scope.GetFunctionByName(Ref("p/Ints"), "get");
  EXPECT_EQ(inherited.err, nullptr);
  EXPECT_EQ(inherited.function, g.get);
  ASSERT_NE(inherited.effectiveReceiverType, nullptr);
  EXPECT_EQ(inherited.effectiveReceiverType->String(),
            "genericInstance(reference(p/List), [primitive(int, 32, false)])");
  EXPECT_EQ(scope.CurrentScopeLevel(), levels);

  // A raw instance binds T to its bound.
  auto raw = scope.GetFunctionWithEffectiveReceiver(Select("raw", "get"));
  EXPECT_EQ(raw.err, nullptr);
  EXPECT_EQ(raw.function, g.get);
  ASSERT_NE(raw.effectiveReceiverType, nullptr);
  // The result names p/Object and not T, since the receiver was resolved while T was still bound.
  EXPECT_EQ(raw.effectiveReceiverType->String(), "genericInstance(reference(p/List), [reference(p/Object)])");
  EXPECT_EQ(scope.CurrentScopeLevel(), levels);

  // An argument that does not resolve fails the visit; nothing stays bound.
  auto broken = scope.GetFunctionWithEffectiveReceiver(Select("broken", "get"));
  EXPECT_TRUE(errors::ContainsError(broken.err, errors::ErrUnknownType));
  EXPECT_EQ(broken.function, nullptr);
  EXPECT_EQ(scope.CurrentScopeLevel(), levels);

  // This failure arrives as an exception and not in err, so the level check after it covers the
  // unwinding path.
  EXPECT_THROW((void)scope.GetFunctionWithEffectiveReceiver(Select("colors", "m")), base::InternalFailure);
  EXPECT_EQ(scope.CurrentScopeLevel(), levels);
  EXPECT_EQ(scope.Get("T"), nullptr);
}

}  // namespace
}  // namespace quillmark::model::ast
