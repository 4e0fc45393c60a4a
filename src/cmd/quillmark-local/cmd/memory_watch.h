// The memory limit of a run: a thread that reads the resident size of this
// process a few times a second and stops the analysis once it exceeds the
// limit, through the process-wide stop request (as Ctrl-C does: workers take
// no further function, children are killed, no test file is left half
// written). Resident size, not a limit on the address space: the engine's
// threads reserve large virtual areas they never touch, and a failed
// allocation in one of them would end the whole process instead of the run.
// Child processes (the solver, the front ends) are not counted; each has
// its own time-out.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/error.h"

namespace quillmark::cmd::quillmark_local::cmd {

// The resident size of this process in bytes, or nothing when it cannot be
// read.
[[nodiscard]] std::optional<uint64_t> ResidentBytes();

class MemoryWatch {
 public:
  using Reader = std::function<std::optional<uint64_t>()>;
  // Watches while the object lives; a limit of 0 watches nothing. The
  // option names where the limit came from, for the message.
  MemoryWatch(uint64_t limitMiB, std::string option, Reader reader = ResidentBytes,
              std::chrono::milliseconds period = std::chrono::milliseconds(100));
  ~MemoryWatch();
  MemoryWatch(const MemoryWatch&) = delete;
  MemoryWatch& operator=(const MemoryWatch&) = delete;

  // The error of a run the watch stopped, or null.
  [[nodiscard]] base::ErrorPtr Err() const;

 private:
  void run(Reader reader, std::chrono::milliseconds period);

  uint64_t limitMiB_;
  std::string option_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::optional<uint64_t> exceededBytes_;
  std::thread thread_;
};

}  // namespace quillmark::cmd::quillmark_local::cmd
