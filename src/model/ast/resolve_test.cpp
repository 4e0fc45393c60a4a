/*
 * Checks type resolution and the type predicates on small scopes built by hand from structs,
 * aliases and chains of references. Two kinds of comparison carry different meaning: equal
 * pointers show that a stored declaration or an input node was handed back itself, while
 * CompareNodes shows only that two nodes have the same content. Each test builds its own scope, so
 * a name bound in one test is not seen by another. Errors are read from the err part of a result
 * with ContainsError, which also finds an error wrapped inside a compound one.
 */
#include <gtest/gtest.h>

#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {
namespace {

using namespace testing;  // NOLINT
using errors::ContainsError;

// The name is only written into the node; binding it in a scope is a separate step. The target may
// be a reference by name, even to the alias itself, which is how the cycle test builds p.Self.
std::shared_ptr<TypeAlias> Alias(std::string name, TypePtr to) {
  auto a = std::make_shared<TypeAlias>();
  a->Name = std::move(name);
  a->Type = std::move(to);
  return a;
}
std::shared_ptr<TypeVariadicParameter> Variadic(TypePtr t) {
  auto v = std::make_shared<TypeVariadicParameter>();
  v->Type = std::move(t);
  return v;
}
// Nothing compares the arguments with the parameters of the generic type, or asks whether the
// generic is bound at all.
std::shared_ptr<TypeGenericInstance> Instance(TypePtr generic, Types args) {
  auto g = std::make_shared<TypeGenericInstance>();
  g->Type = std::move(generic);
  g->TypeArguments = std::move(args);
  return g;
}
std::shared_ptr<TypeMap> Map(TypePtr k, TypePtr v) {
  auto m = std::make_shared<TypeMap>();
  m->KeyType = std::move(k);
  m->ValueType = std::move(v);
  return m;
}

// The struct, the interface and the alias are kept as members besides being bound, so that a test
// can ask whether a result is the very node in the scope. The scope is declared first and is
// therefore ready when the constructor body adds the names.
struct Fixture {
  Scope scope = NewScope();
  std::shared_ptr<TypeStruct> s = Struct("p.S");
  std::shared_ptr<TypeStruct> iface = Struct("p.I", Modifier(ModifierInterface | ModifierAbstract));
  std::shared_ptr<TypeAlias> myInt = Alias("p.MyInt", Int32());
  Fixture() {
    scope.Add("p.S", s);
    scope.Add("p.I", iface);
    scope.Add("p.MyInt", myInt);
    scope.Add("p.RefS", Ref("p.S"));
    // The target p.RefMyInt is bound only by the next statement. The chain p.RefRefMyInt,
    // p.RefMyInt, p.MyInt, int32 is complete by the time a test follows it.
    scope.Add("p.RefRefMyInt", Ref("p.RefMyInt"));
    scope.Add("p.RefMyInt", Ref("p.MyInt"));
    // The size has to be set on the finished array node, so a lambda called on the spot does this
    // before the alias receives the node.
    scope.Add("p.Fixed", Alias("p.Fixed", [] {
      auto a = Array(Int32());
      a->Size = 4;
      return a;
    }()));
    scope.Add("p.PtrAlias", Alias("p.PtrAlias", Pointer(Int32())));
  }
};

TEST(Resolve, CanonicalAndExpandedForms) {
  Fixture f;
  // Resolve writes named declarations back as references; the expanded form
  // replaces references by the declarations.
  auto canonical = Resolve(f.scope, Ref("p.RefS"));
  ASSERT_TRUE(canonical.ok());
  EXPECT_EQ(canonical.value->KindId(), NodeKind::TypeReference);
  EXPECT_EQ(CompareNodes(canonical.value, Ref("p.S")), 0);
  auto expanded = ResolveAllReferences(f.scope, Ref("p.RefS"));
  ASSERT_TRUE(expanded.ok());
  // The result is the shared declaration from the scope and no copy, so a caller that changed it
  // would change p.S for every other user.
  EXPECT_EQ(expanded.value, f.s);

  // Two plain references are followed here, p.RefRefMyInt to p.RefMyInt to p.MyInt. The last name
  // is bound to an alias, which is a named declaration, so the result is the reference p.MyInt and
  // not int32.
  auto alias = Resolve(f.scope, Ref("p.RefRefMyInt"));
  ASSERT_TRUE(alias.ok());
  EXPECT_EQ(CompareNodes(alias.value, Ref("p.MyInt")), 0);
  // The same chain goes one step further when aliases are looked through, and ends at the int32
  // node that the alias holds.
  auto under = ResolveReferencesAndAliases(f.scope, Ref("p.RefRefMyInt"));
  ASSERT_TRUE(under.ok());
  EXPECT_EQ(under.value, f.myInt->Type);
  // With aliases kept, the expanded form stops at the alias.
  auto kept = ResolveAllReferencesButAliases(f.scope, Ref("p.RefMyInt"));
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(kept.value, f.myInt);
}

TEST(Resolve, RebuildsCompositeTypes) {
  Fixture f;
  auto index = Prim("int", 64);
  auto array = Array(Ref("p.RefS"), index);
  array->Size = 3;
  auto input = Pointer(Variadic(array));
  // A position on the input gives the range check below something to detect: the rebuilt pointer
  // must carry NoCompactFileRange and not the position of the node it was made from.
  input->CompactFileRange.Start = location::CompactFileLocation(1234);
  auto r = Resolve(f.scope, input);
  ASSERT_TRUE(r.ok());
  auto p = std::dynamic_pointer_cast<TypePointer>(r.value);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p, input);
  EXPECT_EQ(p->CompactFileRange, location::NoCompactFileRange);
  // The cast goes directly from the pointer to the array, so the variadic wrapper that stood
  // between them in the input is no longer in the result.
  auto a = std::dynamic_pointer_cast<TypeArray>(p->Type);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, array);
  EXPECT_EQ(a->IndexType, index);
  EXPECT_EQ(a->Size, 3u);
  EXPECT_EQ(CompareNodes(a->Type, Ref("p.S")), 0);

  // Leaves are returned as they are.
  auto anon = Struct("");
  EXPECT_EQ(Resolve(f.scope, anon).value, anon);
  // A map counts as a leaf too. Its key remains the reference p.RefS, so code that needs the
  // resolved key or value type has to resolve it separately.
  auto map = Map(Ref("p.RefS"), Int32());
  EXPECT_EQ(Resolve(f.scope, map).value, map);
  EXPECT_EQ(std::dynamic_pointer_cast<TypeMap>(Resolve(f.scope, map).value)->KeyType->KindId(),
            NodeKind::TypeReference);

  // A function type keeps its body and type parameters, rebuilds its lists.
  auto fn = Func("", nullptr, ModifierFunctionType);
  // A nil list and an empty list are different states. Starting from an explicitly empty one shows
  // that rebuilding does not turn "no parameters" into an absent list.
  fn->Parameters = NodeList<Variable>::Empty();
  fn->Returns.push_back(Var("", Ref("p.RefS")));
  auto rf = std::dynamic_pointer_cast<Function>(Resolve(f.scope, fn).value);
  ASSERT_NE(rf, nullptr);
  EXPECT_NE(rf, fn);
  EXPECT_FALSE(rf->Parameters.IsNil());
  EXPECT_TRUE(rf->Parameters.empty());
  EXPECT_EQ(rf->Body, fn->Body);
  EXPECT_EQ(CompareNodes(rf->Returns[0]->Type, Ref("p.S")), 0);
  EXPECT_EQ(fn->Returns[0]->Type->KindId(), NodeKind::TypeReference);  // input unchanged
}

