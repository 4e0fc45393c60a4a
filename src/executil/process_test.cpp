// Tests of the child-process primitive: streams, process groups, LookPath.
#include "executil/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <limits>
#include <string>

namespace quillmark::executil {
namespace {

// Reads until read returns 0 or fails. On a pipe, end of file comes only when every copy of the
// write end is closed, so this also waits for grandchildren that inherited the stream.
std::string readAll(int fd) {
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  return out;
}

// A failed start is recorded as a non-fatal failure and gives a null pointer, so callers must
// check the result with ASSERT_NE before using it.
std::unique_ptr<Process> start(ProcessOptions options) {
  auto started = Process::Start(std::move(options));
  EXPECT_TRUE(started.ok()) << base::ErrorText(started.err);
  return std::move(started.value);
}

TEST(ProcessTest, PipesCarryInputAndOutput) {
  ProcessOptions options;
  options.argv = {"sh", "-c", "cat; echo err >&2; exit 7"};
  options.stdin_mode = Stream::Pipe;
  options.stdout_mode = Stream::Pipe;
  options.stderr_mode = Stream::Pipe;
  auto process = start(options);
  ASSERT_NE(process, nullptr);
  ASSERT_EQ(WriteToPipe(process->stdin_fd(), "hello\n"), nullptr);
  // cat copies its input until end of file. Without this close the shell would never reach the
  // echo, and the read below would block.
  process->CloseStdin();
  EXPECT_EQ(readAll(process->stdout_fd()), "hello\n");
  // Reading stdout to its end first works because the child writes only four bytes to stderr. More
  // than a pipe holds would block the child while we still wait on stdout.
  EXPECT_EQ(readAll(process->stderr_fd()), "err\n");
  auto status = process->Wait();
  ASSERT_TRUE(status.ok());
  EXPECT_TRUE(status.value.exited);
  EXPECT_EQ(status.value.exit_code, 7);
  // Waiting again gives the same status.
  EXPECT_EQ(process->Wait().value.exit_code, 7);
}

TEST(ProcessTest, StderrToStdoutInterleaves) {
  ProcessOptions options;
  options.argv = {"sh", "-c", "echo a; echo b >&2; echo c"};
  options.stdout_mode = Stream::Pipe;
  options.stderr_to_stdout = true;
  auto process = start(options);
  ASSERT_NE(process, nullptr);
  // With stderr_to_stdout there is no second pipe. Both streams write into the one behind
  // stdout_fd, so the three lines arrive in the order the shell wrote them.
  EXPECT_EQ(process->stderr_fd(), -1);
  EXPECT_EQ(readAll(process->stdout_fd()), "a\nb\nc\n");
}

TEST(ProcessTest, DefaultStdinIsNullAndEnvironmentIsExplicit) {
  ProcessOptions options;
  // cat ends at once because stdin defaults to /dev/null. With an inherited stdin it could wait
  // for input.
  options.argv = {"/bin/sh", "-c", "cat; env"};
  options.env = {"ONLY=this"};
  options.stdout_mode = Stream::Pipe;
  auto process = start(options);
  ASSERT_NE(process, nullptr);
  std::string out = readAll(process->stdout_fd());
  EXPECT_NE(out.find("ONLY=this\n"), std::string::npos) << out;
  // HOME stands in for our own variables: finding it would mean that the child got more than the
  // env list.
  EXPECT_EQ(out.find("HOME="), std::string::npos) << out;
}

TEST(ProcessTest, WorkingDirectory) {
  ProcessOptions options;
  // pwd runs directly, and env is left empty, so no PWD variable of ours can influence what it
  // prints.
  options.argv = {"pwd"};
  options.directory = "/tmp";
  options.stdout_mode = Stream::Pipe;
  auto process = start(options);
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(readAll(process->stdout_fd()), "/tmp\n");
}

TEST(ProcessTest, StartFailures) {
  // want is the whole error text, compared exactly, so rewording a message in Start or LookPath
  // fails this test.
  struct Case {
    std::vector<std::string> argv;
    std::string directory;
    std::string want;
  };
  // The four rows take different paths: no argv, a bare name searched in PATH, a name with a slash
  // that is checked as a file, and a program that exists but is given a missing directory.
  const Case cases[] = {
      {{}, "", "exec: no command"},
      {{"no-such-program-qm"}, "", "exec: \"no-such-program-qm\": executable file not found in $PATH"},
      {{"/no/such/program"}, "", "exec: \"/no/such/program\": no such file or directory"},
      {{"true"}, "/no/such/dir", "chdir /no/such/dir: no such file or directory"},
  };
  for (const Case& c : cases) {
    ProcessOptions options;
    options.argv = c.argv;
    options.directory = c.directory;
    auto started = Process::Start(options);
    EXPECT_EQ(started.value, nullptr);
    EXPECT_EQ(base::ErrorText(started.err), c.want);
  }
}

TEST(ProcessTest, KillGroupReachesGrandchildren) {
  ProcessOptions options;
  // The grandchild holds stdout open: only killing the whole group ends it.
  options.argv = {"sh", "-c", "sleep 30 & echo started; wait"};
  options.stdout_mode = Stream::Pipe;
  auto process = start(options);
  ASSERT_NE(process, nullptr);
  char buf[16];
  // Waiting for the first line ensures that the shell has already forked its sleep, so the kill
  // below has a grandchild to reach. It also takes "started" out of the pipe, which is why the
  // later read expects nothing.
  ASSERT_GT(::read(process->stdout_fd(), buf, sizeof buf), 0);
  EXPECT_FALSE(process->HasEnded());
  EXPECT_EQ(process->KillGroup(), nullptr);
  // EOF arrives only when the grandchild died too.
  EXPECT_EQ(readAll(process->stdout_fd()), "");
  auto status = process->Wait();
  ASSERT_TRUE(status.ok());
  EXPECT_FALSE(status.value.exited);
  EXPECT_EQ(status.value.signal, SIGKILL);
  // Still true after Wait has reaped the child, when the pid no longer names it.
  EXPECT_TRUE(process->HasEnded());
}

TEST(ProcessTest, DestructorKillsRunningChild) {
  ProcessOptions options;
  options.argv = {"sleep", "30"};
  auto process = start(options);
  ASSERT_NE(process, nullptr);
  int pid = process->pid();
  process.reset();  // must not block for 30 s
  // Signal 0 sends nothing and only checks that the pid exists. A zombie would still be found, so
  // the failure shows that the destructor reaped the child as well as killing it.
  EXPECT_NE(::kill(pid, 0), 0);
}

TEST(ProcessTest, WriteToClosedPipeIsAnError) {
  ProcessOptions options;
  options.argv = {"true"};
  options.stdin_mode = Stream::Pipe;
  auto process = start(options);
  ASSERT_NE(process, nullptr);
  // Once the child has ended, the read end of its stdin pipe is gone, so the write below meets a
  // broken pipe instead of filling the pipe's buffer.
  ASSERT_TRUE(process->Wait().ok());
  // Our process survives (no SIGPIPE) and gets an error.
  EXPECT_NE(WriteToPipe(process->stdin_fd(), std::string(1 << 20, 'x')), nullptr);
}

// Pipes all three streams, as the Exchange tests need. The script is a single argument to sh -c,
// so the shell does all the parsing.
std::unique_ptr<Process> startPiped(std::string script) {
  ProcessOptions options;
  options.argv = {"sh", "-c", std::move(script)};
  options.stdin_mode = Stream::Pipe;
  options.stdout_mode = Stream::Pipe;
  options.stderr_mode = Stream::Pipe;
  return start(options);
}

TEST(ProcessTest, DeadlineAfter) {
  using namespace std::chrono;
  auto now = steady_clock::now();
  EXPECT_EQ(DeadlineAfter(now, 0ns), now);
  EXPECT_EQ(DeadlineAfter(now, 5s), now + 5s);
  EXPECT_EQ(DeadlineAfter(now, -1ns), std::nullopt);
  // Too large to add to the clock: no deadline rather than one in the past.
  EXPECT_EQ(DeadlineAfter(now, nanoseconds::max()), std::nullopt);
  // One second before the clock's maximum plus two seconds would overflow by one second, so there
  // is no deadline. The next line lands exactly on the maximum, which still counts as a deadline.
  EXPECT_EQ(DeadlineAfter(steady_clock::time_point::max() - 1s, 2s), std::nullopt);
  EXPECT_EQ(DeadlineAfter(steady_clock::time_point::max() - 2s, 2s), steady_clock::time_point::max());
}

TEST(ProcessTest, ExchangeStopsWhereDoneSaysAndTheChildGoesOn) {
  // A line-by-line echo server: each exchange ends at its own marker.
  auto process = startPiped("while read -r line; do echo \"$line\"; echo \"e:$line\" >&2; done");
  ASSERT_NE(process, nullptr);
  // Two rounds with the same child show that an exchange leaves stdin open and takes its whole
  // answer out of the pipe: leftovers of round one would spoil the exact comparison in round two.
  for (std::string marker : {"one", "two"}) {
    ExchangeOptions options;
    // ExchangeOptions::input is only a view, so the text needs a named string that outlives the
    // Exchange call.
    std::string input = "x\n" + marker + "\n";
    options.input = input;
    const std::string line = marker + "\n";
    options.done = [&](std::string_view out) {
      // out holds everything read so far, so only its tail is compared: "x\none\n" ends with
      // "one\n". The size check comes first because the unsigned subtraction would wrap on shorter
      // output.
      return out.size() >= line.size() && out.substr(out.size() - line.size()) == line;
    };
    options.deadline = DeadlineAfter(std::chrono::steady_clock::now(), std::chrono::seconds(10));
    // The shell writes e:one to stderr after the marker line on stdout, so that line may be read
    // in this round or the next. The stderr check therefore searches for e:x only.
    ExchangeResult result = process->Exchange(options);
    ASSERT_EQ(result.error, nullptr);
    EXPECT_TRUE(result.done);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.out, "x\n" + marker + "\n");
    // Written before the marker line, so already in the pipe when done accepted.
    EXPECT_NE(result.err.find("e:x\n"), std::string::npos) << result.err;
  }
  EXPECT_FALSE(process->HasEnded());
}

TEST(ProcessTest, ExchangeUntilTheStreamsEnd) {
  // Large input and output in both directions at once: interleaving keeps
  // both sides moving where a write-then-read would deadlock.
  auto process = startPiped("cat; printf tail >&2");
  ASSERT_NE(process, nullptr);
  std::string input(4 << 20, 'q');
  ExchangeOptions options;
  options.input = input;
  // cat ends only at end of input. Without this the output pipes would stay open and, with no
  // deadline set, the exchange would not return.
  options.close_stdin = true;
  ExchangeResult result = process->Exchange(options);
  ASSERT_EQ(result.error, nullptr);
  // No done function is set, so the exchange ends with the pipes and the flag stays false.
  EXPECT_FALSE(result.done);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.out.size(), input.size());
  EXPECT_EQ(result.err, "tail");
  EXPECT_EQ(process->stdin_fd(), -1);
}

