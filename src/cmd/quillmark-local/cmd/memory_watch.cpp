// The memory limit of a run.
#include "cmd/quillmark-local/cmd/memory_watch.h"

#include <unistd.h>

#include <fstream>

#include "base/format.h"
#include "base/shutdown.h"
#include "log/log.h"

namespace quillmark::cmd::quillmark_local::cmd {

// The first two numbers of statm are the total and the resident size in pages, so 25600 resident
// pages of 4096 bytes give 100 MiB.
std::optional<uint64_t> ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  uint64_t size = 0;
  uint64_t resident = 0;
  if (!(statm >> size >> resident)) return std::nullopt;
  const long page = ::sysconf(_SC_PAGESIZE);
  return resident * static_cast<uint64_t>(page > 0 ? page : 4096);
}

MemoryWatch::MemoryWatch(uint64_t limitMiB, std::string option, Reader reader, std::chrono::milliseconds period)
    : limitMiB_(limitMiB), option_(std::move(option)) {
  if (limitMiB_ == 0) return;
  thread_ = std::thread([this, reader = std::move(reader), period] { run(reader, period); });
}

// Setting the flag under the mutex keeps the wake-up from falling between the thread's check and
// its wait. With a limit of 0 no thread was started, so there is nothing to join.
MemoryWatch::~MemoryWatch() {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void MemoryWatch::run(Reader reader, std::chrono::milliseconds period) {
  // A limit too large to express in bytes becomes the largest number instead of wrapping to a
  // small one.
  const uint64_t limit = limitMiB_ > UINT64_MAX / (1024 * 1024) ? UINT64_MAX : limitMiB_ * 1024 * 1024;
  std::unique_lock lock(mutex_);
  while (!done_) {
    // The reader runs unlocked, so a slow reading holds up neither Err nor the destructor.
    lock.unlock();
    std::optional<uint64_t> used = reader();
    lock.lock();
    if (used.has_value() && *used > limit) {
      // Stored before the stop is requested, so whoever sees the stop also finds its cause in Err.
      exceededBytes_ = *used;
      lock.unlock();
      log::Errorf("Stopping the analysis: it uses %d MiB of memory, more than the limit of %d MiB", *used >> 20,
                  limitMiB_);
      base::RequestShutdown();
      return;
    }
    wake_.wait_for(lock, period, [&] { return done_; });
  }
}

base::ErrorPtr MemoryWatch::Err() const {
  std::lock_guard lock(mutex_);
  if (!exceededBytes_.has_value()) return nullptr;
  return base::NewError(base::Format(
      "the analysis was stopped: it used %d MiB of memory, more than the limit of %d MiB given by %s (0 means no "
      "limit)",
      *exceededBytes_ >> 20, limitMiB_, option_));
}

}  // namespace quillmark::cmd::quillmark_local::cmd