TEST(Resolve, Failures) {
  Fixture f;
  struct Case {
    const char* name;
    base::Result<TypePtr> got;
    ErrorPtr want;
  };
  auto unionType = std::make_shared<TypeUnion>();
  // The checks after the loop pick cases[2] and cases[3] by position, so a row inserted before
  // them would shift what they test; add new rows at the end.
  Case cases[] = {
      {"union", Resolve(f.scope, unionType), errors::ErrUnknownType},
      {"absent", Resolve(f.scope, nullptr), errors::ErrUnknownType},
      {"unbound", Resolve(f.scope, Ref("p.Nope")), errors::ErrUnknownType},
      {"unbound peel", ResolveReferences(f.scope, Ref("p.Nope")), errors::ErrUnresolvedType},
      {"unbound expand", ResolveAllReferences(f.scope, Pointer(Ref("p.Nope"))), errors::ErrUnresolvedType},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(ContainsError(c.got.err, c.want)) << c.name << ": " << base::ErrorText(c.got.err);
  }
  // Resolve hands back the lookup's error itself, the others a compound.
  EXPECT_EQ(base::As<errors::CompoundError>(cases[2].got.err), nullptr);
  // The same unbound name p.Nope gives two shapes of error, so a caller that wants the compound
  // with its reference must not expect it from Resolve.
  EXPECT_NE(base::As<errors::CompoundError>(cases[3].got.err), nullptr);
}

