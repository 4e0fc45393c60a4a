// End-to-end tests of the quillmark program: the built binary runs as a
// child process, as a user runs it, with a private home directory (so the
// share directory is a fresh one) and an explicit PATH.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/golden_test.h"
#include "cmd/version.h"
#include "executil/executil.h"

namespace quillmark {
namespace {

namespace fs = std::filesystem;

// The name is relative to the testdata folder: "help.txt" is looked up as "testdata/help.txt".
void ExpectGolden(const std::string& name, const std::string& text) {
  base::testing::ExpectGolden("testdata/" + name, text);
}

// What one run left behind. Standard output and standard error stay apart because many tests check
// which of the two a text went to.
struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
};

// gtest builds a new fixture for each test, so no test sees another's files. Several runs inside
// one test do share home and workspace, which is why some loops delete the configuration folder
// between cases.
class Quillmark : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qm-e2e-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer. If it fails, the assertion leaves SetUp with root still empty and gtest skips the
    // test body.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    home = root + "/home";
    workspace = root + "/workspace";
    fs::create_directories(home);
    fs::create_directories(workspace);
    // The system's solver, without whatever else the test's PATH holds.
    const char* path = std::getenv("PATH");
    // getenv gives null when PATH is unset, and a std::string must not be built from null.
    systemPath = path != nullptr ? path : "/usr/bin:/bin";
  }
  void TearDown() override {
    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that cannot be deleted does not
    // fail the test.
    fs::remove_all(root, ignored);
  }

  // Runs the program in the workspace with the given arguments.
  Outcome run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
              std::optional<std::string> input = std::nullopt) {
    executil::Command command;
    command.Cmd = {QUILLMARK_BINARY};
    command.Cmd.insert(command.Cmd.end(), args.begin(), args.end());
    command.Directory = workspace;
    command.Env = {{"HOME", home}, {"PATH", systemPath}};
    // The caller's entries go in last and replace the defaults: passing only PATH changes the
    // search path and keeps the private HOME.
    for (const auto& [name, value] : env) command.Env[name] = value;
    command.Input = std::move(input);
    command.Capture = true;
    // A non-zero exit is a result that tests check, as the failure cases expect status 1, so it
    // must not arrive here as an error.
    command.IgnoreExitError = true;
    command.Timeout = std::chrono::seconds(120);
    auto result = executil::Run(command);
    Outcome outcome;
    // ADD_FAILURE is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns an Outcome.
    if (result.err != nullptr || !result.value.has_value()) {
      ADD_FAILURE() << "cannot run quillmark: " << (result.err ? result.err->Message() : "no result");
      // The tests expect 0 or 1, so -2 also fails the caller's own status check.
      outcome.status = -2;
      return outcome;
    }
    outcome.status = result.value->ExitStatus;
    outcome.out = result.value->StdOut;
    outcome.err = result.value->StdErr;
    return outcome;
  }

  std::string sharePath() const { return home + "/.config/quillmark"; }

  std::string root, home, workspace, systemPath;
};

TEST_F(Quillmark, NoArgumentsGenerateForTheWorkingDirectory) {
  Outcome o = run({});
  EXPECT_EQ(o.status, 0) << o.err;
  // The expected path is resolved with canonical, since the temporary directory may be reached
  // through a symbolic link.
  EXPECT_NE(o.err.find("Analyzing workspace " + fs::canonical(workspace).string() + "\n"), std::string::npos)
      << o.err;
  EXPECT_NE(o.err.find("Generated 0 tests"), std::string::npos) << o.err;  // the summary is logged
  EXPECT_NE(o.err.find("Give us your feedback at "), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find('\033'), std::string::npos) << o.err;  // no colour: standard error is a pipe
  EXPECT_EQ(o.out, "");  // the feedback line is no output
}

TEST_F(Quillmark, HelpPages) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-h"}, {"--help", "--bogus", "unit-tests"}, {"help"}, {"h", "version"}}) {
    SCOPED_TRACE(args.front());
    Outcome o = run(args);
    EXPECT_EQ(o.status, 0) << o.err;
    // One golden page serves all four cases, so the unknown flag after --help and the command name
    // after h must leave the text unchanged.
    ExpectGolden("help.txt", o.out);
    EXPECT_NE(o.err.find("Give us your feedback at "), std::string::npos) << o.err;
    // The help switches end the run before any directory is made; the help
    // command runs the init step, which installs the assets.
    EXPECT_EQ(fs::exists(sharePath()), args.front() == "help" || args.front() == "h");
    // Each case has to start without the share directory; otherwise the one made by "help" would
    // satisfy the check for "h".
    fs::remove_all(home + "/.config");
  }
}

