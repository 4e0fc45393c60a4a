#include "base/error.h"

#include <gtest/gtest.h>

#include "base/result.h"

namespace quillmark::base {
namespace {

TEST(Error, IsWalksTheWrapChainByIdentity) {
  auto named = NewError("missing type");
  auto twin = NewError("missing type");
  auto wrapped = WrapError("outer: missing type", named);
  EXPECT_TRUE(Is(wrapped, named));
  EXPECT_FALSE(Is(wrapped, twin));  // same text, different value
  EXPECT_FALSE(Is(nullptr, named));
  EXPECT_FALSE(Is(named, nullptr));
  EXPECT_EQ(ErrorText(nullptr), "<nil>");
}

TEST(Error, RaiseCarriesTheError) {
  auto err = NewError("boom");
  try {
    Raise(err);
  } catch (const InternalFailure& f) {
    EXPECT_EQ(f.error(), err);
    EXPECT_STREQ(f.what(), "boom");
  }
}

TEST(Result, HoldsValueAndError) {
  Result<int> ok = 3;
  EXPECT_TRUE(ok.ok());
  Result<int> bad = NewError("x");
  EXPECT_FALSE(bad.ok());
  Result<int> both(4, NewError("partial"));
  EXPECT_EQ(both.value, 4);
}

}  // namespace
}  // namespace quillmark::base
