// The memory limit of a run, with a fake reading of the resident size.
#include "cmd/quillmark-local/cmd/memory_watch.h"

#include <gtest/gtest.h>

#include <atomic>

#include "base/shutdown.h"

namespace quillmark::cmd::quillmark_local::cmd {
namespace {

using namespace std::chrono_literals;

TEST(MemoryWatchTest, StopsTheRunOnceTheResidentSizeExceedsTheLimit) {
  // The stop request belongs to the whole process, so one left by another test would end this one
  // early.
  base::ResetShutdownForTesting();
  // Atomic because the watch's thread reads it while the test changes it.
  std::atomic<uint64_t> used{100ULL << 20};
  {
    MemoryWatch watch(
        200, "--memory-limit", [&] { return std::optional<uint64_t>(used.load()); }, 1ms);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(watch.Err(), nullptr);  // below the limit
    EXPECT_FALSE(base::ShutdownRequested());
    used = 300ULL << 20;
    // Waits up to 2000 rounds of at least 1 ms and leaves at the first sign of the stop, so a slow
    // machine does not fail the test.
    for (int i = 0; i < 2000 && !base::ShutdownRequested(); ++i) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(base::ShutdownRequested());
    ASSERT_NE(watch.Err(), nullptr);
    EXPECT_EQ(watch.Err()->Message(),
              "the analysis was stopped: it used 300 MiB of memory, more than the limit of 200 MiB given by "
              "--memory-limit (0 means no limit)");
  }
  base::ResetShutdownForTesting();

  // No limit: nothing is read, nothing stops.
  std::atomic<int> reads{0};
  {
    MemoryWatch none(
        0, "--memory-limit",
        [&] {
          ++reads;
          // The largest value would exceed any limit, so a watch that wrongly started would show
          // itself.
          return std::optional<uint64_t>(~0ULL);
        },
        1ms);
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(none.Err(), nullptr);
  }
  // Read after the watch is destroyed, when no thread could still add to the count.
  EXPECT_EQ(reads.load(), 0);
  EXPECT_FALSE(base::ShutdownRequested());
}

TEST(MemoryWatchTest, ReadsThisProcess) {
  std::optional<uint64_t> resident = ResidentBytes();
  ASSERT_TRUE(resident.has_value());
  EXPECT_GT(*resident, 1ULL << 20);
}

}  // namespace
}  // namespace quillmark::cmd::quillmark_local::cmd
