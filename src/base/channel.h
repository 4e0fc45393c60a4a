// Go's channels for passing values between threads: unbuffered (every Send
// waits for its Receive) or buffered with a fixed capacity, closed once by a
// sender; receivers drain what was sent before the close.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "base/error.h"

namespace quillmark::base {

template <class T>
class Channel {
 public:
  // capacity 0: unbuffered.
  explicit Channel(size_t capacity = 0) : capacity_(capacity) {}
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  // Hands value over: waits, unbuffered, until a receiver took it, or,
  // buffered, until there is room. Raises "send on closed channel" when the
  // channel is closed before or while it waits; a value not yet received is
  // then withdrawn.
  void Send(T value) {
    std::unique_lock lock(mu_);
    size_t room = capacity_ == 0 ? 1 : capacity_;
    room_.wait(lock, [&] { return closed_ || queue_.size() < room; });
    if (closed_) Raise("send on closed channel");
    queue_.push_back(std::move(value));
    uint64_t ticket = ++sent_;
    data_.notify_one();
    if (capacity_ != 0) return;
    taken_.wait(lock, [&] { return closed_ || received_ >= ticket; });
    if (received_ < ticket) {
      queue_.pop_back();  // the only slot of an unbuffered channel holds our value
      --sent_;
      Raise("send on closed channel");
    }
  }

  // The next value, waiting for one; nullopt once the channel is closed and
  // drained.
  std::optional<T> Receive() {
    std::unique_lock lock(mu_);
    data_.wait(lock, [&] { return closed_ || !queue_.empty(); });
    if (queue_.empty()) return std::nullopt;
    T value = std::move(queue_.front());
    queue_.pop_front();
    ++received_;
    room_.notify_one();
    if (capacity_ == 0) taken_.notify_all();  // only the sender of this value waits there
    return value;
  }

  // Closes the channel and wakes every waiter. Closing twice raises
  // "close of closed channel".
  void Close() {
    std::lock_guard lock(mu_);
    if (closed_) Raise("close of closed channel");
    closed_ = true;
    room_.notify_all();
    data_.notify_all();
    taken_.notify_all();
  }

 private:
  const size_t capacity_;
  std::mutex mu_;
  std::condition_variable room_;   // senders waiting for room
  std::condition_variable data_;   // receivers waiting for a value
  std::condition_variable taken_;  // an unbuffered sender waiting for its receiver
  std::deque<T> queue_;
  uint64_t sent_ = 0;
  uint64_t received_ = 0;
  bool closed_ = false;
};

}  // namespace quillmark::base
