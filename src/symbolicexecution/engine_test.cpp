// Exploration of whole Go functions with the real translation and z3.
#include <gtest/gtest.h>

#include "symbolicexecution/test_explore.h"

namespace quillmark::symbolicexecution {
namespace {

TEST(Engine, AbsoluteValueReachesBothBranches) {
  auto r = testing::exploreGo(testing::fixture("explore.go"), "Abs");
  QUILLMARK_SKIP_IF_ENGINE_INCOMPLETE(r);
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  EXPECT_GE(r.tests.size(), 2U);
}

}  // namespace
}  // namespace quillmark::symbolicexecution

namespace quillmark::symbolicexecution {
namespace {

// A loop over the bytes of a string with a case of several values.
TEST(Engine, CountingBytesOfAStringWithASwitch) {
  auto r = testing::exploreGo(testing::fixture("statements.go"), "CountVowels", 30);
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  for (const auto& p : r.problems) ADD_FAILURE() << p->Message();
  EXPECT_GE(r.tests.size(), 2U);
}

}  // namespace
}  // namespace quillmark::symbolicexecution
