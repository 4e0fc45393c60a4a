// Binary operators, overflow paths and casts on whole Go functions, with the
// real translation and z3. Every expectation is what Go computes on the
// inputs the test found.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>

#include "model/ast/kinds.h"
#include "symbolicexecution/test_explore.h"

namespace quillmark::symbolicexecution {
namespace {

namespace ast = model::ast;
using Test = std::shared_ptr<model::ProjectTest>;

using testing::literalText;

int64_t arg(const Test& t, size_t i) { return std::stoll(literalText(t->Data.Arguments.at(i))); }
bool argBool(const Test& t, size_t i) { return literalText(t->Data.Arguments.at(i)) == "true"; }
int64_t returned(const Test& t) { return std::stoll(literalText(t->Result->Data.ReturnArguments.at(0))); }

// Whether the test's expected outcome carries a problem whose text holds what.
bool hasProblem(const Test& t, const std::string& what) {
  if (t->Result == nullptr) return false;
  for (const auto& p : t->Result->Problems) {
    std::string text = p->Err != nullptr ? p->Err->Message() : p->Text;
    if (text.find(what) != std::string::npos) return true;
  }
  return false;
}
bool hasAnyProblem(const Test& t) { return t->Result != nullptr && !t->Result->Problems.empty(); }

// Explores the function name of binary.go.
#define EXPLORE(var, name)                                           \
  auto var = testing::exploreGo(testing::fixture("binary.go"), name); \
  ASSERT_EQ(var.err, nullptr) << var.err->Message()

TEST(EngineBinary, DivisionYieldsAZeroDivisorTestAndANormalTest) {
  EXPLORE(r, "Div");
  bool zero = false;
  bool normal = false;
  for (const auto& t : r.tests) {
    const int64_t a = arg(t, 0);
    const int64_t b = arg(t, 1);
    if (b == 0) {
      EXPECT_TRUE(hasProblem(t, "divide by zero")) << a << "/" << b;
      zero = true;
    } else if (a == std::numeric_limits<int64_t>::min() && b == -1) {
      // Go wraps the quotient around.
      EXPECT_TRUE(hasProblem(t, "overflow of division"));
    } else {
      ASSERT_FALSE(hasAnyProblem(t)) << a << "/" << b;
      EXPECT_EQ(returned(t), a / b);
      normal = true;
    }
  }
  EXPECT_TRUE(zero);
  EXPECT_TRUE(normal);
}

TEST(EngineBinary, FloatDivisionHasNoIntegerOutcomesLeftOpen) {
  // Go's float division never panics: a zero divisor gives an infinity or
  // NaN, and no outcome of the node stays open for ever.
  EXPLORE(r, "FDiv");
  ASSERT_FALSE(r.tests.empty());
  for (const auto& t : r.tests) EXPECT_FALSE(hasAnyProblem(t));
  EXPECT_EQ(r.coveragePending & (NodeCoverageErrorDivisionByZero | NodeCoverageErrorTypeOverflow), 0U);
}

TEST(EngineBinary, Int32AdditionYieldsAnOverflowTestWhoseInputsOverflow) {
  EXPLORE(r, "Add");
  bool overflow = false;
  bool normal = false;
  for (const auto& t : r.tests) {
    const int64_t sum = arg(t, 0) + arg(t, 1);
    const bool outside = sum > std::numeric_limits<int32_t>::max() || sum < std::numeric_limits<int32_t>::min();
    if (hasProblem(t, "overflow of addition")) {
      EXPECT_TRUE(outside) << arg(t, 0) << " + " << arg(t, 1);
      overflow = true;
    } else {
      ASSERT_FALSE(outside) << arg(t, 0) << " + " << arg(t, 1);
      EXPECT_EQ(returned(t), sum);
      normal = true;
    }
  }
  EXPECT_TRUE(overflow);
  EXPECT_TRUE(normal);
}

TEST(EngineBinary, OverflowImpossibleOnOnePathIsStillFoundOnAnother) {
  // On the path where b is false the sum is 5 + 1; only where b is true can
  // it overflow, whichever path reaches the addition first.
  EXPLORE(r, "Inc");
  bool overflow = false;
  for (const auto& t : r.tests) {
    if (!hasProblem(t, "overflow of addition")) continue;
    EXPECT_TRUE(argBool(t, 1));
    EXPECT_EQ(arg(t, 0), std::numeric_limits<int32_t>::max());
    overflow = true;
  }
  EXPECT_TRUE(overflow);
}

TEST(EngineBinary, WidenedOperandsThatCannotOverflowGetNoOverflowPath) {
  // Two int32 widened to int64 multiply within 63 bits: no overflow path is
  // queued, which the solver would have to refute on a 64-bit multiplier.
  EXPLORE(wide, "WideProduct");
  ASSERT_FALSE(wide.tests.empty());
  for (const auto& t : wide.tests) {
    ASSERT_FALSE(hasAnyProblem(t)) << arg(t, 0) << " * " << arg(t, 1);
    EXPECT_EQ(returned(t), arg(t, 0) * arg(t, 1));
  }
  ASSERT_NE(wide.symbolMetrics, nullptr);
  EXPECT_EQ(wide.symbolMetrics->UNSATPaths, 0u);

  // An int16 times an int32 can leave the int32 range: its overflow test
  // stays.
  EXPLORE(mixed, "MixedProduct");
  bool overflow = false;
  for (const auto& t : mixed.tests) {
    const int64_t product = arg(t, 0) * arg(t, 1);
    const bool outside = product > std::numeric_limits<int32_t>::max() || product < std::numeric_limits<int32_t>::min();
    if (hasProblem(t, "overflow of multiplication")) {
      EXPECT_TRUE(outside) << arg(t, 0) << " * " << arg(t, 1);
      overflow = true;
    } else {
      EXPECT_FALSE(outside) << arg(t, 0) << " * " << arg(t, 1);
    }
  }
  EXPECT_TRUE(overflow);
}

TEST(EngineBinary, MaskedAndShiftedOperandsThatStayInRangeGetNoOverflowPath) {
  // A masked byte plus a masked byte shifted up, less a top byte, stays
  // inside int32: no overflow path is queued and none is refuted.
  EXPLORE(masked, "MaskedSum");
  ASSERT_FALSE(masked.tests.empty());
  for (const auto& t : masked.tests) {
    ASSERT_FALSE(hasAnyProblem(t)) << arg(t, 0) << ", " << arg(t, 1);
    EXPECT_EQ(returned(t), (arg(t, 0) & 0xff) + ((arg(t, 1) & 0xff) << 8) - (arg(t, 0) >> 24));
  }
  ASSERT_NE(masked.symbolMetrics, nullptr);
  EXPECT_EQ(masked.symbolMetrics->UNSATPaths, 0u);
}

TEST(EngineBinary, Uint8ComparisonsTakeBothBranches) {
  EXPLORE(r, "Cmp");
  std::set<int64_t> seen;
  for (const auto& t : r.tests) {
    const int64_t a = arg(t, 0);
    const int64_t b = arg(t, 1);
    ASSERT_TRUE(a >= 0 && a <= 255 && b >= 0 && b <= 255) << a << " " << b;
    const int64_t want = a < b ? 1 : (a > 200 ? 2 : 3);
    EXPECT_EQ(returned(t), want) << a << " " << b;
    seen.insert(want);
  }
  EXPECT_EQ(seen, (std::set<int64_t>{1, 2, 3}));
}

TEST(EngineBinary, ShortCircuitPathsEachGetATest) {
  struct Case {
    const char* name;
    const char* op;
    std::function<bool(int64_t, int64_t)> go;
  };
  for (const auto& c : {Case{"And", "&&", [](int64_t a, int64_t b) { return a > 0 && b > 0; }},
                        Case{"Or", "||", [](int64_t a, int64_t b) { return a > 0 || b > 0; }}}) {
    SCOPED_TRACE(c.name);
    EXPLORE(r, c.name);
    // The three ways through: decided by a alone, by b true, by b false.
    std::set<std::pair<bool, bool>> ways;
    for (const auto& t : r.tests) {
      const int64_t a = arg(t, 0);
      const int64_t b = arg(t, 1);
      EXPECT_EQ(returned(t), c.go(a, b) ? 1 : 0) << a << " " << b;
      const bool decidedByA = std::string(c.op) == "&&" ? a <= 0 : a > 0;
      ways.insert({decidedByA, decidedByA ? false : b > 0});
    }
    EXPECT_EQ(ways, (std::set<std::pair<bool, bool>>{{true, false}, {false, true}, {false, false}}));
  }
}

TEST(EngineBinary, NarrowingCastDecidesTheBranch) {
  EXPLORE(r, "Narrow");
  std::set<int64_t> seen;
  for (const auto& t : r.tests) {
    const int64_t x = arg(t, 0);
    const int64_t want = static_cast<int8_t>(static_cast<int32_t>(x)) < 0 ? 1 : 0;
    EXPECT_EQ(returned(t), want) << x;
    seen.insert(want);
  }
  EXPECT_EQ(seen, (std::set<int64_t>{0, 1}));
}

}  // namespace
}  // namespace quillmark::symbolicexecution
