#include <gtest/gtest.h>

#include "model/ast/names.h"
#include "model/ast/package.h"
#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {
namespace {

using namespace testing;  // NOLINT

const Modifier kInterface(ModifierInterface | ModifierAbstract);

// Binds the declarations of package p in a new scope.
Scope ScopeWith(const std::vector<DeclarationPtr>& decls, bool overloads = false) {
  auto pkg = Pkg("p");
  for (const auto& d : decls) pkg->Declarations.push_back(d);
  SymbolTable table;
  table["p"] = pkg;
  Scope scope = overloads ? NewScopeWithOverloadedFunctions() : NewScope();
  scope.AddDeclarations(table);
  return scope;
}

TEST(FunctionLookup, PlainNames) {
  auto f = Func("p/f");
  auto fnType = Func("");
  fnType->Modifier = ModifierFunctionType;
  Scope scope = ScopeWith({f, Var("p/callback", fnType, ModifierStatic), Var("p/n", Int32(), ModifierStatic)});

  EXPECT_EQ(scope.GetFunctionByName(nullptr, "p/f").function, f);
  EXPECT_EQ(scope.GetFunctionByName(nullptr, "p/callback").function, fnType);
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

  auto fromInterface = scope.GetFunctionByName(Ref("p/J"), "m");
  EXPECT_EQ(fromInterface.err, nullptr);
  EXPECT_EQ(fromInterface.function, nullptr);

  EXPECT_TRUE(errors::ContainsError(scope.GetFunctionByName(Int32(), "m").err, errors::ErrNotATypeNamed));
  EXPECT_TRUE(errors::ContainsError(scope.GetFunctionByName(Ref("p/Missing"), "m").err, errors::ErrUnknownType));
}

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
  auto childNone = Func("p/C//m!", Ref("p/C"));
  child->Declarations = NodeList<Declaration>{childInt, childNone};
  Scope scope = ScopeWith({parent, child}, /*overloads=*/true);

  auto found = scope.GetFunctionsByNameWithoutMangling(Ref("p/C"), "m");
  ASSERT_EQ(found.err, nullptr);
  EXPECT_EQ(found.value, (std::vector<FunctionPtr>{childInt, childNone, parentLong}));
  EXPECT_EQ(scope.GetFunctionsByNameWithoutMangling(nullptr, "p/A//m").value,
            (std::vector<FunctionPtr>{parentInt, parentLong}));
}

TEST(FunctionLookup, SelectOnAPointerToAGenericInstance) {
  auto list = Struct("p/List");
  auto param = std::make_shared<TypeGenericParameter>();
  param->Name = "T";
  param->Extends = Ref("p/Object");
  list->TypeParameters.push_back(param);
  auto generic = std::make_shared<TypeGenericInstance>();
  generic->Type = Ref("p/List");
  generic->TypeArguments.push_back(Ref("T"));
  auto get = Func("p/List//get", Pointer(generic));
  list->Declarations.push_back(get);
  Scope scope = ScopeWith({list, Struct("p/Object")});

  auto instance = std::make_shared<TypeGenericInstance>();
  instance->Type = Ref("p/List");
  instance->TypeArguments.push_back(Int32());
  scope.Add("xs", Var("xs", Pointer(instance)));
  auto select = std::make_shared<ExpressionSelect>();
  select->Element = Ident("xs");
  select->Selector = "get";

  int levels = scope.CurrentScopeLevel();
  auto found = scope.GetFunctionWithEffectiveReceiver(select);
  ASSERT_EQ(found.err, nullptr);
  EXPECT_EQ(found.function, get);
  EXPECT_EQ(found.receiver, select->Element);
  ASSERT_NE(found.effectiveReceiverType, nullptr);
  EXPECT_EQ(found.effectiveReceiverType->String(), "genericInstance(reference(p/List), [reference(T)])");
  EXPECT_EQ(scope.CurrentScopeLevel(), levels);
  EXPECT_EQ(scope.Get("T"), nullptr);

  select->Selector = "missing";
  EXPECT_TRUE(errors::ContainsError(scope.GetFunctionWithEffectiveReceiver(select).err, errors::ErrUnknownFunction));
  EXPECT_EQ(scope.CurrentScopeLevel(), levels);
}

}  // namespace
}  // namespace quillmark::model::ast