TEST_F(Quillmark, CommandLineFailures) {
  // The message is searched for as a part of standard error, so it may be only the beginning of
  // what is printed.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {{"--bogus"}, "unknown flag `bogus'\n"},
           {{"unit-tests", "--output", "xml"}, "Invalid value `xml' for option `--output'. Allowed values are: go, json or none\n"},
           {{"--test-generation-timeout", "soon"}, "invalid argument for flag `--test-generation-timeout' (expected uint): strconv.ParseUint: parsing \"soon\": invalid syntax\n"},
           {{"unit-tests", "a.go:x"}, "cannot parse filter \"a.go:x\": error: invalid line\n\tdata: x\n"},
           {{"update"}, "update mechanism is not implemented for this operating system. Please update by installing the latest version from "},
       }) {
    SCOPED_TRACE(c.args.front());
    Outcome o = run(c.args);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
  }
}

// The language-server command talks the protocol on standard input and
// output: a whole conversation, from initialize to exit.
TEST_F(Quillmark, LanguageServerConversation) {
  // Content-Length counts the bytes of the body alone, without the header and the blank line. The
  // exit message below has 33 bytes and is sent as "Content-Length: 33", an empty line and the
  // body.
  auto message = [](const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  // The whole conversation is handed over at once, without waiting for replies. The exit message
  // has no id because it is a notification, and shutdown must come before it for the server to end
  // with status 0.
  std::string input = message(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})") +
                      message(R"({"jsonrpc":"2.0","id":"p","method":"quillmark/ping"})") +
                      message(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})") +
                      message(R"({"jsonrpc":"2.0","method":"exit"})");
  Outcome o = run({"language-server"}, {}, input);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find(R"("id":1)"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find(R"("result":"pong")"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find(R"("id":2)"), std::string::npos) << o.out;
}

TEST_F(Quillmark, Version) {
  const std::string line = cmd::VersionLine("quillmark", cmd::Version());
  for (const std::string word : {"version", "--version", "v"}) {
    SCOPED_TRACE(word);
    Outcome o = run({word});
    EXPECT_EQ(o.status, 0) << o.err;
    // rfind with start position 0 can match only at the beginning, so this checks a prefix and
    // leaves the rest of the output open.
    EXPECT_EQ(o.out.rfind(line + "\nKernelName: Linux\n", 0), 0u) << o.out;
    // The command runs the init step, the switch ends the run in the parse.
    EXPECT_EQ(fs::exists(sharePath() + "/install/version"), word != "--version");
    // Without this, the directory installed by "version" would still be there for "--version",
    // which expects none.
    fs::remove_all(home + "/.config");
  }
}

TEST_F(Quillmark, StructuredOutputAloneOnStandardOutput) {
  Outcome o = run({"--output", "json"});
  // This must stop the test on failure, since parsing output that is not JSON would throw and hide
  // the error text.
  ASSERT_EQ(o.status, 0) << o.err;
  nlohmann::json parsed = nlohmann::json::parse(o.out);  // throws on anything but one document
  EXPECT_TRUE(parsed.contains("Tests"));
  EXPECT_EQ(o.err.find("Generated 0 tests"), std::string::npos) << "no summary with structured output";
}

TEST_F(Quillmark, WorkspaceMustBeADirectory) {
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // program runs.
  std::ofstream(workspace + "/file.txt") << "x";
  struct Case {
    std::string path;
    std::string message;
  };
  // The third path goes through a regular file, so the lookup itself fails with "Not a directory"
  // and the answer differs from that for a missing path.
  for (const Case& c : std::vector<Case>{
           {workspace + "/missing", "the workspace " + workspace + "/missing does not exist"},
           {workspace + "/file.txt", "the workspace " + workspace + "/file.txt is not a directory"},
           {workspace + "/file.txt/below", "cannot use the workspace " + workspace + "/file.txt/below: Not a directory"},
       }) {
    Outcome o = run({"--workspace", c.path});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("Stacktrace"), std::string::npos) << o.err;
    // The first letter is left out so that both "Internal error" and "internal error" are found.
    EXPECT_EQ(o.err.find("nternal error"), std::string::npos) << "a refusal is no internal error: " << o.err;
  }
}

