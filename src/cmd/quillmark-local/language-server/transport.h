// The language server's framing: messages over a byte stream, each a header
// block ("Content-Length: N", other fields ignored, lines ended by CRLF or
// LF), an empty line, and N bytes of body.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quillmark::cmd::quillmark_local::language_server {

// The largest body read. A longer body is read past and dropped, so a wrong
// or hostile length never makes the reader hold more than this.
inline constexpr size_t kMaxMessageBytes = size_t{256} << 20;
// The longest header line kept; the rest of a longer line is dropped and the
// line counts as malformed.
inline constexpr size_t kMaxHeaderLineBytes = 8192;

// What one read gave.
struct Frame {
  enum class Kind {
    // A body (in `body`).
    Message,
    // The input ended before the first byte of a body: between messages or
    // within a header block. The conversation is over; no failure.
    End,
    // A header block that names no usable body (a malformed line, a missing,
    // non-numeric or non-positive length, a body over kMaxMessageBytes). What
    // could be skipped was skipped; `err` says why (never with the input's
    // bytes). The server ends the conversation on it.
    Skipped,
    // The input cannot be read on: it ended inside a body, or reading failed.
    Failed,
  };
  Kind kind = Kind::End;
  std::string body;
  base::ErrorPtr err;
};

// Reads frames from one descriptor and writes them to another; neither is
// closed here. One thread reads and one thread writes, each its own half.
class Connection {
 public:
  // wakeFd (optional): a descriptor whose becoming readable ends a waiting
  // read as the end of input does, so that a reader thread can be stopped.
  Connection(int inputFd, int outputFd, int wakeFd = -1);

  [[nodiscard]] Frame Read();
  // Writes one message with its header. A failure (the peer went away, a
  // write error) is returned and sticks: every later write fails as well.
  [[nodiscard]] base::ErrorPtr Write(std::string_view body);
  // Whether a write has failed.
  [[nodiscard]] bool Broken() const { return writeErr_ != nullptr; }

 private:
  // The next byte, or -1 at the end of input (readErr_ tells a failure).
  int next();
  bool fill();
  // Reads one header line without its line end; false at the end of input.
  bool readLine(std::string& line, bool& tooLong);
  // Reads (keep) or skips n body bytes; false when the input ends first.
  bool readBody(size_t n, std::string* keep);

  int in_;
  int out_;
  int wake_;
  std::string buffer_;
  size_t pos_ = 0;
  base::ErrorPtr readErr_;
  base::ErrorPtr writeErr_;
};

}  // namespace quillmark::cmd::quillmark_local::language_server