TEST(Resolve, CyclicReferencesEndWithAnError) {
  Scope scope = NewScope();
  scope.Add("p.A", Ref("p.B"));
  scope.Add("p.B", Ref("p.A"));
  scope.Add("p.Self", Alias("p.Self", Ref("p.Self")));
  // The scope refuses a name bound to a reference (or pointer to one) of
  // itself; longer chains reach it only through resolution.
  scope.Add("p.Ptr", Pointer(Ref("p.PtrBack")));
  // This cycle runs through a pointer: p.Ptr is a pointer to p.PtrBack, which refers to p.Ptr
  // again. Each round would add another pointer level, so resolution has to stop with an error.
  scope.Add("p.PtrBack", Ref("p.Ptr"));
  auto cyclic = [](const ErrorPtr& err) { return ContainsError(err, errors::ErrUnsupportedCyclicTypeDependency); };
  EXPECT_TRUE(cyclic(Resolve(scope, Ref("p.A")).err));
  EXPECT_TRUE(cyclic(Resolve(scope, Ref("p.Ptr")).err));
  EXPECT_TRUE(cyclic(ResolveReferences(scope, Ref("p.A")).err));
  // The alias p.Self names itself as its target. It is a cycle only for functions that look
  // through aliases, as this one and the expansion below do.
  EXPECT_TRUE(cyclic(ResolveWithPointers(scope, Ref("p.Self")).err));
  EXPECT_TRUE(cyclic(ResolveAllReferences(scope, Ref("p.Self")).err));
  EXPECT_TRUE(cyclic(ResolveAllReferences(scope, Ref("p.Ptr")).err));
  EXPECT_TRUE(cyclic(ResolveStruct(scope, Ref("p.A")).err));
  // A predicate must hand on the cycle as an error; a plain false would read as a valid answer.
  EXPECT_TRUE(cyclic(IsPrimitive(scope, Ref("p.Self")).err));
  EXPECT_TRUE(cyclic(IsNilable(scope, Ref("p.B")).err));
  // A named alias resolves to a reference by name: no cycle is followed.
  EXPECT_TRUE(Resolve(scope, Ref("p.Self")).ok());
}

