// Compare is a total order over any nodes, malformed ones included: a
// property test over random node sets.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "model/ast/kinds.h"
#include "model/ast/test_nodes.h"

namespace quillmark::model::ast {
namespace {

using namespace testing;  // NOLINT

// Random small trees of kinds whose comparisons have rules of their own, with
// absent children, variadic types without (or with odd) content, and kinds of
// equal rank side by side. Kinds whose comparison raises on an absent child
// by design (struct members, mock arguments) get no absent children there.
class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  NodePtr Any(int depth) {
    switch (Pick(depth > 2 ? 4 : 10)) {
      case 0: return Ident(Name());
      case 1: return Pick(4) == 0 ? LiteralWithoutType() : Lit(Pick(2) ? "1" : "2", Pick(2) ? Int32() : Prim("int", 64));
      case 2:
      case 3: return AnyType(depth);
      case 4: {
        auto b = std::make_shared<ExpressionBinary>();
        b->Operator = BinOp(Pick(2) ? "+" : "<");
        b->X = MaybeExpression(depth);
        b->Y = MaybeExpression(depth);
        return b;
      }
      case 5: {
        auto f = Func(Name());
        for (int i = Pick(3); i > 0; --i) f->Parameters.push_back(Pick(4) ? Var(Name(), MaybeType(depth)) : nullptr);
        if (Pick(2)) f->Returns.push_back(Var("r", MaybeType(depth)));
        return f;
      }
      case 6: {
        auto d = std::make_shared<StatementDeclaration>();
        for (int i = Pick(3); i > 0; --i) d->Name.push_back(Name());
        for (int i = Pick(3); i > 0; --i) d->Type.push_back(MaybeType(depth));
        return d;
      }
      case 7: {
        auto s = Struct(Pick(2) ? "S" : "T");
        for (int i = Pick(3); i > 0; --i) {
          if (Pick(2)) {
            s->Declarations.push_back(Var(Name(), MaybeType(depth)));
          } else {
            s->Declarations.push_back(std::dynamic_pointer_cast<Declaration>(Struct("I")));
          }
        }
        return s;
      }
      case 8: {
        auto t = std::make_shared<Try>();
        if (Pick(2)) t->Body = std::make_shared<StatementBlock>();
        for (int i = Pick(3); i > 0; --i) {
          auto c = Pick(3) ? std::make_shared<Catch>() : nullptr;
          if (c && Pick(2)) c->Exception = Var("e", MaybeType(depth));
          t->Catch.push_back(c);
        }
        return t;
      }
      default: {
        auto b = std::make_shared<StatementBlock>();
        for (int i = Pick(3); i > 0; --i) b->List.push_back(Pick(3) ? std::dynamic_pointer_cast<Statement>(MaybeExpression(depth)) : nullptr);
        if (Pick(4) == 0) b->List.SetNil();
        return b;
      }
    }
  }

  TypePtr AnyType(int depth) {
    switch (Pick(depth > 3 ? 3 : 9)) {
      case 0: return Pick(2) ? Int32() : Prim("bool", 1);
      case 1: return Ref(Pick(2) ? "A" : "B");
      case 2: return std::make_shared<TypeVariadicParameter>();  // no element type
      case 3: {
        auto v = std::make_shared<TypeVariadicParameter>();
        v->Type = AnyType(depth + 1);  // an array, or anything else (malformed)
        return v;
      }
      case 4: {
        auto a = std::make_shared<TypeArray>();
        a->Type = MaybeType(depth);
        if (Pick(2)) a->IndexType = Int32();
        a->Size = Pick(2);
        return a;
      }
      case 5: return Pointer(MaybeType(depth));
      case 6: {
        auto g = std::make_shared<TypeGenericInstance>();
        if (Pick(3)) g->Type = Ref("G");
        for (int i = Pick(3); i > 0; --i) g->TypeArguments.push_back(MaybeType(depth));
        return g;
      }
      case 7: {
        auto w = std::make_shared<TypeWildcard>();
        w->AncestorOf = MaybeType(depth);
        w->DescendantOf = MaybeType(depth);
        return w;
      }
      default: {
        auto m = std::make_shared<TypeMap>();
        m->KeyType = MaybeType(depth);
        m->ValueType = MaybeType(depth);
        return m;
      }
    }
  }

