/*
 * Checks a channel's blocking, order and closing with real threads. Where a thread has to block,
 * the test starts it, sleeps 20 ms so that it can reach its wait, then receives or closes, and
 * joins before the last checks. Results shared with a running thread are atomic, or read only
 * after its join.
 */
#include "base/channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace quillmark::base {
namespace {

using namespace std::chrono_literals;

TEST(Channel, UnbufferedSendWaitsForItsReceiver) {
  Channel<std::string> ch;
  std::atomic<bool> sent{false};
  std::thread sender([&] {
    ch.Send("hello");
    sent = true;
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(sent);  // nobody has received yet
  EXPECT_EQ(ch.Receive(), "hello");
  sender.join();
  // The flag is set after Send returns, so it is certain to be true only once the thread is
  // joined.
  EXPECT_TRUE(sent);
}

TEST(Channel, BufferedHoldsUpToItsCapacityInOrder) {
  Channel<int> ch(2);
  ch.Send(1);
  ch.Send(2);  // neither blocks
  std::atomic<bool> third{false};
  std::thread sender([&] {
    ch.Send(3);
    third = true;
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(third);  // the buffer is full
  EXPECT_EQ(ch.Receive(), 1);
  // Receiving 1 made room, so the join returns with 3 queued behind 2.
  sender.join();
  EXPECT_EQ(ch.Receive(), 2);
  EXPECT_EQ(ch.Receive(), 3);
}

TEST(Channel, CloseDrainsThenEndsAndRefusesSends) {
  Channel<int> ch(3);
  ch.Send(7);
  ch.Close();
  EXPECT_EQ(ch.Receive(), 7);
  EXPECT_EQ(ch.Receive(), std::nullopt);
  EXPECT_EQ(ch.Receive(), std::nullopt);
  EXPECT_THROW(ch.Send(8), InternalFailure);
  EXPECT_THROW(ch.Close(), InternalFailure);
}

TEST(Channel, CloseWakesBlockedReceiversAndSenders) {
  Channel<int> ch;
  // Starts with a value, so that nullopt at the end shows Receive has returned and assigned it.
  std::optional<int> got = 1;
  std::thread receiver([&] { got = ch.Receive(); });
  std::atomic<bool> raised{false};
  Channel<int> full(1);
  full.Send(1);
  std::thread sender([&] {
    try {
      full.Send(2);
    } catch (const InternalFailure&) {
      raised = true;
    }
  });
  std::this_thread::sleep_for(20ms);
  ch.Close();
  full.Close();
  receiver.join();
  sender.join();
  EXPECT_EQ(got, std::nullopt);
  EXPECT_TRUE(raised);
  EXPECT_EQ(full.Receive(), 1);  // what was buffered before the close stays
  EXPECT_EQ(full.Receive(), std::nullopt);
}

TEST(Channel, UnreceivedUnbufferedValueIsWithdrawnOnClose) {
  Channel<int> ch;
  std::atomic<bool> raised{false};
  std::thread sender([&] {
    try {
      ch.Send(5);
    } catch (const InternalFailure& f) {
      raised = f.error()->Message() == "send on closed channel";
    }
  });
  // Gives Send time to queue 5 and wait; a Close that came first would raise the same message.
  std::this_thread::sleep_for(20ms);
  ch.Close();
  sender.join();
  EXPECT_TRUE(raised);
  EXPECT_EQ(ch.Receive(), std::nullopt);
}

TEST(Channel, ManyProducersAndConsumersLoseNothing) {
  for (size_t capacity : {size_t{0}, size_t{4}}) {
    Channel<int> ch(capacity);
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 200;
    std::atomic<long> sum{0};
    std::atomic<int> count{0};
    std::vector<std::thread> consumers;
    for (int i = 0; i < 3; ++i) {
      consumers.emplace_back([&] {
        // Tests whether a value is present, not whether it is nonzero; the loop ends once the
        // channel is closed and drained.
        while (auto v = ch.Receive()) {
          sum += *v;
          ++count;
        }
      });
    }
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
      producers.emplace_back([&] {
        for (int i = 1; i <= kPerProducer; ++i) ch.Send(i);
      });
    }
    for (auto& t : producers) t.join();
    // Must follow the producers' joins, since a Send after it would raise, and precede the
    // consumers', who otherwise wait forever.
    ch.Close();
    for (auto& t : consumers) t.join();
    EXPECT_EQ(count, kProducers * kPerProducer);
    // With 4 producers each sending 1 to 200, that is 4 * 200 * 201 / 2 = 80,400.
    EXPECT_EQ(sum, long{kProducers} * kPerProducer * (kPerProducer + 1) / 2);
  }
}

}  // namespace
}  // namespace quillmark::base