// A type parameter bound through itself (T extends G<C, T>) is bound so that
// resolving it ends; a bound without such a cycle (C extends p.S) is kept.
TEST(Resolve, TypeParameterBoundsThatLeadBackToTheirParameterEnd) {
  Fixture f;
  auto parameter = [](const std::string& name) {
    auto p = std::make_shared<TypeGenericParameter>();
    p->Name = name;
    return p;
  };
  auto c = parameter("C");
  auto t = parameter("T");
  c->Extends = Pointer(Ref("p.S"));
  // With T bound to this type, following the reference T would lead to the pointer, to p.G<C, T>
  // and to T again.
  t->Extends = Pointer(Instance(Ref("p.G"), {Ref("C"), Ref("T")}));
  auto gs = Struct("p.G");
  gs->TypeParameters.push_back(c);
  gs->TypeParameters.push_back(t);
  f.scope.Add("p.G", gs);

  const Types bounds = TypeParameterBounds(gs->TypeParameters);
  ASSERT_EQ(bounds.size(), 2U);
  // The bound of C mentions neither parameter, so it comes back as the same node, without a copy.
  EXPECT_EQ(bounds[0], c->Extends);
  // The parameter names are bound in an inner level of the scope, which the Pop at the end removes
  // again; Push and Pop have to stay paired.
  f.scope.Push();
  f.scope.Add("C", bounds[0]);
  f.scope.Add("T", bounds[1]);
  auto resolved = Resolve(f.scope, Ref("T"));
  ASSERT_TRUE(resolved.ok()) << base::ErrorText(resolved.err);
  auto instance = std::dynamic_pointer_cast<TypeGenericInstance>(ResolvePointer(resolved.value));
  ASSERT_NE(instance, nullptr);
  ASSERT_EQ(instance->TypeArguments.size(), 2U);
  // Both arguments are now the parameter nodes themselves. Had C stayed a reference, it would have
  // been looked up and become a pointer to p.S; had T stayed one, it would have led back to its
  // own bound.
  EXPECT_EQ(instance->TypeArguments[0], c);
  EXPECT_EQ(instance->TypeArguments[1], t);
  // The declared bound itself is not changed.
  EXPECT_NE(std::dynamic_pointer_cast<TypeReference>(
                std::dynamic_pointer_cast<TypeGenericInstance>(ResolvePointer(t->Extends))->TypeArguments[1]),
            nullptr);
  f.scope.Pop();
}

TEST(Resolve, Peelers) {
  Fixture f;
  auto inner = Pointer(Int32());
  auto one = ResolveReferencesAndOnePointer(f.scope, Pointer(inner));
  EXPECT_EQ(one.value, inner);
  auto ref = Ref("p.RefS");
  // Exactly one pointer is removed, and a reference beneath it is not followed: the result is the
  // reference node itself and not p.S.
  EXPECT_EQ(ResolveReferencesAndOnePointer(f.scope, Pointer(ref)).value, ref);
  // This variant continues until neither pointers nor references are left, so two pointers and a
  // reference end at the declaration.
  EXPECT_EQ(ResolveReferencesAndPointers(f.scope, Pointer(Pointer(Ref("p.S")))).value, f.s);
  EXPECT_EQ(ResolveReferences(f.scope, Ref("p.RefMyInt")).value, f.myInt);
  EXPECT_EQ(ResolvePointer(inner), inner->Type);
  EXPECT_EQ(ResolvePointer(nullptr), nullptr);
  // An absent type is accepted when peeling, whereas Resolve answers null with ErrUnknownType.
  EXPECT_TRUE(ResolveReferences(f.scope, nullptr).ok());

  auto gs = Struct("p.G");
  gs->TypeParameters.push_back(std::make_shared<TypeGenericParameter>());
  f.scope.Add("p.G", gs);
  // The way leads through the pointer, the instance and the reference to the declaration. The type
  // argument int32 is lost on it, so a caller that needs the arguments has to fetch the instance
  // as well.
  EXPECT_EQ(ResolveStruct(f.scope, Pointer(Instance(Ref("p.G"), {Int32()}))).value, gs);
  auto wildcard = std::make_shared<TypeWildcard>();
  wildcard->DescendantOf = Ref("p.G");
  // A wildcard has no struct of its own, so the struct of its DescendantOf bound stands in for it.
  EXPECT_EQ(ResolveStruct(f.scope, wildcard).value, gs);
  EXPECT_TRUE(ContainsError(ResolveStruct(f.scope, Int32()).err, errors::ErrUnsupportedType));

  auto plain = ResolveGenericInstanceAndStruct(f.scope, Ref("p.S"));
  // A struct that is not instantiated gives a null instance without an error, so callers must test
  // the instance before they use it.
  EXPECT_EQ(plain.instance, nullptr);
  EXPECT_EQ(plain.structure, f.s);
  auto named = ResolveGenericInstanceAndTypeNamed(f.scope, Pointer(Int32()));
  EXPECT_TRUE(ContainsError(named.err, errors::ErrNotATypeNamed));
}