TEST(ProcessTest, ExchangeDeadlineAndAChildThatStopsReading) {
  // The shell closes its stdin but keeps stdout and stderr open through the sleep, so neither the
  // failed write nor an end of file can finish the exchange before the deadline.
  auto process = startPiped("echo partial; exec 0<&-; sleep 30");
  ASSERT_NE(process, nullptr);
  std::string input(1 << 20, 'x');  // more than a pipe holds: the write fails with EPIPE
  ExchangeOptions options;
  options.input = input;
  // Time for the shell to write its line even on a loaded machine; far less
  // than its sleep.
  options.deadline = DeadlineAfter(std::chrono::steady_clock::now(), std::chrono::seconds(2));
  auto begin = std::chrono::steady_clock::now();
  ExchangeResult result = process->Exchange(options);
  // The bound lies between the 2 s deadline and the 30 s sleep, so it tells a return at the
  // deadline from one caused by the child ending.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(20));
  ASSERT_EQ(result.error, nullptr);
  EXPECT_TRUE(result.timed_out);
  EXPECT_EQ(result.out, "partial\n");  // kept although time ran out
  // Running out of time does not kill the child; the Process destructor does that when the test
  // returns.
  EXPECT_FALSE(process->HasEnded());
}

TEST(ProcessTest, LookPath) {
  auto sh = LookPath("sh");
  ASSERT_TRUE(sh.ok());
  EXPECT_EQ(sh.value.front(), '/');
  EXPECT_TRUE(LookPath("/bin/sh").ok());
  EXPECT_FALSE(LookPath("").ok());
  EXPECT_FALSE(LookPath("/tmp").ok());  // a directory is no program
}

}  // namespace
}  // namespace quillmark::executil
