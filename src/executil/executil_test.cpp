// Tests of Run: exit status, capture modes, time-outs, input and environment.
#include "executil/executil.h"

#include <fcntl.h>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <limits>
#include <string>
#include <thread>

#include "model/errors/errors.h"

namespace quillmark::executil {
namespace {

using namespace std::chrono_literals;

// The whole script is one argument after -c, so sh parses it, and $$, & and redirections work
// inside it.
Command shell(std::string script) {
  Command command;
  command.Cmd = {"sh", "-c", std::move(script)};
  return command;
}

// Whether a process is gone (or only a zombie waiting for its reaper).
bool processGone(int pid) {
  // Once a process has been reaped, its /proc entry is gone and the open fails. An entry that
  // still exists needs a look at its state.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string line;
  std::getline(stat, line);
  // The second field is the program name in parentheses and may itself hold spaces or a ')', so
  // the search runs from the end. In "42 (sh) Z 1" the last ')' is at index 6 and the state letter
  // at index 8.
  auto close = line.rfind(')');
  return close != std::string::npos && line.size() > close + 2 && line[close + 2] == 'Z';
}

// A killed grandchild is reaped by another process at a time the test does not control, so this
// polls: 100 tries with 10 ms between them, about one second, before it gives up.
bool eventuallyGone(int pid) {
  for (int i = 0; i < 100; ++i) {
    if (processGone(pid)) return true;
    ::usleep(10000);
  }
  return false;
}

// Points one of our own descriptors at a temporary file while alive.
class Redirect {
 public:
  Redirect(int fd, const std::string& content = "") : fd_(fd) {
    // mkstemp writes the chosen name over the X's, so this must be a writable array. The name is
    // unlinked right after, and the file lives on through its descriptors.
    char name[] = "/tmp/qm_executil_XXXXXX";
    file_ = ::mkstemp(name);
    ::unlink(name);
    // Writing leaves the offset at the end of the file. Without the seek back, a reader of the
    // redirected descriptor would see end of file at once.
    if (!content.empty()) {
      EXPECT_EQ(::write(file_, content.data(), content.size()), static_cast<ssize_t>(content.size()));
      ::lseek(file_, 0, SEEK_SET);
    }
    // The copy must be taken before dup2 replaces fd, or the original stream could not be brought
    // back.
    saved_ = ::dup(fd);
    ::dup2(file_, fd);
  }
  ~Redirect() {
    Restore();
    ::close(file_);
  }
  // May be called more than once: a test restores early to read the content, and the destructor
  // calls it again. The second call finds saved_ at -1 and does nothing.
  void Restore() {
    if (saved_ >= 0) {
      ::dup2(saved_, fd_);
      ::close(saved_);
      saved_ = -1;
    }
  }
  // file_ and the redirected descriptor share one offset, which stands at the end after output was
  // written, so reading starts with a rewind.
  std::string Content() {
    ::lseek(file_, 0, SEEK_SET);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(file_, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
  }

 private:
  int fd_;
  int file_ = -1;
  int saved_ = -1;
};

TEST(RunTest, EmptyCommand) {
  Command command;
  auto result = executil::Run(command);
  EXPECT_EQ(result.err, ErrNoCmd);
  EXPECT_FALSE(result.value.has_value());
}

TEST(RunTest, StartFailureGivesNoResult) {
  Command command;
  command.Cmd = {"no-such-program-qm"};
  auto result = executil::Run(command);
  EXPECT_NE(result.err, nullptr);
  EXPECT_FALSE(result.value.has_value());

  command = shell("true");
  command.Directory = "/no/such/dir";
  result = executil::Run(command);
  // Process::Start builds this text when stat on the directory fails, before it forks. errnoText
  // puts the first letter in lower case.
  EXPECT_EQ(base::ErrorText(result.err), "chdir /no/such/dir: no such file or directory");
  EXPECT_FALSE(result.value.has_value());
}

// A child that ran gives a value even when an error comes with it, unlike a start failure.
// IgnoreExitError drops the error but keeps the status: "exit 3" still reports 3. A child ended by
// a signal has no exit code and reports -1.
TEST(RunTest, ExitStatus) {
  struct Case {
    std::string script;
    bool ignore;
    int want_status;
    std::string want_err;  // empty: no error
  };
  const Case cases[] = {
      {"exit 0", false, 0, ""},
      {"exit 3", false, 3, "exit status 3"},
      {"exit 3", true, 3, ""},
      {"kill -9 $$", false, -1, "signal: killed"},
      {"kill -TERM $$", true, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Command command = shell(c.script);
    command.Capture = true;
    command.IgnoreExitError = c.ignore;
    auto result = executil::Run(command);
    ASSERT_TRUE(result.value.has_value());
    EXPECT_EQ(result.value->ExitStatus, c.want_status);
    EXPECT_EQ(result.value->ResourceUsage, nullptr);
    if (c.want_err.empty()) {
      EXPECT_EQ(result.err, nullptr) << base::ErrorText(result.err);
    } else {
      EXPECT_EQ(base::ErrorText(result.err), c.want_err);
      auto exit_err = base::As<ExitError>(result.err);
      ASSERT_NE(exit_err, nullptr);
      EXPECT_EQ(exit_err->Code(), c.want_status);
    }
    // Run writes the process id back into the caller's command.
    EXPECT_GT(command.pid, 0);
    EXPECT_EQ(command.Timeout, DefaultExecTimeout);
  }
}

TEST(RunTest, CaptureModes) {
  // The lines alternate between the streams, so the combined case can check their order. One
  // shared pipe keeps out1, err1, out2, while two separate pipes lose the order between streams.
  const std::string script = "echo out1; echo err1 >&2; echo out2";
  struct Case {
    std::string name;
    bool capture, capture_and_output, combine;
    std::string want_out, want_err, want_our_out, want_our_err;
  };
  const Case cases[] = {
      {"none", false, false, false, "", "", "out1\nout2\n", "err1\n"},
      {"Capture", true, false, false, "out1\nout2\n", "err1\n", "", ""},
      {"CombineOutput", false, false, true, "out1\nerr1\nout2\n", "", "", ""},
      {"CaptureAndOutput", false, true, false, "out1\nout2\n", "err1\n", "out1\nout2\n", "err1\n"},
      // The first flag in the order CaptureAndOutput, CombineOutput, Capture wins.
      {"all", true, true, true, "out1\nout2\n", "err1\n", "out1\nout2\n", "err1\n"},
      {"CombineOutput over Capture", true, false, true, "out1\nerr1\nout2\n", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Command command = shell(script);
    command.Capture = c.capture;
    command.CaptureAndOutput = c.capture_and_output;
    command.CombineOutput = c.combine;
    // Both files are new for each case, so output of one case cannot show up in the next.
    Redirect our_out(STDOUT_FILENO);
    Redirect our_err(STDERR_FILENO);
    auto result = executil::Run(command);
    // Restored before the checks, because gtest prints failures to standard output and would
    // otherwise write them into the file being compared.
    our_out.Restore();
    our_err.Restore();
    ASSERT_EQ(result.err, nullptr) << base::ErrorText(result.err);
    EXPECT_EQ(result.value->StdOut, c.want_out);
    EXPECT_EQ(result.value->StdErr, c.want_err);
    EXPECT_EQ(our_out.Content(), c.want_our_out);
    EXPECT_EQ(our_err.Content(), c.want_our_err);
  }
}

TEST(RunTest, LargeInputAndOutputDoNotDeadlock) {
  // More than a pipe buffer each way, so writing and reading must interleave.
  std::string input(1 << 20, 'x');
  Command command;
  command.Cmd = {"cat"};
  // This is 1,048,576 bytes against a usual Linux pipe capacity of 65,536. If all input were
  // written before any output was read, cat would block on its full output and the writer on cat's
  // full input.
  command.Input = input;
  command.Capture = true;
  auto result = executil::Run(command);
  ASSERT_EQ(result.err, nullptr) << base::ErrorText(result.err);
  EXPECT_EQ(result.value->StdOut, input);
}

TEST(RunTest, InputAndOwnStdin) {
  // A child that inherited our standard input would print this text, and the case without Input
  // would fail.
  Redirect our_in(STDIN_FILENO, "the program's own input\n");
  struct Case {
    std::optional<std::string> input;
    std::string want;
  };
  // Without Input the child reads /dev/null, never our standard input; an
  // empty Input ends the child's input at once.
  const Case cases[] = {{std::nullopt, ""}, {std::string(), ""}, {std::string("abc"), "abc"}};
  for (const Case& c : cases) {
    Command command;
    command.Cmd = {"cat"};
    command.Input = c.input;
    command.Capture = true;
    // If the child's input were never closed, cat would wait forever; the limit turns that into a
    // failed check.
    command.Timeout = 5s;
    auto result = executil::Run(command);
    ASSERT_EQ(result.err, nullptr) << base::ErrorText(result.err);
    EXPECT_EQ(result.value->StdOut, c.want);
  }
}

TEST(RunTest, ChildThatStopsReadingInputStillSucceeds) {
  Command command = shell("exit 0");
  // Far more than a pipe holds, so the shell is gone before all of it is written and the write
  // fails. Exchange then drops the rest of the input instead of reporting an error.
  command.Input = std::string(1 << 20, 'x');
  command.Capture = true;
  auto result = executil::Run(command);
  EXPECT_EQ(result.err, nullptr) << base::ErrorText(result.err);
}

TEST(RunTest, TimeoutKillsTheWholeGroup) {
  // The background sleep is a grandchild, and $! prints its process id so the test can check it
  // later. Both sleeps outlast the limit.
  Command command = shell("echo before; sleep 30 & echo $!; sleep 30");
  command.Capture = true;
  // Time for the shell to write its lines even on a loaded machine; far less
  // than its sleeps.
  command.Timeout = 2s;
  auto begin = std::chrono::steady_clock::now();
  auto result = executil::Run(command);
  auto elapsed = std::chrono::steady_clock::now() - begin;
  // Below the 30 seconds of the sleeps, so a run that waited for them would fail here.
  EXPECT_LT(elapsed, 20s);
  EXPECT_GE(elapsed, 2s);

  EXPECT_TRUE(model::errors::ContainsError(result.err, ErrExecTimeout));
  EXPECT_NE(base::ErrorText(result.err).find("execution had a timeout"), std::string::npos);
  auto internal = base::As<model::errors::InternalError>(result.err);
  ASSERT_NE(internal, nullptr);
  EXPECT_EQ(internal->Err(), ErrExecTimeout);
  ASSERT_NE(internal->Data(), nullptr);
  auto data = internal->Data()->ToPretty();
  // The two-second limit in nanoseconds.
  EXPECT_EQ(data.int_value, 2000000000);
  EXPECT_EQ(data.type_name, "time.Duration");

  ASSERT_TRUE(result.value.has_value());
  // On a time-out the status stays 0 although the child was killed; the error is what tells the
  // caller. Output read up to then is kept.
  EXPECT_EQ(result.value->ExitStatus, 0);
  const std::string& out = result.value->StdOut;
  ASSERT_EQ(out.rfind("before\n", 0), 0u) << out;
  // Skips the seven characters of "before\n"; stoi stops at the newline after the number.
  int grandchild = std::stoi(out.substr(7));
  EXPECT_TRUE(eventuallyGone(grandchild));
}

TEST(RunTest, NegativeTimeoutWaitsWithoutLimit) {
  Command command = shell("sleep 0.2; echo done");
  command.Capture = true;
  command.Timeout = -1ns;
  auto result = executil::Run(command);
  ASSERT_EQ(result.err, nullptr) << base::ErrorText(result.err);
  EXPECT_EQ(result.value->StdOut, "done\n");
  // A negative limit is left as it was, not replaced by the default.
  EXPECT_EQ(command.Timeout, -1ns);
}

TEST(RunTest, TimeoutBeyondTheClockMeansNoTimeout) {
  // Such limits cannot be added to the clock; they must not kill the child at once.
  for (Duration timeout : {Duration::max(), Duration(std::numeric_limits<int64_t>::max() / 2)}) {
    Command command = shell("sleep 0.2; echo done");
    command.Capture = true;
    // DeadlineAfter compares the limit with the room left on the clock before adding.
    // Duration::max() exceeds that room and gives no deadline.
    command.Timeout = timeout;
    auto result = executil::Run(command);
    ASSERT_EQ(result.err, nullptr) << base::ErrorText(result.err);
    EXPECT_EQ(result.value->StdOut, "done\n");
  }
}

TEST(RunTest, GrandchildHoldingThePipesDoesNotHang) {
  for (bool timed : {true, false}) {
    // The shell exits at once, but the sleep keeps the write end of the output pipe open, so end
    // of file would come only after 30 seconds. Run must notice the shell's end by other means.
    Command command = shell("sleep 30 & echo $!");
    command.Capture = true;
    if (!timed) command.Timeout = -1ns;
    auto begin = std::chrono::steady_clock::now();
    auto result = executil::Run(command);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
    ASSERT_EQ(result.err, nullptr) << base::ErrorText(result.err);
    // The leftover sleep is killed too, even though the run succeeded.
    EXPECT_TRUE(eventuallyGone(std::stoi(result.value->StdOut)));
  }
}

TEST(RunTest, ConcurrentRunsKeepTheirOwnOutput) {
  std::vector<std::string> outputs(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < outputs.size(); ++i) {
    // The index is copied because the loop variable changes while threads run. Each thread writes
    // its own element and the vector is never resized, so no lock is needed.
    threads.emplace_back([i, &outputs] {
      Command command;
      // The first argument after the script becomes $0, so each child ends its output with its own
      // index. Child 2 prints 100000 times 'c' and then "2".
      command.Cmd = {"sh", "-c", "cat; echo \"$0\"", std::to_string(i)};
      command.Input = std::string(100000, static_cast<char>('a' + i));
      command.CombineOutput = true;
      auto result = executil::Run(command);
      if (result.value) outputs[i] = result.value->StdOut;
    });
  }
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < outputs.size(); ++i) {
    EXPECT_EQ(outputs[i], std::string(100000, static_cast<char>('a' + i)) + std::to_string(i) + "\n");
  }
}

TEST(RunTest, Environment) {
  ::setenv("QM_EXECUTIL_SECRET", "hidden", 1);
  // With an empty Env the child gets our HOME and PATH plus one fixed variable. The exact
  // comparison below also shows that the variable set above does not reach it.
  const char* home = std::getenv("HOME");
  const char* path = std::getenv("PATH");
  struct Case {
    std::map<std::string, std::string> env;
    std::string want;
  };
  const Case cases[] = {
      {{},
       "HOME=" + std::string(home ? home : "") + "\nLIBC_FATAL_STDERR_=1\nPATH=" + std::string(path ? path : "") + "\n"},
      {{{"PATH", "/bin:/usr/bin"}, {"HOME", "/nowhere"}, {"A", "1"}},
       "A=1\nHOME=/nowhere\nLIBC_FATAL_STDERR_=1\nPATH=/bin:/usr/bin\n"},
  };
  for (const Case& c : cases) {
    Command command;
    // env itself prints the environment it was given, in order; sort for a
    // stable comparison (the shell adds no variables this way).
    command.Cmd = {"/usr/bin/env"};
    command.Env = c.env;
    command.Capture = true;
    auto result = executil::Run(command);
    ASSERT_EQ(result.err, nullptr) << base::ErrorText(result.err);
    std::vector<std::string> lines;
    std::string out = result.value->StdOut;
    // Each piece keeps its newline, so joining the sorted pieces gives whole lines again. For
    // "B=2\nA=1\n" the pieces start at 0 and 4.
    for (size_t pos = 0, nl; (nl = out.find('\n', pos)) != std::string::npos; pos = nl + 1) {
      lines.push_back(out.substr(pos, nl - pos + 1));
    }
    std::sort(lines.begin(), lines.end());
    std::string sorted;
    for (auto& l : lines) sorted += l;
    EXPECT_EQ(sorted, c.want);
  }
  ::unsetenv("QM_EXECUTIL_SECRET");
}

TEST(RunTest, ResourceLimitsReachTheChild) {
  // The shell reports its own limits: CPU seconds and file size in blocks of 512 bytes.
  Command command;
  command.Cmd = {"/bin/sh", "-c", "ulimit -t; ulimit -f"};
  // 4096 * 1024 bytes are 4,194,304, which divided by 512 gives the 8192 blocks expected below.
  command.Limits = {{RLIMIT_CPU, 7}, {RLIMIT_FSIZE, 4096 * 1024}};
  command.Capture = true;
  auto result = executil::Run(command);
  ASSERT_EQ(result.err, nullptr) << base::ErrorText(result.err);
  EXPECT_EQ(result.value->StdOut, "7\n8192\n");

  // Writing past the file-size limit fails in the child.
  Command big;
  // The first head writes to a device, where the file-size limit does not apply. The second writes
  // to a regular file, named by $0, and cannot get past 4096 bytes.
  big.Cmd = {"/bin/sh", "-c", "head -c 100000 /dev/zero > /dev/null; head -c 100000 /dev/zero > \"$0\"",
             ::testing::TempDir() + "/qm_executil_fsize"};
  big.Limits = {{RLIMIT_FSIZE, 4096}};
  big.CombineOutput = true;
  // The failure is expected, so it should show in the status and not as an error.
  big.IgnoreExitError = true;
  auto r = executil::Run(big);
  ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  EXPECT_NE(r.value->ExitStatus, 0);
  std::remove((::testing::TempDir() + "/qm_executil_fsize").c_str());
}

TEST(RunTest, SandboxProfile) {
  SandboxProfile profile = NewSandboxProfile("/tmp", {{"PATH", "/ignored"}, {"X", "y"}}, "/tmp/sandbox");
  EXPECT_EQ(profile.Directory, "/tmp");
  // PATH comes from our own environment even when the caller passes one; other entries, such as X,
  // are kept.
  EXPECT_EQ(profile.Env.at("PATH"), std::string(std::getenv("PATH")));
  EXPECT_EQ(profile.Env.at("TMPDIR"), "/tmp/sandbox");
  EXPECT_EQ(profile.Env.at("X"), "y");

  Command command = shell("pwd; echo $X $TMPDIR");
  // Both settings differ from the profile's, so the output shows that the profile wins.
  command.Directory = "/";
  command.Env = {{"X", "replaced"}};
  command.Capture = true;
  auto result = RunSandboxed(profile, command);
  ASSERT_EQ(result.err, nullptr) << base::ErrorText(result.err);
  EXPECT_EQ(result.value->StdOut, "/tmp\ny /tmp/sandbox\n");

  // An empty profile keeps the command's own settings.
  command.Timeout = 0ns;
  // The first call wrote the profile's directory and environment into command, so this run prints
  // the same lines without a profile.
  result = RunSandboxed(SandboxProfile{}, command);
  ASSERT_EQ(result.err, nullptr) << base::ErrorText(result.err);
  EXPECT_EQ(result.value->StdOut, "/tmp\ny /tmp/sandbox\n");
}

}  // namespace
}  // namespace quillmark::executil