 private:
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  std::string Name() { return std::string(1, static_cast<char>('a' + Pick(2))); }
  TypePtr MaybeType(int depth) { return Pick(3) == 0 ? nullptr : AnyType(depth + 1); }
  ExpressionPtr MaybeExpression(int depth) {
    if (Pick(3) == 0) return nullptr;
    auto e = std::dynamic_pointer_cast<Expression>(Any(depth + 1));
    return e != nullptr ? e : Ident(Name());
  }
  NodePtr LiteralWithoutType() {
    auto l = std::make_shared<Literal>();
    l->Value = "1";
    return l;
  }
  std::mt19937 rng_;
};

TEST(CompareProperty, TotalOrderOverRandomNodes) {
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    Generator gen(seed);
    std::vector<NodePtr> nodes{nullptr};
    for (int i = 0; i < 70; ++i) nodes.push_back(i % 2 ? NodePtr(gen.AnyType(0)) : gen.Any(0));
    const size_t n = nodes.size();
    std::vector<std::vector<int>> c(n, std::vector<int>(n));
    for (size_t i = 0; i < n; ++i) {
      for (size_t j = 0; j < n; ++j) c[i][j] = CompareNodes(nodes[i], nodes[j]);
    }
    auto name = [&](size_t i) { return nodes[i] ? nodes[i]->String() : std::string("<absent>"); };
    for (size_t i = 0; i < n; ++i) {
      ASSERT_EQ(c[i][i], 0) << "seed " << seed << ": " << name(i);
      if (nodes[i] != nullptr) {
        ASSERT_EQ(nodes[i]->Compare(ShallowCopy(*nodes[i]).get()), 0) << name(i);
      }
      for (size_t j = 0; j < n; ++j) {
        ASSERT_TRUE(c[i][j] >= -1 && c[i][j] <= 1);
        ASSERT_EQ(c[i][j], -c[j][i]) << "seed " << seed << ": " << name(i) << " vs " << name(j);
      }
    }
    for (size_t i = 0; i < n; ++i) {
      for (size_t j = 0; j < n; ++j) {
        if (c[i][j] > 0) continue;
        for (size_t k = 0; k < n; ++k) {
          if (c[j][k] > 0) continue;
          // i <= j <= k: i <= k, and equal only when all three are.
          ASSERT_LE(c[i][k], 0) << "seed " << seed << ": " << name(i) << " / " << name(j) << " / " << name(k);
          if (c[i][k] == 0) {
            ASSERT_TRUE(c[i][j] == 0 && c[j][k] == 0) << name(i) << " / " << name(j) << " / " << name(k);
          }
        }
      }
    }
  }
}

// The cycle that ranking variadic types by their content used to allow.
TEST(CompareProperty, VariadicTypesOrderConsistentlyWithTheirContent) {
  auto empty = std::make_shared<TypeVariadicParameter>();  // ranked as an array
  auto ofInt = std::make_shared<TypeVariadicParameter>();
  ofInt->Type = Int32();
  auto array = Array(Int32());
  EXPECT_LT(CompareNodes(ofInt, array), 0);  // by rank: primitive < array
  EXPECT_LT(CompareNodes(array, empty), 0);  // equal rank: by kind
  EXPECT_LT(CompareNodes(ofInt, empty), 0);  // so this must follow
  EXPECT_GT(CompareNodes(empty, ofInt), 0);
  // Chains of variadic types rank as their innermost content.
  auto nested = std::make_shared<TypeVariadicParameter>();
  nested->Type = ofInt;
  EXPECT_EQ(nested->NodeOrder(), NodeOrderTypePrimitive);
}

}  // namespace
}  // namespace quillmark::model::ast
