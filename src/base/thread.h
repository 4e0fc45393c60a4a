// Threads with a stack of a chosen size. std::thread takes the process's
// default, which follows the stack limit of the shell (`ulimit -s`): a small
// limit would let walks over deep program trees overflow the stack although
// they stay within the trees' nesting limit. Every thread that translates or
// explores functions runs on a Thread (or under RunWithStack) instead.
#pragma once

#include <cstddef>
#include <functional>

#include <pthread.h>

namespace quillmark::base {

// The stack of threads that walk program trees: room for the nesting limit
// of trees in the translation and the exploration with a wide margin, also
// in the AddressSanitizer build. Only the pages used are ever committed.
inline constexpr size_t kDeepStackSize = size_t{64} << 20;

// A thread like std::thread (joinable, join, movable; the program ends when a
// joinable Thread is destroyed or its function raises) whose stack has a
// given size.
class Thread {
 public:
  Thread() noexcept = default;
  // Starts fn; raises std::system_error when no thread can be made.
  explicit Thread(std::function<void()> fn, size_t stackSize = kDeepStackSize);
  Thread(Thread&& other) noexcept;
  Thread& operator=(Thread&& other) noexcept;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  ~Thread();

  [[nodiscard]] bool joinable() const noexcept { return started_; }
  // Waits for the function to end; raises std::system_error when the thread
  // is not joinable.
  void join();

 private:
  pthread_t id_{};
  bool started_ = false;
};

// Runs fn on a Thread of the given stack size and waits for it; what fn
// raises is raised again on the caller.
void RunWithStack(const std::function<void()>& fn, size_t stackSize = kDeepStackSize);

}  // namespace quillmark::base
