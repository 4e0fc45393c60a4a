/*
 * Pins down the observable behaviour of the syntax tree nodes with small hand-built trees: their
 * kind table and roles, field descriptions, ordering, printing, copying and registration. The
 * ordering tests go from fixed rules for single kinds to a brute-force check of antisymmetry and
 * transitivity, because sorting rests on both. The engine's kinds are tested apart from the
 * model's, since they print and copy like other nodes but raise an internal error when ranked,
 * compared or verified. Expected texts and numbers are written out literally, so a changed format,
 * rank or modifier bit shows up here first. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "base/format.h"
#include "model/ast/engine_kinds.h"
#include "model/ast/kinds.h"
#include "model/ast/scope.h"
#include "model/ast/registration.h"
#include "model/ast/test_nodes.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {
namespace {

using namespace testing;  // NOLINT

TEST(NodeKinds, RanksNamesAndRolesComeFromOneTable) {
  std::set<int> ranks;
  std::vector<NodeKind> kinds;
  // Two separate ranges are walked: the model's kinds count up from 0, while the engine's start at
  // kFirstEngineKind, so one loop over consecutive values would not cover both.
  for (size_t i = 0; i < kNodeKindCount; ++i) kinds.push_back(static_cast<NodeKind>(i));
  for (size_t i = 0; i < kEngineKindCount; ++i) kinds.push_back(static_cast<NodeKind>(kFirstEngineKind + i));
  for (NodeKind kind : kinds) {
    NodePtr n = NewNodeOfKind(kind);
    ASSERT_EQ(n->KindId(), kind);
    EXPECT_EQ(KindByName(KindName(kind)), kind);
    EXPECT_EQ(ShallowCopy(*n)->KindId(), kind);
    // The variadic parameter is left out because it reports the rank of the array it wraps. Engine
    // kinds must be filtered before NodeOrder() is called, because that call raises for them; the
    // short-circuit takes care of it.
    if (kind != NodeKind::TypeVariadicParameter && !IsEngineKind(kind)) ranks.insert(n->NodeOrder());
    // The role bits agree with the C++ interfaces the kind derives from.
    EXPECT_EQ(KindHasRole(kind, RoleExpression), std::dynamic_pointer_cast<Expression>(n) != nullptr) << KindName(kind);
    EXPECT_EQ(KindHasRole(kind, RoleStatement), std::dynamic_pointer_cast<Statement>(n) != nullptr) << KindName(kind);
    EXPECT_EQ(KindHasRole(kind, RoleType), std::dynamic_pointer_cast<Type>(n) != nullptr) << KindName(kind);
    EXPECT_EQ(KindHasRole(kind, RoleTypeNamed), std::dynamic_pointer_cast<TypeNamed>(n) != nullptr) << KindName(kind);
    EXPECT_EQ(KindHasRole(kind, RoleDeclaration), std::dynamic_pointer_cast<Declaration>(n) != nullptr)
        << KindName(kind);
    EXPECT_EQ(KindHasRole(kind, RoleDeclarationComposed),
              std::dynamic_pointer_cast<DeclarationComposed>(n) != nullptr)
        << KindName(kind);
    EXPECT_EQ(KindHasRole(kind, RoleEvaluable), std::dynamic_pointer_cast<Evaluable>(n) != nullptr) << KindName(kind);
  }
  // Size, smallest and largest belong together: 54 distinct integers whose minimum is 0 and
  // maximum is 53 leave no gap, so a new model kind needs a rank and new numbers here.
  EXPECT_EQ(ranks.size(), 54u);  // 0..53, each once
  EXPECT_EQ(*ranks.begin(), 0);
  EXPECT_EQ(*ranks.rbegin(), 53);
  EXPECT_EQ(Package().NodeOrder(), 35);
  EXPECT_EQ(StatementAssert().NodeOrder(), 53);
}

TEST(NodeKinds, FieldDescriptionListsFieldsInOrderWithRangeLast) {
  Function f;
  FieldList fields = FieldsOf(f);
  std::vector<std::string_view> names;
  for (const auto& field : fields) names.push_back(field.name);
  EXPECT_EQ(names, (std::vector<std::string_view>{"Modifier", "Receiver", "Name", "TypeParameters", "Parameters",
                                                   "Returns", "Throws", "Body", "range"}));
  // Indexes follow the name list above: 1 is Receiver, a slot tied to the single kind Variable,
  // and 6 is Throws, which takes named types.
  EXPECT_EQ(fields[1].slot, Slot::Kind);
  EXPECT_EQ(fields[1].slot_kind, NodeKind::Variable);
  EXPECT_EQ(fields[6].slot, Slot::TypeNamed);

  // Child slots refuse nodes of the wrong interface.
  ExpressionCast cast;
  // Field 0 holds the expression and field 1 the target type. The identifier is accepted by the
  // first and refused by the second, reported through the return value and not by raising.
  // Printing the cast afterwards shows that set() wrote through ptr into the node itself.
  FieldList castFields = FieldsOf(cast);
  EXPECT_TRUE(castFields[0].child->set(castFields[0].ptr, Ident("x")));
  EXPECT_FALSE(castFields[1].child->set(castFields[1].ptr, Ident("x")));
  EXPECT_TRUE(castFields[1].child->set(castFields[1].ptr, Int32()));
  EXPECT_EQ(cast.String(), "cast(x, primitive(int, 32, false))");
}

TEST(NodeCompare, GeneralRules) {
  auto x = Ident("x");
  EXPECT_EQ(x->Compare(x.get()), 0);
  // A separately built node with the same content compares as 0, so equality is structural and not
  // a matter of address.
  EXPECT_EQ(x->Compare(Ident("x").get()), 0);
  EXPECT_EQ(x->Compare(Ident("y").get()), -1);
  EXPECT_EQ(Ident("y")->Compare(x.get()), 1);
  auto lit = Lit("1");
  EXPECT_EQ(x->Compare(lit.get()), -1);  // rank 1 below 3
  EXPECT_EQ(lit->Compare(x.get()), 1);
  // Null sorts before a node. The free function CompareNodes is needed when the left side may be
  // null, as there is then no object to call Compare on.
  EXPECT_EQ(x->Compare(nullptr), 1);
  EXPECT_EQ(CompareNodes(nullptr, nullptr), 0);
  EXPECT_EQ(CompareNodes(nullptr, x.get()), -1);
  EXPECT_EQ(Unsupported().Compare(std::make_shared<Unsupported>().get()), 0);

  // Variables: name first, then type; modifier and default value take no part.
  EXPECT_EQ(Var("a", Prim("int", 8))->Compare(Var("a", Prim("int", 16)).get()), -1);
  // The name decides before the type is looked at: b against a gives 1 although 8 bits would sort
  // before 16.
  EXPECT_EQ(Var("b", Prim("int", 8))->Compare(Var("a", Prim("int", 16)).get()), 1);
  EXPECT_EQ(Var("a", Int32(), ModifierStatic)->Compare(Var("a", Int32()).get()), 0);
}

TEST(NodeCompare, KindsWithTheirOwnKeys) {
  // Functions: name, then parameter types; parameter names and bodies take no part.
  auto f = Func("p/f");
  f->Parameters.push_back(Var("a", Prim("int", 8)));
  auto g = Func("p/f");
  g->Parameters.push_back(Var("b", Prim("int", 8)));
  // Only g has a body and its parameter is called b instead of a, yet the result stays 0, which
  // proves both are ignored.
  g->Body = std::make_shared<StatementBlock>();
  EXPECT_EQ(f->Compare(g.get()), 0);
  g->Parameters[0]->Type = Prim("int", 16);
  EXPECT_EQ(f->Compare(g.get()), -1);
  EXPECT_EQ(g->Compare(f.get()), 1);

  // Declarations: names and types position by position, then the modifier; values take no part.
  auto d1 = std::make_shared<StatementDeclaration>();
  d1->Name = List<std::string>{"a"};
  d1->Type = Types{Int32()};
  d1->Value = Expressions{Ident("x")};
  // Copying d1 makes the two declarations share their type node, so a difference can come only
  // from the value and modifier set below.
  auto d2 = std::make_shared<StatementDeclaration>(*d1);
  d2->Value = Expressions{Ident("y")};
  EXPECT_EQ(d1->Compare(d2.get()), 0);
  // With names and types equal the modifier breaks the tie, and the declaration without one sorts
  // first.
  d2->Modifier = ModifierStatic;
  EXPECT_EQ(d1->Compare(d2.get()), -1);

  // Mock entries: the values first, the method name last.
  auto e1 = std::make_shared<MockEntry>();
  // Neither entry has values, so the comparison falls through to the method names, where a
  // precedes b.
  e1->MethodName = "p/I//a";
  auto e2 = std::make_shared<MockEntry>();
  e2->MethodName = "p/I//b";
  EXPECT_EQ(e1->Compare(e2.get()), -1);
}

TEST(NodeCompare, IsAConsistentOrderAcrossKindsOfEqualRank) {
  // A variadic parameter ranks as the array it wraps; the order must still be
  // antisymmetric and transitive, since sorting relies on it.
  auto variadic = std::make_shared<TypeVariadicParameter>();
  // The wrapped array has the same content as the plain Array(Int32()) in the list, so the two
  // meet at equal rank and the tie between them has to be settled the same way from both sides.
  variadic->Type = Array(Int32());
  std::vector<NodePtr> nodes = {Ident("a"), Ident("b"), Lit("1"), Array(Int32()), Array(Prim("int", 8)),
                                variadic, Int32(), Ref("r"), std::make_shared<Nil>(), Var("v", Int32())};
  for (const auto& a : nodes) {
    for (const auto& b : nodes) {
      // The pairs include a node with itself, where the equation holds only if Compare returns 0.
      // Ten nodes give 100 pairs and 1000 triples, so the exhaustive check stays cheap.
      EXPECT_EQ(a->Compare(b.get()), -b->Compare(a.get())) << a->String() << " vs " << b->String();
      for (const auto& c : nodes) {
        if (a->Compare(b.get()) < 0 && b->Compare(c.get()) < 0) {
          EXPECT_LT(a->Compare(c.get()), 0) << a->String() << " < " << b->String() << " < " << c->String();
        }
      }
    }
  }
  EXPECT_EQ(variadic->NodeOrder(), NodeOrderTypeArray);
}

// Both structs carry the same name, so the order has to come from their declarations, where one
// holds a nested type and the other a static field. The nested type sorts first, and swapping the
// sides must flip the sign.
TEST(NodeCompare, StructMembersOfDifferentCategoriesOrderConsistently) {
  auto withType = Struct("p/S");
  withType->Declarations.push_back(Struct("p/S//Inner"));
  auto withField = Struct("p/S");
  withField->Declarations.push_back(Var("p/S//f", Int32(), ModifierStatic));
  EXPECT_EQ(withType->Compare(withField.get()), -1);
  EXPECT_EQ(withField->Compare(withType.get()), 1);
}

TEST(NodeLists, CompareLessAndPrint) {
  auto x = Ident("x");
  Expressions one{x};
  Expressions two{x, Ident("y")};
  // A list that is a prefix of another sorts first: [x] comes before [x, y].
  EXPECT_EQ(one.Compare(two), -1);
  EXPECT_EQ(two.Compare(one), 1);
  // Less takes two indexes into the list itself, as a sort would: element 0 is x, element 1 is y.
  EXPECT_TRUE(two.Less(0, 1));

  // Lists are stricter than CompareNodes: a null element raises instead of sorting first,
  // whichever index it is passed at.
  Expressions withHole{x, nullptr};
  EXPECT_THROW((void)withHole.Less(0, 1), base::InternalFailure);
  // EXPECT_THROW sees just the exception's type, so this block catches the failure itself to look
  // for ErrUnsupportedNode in the error it carries. FAIL() is reached only if Less returns
  // normally.
  try {
    (void)withHole.Less(1, 0);
    FAIL();
  } catch (const base::InternalFailure& f) {
    EXPECT_TRUE(errors::ContainsError(f.error(), errors::ErrUnsupportedNode));
  }
  EXPECT_THROW((void)CompareExpressions(x, nullptr), base::InternalFailure);

  EXPECT_EQ(Types().String(), "[]");
  EXPECT_EQ((Types{Ref("a"), Ref("b")}).String(), "[reference(a), reference(b)]");
  EXPECT_EQ((Expressions{Ident("a"), Ident("b")}).String(), "[a, b]");
  // A default-constructed list is nil while Empty() is not, so a missing list and a present one
  // without elements stay distinguishable.
  EXPECT_TRUE(Expressions().IsNil());
  EXPECT_FALSE(Expressions::Empty().IsNil());
}

TEST(NodePrint, Formats) {
  auto fn = Func("p/f");
  fn->Parameters.push_back(Var("a", Int32()));
  auto withType = std::make_shared<StatementDeclaration>();
  withType->Name = List<std::string>{"a", "b"};
  // The null entry is deliberate: inside a list it prints as nil, whereas a missing child
  // elsewhere prints as <nil> or %!s(<nil>), the way Go's fmt renders a nil. The table below fixes
  // which form belongs where.
  withType->Type = Types{Int32(), nullptr};
  withType->Value = Expressions{Ident("x"), Ident("y")};
  auto ifStmt = std::make_shared<StatementIf>();
  ifStmt->Condition = Ident("c");
  ifStmt->Body = std::make_shared<StatementBlock>();
  auto pkg = Pkg("p");
  pkg->Declarations.push_back(Var("p/g", Int32()));
  auto catchClause = std::make_shared<Catch>();
  catchClause->Exception = Var("e", Ref("E"));
  catchClause->Types = Types{Ref("E")};

  struct Case {
    NodePtr node;
    std::string text;
  };
  const Case cases[] = {
      {std::make_shared<Nil>(), "nil"},
      {std::make_shared<Unsupported>(), "unsupported"},
      {Ident("x"), "x"},
      {Var("x", Int32()), "variable(x, primitive(int, 32, false))"},
      {Var("x", nullptr), "variable(x, %!s(<nil>))"},
      {fn, "function(<nil>, p/f, [variable(a, primitive(int, 32, false))], [], <nil>)"},
      {withType, "declaration([a, b], [primitive(int, 32, false), nil], [x, y], public)"},
      {ifStmt, "if(c, block([]), %!s(<nil>))"},
      {pkg, "package([variable(p/g, primitive(int, 32, false))])"},
      {catchClause, "catch([reference(E)], e , %!s(<nil>))"},
      {Pointer(Int32()), "pointer(primitive(int, 32, false))"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.node->String(), c.text);
}

TEST(NodeCopy, ShallowCopySharesChildren) {
  auto v = Var("x", Int32(), ModifierStatic);
  auto copy = std::dynamic_pointer_cast<Variable>(ShallowCopy(*v));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, v);
  // Compares shared pointers, not contents: the copy refers to the very same type node, so
  // changing that node through one variable is visible through the other.
  EXPECT_EQ(copy->Type, v->Type);
  EXPECT_EQ(copy->Modifier.bits, ModifierStatic.bits);
}

bool RaisesInternalASTNode(const std::function<void()>& fn) { return RaisesWith(fn, errors::ErrInternalASTNode); }

TEST(EngineKinds, PrintsTypesAndRefusals) {
  auto store = std::make_shared<ArrayStore>();
  store->Array = Var("a", Int32());
  store->Index = Ident("i");
  auto callback = std::make_shared<Callback>();
  // Counts runs of the callable. It is expected to be 0 at the end, which shows that printing,
  // copying, typing and the refused calls never execute it.
  int calls = 0;
  callback->Function = [&](symbolicexecution::quillmarkExecution&, symbolicexecution::Path&) -> ErrorPtr {
    ++calls;
    return nullptr;
  };
  auto comment = std::make_shared<SMTComment>();
  // The embedded quotes check that printing escapes the text: a "b" comes out as "a \"b\"".
  comment->Comment = "a \"b\"";
  auto reference = std::make_shared<VariableReference>();
  reference->Name = "x";
  reference->Type = Int32();
  reference->Reference = "x#1";
  // The index is absent from String() and appears in the %#v record below, where signed values
  // print in decimal (-1) and unsigned ones in hexadecimal (32 as 0x20).
  reference->ScopeLevelIndex = -1;

  EXPECT_EQ(store->String(), "ArrayStore(variable(a, primitive(int, 32, false)), i, %!s(<nil>))");
  EXPECT_EQ(callback->String(), "Callback()");
  EXPECT_EQ(comment->String(), R"(SMTComment("a \"b\""))");
  EXPECT_EQ(reference->String(), "VariableReference(x, primitive(int, 32, false), x#1)");
  // The node as error data is a record of its fields, the callable left out.
  EXPECT_EQ(base::Format("%#v", *reference), R"(&ast.VariableReference{Name:"x", Type:&ast.TypePrimitive{Kind:"int", Size:0x20, Unsigned:false, )"
            R"(CompactFileRange:location.CompactFileRange{Start:0x0, End:0x0}}, Reference:"x#1", ScopeLevelIndex:-1, )"
            R"(CompactFileRange:location.CompactFileRange{Start:0x0, End:0x0}})");
  // A copy shares the callable.
  auto copy = std::dynamic_pointer_cast<Callback>(ShallowCopy(*callback));
  ASSERT_TRUE(copy->Function);

  auto scope = NewScope();
  auto [storeType, storeErr] = store->ExpressionType(scope);
  EXPECT_EQ(storeErr, nullptr);
  // An array store has the type of the array it writes to, and the pointer comparison shows that
  // the same type node is handed out.
  EXPECT_EQ(storeType, store->Array->ExpressionType(scope).value);
  EXPECT_EQ(reference->ExpressionType(scope).value, reference->Type);
  EXPECT_TRUE(RaisesInternalASTNode([&] { (void)callback->ExpressionType(scope); }));
  for (const auto& e : std::vector<ExpressionPtr>{store, callback, reference}) {
    EXPECT_TRUE(RaisesInternalASTNode([&] { (void)e->AddRedundantType(scope, Int32()); })) << e->String();
    EXPECT_TRUE(RaisesInternalASTNode([&] { (void)e->RemoveRedundantType(scope, Int32()); })) << e->String();
  }
  for (const NodePtr& n : std::vector<NodePtr>{store, callback, comment, reference}) {
    // Inference is the exception among these calls: it succeeds without doing anything, even with
    // no inference function supplied.
    EXPECT_EQ(n->InferType(scope, nullptr), nullptr);
    EXPECT_TRUE(RaisesInternalASTNode([&] { (void)n->Verify(scope); })) << n->String();
    EXPECT_TRUE(RaisesInternalASTNode([&] { (void)n->NodeOrder(); })) << n->String();
    // Comparing a node with itself raises too, so a shortcut for equal pointers must not come
    // before the refusal.
    EXPECT_TRUE(RaisesInternalASTNode([&] { (void)n->Compare(n.get()); })) << n->String();
    // Any comparison that meets one raises, from either side.
    EXPECT_TRUE(RaisesInternalASTNode([&] { (void)Ident("a")->Compare(n.get()); })) << n->String();
    EXPECT_TRUE(RaisesInternalASTNode([&] { (void)Func("f")->Compare(n.get()); })) << n->String();
  }
  EXPECT_EQ(calls, 0);
}

TEST(Registration, NamesAndOrder) {
  const auto& kinds = RegisteredKinds();
  ASSERT_EQ(kinds.size(), 55u);
  // Putting the kinds into a set drops duplicates, so an unchanged size of 55 means that none is
  // registered twice.
  EXPECT_EQ(std::set<NodeKind>(kinds.begin(), kinds.end()).size(), 55u);
  // The model's kinds in table order; the engine's kinds are not registered.
  for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(kinds[i], static_cast<NodeKind>(i));
  EXPECT_EQ(KindByRegisteredName("*ast.ArrayStore"), std::nullopt);
  EXPECT_EQ(RegisteredName(NodeKind::TypeStruct), "*ast.TypeStruct");
  EXPECT_EQ(KindByRegisteredName("*ast.Function"), NodeKind::Function);
  // The leading star is part of the registered name, so the same name without it finds nothing.
  EXPECT_EQ(KindByRegisteredName("ast.Function"), std::nullopt);
  EXPECT_EQ(ListStreamName(Slot::Declaration), "[]ast.Declaration");
}

TEST(Modifier, PrintQueriesAndVisibility) {
  const std::pair<uint32_t, const char*> prints[] = {
      {0, "public"}, {8, "public|static"}, {16385, "package"}, {3, "package|private"}, {16 + 8 + 2, "abstract|private|static"},
  };
  for (const auto& [bits, text] : prints) EXPECT_EQ(Modifier(bits).String(), text) << bits;
  EXPECT_TRUE(Modifier(16384).IsPublic());
  EXPECT_TRUE(Modifier(16385).IsPackagePrivate());

  // Columns are start bits, visibility to set, and expected bits. Setting replaces the visibility
  // and keeps the rest: 16393 is 16384 + 8 + 1, and with private (2) the 16384 and the 1 go while
  // static (8) stays, giving 10. Setting 16384 alone stores 0, whereas 16385 is stored whole.
  const std::tuple<uint32_t, uint32_t, uint32_t> updates[] = {
      {16393, 2, 10}, {2, 16385, 16385}, {16385, 16384, 0}, {8 | 2, 1, 9},
  };
  for (const auto& [start, visibility, expected] : updates) {
    Modifier m(start);
    m.SetVisibility(Modifier(visibility));
    EXPECT_EQ(m.bits, expected) << start << " <- " << visibility;
  }
}

}  // namespace
}  // namespace quillmark::model::ast