TEST_F(Quillmark, SolverProbe) {
  // A solver that talks like z3 but gives a version of four numbers.
  const std::string bin = root + "/bin";
  fs::create_directories(bin);
  {
    // The inner block closes the stream, so the script is fully written before it is run.
    std::ofstream script(bin + "/z3");
    // The script answers two kinds of line and stays silent on others. For an echo request sed
    // strips the wrapping: (echo "done") comes back as done.
    script << "#!/bin/sh\n"
              "while IFS= read -r line; do\n"
              "  case \"$line\" in\n"
              "    \"(get-info :version)\") echo '(:version \"4.8.12.1\")' ;;\n"
              "    \"(echo \"*) printf '%s\\n' \"$line\" | sed -e 's/^(echo \"//' -e 's/\")$//' ;;\n"
              "  esac\n"
              "done\n";
  }
  // A file made by ofstream has no execute permission, and the script could not be started without
  // it.
  fs::permissions(bin + "/z3", fs::perms::owner_all);
  // The folder comes first so that the fake z3 is found before a real one; the system path must
  // follow because the script calls sed.
  Outcome o = run({}, {{"PATH", bin + ":" + systemPath}});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("expected version number of solver to be well defined, but instead received: "
                       "(:version \"4.8.12.1\")\n"),
            std::string::npos)
      << o.err;

  fs::remove(bin + "/z3");
  o = run({}, {{"PATH", bin}});  // no solver at all
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("solver cannot execute formulas: "), std::string::npos) << o.err;
}

// Every entry below path with its modification time and inode.
std::map<std::string, std::pair<int64_t, uint64_t>> snapshot(const std::string& path) {
  std::map<std::string, std::pair<int64_t, uint64_t>> entries;
  for (const auto& entry : fs::recursive_directory_iterator(path)) {
    struct stat info {};
    // lstat describes a symbolic link itself and not its target, so a replaced link shows up too.
    if (::lstat(entry.path().c_str(), &info) != 0) continue;
    // Seconds and nanoseconds are joined into one number: 2 s and 5 ns give 2000000005. The inode
    // reveals a file that was replaced by another with the same time.
    entries[entry.path().string()] = {int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                                      uint64_t(info.st_ino)};
  }
  return entries;
}

TEST_F(Quillmark, InstallsTheShareDirectoryOnce) {
  Outcome first = run({});
  ASSERT_EQ(first.status, 0) << first.err;
  std::ifstream version(sharePath() + "/install/version");
  std::string installed;
  std::getline(version, installed);
  EXPECT_EQ(installed, cmd::Version());
  struct stat info {};
  ASSERT_EQ(::stat(sharePath().c_str(), &info), 0);
  // The mask drops the file type bits, which st_mode also holds.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  auto before = snapshot(sharePath());
  // Two empty snapshots would be equal and prove nothing.
  EXPECT_FALSE(before.empty());

  Outcome second = run({});
  ASSERT_EQ(second.status, 0) << second.err;
  // Equal maps mean that the second run added, removed, rewrote or replaced no entry below the
  // share directory.
  EXPECT_EQ(snapshot(sharePath()), before);
}

TEST_F(Quillmark, GivenCachePathIsKept) {
  const std::string cache = root + "/cache";
  fs::create_directories(cache);
  Outcome o = run({"--cache-path", cache});
  ASSERT_EQ(o.status, 0) << o.err;
  // A cache folder named by the user must outlive the run, unlike the temporary one.
  EXPECT_TRUE(fs::is_directory(cache));
}

TEST_F(Quillmark, LogFile) {
  const std::string log = root + "/run.log";
  Outcome o = run({"--log-path", log});
  ASSERT_EQ(o.status, 0) << o.err;
  struct stat info {};
  ASSERT_EQ(::stat(log.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("Analyzing workspace "), std::string::npos) << text.str();
  // With a log path the messages go to the file instead of standard error, not to both.
  EXPECT_EQ(o.err.find("Analyzing workspace "), std::string::npos) << o.err;
}

}  // namespace
}  // namespace quillmark
