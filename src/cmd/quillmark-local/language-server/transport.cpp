// The language server's framing.
#include "cmd/quillmark-local/language-server/transport.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

#include "cmd/quillmark-local/language-server/lsp/json_read.h"
#include "executil/process.h"

namespace quillmark::cmd::quillmark_local::language_server {

namespace {

// Upper bound of one read() call. The buffer is refilled once it is used up, so it also bounds
// what buffer_ holds.
constexpr size_t kReadChunk = 64 * 1024;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Decimal digits only; false on anything else or past 2^62.
bool parseLength(std::string_view s, size_t& out) {
  if (s.empty()) return false;
  size_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    // Checked before the multiplication, so v ends at most a few units above 2^62 and cannot wrap
    // a 64-bit size_t.
    if (v > (size_t{1} << 62) / 10) return false;
    v = v * 10 + static_cast<size_t>(c - '0');
  }
  out = v;
  return true;
}

}  // namespace

Connection::Connection(int inputFd, int outputFd, int wakeFd) : in_(inputFd), out_(outputFd), wake_(wakeFd) {}

// Called when the whole buffer has been consumed, so clearing it loses nothing. False means the
// end of input, a wake-up or a failure; of these the failure alone sets readErr_, which makes
// later calls fail at once.
bool Connection::fill() {
  if (readErr_ != nullptr) return false;
  if (pos_ == buffer_.size()) {
    buffer_.clear();
    pos_ = 0;
  }
  char chunk[kReadChunk];
  for (;;) {
    if (wake_ >= 0) {
      pollfd fds[2] = {{in_, POLLIN, 0}, {wake_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        readErr_ = base::NewError(std::string("poll: ") + std::strerror(errno));
        return false;
      }
      // Looked at before the input, so a stop wins even when input is waiting as well.
      if (fds[1].revents != 0) return false;  // stopped: as the end of input
      if (fds[0].revents == 0) continue;
    }
    ssize_t n = ::read(in_, chunk, sizeof chunk);
    if (n > 0) {
      buffer_.append(chunk, static_cast<size_t>(n));
      return true;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    readErr_ = base::NewError(std::string("read: ") + std::strerror(errno));
    return false;
  }
}

int Connection::next() {
  if (pos_ == buffer_.size() && !fill()) return -1;
  // The cast keeps byte 0xFF at 255; as a signed char it would become -1 and look like the end of
  // input.
  return static_cast<unsigned char>(buffer_[pos_++]);
}

bool Connection::readLine(std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  for (;;) {
    int c = next();
    if (c < 0) return false;
    if (c == '\n') break;
    // Reading goes on to the line feed even past the limit, so the next line starts in the right
    // place. A carriage return counts too: with CRLF, 8191 bytes of text still fit.
    if (line.size() < kMaxHeaderLineBytes) {
      line += static_cast<char>(c);
    } else {
      tooLong = true;
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool Connection::readBody(size_t n, std::string* keep) {
  while (n > 0) {
    if (pos_ == buffer_.size() && !fill()) return false;
    size_t take = std::min(n, buffer_.size() - pos_);
    // Appended piece by piece as input arrives, so memory follows the bytes received and not the
    // length announced.
    if (keep != nullptr) keep->append(buffer_, pos_, take);
    pos_ += take;
    n -= take;
  }
  return true;
}

// A bad header line does not stop the reading: the block is consumed up to its empty line and, if
// a length is known, the body is skipped as well, which leaves the next call at the following
// message. When several lines are bad, the last problem is the one reported.
Frame Connection::Read() {
  Frame frame;
  std::string line;
  bool tooLong = false;
  bool haveLength = false;
  size_t length = 0;
  std::string problem;
  bool anyLine = false;
  for (;;) {
    if (!readLine(line, tooLong)) {
      if (readErr_ != nullptr) {
        frame.kind = Frame::Kind::Failed;
        frame.err = readErr_;
      }
      return frame;  // End: the input ended before a body began
    }
    if (line.empty() && !tooLong) {
      if (!anyLine) continue;  // a stray line end between messages
      break;
    }
    anyLine = true;
    if (tooLong) {
      problem = "header line too long";
      continue;
    }
    size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) {
      problem = "malformed header line";
      continue;
    }
    std::string_view name = trim(std::string_view(line).substr(0, colon));
    if (!lsp::EqualFoldASCII(name, "Content-Length")) continue;
    size_t value = 0;
    if (!parseLength(trim(std::string_view(line).substr(colon + 1)), value)) {
      problem = "invalid Content-Length";
    } else if (haveLength && value != length) {
      // The first length stays in force for the skipping; a repeated header with the same value is
      // accepted.
      problem = "conflicting Content-Length headers";
    } else {
      haveLength = true;
      length = value;
    }
  }
  if (!haveLength || length == 0) {
    frame.kind = Frame::Kind::Skipped;
    frame.err = base::NewError(!problem.empty() ? problem : haveLength ? "Content-Length is zero" : "missing Content-Length");
    return frame;
  }
  bool keep = problem.empty() && length <= kMaxMessageBytes;
  if (!readBody(length, keep ? &frame.body : nullptr)) {
    frame.kind = Frame::Kind::Failed;
    frame.body.clear();
    frame.err = readErr_ != nullptr ? readErr_ : base::NewError("unexpected end of input inside a message body");
    return frame;
  }
  if (!keep) {
    frame.kind = Frame::Kind::Skipped;
    frame.err = base::NewError(!problem.empty() ? problem
                                                : "message of " + std::to_string(length) + " bytes exceeds the limit");
    return frame;
  }
  frame.kind = Frame::Kind::Message;
  return frame;
}

base::ErrorPtr Connection::Write(std::string_view body) {
  if (writeErr_ != nullptr) return writeErr_;
  std::string message = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  message.append(body);
  // A failure may leave part of a message in the pipe, and a later message would be taken for the
  // rest of that body, so the error is kept and blocks further writes.
  writeErr_ = executil::WriteToPipe(out_, message);
  return writeErr_;
}

}  // namespace quillmark::cmd::quillmark_local::language_server
