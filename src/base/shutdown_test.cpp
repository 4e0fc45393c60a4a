/*
 * Walks the shutdown API through one scenario: register, remove, request twice, register late,
 * then reset and request again. A single atomic counter carries over between the stages, so the
 * expected totals 1, 2 and 3 build on one another and the stages must keep their order.
 */
#include "base/shutdown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace quillmark::base {
namespace {

bool waitFor(const std::atomic<int>& value, int expected) {
  for (int i = 0; i < 500 && value.load() != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return value.load() == expected;
}

TEST(Shutdown, CallbacksRunOnceOnTheWatcherAndLateOnesAtOnce) {
  ResetShutdownForTesting();
  std::atomic<int> calls{0};
  int kept = AddShutdownCallback([&] { calls++; });
  // Adds 100, so running despite its removal would overshoot the expected total of 1.
  int removed = AddShutdownCallback([&] { calls += 100; });
  RemoveShutdownCallback(removed);
  EXPECT_FALSE(ShutdownRequested());

  RequestShutdown();
  RequestShutdown();
  EXPECT_TRUE(ShutdownRequested());
  EXPECT_TRUE(waitFor(calls, 1));

  int late = AddShutdownCallback([&] { calls++; });
  EXPECT_EQ(calls.load(), 2);
  RemoveShutdownCallback(kept);
  RemoveShutdownCallback(late);

  ResetShutdownForTesting();
  EXPECT_FALSE(ShutdownRequested());
  int again = AddShutdownCallback([&] { calls++; });
  RequestShutdown();
  EXPECT_TRUE(waitFor(calls, 3));
  RemoveShutdownCallback(again);
  ResetShutdownForTesting();
}

}  // namespace
}  // namespace quillmark::base