TEST(Resolve, MatchingAndWildcards) {
  Fixture f;
  EXPECT_TRUE(IsMatchingType(f.scope, Pointer(Ref("p.S")), Pointer(Ref("p.S"))).value);
  // The number of pointers has to agree; a pointer to p.S does not match p.S itself.
  EXPECT_FALSE(IsMatchingType(f.scope, Pointer(Ref("p.S")), Ref("p.S")).value);
  EXPECT_TRUE(IsMatchingType(f.scope, Ref("p.RefS"), Ref("p.S")).value);
  // A reference on the source side alone is not followed.
  EXPECT_FALSE(IsMatchingType(f.scope, f.s, Ref("p.S")).value);

  auto wildcard = std::make_shared<TypeWildcard>();
  wildcard->DescendantOf = Ref("p.S");
  auto target = Instance(Ref("p.G"), {wildcard});
  // The int32 offers nothing to put in place of the wildcard. This is no failure: the target comes
  // back as the same node, although p.G is not bound in this scope.
  auto same = TypeWithReplacedWildcardMatches(f.scope, target, Int32());
  ASSERT_TRUE(same.ok());
  EXPECT_EQ(same.value, target);
}

TEST(Resolve, TypeParameterRewriteCopiesInsteadOfChanging) {
  auto param = std::make_shared<TypeGenericParameter>();
  param->Name = "T";
  auto declared = Pointer(Array(param));
  auto rewritten = ReplaceTypeParametersWithReferences(declared);
  EXPECT_NE(rewritten, declared);
  // The expected type is built from new nodes, so the comparison goes by text and not by pointer.
  EXPECT_EQ(rewritten->String(), Pointer(Array(Ref("T")))->String());
  // The declaration, which Resolve hands out shared, is unchanged.
  EXPECT_EQ(std::dynamic_pointer_cast<TypeArray>(declared->Type)->Type, param);
  // The top node itself is not replaced; nothing to do leaves the node as it is.
  EXPECT_EQ(ReplaceTypeParametersWithReferences(param), param);
  auto plain = Pointer(Int32());
  EXPECT_EQ(ReplaceTypeParametersWithReferences(plain), plain);
}

