/*
 * Runs Connection over real pipes and checks both directions of the framing. For reading, a whole
 * input goes into a pipe, the frames are collected until one ends the conversation, and their
 * kinds become one short string that a table of cases compares. For writing, one message is read
 * back byte for byte, and then a pipe without a read end shows that a write error is returned and
 * remembered. The connections have no wake descriptor, so reads go straight to read() without a
 * poll.
 */
#include "cmd/quillmark-local/language-server/transport.h"

#include <gtest/gtest.h>

#include <csignal>

#include "cmd/quillmark-local/language-server/pipe_test_util.h"
#include "executil/process.h"

namespace quillmark::cmd::quillmark_local::language_server {
namespace {

// The frames read from a complete input (small enough for the pipe buffer).
std::vector<Frame> ReadFrames(const std::string& input) {
  Pipe in;
  Pipe out;
  EXPECT_EQ(executil::WriteToPipe(in.write, input), nullptr);
  // Without this close the last Read would wait for more bytes instead of seeing the end of input.
  in.CloseWrite();
  Connection c(in.read, out.write);
  std::vector<Frame> frames;
  for (;;) {
    frames.push_back(c.Read());
    auto kind = frames.back().kind;
    // A skipped frame does not end the loop, so a case can also show that the next message is
    // found after a bad one.
    if (kind == Frame::Kind::End || kind == Frame::Kind::Failed) break;
  }
  return frames;
}

std::string Kinds(const std::vector<Frame>& frames) {
  std::string s;
  for (const auto& f : frames) {
    switch (f.kind) {
      case Frame::Kind::Message:
        s += "M(" + f.body + ") ";
        break;
      case Frame::Kind::Skipped:
        s += "S(" + f.err->Message() + ") ";
        break;
      case Frame::Kind::End:
        s += "E";
        break;
      case Frame::Kind::Failed:
        // The error text is left out, so the cases do not pin the wording of a failure.
        s += "F";
        break;
    }
  }
  return s;
}

TEST(Transport, ReadsFramesAndTellsTheEndBetweenMessagesFromAnEndInsideABody) {
  struct Case {
    const char* name;
    std::string input;
    std::string want;
  };
  // With conflicting lengths the first one, 2, skips exactly "xx"; skipping 3 would eat the first
  // byte of the next header and lose the message after it.
  const Case cases[] = {
      {"two messages, CRLF and LF, other fields, stray line end",
       "Content-Length: 2\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n{}\r\n"
       "content-length:3\n\n[1]",
       "M({}) M([1]) E"},
      {"end of input between messages", "", "E"},
      {"end of input inside a header block", "Content-Length: 5\r\n", "E"},
      {"end of input inside a body", "Content-Length: 10\r\n\r\n{\"a\"", "F"},
      {"missing length", "Content-Type: x\r\n\r\n" + Framed("{}"), "S(missing Content-Length) M({}) E"},
      {"length not a number", "Content-Length: 1x\r\n\r\n" + Framed("{}"), "S(invalid Content-Length) M({}) E"},
      {"negative length", "Content-Length: -3\r\n\r\n" + Framed("{}"), "S(invalid Content-Length) M({}) E"},
      {"zero length", "Content-Length: 0\r\n\r\n" + Framed("{}"), "S(Content-Length is zero) M({}) E"},
      {"malformed line: its body is read past", "Content-Length: 4\r\nbogus\r\n\r\nxxxx" + Framed("{}"),
       "S(malformed header line) M({}) E"},
      {"conflicting lengths", "Content-Length: 2\r\nContent-Length: 3\r\n\r\nxx" + Framed("{}"),
       "S(conflicting Content-Length headers) M({}) E"},
      {"header line too long", "X: " + std::string(kMaxHeaderLineBytes, 'a') + "\r\nContent-Length: 2\r\n\r\nxx" + Framed("{}"),
       "S(header line too long) M({}) E"},
  };
  for (const auto& c : cases) EXPECT_EQ(Kinds(ReadFrames(c.input)), c.want) << c.name;
}

TEST(Transport, WritesFramesAndAFailedWriteSticks) {
  Pipe in;
  Pipe out;
  Connection c(in.read, out.write);
  // The letter ü takes two bytes in UTF-8, so these nine characters give a length of 10.
  ASSERT_EQ(c.Write(R"({"x":"ü"})"), nullptr);
  out.CloseWrite();
  EXPECT_EQ(ReadAll(out.read), "Content-Length: 10\r\n\r\n{\"x\":\"ü\"}");

  Pipe gone;
  gone.CloseRead();
  Connection broken(in.read, gone.write);
  EXPECT_FALSE(broken.Broken());
  EXPECT_NE(broken.Write("{}"), nullptr);  // EPIPE, not SIGPIPE
  EXPECT_TRUE(broken.Broken());
  // This call returns the stored error and does not touch the pipe.
  EXPECT_NE(broken.Write("{}"), nullptr);
}

}  // namespace
}  // namespace quillmark::cmd::quillmark_local::language_server
