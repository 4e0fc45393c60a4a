// A small HTTP server on 127.0.0.1 for tests: fixed answers by path, an
// optional delay before answering, each connection on a thread of its own.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillmark::http::client::testing {

struct Answer {
  int Status = 200;
  std::string Body;
  // Waited before the answer is sent.
  std::chrono::milliseconds Delay{0};
};

// Serves from construction to destruction. Set may be called while it runs, since answers are
// looked up anew for each request.
class LoopbackServer {
 public:
  LoopbackServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname reads back below. The socket is
    // already listening before the thread starts, so a client may connect as soon as the
    // constructor returns.
    address.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // The order matters: stop_ ends the waiting loops, and joining the serving thread first ensures
  // that connections_ no longer grows while its threads are joined.
  ~LoopbackServer() {
    stop_ = true;
    thread_.join();
    for (std::thread& t : connections_) t.join();
    ::close(listener_);
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // "http://127.0.0.1:<port>" followed by path.
  std::string URL(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void Set(const std::string& path, Answer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[path] = std::move(answer);
  }
  // The paths asked for, in order.
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  // Polls in steps of 20 ms so that a stop is noticed soon even when nothing arrives. False means
  // that the server is stopping.
  bool waitReadable(int fd) {
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }

  void serve() {
    while (waitReadable(listener_)) {
      int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      // The descriptor is captured by value because the local variable is gone once the loop moves
      // on. The new thread closes it.
      connections_.emplace_back([this, connection] {
        answer(connection);
        ::close(connection);
      });
    }
  }

  void answer(int connection) {
    std::string request;
    char buffer[4096];
    // The blank line ends the headers, and a GET has no body to read after it. The loop also ends
    // on a stop.
    while (request.find("\r\n\r\n") == std::string::npos && waitReadable(connection)) {
      ssize_t n = ::read(connection, buffer, sizeof buffer);
      if (n <= 0) return;
      request.append(buffer, static_cast<size_t>(n));
    }
    // In "GET /ok HTTP/1.1" the first space is at 3, so start is 4; the next is at 7, so three
    // characters are taken: "/ok".
    size_t start = request.find(' ') + 1;
    std::string path = request.substr(start, request.find(' ', start) - start);
    Answer found{404, "not found"};
    {
      // Held only to record the path and copy the answer. The delay runs without it, so a slow
      // answer does not hold up other connections or Set.
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(path);
      if (auto it = answers_.find(path); it != answers_.end()) found = it->second;
    }
    auto until = std::chrono::steady_clock::now() + found.Delay;
    // Sleeps in short steps so that the destructor need not wait out a long delay, such as 20 s.
    while (!stop_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string text = "HTTP/1.1 " + std::to_string(found.Status) +
                       " X\r\nContent-Length: " + std::to_string(found.Body.size()) + "\r\nConnection: close\r\n\r\n" +
                       found.Body;
    for (size_t sent = 0; sent < text.size();) {
      // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a client that has
      // already given up into an error here instead of a SIGPIPE that would end the test program.
      ssize_t n = ::send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  // Atomic because the destructor sets it while the serving and connection threads read it without
  // the mutex.
  std::atomic<bool> stop_{false};
  // Guards answers_ and requests_, which the test's thread and the connection threads share.
  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::vector<std::string> requests_;
  std::thread thread_;
  std::vector<std::thread> connections_;  // only the serving thread adds
};

}  // namespace quillmark::http::client::testing
