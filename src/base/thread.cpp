/*
 * Runs a function on a POSIX thread whose stack size is set through its attributes. The started_
 * flag marks the one Thread that must still join, and a move hands it on. RunWithStack adds
 * waiting and passes exceptions back to the caller.
 */
#include "base/thread.h"

#include <cerrno>
#include <exception>
#include <memory>
#include <system_error>
#include <utility>

namespace quillmark::base {

namespace {

void* trampoline(void* arg) noexcept {
  std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(arg));
  (*fn)();  // an exception ends the program, as on a std::thread
  return nullptr;
}

}  // namespace

Thread::Thread(std::function<void()> fn, size_t stackSize) {
  pthread_attr_t attr;
  if (int err = pthread_attr_init(&attr); err != 0) throw std::system_error(err, std::generic_category(), "thread");
  int err = pthread_attr_setstacksize(&attr, stackSize);
  // The function lives on the heap because the constructor may return before the thread calls it.
  auto arg = std::make_unique<std::function<void()>>(std::move(fn));
  // A refused stack size skips the start, so both failures share the cleanup below and arg is
  // still freed.
  if (err == 0) err = pthread_create(&id_, &attr, trampoline, arg.get());
  pthread_attr_destroy(&attr);
  if (err != 0) throw std::system_error(err, std::generic_category(), "thread");
  arg.release();  // the thread owns it now
  started_ = true;
}

Thread::Thread(Thread&& other) noexcept : id_(other.id_), started_(std::exchange(other.started_, false)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
  if (started_) std::terminate();
  id_ = other.id_;
  started_ = std::exchange(other.started_, false);
  return *this;
}

Thread::~Thread() {
  if (started_) std::terminate();
}

void Thread::join() {
  if (!started_) throw std::system_error(std::make_error_code(std::errc::invalid_argument), "thread");
  if (int err = pthread_join(id_, nullptr); err != 0) throw std::system_error(err, std::generic_category(), "thread");
  started_ = false;
}

void RunWithStack(const std::function<void()>& fn, size_t stackSize) {
  std::exception_ptr failure;
  Thread thread(
      [&] {
        try {
          fn();
        } catch (...) {
          // An exception leaving the trampoline would end the program. The join makes this write
          // visible to the caller.
          failure = std::current_exception();
        }
      },
      stackSize);
  thread.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace quillmark::base
