#include "base/thread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <system_error>

namespace quillmark::base {
namespace {

// Returns depth and uses about depth KiB of stack: the buffer is read after the call, so the
// frames cannot be folded.
int deep(int depth) {
  volatile char buffer[1024];
  buffer[0] = static_cast<char>(depth);
  if (depth == 0) return 0;
  return deep(depth - 1) + (buffer[0] == static_cast<char>(depth) ? 1 : 0);
}

// 24 MiB of stack: more than the default of threads and the usual limit of
// the main thread.
TEST(Thread, TheStackHasTheGivenSize) {
  int sum = -1;
  RunWithStack([&] { sum = deep(24 * 1024); });
  EXPECT_EQ(sum, 24 * 1024);

  int ran = 0;
  Thread t([&] { ran = deep(16 * 1024) == 16 * 1024 ? 1 : 2; }, size_t{64} << 20);
  Thread moved(std::move(t));
  EXPECT_FALSE(t.joinable());
  ASSERT_TRUE(moved.joinable());
  moved.join();
  EXPECT_FALSE(moved.joinable());
  EXPECT_EQ(ran, 1);
  EXPECT_THROW(moved.join(), std::system_error);
}

TEST(Thread, RunWithStackRaisesWhatTheFunctionRaised) {
  EXPECT_THROW(RunWithStack([] { throw std::runtime_error("boom"); }), std::runtime_error);
}

}  // namespace
}  // namespace quillmark::base