TEST(Predicates, Table) {
  Fixture f;
  auto fixed = Array(Int32());
  // A size makes the array fixed and thereby not nilable. The row with a plain Array(Int32()) is
  // its dynamic counterpart and is nilable.
  fixed->Size = 2;
  // The size 0 is what HasZeroPrimitive looks for, here inside the key of a map. A bool of size 0
  // does not count.
  auto zeroInt = Prim("int", 0);
  struct Case {
    const char* name;
    base::Result<bool> got;
    bool want;
  };
  // Some rows mark limits that are easy to miss. IsNilable answers false for an alias of a pointer
  // but follows a plain reference to an interface. Equal types are assignable even when their
  // name, p.Nope, is not bound, so equality has to be settled without a failing lookup.
  Case cases[] = {
      {"primitive through alias", IsPrimitive(f.scope, Ref("p.RefMyInt")), true},
      {"pointer is no primitive", IsPrimitive(f.scope, Pointer(Int32())), false},
      {"array through alias", IsArray(f.scope, Ref("p.Fixed")), true},
      {"interface through pointer", IsInterface(f.scope, Pointer(f.iface)), true},
      {"class is no interface", IsInterface(f.scope, Ref("p.S")), false},
      {"primitive is no interface", IsInterface(f.scope, Int32()), false},
      {"absent nilable", IsNilable(f.scope, nullptr), true},
      {"fixed array", IsNilable(f.scope, fixed), false},
      {"dynamic array", IsNilable(f.scope, Array(Int32())), true},
      {"alias of pointer", IsNilable(f.scope, Ref("p.PtrAlias")), false},
      {"reference to interface", IsNilable(f.scope, Ref("p.I")), true},
      {"zero int in map", HasZeroPrimitive(f.scope, Map(zeroInt, Prim("string", 0))), true},
      {"zero bool", HasZeroPrimitive(f.scope, Prim("bool", 0)), false},
      {"reference not followed", HasZeroPrimitive(f.scope, Ref("p.S")), false},
      {"equal types assignable", IsAssignable(f.scope, Ref("p.Nope"), Ref("p.Nope")), true},
      {"struct does not inherit a primitive", Inherits(f.scope, Ref("p.S"), Int32()), false},
  };
  for (const auto& c : cases) {
    // The error is checked as well as the value, since a failed result could also hold false and
    // would then satisfy a row that wants false.
    EXPECT_EQ(c.got.err, nullptr) << c.name << ": " << base::ErrorText(c.got.err);
    EXPECT_EQ(c.got.value, c.want) << c.name;
  }
  // A bare int32 gives a plain false in the table, but a pointer to int32 is an error, so callers
  // have to handle both outcomes.
  EXPECT_TRUE(ContainsError(IsInterface(f.scope, Pointer(Int32())).err, errors::ErrNotATypeNamed));
  EXPECT_TRUE(IsInteger(Prim("int", 8, true)));
  EXPECT_TRUE(IsInteger(zeroInt));
  // These two predicates take no scope and so cannot follow a reference; resolve the type before
  // asking.
  EXPECT_FALSE(IsBoolean(Ref("p.Bool")));
}

TEST(Predicates, InheritanceRelations) {
  Scope scope = NewScope();
  const Modifier interfaceModifier(ModifierInterface | ModifierAbstract);
  auto i = Struct("p.I", interfaceModifier);
  auto j = Struct("p.J", interfaceModifier);
  // An interface lists its super-interface under Inherits, as a class lists its base, yet the
  // table asks for this relation through Implements.
  j->Inherits.push_back(Ref("p.I"));
  auto base = Struct("p.B");
  base->Implements.push_back(Ref("p.I"));
  auto c = Struct("p.C");
  c->Inherits.push_back(Ref("p.B"));
  for (const auto& s : {i, j, base, c}) scope.Add(s->Name, s);
  struct Case {
    const char* name;
    base::Result<bool> got;
    bool want;
  };
  // The indirect row runs from p.C over its base p.B to the interface p.I, which only p.B lists.
  // Since p.B is a class, asking whether p.C implements it gives false and no error, although p.C
  // inherits it.
  Case cases[] = {
      {"class inherits its base", Inherits(scope, Pointer(Ref("p.C")), Ref("p.B")), true},
      {"base does not inherit its subclass", Inherits(scope, Ref("p.B"), Ref("p.C")), false},
      {"class implements through its base", Implements(scope, Ref("p.C"), Ref("p.I")), true},
      {"interface extends its super-interface", Implements(scope, Ref("p.J"), Ref("p.I")), true},
      {"nothing implements a class", Implements(scope, Ref("p.C"), Ref("p.B")), false},
      {"class assignable to its interface", IsAssignable(scope, Ref("p.C"), Ref("p.I")), true},
      {"interface not assignable to a class", IsAssignable(scope, Ref("p.I"), Ref("p.C")), false},
  };
  for (const auto& x : cases) {
    EXPECT_EQ(x.got.err, nullptr) << x.name << ": " << base::ErrorText(x.got.err);
    EXPECT_EQ(x.got.value, x.want) << x.name;
  }
}

}  // namespace
}  // namespace quillmark::model::ast
