// Walk order, scope handling, Swap and folding over trees.
#include "model/ast/walk.h"

#include <gtest/gtest.h>

#include <thread>

#include "model/ast/depth.h"
#include "model/ast/engine_kinds.h"
#include "model/ast/scope.h"
#include "model/ast/temporary.h"
#include "model/ast/test_nodes.h"
#include "model/ast/types.h"
#include "model/ast/unify.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {
namespace {

using namespace testing;  // NOLINT

// Identifiers are labelled by name, literals by "lit" plus their value, and other nodes by their
// kind name. Lit("1") becomes "lit1", while two different blocks both become "StatementBlock", so
// tests that key a map by label must assert only on labels that occur once.
std::string Label(const NodePtr& n) {
  if (auto id = std::dynamic_pointer_cast<Identifier>(n)) return id->Name;
  if (auto lit = std::dynamic_pointer_cast<Literal>(n)) return "lit" + lit->Value;
  return std::string(KindName(n->KindId()));
}

std::shared_ptr<ExpressionBinary> Sum(ExpressionPtr x, ExpressionPtr y) {
  return NewBinary(ExpressionBinaryOperatorKind::Add, std::move(x), std::move(y));
}

std::shared_ptr<StatementBlock> Block(std::initializer_list<StatementPtr> list) {
  auto b = std::make_shared<StatementBlock>();
  // The elements of an initializer_list are const, so each pointer is copied, not moved. The same
  // node may therefore be passed to several blocks, which the tests of shared nodes rely on.
  for (const auto& s : list) b->List.push_back(s);
  return b;
}

std::shared_ptr<StatementDeclaration> Declare(std::string name, TypePtr type, ExpressionPtr value) {
  auto d = std::make_shared<StatementDeclaration>();
  // Name, Type and Value are lists matched by index. One entry is pushed to each even when the
  // argument is null, so Declare("x", nullptr, v) holds a null type at index 0.
  d->Name.push_back(std::move(name));
  d->Type.push_back(std::move(type));
  d->Value.push_back(std::move(value));
  return d;
}

// The labels of the visited nodes; the visitor answers `descend` everywhere
// except where stopAt says otherwise.
std::vector<std::string> Visits(const NodePtr& root, Scope* scope, bool postOrder, const std::string& stopAt = "") {
  std::vector<std::string> out;
  ErrorPtr err = Walk(root, scope, postOrder, [&](Scope* s, const NodePtr& n) -> std::pair<bool, ErrorPtr> {
    // The visitor must be handed the very scope object given to Walk, or null when the walk runs
    // without one.
    EXPECT_EQ(s, scope);
    out.push_back(Label(n));
    return {Label(n) != stopAt, nullptr};
  });
  // EXPECT is needed here because ASSERT returns without a value and so does not compile in a
  // function that returns a vector.
  EXPECT_EQ(err, nullptr);
  return out;
}

TEST(WalkTest, VisitsInFieldOrderBeforeOrAfterTheChildren) {
  auto tree = Block({Sum(Lit("1"), Ident("a")), Ident("b")});
  auto scope = NewScope();
  using V = std::vector<std::string>;
  // The order must be the same with and without a scope. The cast gives both list elements the
  // type Scope*, as a plain nullptr beside &scope would not let the list's type be deduced.
  for (Scope* s : {static_cast<Scope*>(nullptr), &scope}) {
    // "TypePrimitive" is the type node that Lit("1") carries. It is a child of the literal, so it
    // follows lit1 here and precedes it in the post-order line below.
    EXPECT_EQ(Visits(tree, s, false), (V{"StatementBlock", "ExpressionBinary", "lit1", "TypePrimitive", "a", "b"}));
    EXPECT_EQ(Visits(tree, s, true), (V{"TypePrimitive", "lit1", "a", "ExpressionBinary", "b", "StatementBlock"}));
  }
  // A false pre-order answer skips the subtree only; in post-order it is ignored.
  EXPECT_EQ(Visits(tree, nullptr, false, "ExpressionBinary"), (V{"StatementBlock", "ExpressionBinary", "b"}));
  // Declining the descent at the root block leaves only the root's visit, and the level check that
  // follows shows that no block level stays open in that case.
  EXPECT_EQ(Visits(tree, &scope, false, "StatementBlock"), (V{"StatementBlock"}));
  EXPECT_EQ(scope.CurrentScopeLevel(), 1);
  // Six is the full count of the tree: two parents, the literal, its type and the two identifiers.
  // By the time post-order asks the visitor about a parent, its children have already been
  // visited.
  EXPECT_EQ(Visits(tree, nullptr, true, "ExpressionBinary").size(), 6u);
  // A leaf is visited once in either mode; a literal without type is a leaf too.
  EXPECT_EQ(Visits(Ident("x"), nullptr, false, "x"), (V{"x"}));
  EXPECT_EQ(Visits(Ident("x"), nullptr, true, "x"), (V{"x"}));
  // A null type slot is skipped, so the visitor never receives a null node for it.
  EXPECT_EQ(Visits(Lit("2", nullptr), nullptr, true), (V{"lit2"}));
  // The enumerators of an enum are not visited; a shared node is visited at each place.
  auto e = std::make_shared<TypeEnum>();
  // The enumerator's value is a typed literal, so descending into the map would add "lit1" and
  // "TypePrimitive" to the expected list.
  e->Enumerators = std::map<std::string, ExpressionPtr>{{"A", Lit("1")}};
  EXPECT_EQ(Visits(e, nullptr, false), (V{"TypeEnum"}));
  auto shared = Ident("s");
  EXPECT_EQ(Visits(Sum(shared, shared), nullptr, false), (V{"ExpressionBinary", "s", "s"}));
}

TEST(WalkTest, DeclaredNamesAreVisibleOnlyToLaterSiblings) {
  auto decl = Declare("x", Int32(), Ident("v"));
  auto use = Ident("use");
  // The nested block checks that a name declared in the outer block reaches siblings at a deeper
  // level as well as direct ones.
  auto tree = Block({decl, use, Block({Ident("inner")})});
  for (bool postOrder : {false, true}) {
    auto scope = NewScope();
    std::map<std::string, bool> sees;
    std::map<std::string, int> depth;
    ErrorPtr err = Walk(tree, &scope, postOrder, [&](Scope* s, const NodePtr& n) -> std::pair<bool, ErrorPtr> {
      // Scope state is sampled during each visit, because the levels opened by the walk are gone
      // once it returns. Both block visits write to the key "StatementBlock", which is why no
      // assertion reads it.
      sees[Label(n)] = s->Get("x") != nullptr;
      depth[Label(n)] = s->CurrentScopeLevel();
      return {true, nullptr};
    });
    ASSERT_EQ(err, nullptr);
    // This holds in post-order too, so the name is bound only after the visitor has returned for
    // the declaration. The next check covers the initial value, which cannot refer to the variable
    // it initializes.
    EXPECT_FALSE(sees["StatementDeclaration"]) << postOrder;
    EXPECT_FALSE(sees["v"]) << postOrder;
    EXPECT_TRUE(sees["use"]) << postOrder;
    EXPECT_TRUE(sees["inner"]) << postOrder;
    // A new scope starts at level 1, the outer block opens level 2 and the nested block level 3.
    EXPECT_EQ(depth["use"], 2);
    EXPECT_EQ(depth["inner"], 3);
    // Closing the block's level drops x again, so the caller's scope comes back as it was handed
    // in.
    EXPECT_EQ(scope.Get("x"), nullptr);
    EXPECT_EQ(scope.CurrentScopeLevel(), 1);
  }
}

TEST(WalkTest, CatchBindsItsExceptionOnlyForItsBody) {
  auto c = std::make_shared<Catch>();
  c->Exception = Var("e", Pointer(Int32()));
  c->Types.push_back(Ref("Error"));
  c->Body = Block({Ident("body")});
  auto scope = NewScope();
  std::map<std::string, bool> sees;
  ErrorPtr err = Walk(c, &scope, false, [&](Scope* s, const NodePtr& n) -> std::pair<bool, ErrorPtr> {
    sees[Label(n)] = s->Get("e") != nullptr;
    return {true, nullptr};
  });
  ASSERT_EQ(err, nullptr);
  // The exception variable and the caught types are visited before e is bound. Only the body runs
  // in the level that holds the binding.
  EXPECT_FALSE(sees["Variable"]);
  EXPECT_FALSE(sees["TypeReference"]);
  EXPECT_TRUE(sees["body"]);
  EXPECT_EQ(scope.CurrentScopeLevel(), 1);
  // Without a body no level is opened.
  c->Body = nullptr;
  // The visitor checks the level at every visit, so a level opened and closed again within the
  // walk would be noticed, which a check after the walk could not do.
  ASSERT_EQ(Walk(c, &scope, true, [&](Scope* s, const NodePtr&) -> std::pair<bool, ErrorPtr> {
              EXPECT_EQ(s->CurrentScopeLevel(), 1);
              return {true, nullptr};
            }),
            nullptr);
}

TEST(WalkTest, CompositeAndGenericInstanceScopes) {
  // An inline struct is bound for the composite's own visits, also when the
  // pre-order visit declines the descent.
  auto composite = std::make_shared<LiteralComposite>();
  composite->Type = Struct("@@Inline");
  composite->Values.push_back(Ident("v"));
  auto scope = NewScope();
  // The scope is reused for both rounds, so a binding or level left over from the declined descent
  // would show up in the checks at the end of the first round.
  for (bool descend : {false, true}) {
    std::vector<std::string> sees;
    ASSERT_EQ(Walk(composite, &scope, false, [&](Scope* s, const NodePtr& n) -> std::pair<bool, ErrorPtr> {
                // Only the nodes that can see the struct are recorded. The composite's own label
                // must be among them, which means the binding is made before the visitor is called
                // for it.
                if (s->Get("@@Inline") != nullptr) sees.push_back(Label(n));
                return {descend, nullptr};
              }),
              nullptr);
    EXPECT_EQ(sees, descend ? (std::vector<std::string>{"LiteralComposite", "TypeStruct", "v"})
                            : (std::vector<std::string>{"LiteralComposite"}));
    EXPECT_EQ(scope.CurrentScopeLevel(), 1);
    EXPECT_EQ(scope.Get("@@Inline"), nullptr);
  }
  // A generic instance binds the type parameters while its generic type is
  // visited; its type arguments are visited in the enclosing scope.
  auto generic = Struct("G");
  auto parameter = std::make_shared<TypeGenericParameter>();
  parameter->Name = "T";
  generic->TypeParameters.push_back(parameter);
  // G is bound in the enclosing scope so that Ref("G") can be resolved to the struct that declares
  // the parameter T.
  scope.Add("G", generic);
  auto instance = std::make_shared<TypeGenericInstance>();
  instance->Type = Ref("G");
  instance->TypeArguments.push_back(Int32());
  std::map<std::string, bool> sees;
  ASSERT_EQ(Walk(instance, &scope, true, [&](Scope* s, const NodePtr& n) -> std::pair<bool, ErrorPtr> {
              sees[Label(n)] = s->Get("T") != nullptr;
              return {true, nullptr};
            }),
            nullptr);
  // The reference to G is the only one of the three nodes that sees T. The argument Int32 and the
  // instance itself are visited outside the level that binds the parameters, so an argument cannot
  // pick up a T of the generic it is passed to.
  EXPECT_TRUE(sees["TypeReference"]);
  EXPECT_FALSE(sees["TypePrimitive"]);
  EXPECT_FALSE(sees["TypeGenericInstance"]);
  EXPECT_EQ(scope.CurrentScopeLevel(), 1);
}

TEST(WalkTest, TheFirstErrorEndsTheWalkUnchanged) {
  auto tree = Block({Ident("a"), Ident("b"), Ident("c")});
  auto scope = NewScope();
  ErrorPtr fail = base::NewError("stop");
  std::vector<std::string> seen;
  ErrorPtr err = Walk(tree, &scope, false, [&](Scope*, const NodePtr& n) -> std::pair<bool, ErrorPtr> {
    seen.push_back(Label(n));
    // The flag is true for b as well, so it is the error alone that ends the walk before c.
    return {true, Label(n) == "b" ? fail : nullptr};
  });
  // Pointer equality: the visitor's error is handed back as the same object, without a wrapper, so
  // callers can compare it by identity.
  EXPECT_EQ(err, fail);
  EXPECT_EQ(seen, (std::vector<std::string>{"StatementBlock", "a", "b"}));
  EXPECT_EQ(scope.CurrentScopeLevel(), 2);  // the block's level stays open
}

// A leaf that counts its checks; it poses as an Unsupported node, so walks
// treat it by that kind's rules.
class Counting final : public Expression {
 public:
  [[nodiscard]] NodeKind KindId() const override { return NodeKind::Unsupported; }
  // No fields are described, so the node offers no children to walk.
  void DescribeFields(FieldList&) override {}
  [[nodiscard]] std::string String() const override { return "counting"; }
  ErrorPtr Verify(Scope&) override {
    // The count goes up before failure is returned, so a failing check is counted too.
    ++verified;
    return failure;
  }
  ErrorPtr InferType(Scope&, const InferZeroSizeTypeFunction&) override {
    ++inferred;
    return nullptr;
  }
  int verified = 0;
  int inferred = 0;
  // Null means that Verify succeeds. A test sets it between passes to make the same node fail.
  ErrorPtr failure;
};

TEST(WalkTest, PassesCheckEachNodeObjectOnce) {
  auto shared = std::make_shared<Counting>();
  // One object sits at three places, once in the outer block and twice in the inner one.
  auto tree = Block({shared, Block({shared, shared})});
  auto scope = NewScope();
  int visits = 0;
  ASSERT_EQ(Walk(tree, nullptr, false, [&](Scope*, const NodePtr& n) -> std::pair<bool, ErrorPtr> {
              // Compares node identity and adds 1 for each match. A plain Walk does not remember
              // nodes, so the total is 3, one for each place.
              visits += n == shared;
              return {true, nullptr};
            }),
            nullptr);
  EXPECT_EQ(visits, 3);
  ErrorPtr err = WalkVerify(scope, tree);
  ASSERT_EQ(err, nullptr) << base::ErrorText(err);
  // Unlike the plain walk above, the pass reaches the object three times but checks it once.
  EXPECT_EQ(shared->verified, 1);
  ASSERT_EQ(WalkInferTypes(scope, tree, nullptr), nullptr);
  EXPECT_EQ(shared->inferred, 1);
  EXPECT_EQ(scope.CurrentScopeLevel(), 1);
  // The first Verify error is the pass's result, unchanged.
  shared->failure = base::NewError("bad");
  // The node was already verified by the earlier call, yet its new failure is reported. The record
  // of checked nodes therefore belongs to one pass and is not kept between calls.
  EXPECT_EQ(WalkVerify(scope, tree), shared->failure);
}

bool RaisesInternalASTNode(const std::function<void()>& fn) { return RaisesWith(fn, errors::ErrInternalASTNode); }

TEST(WalkTest, EngineKindsFollowTheirWalkRule) {
  // A Callback is visited itself, once per place, whatever the visitor's
  // flag; an SMTComment is not visited at all.
  auto callback = std::make_shared<Callback>();
  auto comment = std::make_shared<SMTComment>();
  auto tree = Block({callback, comment, Block({callback})});
  using V = std::vector<std::string>;
  // The visitor answers false for each Callback, and the siblings after the first one are still
  // reached.
  EXPECT_EQ(Visits(tree, nullptr, false, "Callback"), (V{"StatementBlock", "Callback", "StatementBlock", "Callback"}));
  // Post-order puts the inner block after its own Callback and the outer block last. The comment
  // node leaves no trace in either order.
  EXPECT_EQ(Visits(tree, nullptr, true), (V{"Callback", "Callback", "StatementBlock", "StatementBlock"}));
  EXPECT_EQ(Visits(comment, nullptr, false), V{});
  // The visitor's error on a Callback ends the walk.
  ErrorPtr fail = base::NewError("stop");
  EXPECT_EQ(Walk(tree, nullptr, false,
                 [&](Scope*, const NodePtr& n) -> std::pair<bool, ErrorPtr> {
                   return {true, n == callback ? fail : nullptr};
                 }),
            fail);
  // An ArrayStore or a VariableReference raises wherever a walk meets it.
  auto store = std::make_shared<ArrayStore>();
  store->Array = Ident("a");
  auto reference = std::make_shared<VariableReference>();
  for (const NodePtr& n : std::vector<NodePtr>{store, reference}) {
    // Block takes statements while the list holds plain nodes, hence the cast. Here the node is
    // met as a later child in post-order, and the next line meets it as the root in pre-order.
    EXPECT_TRUE(RaisesInternalASTNode([&] { (void)Visits(Block({Ident("x"), std::dynamic_pointer_cast<Statement>(n)}), nullptr, true); }));
    EXPECT_TRUE(RaisesInternalASTNode([&] { (void)Visits(n, nullptr, false); }));
  }
  // Swap refuses every engine kind, also the ones a walk accepts.
  for (const NodePtr& n : std::vector<NodePtr>{store, callback, comment, reference}) {
    // The callback replaces nothing, so the raise comes from the node's kind and not from a
    // misfitting replacement.
    EXPECT_TRUE(RaisesInternalASTNode([&] {
      (void)Swap(Block({std::dynamic_pointer_cast<Statement>(n)}), nullptr,
                 [](Scope*, const NodePtr&) -> base::Result<NodePtr> { return NodePtr(); });
    })) << n->String();
  }
}

// --- Swap ----------------------------------------------------------------------------

std::vector<std::string> Offers(const NodePtr& root) {
  std::vector<std::string> out;
  auto r = Swap(root, nullptr, [&](Scope*, const NodePtr& n) -> base::Result<NodePtr> {
    out.push_back(Label(n));
    // A null node with no error tells Swap to keep the offered child.
    return NodePtr();
  });
  EXPECT_EQ(r.err, nullptr);
  // With nothing replaced, Swap returns the root object itself and not an equal copy.
  EXPECT_EQ(r.value, root);
  return out;
}

TEST(SwapTest, OffersEveryChildBottomUpButNeverTheRoot) {
  using V = std::vector<std::string>;
  // Children come before their parents: the literal's type, the literal, then the sum. The block
  // is the root and is missing from the list.
  EXPECT_EQ(Offers(Block({Sum(Lit("1"), Ident("a")), Ident("b")})),
            (V{"TypePrimitive", "lit1", "a", "ExpressionBinary", "b"}));
  EXPECT_EQ(Offers(Ident("leaf")), V{});
  auto d = Declare("x", nullptr, Ident("v"));
  // The declaration now has the types {null, Int32} and the values {v, w}. The null slot is not
  // offered, and the types come before the values.
  d->Type.push_back(Int32());
  d->Name.push_back("y");
  d->Value.push_back(Ident("w"));
  EXPECT_EQ(Offers(d), (V{"TypePrimitive", "v", "w"}));
}

TEST(SwapTest, WritesFittingReplacementsAndRejectsMisfits) {
  // X is replaced (and the replacement is not offered again); Y by a type misfits.
  auto b = Sum(Ident("a"), Ident("b"));
  auto map = std::make_shared<TypeMap>();
  std::vector<std::string> offered;
  auto replaceA = [&](Scope*, const NodePtr& n) -> base::Result<NodePtr> {
    offered.push_back(Label(n));
    // The replacement brings in p, q and a new sum. None of them appears in offered, so a callback
    // may return a tree containing the node it matches without looping.
    if (Label(n) == "a") return NodePtr(Sum(Ident("p"), Ident("q")));
    return NodePtr();
  };
  auto swapped = Swap(b, nullptr, replaceA);
  ASSERT_EQ(swapped.err, nullptr);
  // A change below the root gives a new root, so callers must go on with the returned node and not
  // with the one they passed in.
  ASSERT_NE(swapped.value, b);
  EXPECT_EQ(swapped.value->String(), "+(+(p, q), b)");
  EXPECT_EQ(offered, (std::vector<std::string>{"a", "b"}));

  offered.clear();
  ErrorPtr err = Swap(b, nullptr, [&](Scope* s, const NodePtr& n) -> base::Result<NodePtr> {
    if (Label(n) == "b") {
      // Recorded here because this branch returns before replaceA, which does the recording for
      // the other nodes.
      offered.push_back(Label(n));
      // A map type is not an expression, so it cannot be stored in the operand slot that held b.
      return NodePtr(map);
    }
    return replaceA(s, n);
  }).err;
  ASSERT_NE(err, nullptr);
  EXPECT_TRUE(errors::ContainsError(err, errors::ErrUnsupportedASTNode));
  auto internal = base::As<errors::InternalError>(err);
  ASSERT_NE(internal, nullptr);
  // The error carries the rejected replacement, not the node it was meant for. The cast makes both
  // sides pointers to the same base, so that identity is compared.
  EXPECT_EQ(internal->Data().get(), static_cast<const base::Printable*>(map.get()));
  EXPECT_EQ(offered, (std::vector<std::string>{"a", "b"}));
  // The tree handed in is never changed.
  EXPECT_EQ(b->String(), "+(a, b)");

  // A kind slot takes only its kind.
  auto f = Func("f");
  f->Parameters.push_back(Var("p", Int32()));
  err = Swap(f, nullptr, [&](Scope*, const NodePtr& n) -> base::Result<NodePtr> {
    // An identifier is a valid node elsewhere, but the parameter list holds variables, so it is
    // refused there.
    if (n->KindId() == NodeKind::Variable) return NodePtr(Ident("p"));
    return NodePtr();
  }).err;
  EXPECT_TRUE(errors::ContainsError(err, errors::ErrUnsupportedASTNode));
  EXPECT_EQ(f->Parameters[0]->KindId(), NodeKind::Variable);
}

TEST(SwapTest, CallbackSeesTheScopeOfThePlace) {
  auto tree = Block({Declare("x", Int32(), Ident("v")), Ident("use")});
  auto scope = NewScope();
  std::map<std::string, bool> sees;
  ASSERT_EQ(Swap(tree, &scope,
                 [&](Scope* s, const NodePtr& n) -> base::Result<NodePtr> {
                   sees[Label(n)] = s->Get("x") != nullptr;
                   return NodePtr();
                 })
                .err,
            nullptr);
  EXPECT_FALSE(sees["v"]);
  // This differs from Walk, where a declaration's own visit does not see its name. Swap offers the
  // declaration once x is bound, while the initial value v is still offered before that.
  EXPECT_TRUE(sees["StatementDeclaration"]);
  EXPECT_TRUE(sees["use"]);
  EXPECT_EQ(scope.CurrentScopeLevel(), 1);
}

// --- Folding over trees ----------------------------------------------------------------

TEST(OptimizeTest, NothingFoldableChangesNothing) {
  auto scope = NewScope();
  auto tree = Block({Ident("a")});
  OptimizeResult r = Optimize(scope, tree);
  // A null node without an error means "unchanged", so callers keep their own tree instead of
  // treating the result as a failure.
  EXPECT_EQ(r.node, nullptr);
  EXPECT_TRUE(r.problems.empty());
  EXPECT_EQ(r.err, nullptr);
  // A null input is accepted and gives the same empty result as a node that cannot be folded.
  for (const NodePtr& n : {NodePtr(), NodePtr(Ident("i"))}) {
    OptimizeResult one = OptimizeNode(scope, n);
    EXPECT_EQ(one.node, nullptr);
    EXPECT_TRUE(one.problems.empty());
    EXPECT_EQ(one.err, nullptr);
  }
}

TEST(OptimizeTest, FoldsBottomUpAndReturnsTheRoot) {
  auto scope = NewScope();
  // A non-foldable root over a constant sum: the same root, the sum folded.
  auto ret = std::make_shared<StatementReturn>();
  ret->Returns.push_back(Sum(Sum(Lit("1"), Lit("2")), Lit("3")));
  OptimizeResult r = Optimize(scope, ret);
  ASSERT_EQ(r.err, nullptr);
  ASSERT_NE(r.node, nullptr);
  EXPECT_EQ(r.node->KindId(), NodeKind::StatementReturn);
  // The inner sum folds first, 1 + 2 = 3, and its result lets the outer one fold, 3 + 3 = 6. The
  // return statement stays and holds the literal.
  EXPECT_EQ(r.node->String(), "return([6])");
  EXPECT_EQ(ret->Returns[0]->String(), "+(+(1, 2), 3)");
  // A foldable root: its folded literal.
  r = Optimize(scope, Sum(Sum(Lit("1"), Lit("2")), Lit("4")));
  ASSERT_EQ(r.err, nullptr);
  ASSERT_NE(r.node, nullptr);
  // 1 + 2 = 3 and 3 + 4 = 7. The root itself is replaced here, which Swap alone would not do,
  // since it never offers the root.
  EXPECT_EQ(r.node->String(), "7");
  // Operands that are not constant: nothing changes.
  EXPECT_EQ(Optimize(scope, Sum(Ident("a"), Lit("1"))).node, nullptr);
}


// --- Shared subtrees and deep trees -----------------------------------------------------

std::shared_ptr<StatementReturn> ReturnOf(ExpressionPtr e) {
  auto r = std::make_shared<StatementReturn>();
  r->Returns.push_back(std::move(e));
  return r;
}

TEST(SwapTest, ASubtreeSharedByTwoParentsChangesOnlyThroughItsCopy) {
  auto scope = NewScope();
  // Holds one part to replace, a, and one constant part, 1 + 2, so the swap and the fold each
  // change a different side.
  auto shared = Sum(Ident("a"), Sum(Lit("1"), Lit("2")));
  auto one = ReturnOf(shared);
  auto other = ReturnOf(shared);
  const std::string before = shared->String();

  // A replacement deep inside: the path up to the root is copied, the rest kept.
  auto swapped = Swap(one, &scope, [](Scope*, const NodePtr& n) -> base::Result<NodePtr> {
    if (Label(n) == "a") return NodePtr(Ident("z"));
    return NodePtr();
  });
  ASSERT_EQ(swapped.err, nullptr);
  EXPECT_EQ(swapped.value->String(), "return([+(z, +(1, 2))])");
  auto copy = std::dynamic_pointer_cast<StatementReturn>(swapped.value);
  auto copiedSum = std::dynamic_pointer_cast<ExpressionBinary>(copy->Returns[0]);
  EXPECT_NE(copiedSum, shared);
  EXPECT_EQ(copiedSum->Y, shared->Y);  // the unchanged sibling is shared, not copied

  // Folding through one parent.
  OptimizeResult folded = Optimize(scope, one);
  ASSERT_EQ(folded.err, nullptr);
  ASSERT_NE(folded.node, nullptr);
  EXPECT_EQ(folded.node->String(), "return([+(a, 3)])");

  for (const auto& parent : {one, other}) {
    // Checks identity as well as text: both parents must still point to the same sum object, not
    // to an equal copy.
    EXPECT_EQ(parent->Returns[0], shared);
  }
  EXPECT_EQ(shared->String(), before);
  EXPECT_EQ(scope.CurrentScopeLevel(), 1);
}

TEST(OptimizeTest, LeavesTheSharedConstantsAsTheyWere) {
  auto scope = NewScope();
  auto untypedOne = NewLiteralInteger(Prim("int", 0), "1");
  auto snapshot = [&] {
    std::vector<std::string> out;
    for (const auto& t : {TypeBoolean, TypeInteger32, TypeInteger64, TypeString64WithUTF8, TypeString32WithUCS2}) {
      // The size is written next to the text so that a change to the size alone also shows up in
      // the comparison.
      out.push_back(t->String() + "/" + std::to_string(t->Size));
    }
    for (const auto& l : {defaultConstantTrue, defaultConstantFalse, untypedOne}) {
      out.push_back(l->String() + ":" + l->Type->String() + "/" + std::to_string(l->Type->Size));
    }
    return out;
  };
  auto before = snapshot();
  auto negation = std::make_shared<ExpressionUnary>();
  // The block has one case per kind of shared constant: !true folds to false, 1 < 2 to true, nil
  // stays, and 2 + 1 folds to 3 with the untyped literal as an operand.
  negation->Operator = UnOp("!");
  negation->X = InSlot(defaultConstantTrue);
  auto comparison = std::make_shared<ExpressionBinary>();
  comparison->Operator = BinOp("<");
  comparison->X = Lit("1", TypeInteger64);
  comparison->Y = Lit("2", TypeInteger64);
  auto sum = std::make_shared<ExpressionBinary>();
  sum->Operator = BinOp("+");
  sum->X = Lit("2", TypeInteger64);
  sum->Y = InSlot(untypedOne);
  auto tree = Block({negation, comparison, InSlot(defaultNil), sum});
  // Type inference casts the shared untyped literal (through a copy), folding
  // replaces the constant expressions, and redundant-type removal strips the
  // folded sum's type.
  ASSERT_EQ(WalkInferTypes(scope, tree, InferZeroSizeType), nullptr);
  OptimizeResult r = Optimize(scope, tree);
  ASSERT_EQ(r.err, nullptr);
  ASSERT_NE(r.node, nullptr);
  EXPECT_EQ(r.node->String(),
            Block({InSlot(defaultConstantFalse), InSlot(defaultConstantTrue), InSlot(defaultNil), Lit("3", TypeInteger64)})
                ->String());
  auto folded = std::dynamic_pointer_cast<StatementBlock>(r.node);
  for (auto& statement : folded->List) {
    ExpressionPtr value = std::dynamic_pointer_cast<Expression>(statement);
    // Each result is paired with the type it is expected to have: the sum keeps TypeInteger64, the
    // two truth constants are recognized by identity and get TypeBoolean, and nil gets a pointer
    // type.
    TypePtr t = TypeInteger64;
    if (value == defaultConstantTrue || value == defaultConstantFalse) t = TypeBoolean;
    if (value->KindId() == NodeKind::Nil) t = Pointer(TypeInteger64);
    ASSERT_EQ(RemoveRedundantTypeInSlot(scope, value, t), nullptr);
  }
  // Compares the shared objects after inference, folding and type removal. They are used by other
  // trees too, so a change made in place would leak beyond this one.
  EXPECT_EQ(snapshot(), before);
}

// A tree of depth levels: negations over a literal and the literal's type.
ExpressionPtr Negations(int depth) {
  // The literal and its type are already two levels, so the loop starts at 2 and adds one level
  // per negation. Depth 4 gives two negations; a depth below 2 still gives two levels.
  ExpressionPtr e = Lit("1");
  for (int i = 2; i < depth; ++i) {
    auto u = std::make_shared<ExpressionUnary>();
    u->Operator = UnOp("-");
    u->X = std::move(e);
    e = std::move(u);
  }
  return e;
}

TEST(OptimizeTest, DeepTreesFoldWithinTheLimitAndFailBeyondIt) {
  auto check = [] {
    auto scope = NewScope();
    // kMaxNodeDepth levels fold into one literal.
    OptimizeResult r = Optimize(scope, Negations(kMaxNodeDepth));
    // On failure ASSERT leaves only this lambda, so the run on the worker thread still takes place
    // after a failure on the main thread.
    ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
    ASSERT_NE(r.node, nullptr);
    // There are kMaxNodeDepth - 2 negations. An even limit means an even number of sign changes
    // and gives "1", an odd limit gives "-1".
    EXPECT_EQ(r.node->String(), kMaxNodeDepth % 2 == 0 ? "1" : "-1");

    // One level more must come back as an error with no node, instead of a partly folded tree.
    OptimizeResult deeper = Optimize(scope, Negations(kMaxNodeDepth + 1));
    EXPECT_TRUE(errors::ContainsError(deeper.err, errors::ErrMaxNodeDepthExceeded)) << base::ErrorText(deeper.err);
    EXPECT_EQ(deeper.node, nullptr);
    auto swapped = Swap(Negations(kMaxNodeDepth + 1), nullptr,
                        [](Scope*, const NodePtr&) -> base::Result<NodePtr> { return NodePtr(); });
    EXPECT_TRUE(errors::ContainsError(swapped.err, errors::ErrMaxNodeDepthExceeded));
  };
  check();
  std::thread worker(check);  // a thread's default stack
  // The thread must be joined before it is destroyed, since destroying a joinable std::thread ends
  // the program.
  worker.join();
}

}  // namespace
}  // namespace quillmark::model::ast
