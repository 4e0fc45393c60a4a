// Exploration of whole Go functions with the real translation and z3.
#include <gtest/gtest.h>

#include "symbolicexecution/test_explore.h"

namespace quillmark::symbolicexecution {
namespace {

TEST(Engine, AbsoluteValueReachesBothBranches) {
  auto r = testing::exploreGo("package p\n\nfunc Abs(x int) int {\n\tif x < 0 {\n\t\treturn -x\n\t}\n\treturn x\n}\n",
                              "Abs");
  QUILLMARK_SKIP_IF_ENGINE_INCOMPLETE(r);
  ASSERT_EQ(r.err, nullptr) << r.err->Message();
  EXPECT_GE(r.tests.size(), 2U);
}

}  // namespace
}  // namespace quillmark::symbolicexecution
