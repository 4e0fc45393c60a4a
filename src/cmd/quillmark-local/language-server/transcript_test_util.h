// The client's side of transcript tests: framed requests and notifications,
// a conversation with a server over real pipes, and a log capture.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/shutdown.h"
#include "cmd/quillmark-local/language-server/generation.h"
#include "cmd/quillmark-local/language-server/pipe_test_util.h"
#include "cmd/quillmark-local/language-server/server.h"
#include "executil/process.h"
#include "log/log.h"

namespace quillmark::cmd::quillmark_local::language_server {

// Reaches into a server: handlers put into its method table (to show what
// the dispatch does with handlers that fail, answer twice or send requests),
// a fake in place of the driver, and the stored reviews.
struct ServerTestPeer {
  static void SetHandler(Server& server, const std::string& method, Server::RequestHandler handler) {
    server.requestHandlers_[method] = std::move(handler);
  }
  static void SetGeneration(Server& server, std::shared_ptr<Generation> generation) {
    server.generation_ = std::move(generation);
  }
  static std::shared_ptr<TestReview> Review(Server& server, const std::string& uri) {
    auto it = server.testReviews_.find(uri);
    return it != server.testReviews_.end() ? it->second : nullptr;
  }
};

namespace transcript {

using nlohmann::json;

inline std::string Request(const json& id, std::string_view method, const json& params = nullptr) {
  json m = {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
  if (!params.is_null()) m["params"] = params;
  return Framed(m.dump());
}

// An "initialize" without workspace folders.
inline std::string Initialize(const json& id) { return Request(id, "initialize", json::object()); }

inline std::string Notification(std::string_view method, const json& params = nullptr) {
  json m = {{"jsonrpc", "2.0"}, {"method", method}};
  if (!params.is_null()) m["params"] = params;
  return Framed(m.dump());
}

// The bodies of the framed messages in out, in order.
inline std::vector<json> Messages(const std::string& out) {
  std::vector<json> messages;
  size_t pos = 0;
  while (pos < out.size()) {
    const std::string prefix = "Content-Length: ";
    EXPECT_EQ(out.compare(pos, prefix.size(), prefix), 0) << out.substr(pos);
    size_t end = out.find("\r\n\r\n", pos);
    if (end == std::string::npos) break;
    size_t length = std::stoul(out.substr(pos + prefix.size(), end - pos - prefix.size()));
    messages.push_back(json::parse(out.substr(end + 4, length)));
    pos = end + 4 + length;
  }
  return messages;
}

struct Transcript {
  base::ErrorPtr err;
  std::vector<json> messages;
};

// The id of the request that Converse sends after the input: its answer
// shows that the server has handled everything before it.
inline constexpr std::string_view SyncID = "transcript-sync";

// Runs fn (the server's side) with the read end of the client's input and
// the write end of its output, writes the input from another thread and
// collects the output until the server is done. The input ends right after
// it is written, unless untilAnswered: then the client stays, like an
// editor, until the server has answered a "quillmark/ping" sent after the
// input (a server that stops earlier ends the conversation itself). A save
// whose generation still runs when the input ends is rightly taken for the
// client leaving, so a transcript of saves needs that form; an input that
// ends inside a message needs the other. The ping's answer is not among the
// messages.
template <class Fn>
inline Transcript Converse(const std::string& input, Fn fn, bool untilAnswered = false) {
  base::ResetShutdownForTesting();  // a stop request of an earlier conversation
  Pipe in;
  Pipe out;
  std::thread client([&] {
    // Fails once the server has stopped reading.
    (void)executil::WriteToPipe(in.write,
                                untilAnswered ? input + Request(std::string(SyncID), "quillmark/ping") : input);
    if (!untilAnswered) in.CloseWrite();
  });
  Transcript t;
  std::thread server([&] {
    t.err = fn(in.read, out.write);
    out.CloseWrite();
  });
  std::string output;
  bool closed = false;  // the client has left: its input is closed and its thread joined
  auto closeInput = [&] {
    if (closed) return;
    closed = true;
    client.join();
    in.CloseWrite();
  };
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(out.read, buf, sizeof buf);
    if (n <= 0) break;
    output.append(buf, static_cast<size_t>(n));
    if (untilAnswered && !closed && output.find("\"id\":\"" + std::string(SyncID) + "\"") != std::string::npos)
      closeInput();
  }
  server.join();
  in.CloseRead();  // a client still writing to a server that stopped reading fails and ends
  closeInput();
  for (auto& message : Messages(output)) {
    if (untilAnswered && message.contains("id") && message["id"] == SyncID) continue;
    t.messages.push_back(std::move(message));
  }
  return t;
}

inline Transcript RunServer(const std::string& input) {
  Settings settings;
  settings.version = "1.0.0";
  return Converse(input, [&](int in, int out) { return Run(in, out, settings); });
}

// Captures the log at info level for one test.
class LogCapture {
 public:
  LogCapture() {
    log::SetFormatter(std::make_shared<log::PlainTextFormatter>());
    log::SetOutput([this](std::string_view line) {
      std::lock_guard lock(mutex_);
      text_ += line;
    });
    log::SetLevel(log::Level::Info);
  }
  ~LogCapture() {
    log::SetLevel(log::Level::Warning);
    log::Reset();
  }
  std::string Text() {
    std::lock_guard lock(mutex_);
    return text_;
  }

 private:
  std::mutex mutex_;
  std::string text_;
};

inline json Result(const json& id, const json& result) { return {{"jsonrpc", "2.0"}, {"id", id}, {"result", result}}; }
inline json Failure(const json& id, int code, const std::string& message) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

}  // namespace transcript
}  // namespace quillmark::cmd::quillmark_local::language_server
