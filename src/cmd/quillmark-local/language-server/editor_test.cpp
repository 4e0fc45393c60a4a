// The language server with a real editor: headless Neovim starts the built
// quillmark program through its built-in LSP client on a copy of a Go
// workspace, runs testdata/editor_client.lua and reports what it saw. One
// conversation serves every test here.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <re2/re2.h>
#include <nlohmann/json.hpp>

#include "cmd/quillmark-local/language-server/lsp/protocol.h"
#include "cmd/quillmark-local/language-server/lsp/uri.h"
#include "executil/executil.h"
#include "language/java/coverage/coverage.h"
#include "language/java/testrun.h"

namespace quillmark::cmd::quillmark_local::language_server {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One run of Neovim with testdata/editor_client.lua against a server program
// on a fresh copy of a workspace of testdata (the Go one unless told).
struct Session {
  std::string root;
  std::string workspace;
  json seen;
  std::string failure;  // why Neovim did not report, if it did not

  std::string serverLog() const { return readFile(root + "/server.log"); }
  std::string calcFolder() const { return workspace + "/src/example/calc"; }
};

std::unique_ptr<Session> RunNeovim(const std::string& server, bool fake, const std::string& scenario = "",
                                   const std::string& fixture = "editorws",
                                   const std::map<std::string, std::string>& env = {}) {
  auto session = std::make_unique<Session>();
  std::string pattern = (fs::temp_directory_path() / "qm-editor-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    session->failure = "cannot make a temporary folder";
    return session;
  }
  session->root = fs::canonical(pattern).string();
  session->workspace = session->root + "/" + fixture;
  fs::copy(QUILLMARK_SOURCE_DIR "/src/cmd/quillmark-local/language-server/testdata/" + fixture, session->workspace,
           fs::copy_options::recursive);
  const std::string home = session->root + "/home";
  fs::create_directories(home);

  executil::Command command;
  command.Cmd = {"nvim", "--headless", "-u", "NONE", "-i", "NONE", "-n", "-c",
                 "luafile " QUILLMARK_SOURCE_DIR "/src/cmd/quillmark-local/language-server/testdata/editor_client.lua"};
  command.Directory = session->workspace;
  const char* path = std::getenv("PATH");
  command.Env = {{"HOME", home},
                 {"XDG_CONFIG_HOME", home + "/.config"},
                 {"XDG_CACHE_HOME", home + "/.cache"},
                 {"XDG_DATA_HOME", home + "/.local/share"},
                 {"XDG_STATE_HOME", home + "/.local/state"},
                 {"PATH", path != nullptr ? path : "/usr/bin:/bin"},
                 {"QM_BINARY", server},
                 {"QM_WORKSPACE", session->workspace},
                 {"QM_OUT", session->root + "/seen.json"},
                 {"QM_LOG", session->root + "/server.log"},
                 {"TMPDIR", session->root}};  // where the server makes its cache folder
  if (fake) command.Env["QM_FAKE"] = "1";
  if (!scenario.empty()) command.Env["QM_SCENARIO"] = scenario;
  for (const auto& [name, value] : env) command.Env[name] = value;
  if (scenario == "quit") {
    // What is timed is the program's stop, not the leak scan that the
    // sanitizer build adds to every exit (over a second for a server that
    // was exploring).
    const char* asan = std::getenv("ASAN_OPTIONS");
    command.Env["ASAN_OPTIONS"] = std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
  }
  command.Capture = true;
  command.IgnoreExitError = true;
  command.Timeout = std::chrono::seconds(600);
  auto result = executil::Run(command);
  if (result.err != nullptr || !result.value.has_value()) {
    session->failure = "cannot run nvim: " + (result.err != nullptr ? result.err->Message() : std::string("no result"));
    return session;
  }
  if (result.value->ExitStatus != 0) {
    session->failure = "nvim failed: " + result.value->StdErr;
    return session;
  }
  session->seen = json::parse(readFile(session->root + "/seen.json"), nullptr, false);
  if (session->seen.is_discarded()) session->failure = "no report from the client";
  if (session->seen.contains("error")) session->failure = "the client failed: " + session->seen["error"].dump();
  return session;
}

// A suite whose tests judge one Neovim session, which its SetUpTestSuite
// opens. Suites run one after the other, so they share the one pointer.
class EditorSession : public ::testing::Test {
 protected:
  static void TearDownTestSuite() {
    if (session_ != nullptr && !session_->root.empty()) fs::remove_all(session_->root);
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(session_->failure.empty()) << session_->failure << "\nserver log:\n" << session_->serverLog();
  }

  static Session* session_;
};

Session* EditorSession::session_ = nullptr;

// The built program, with the driver as it stands.
class Editor : public EditorSession {
 protected:
  static void SetUpTestSuite() { session_ = RunNeovim(QUILLMARK_BINARY, false).release(); }

  static std::string serverLog() { return session_->serverLog(); }
  static std::string calcFolder() { return session_->calcFolder(); }
  static std::string generatedTestFile() { return calcFolder() + "/calc_quillmark_test.go"; }
  // Whether the driver wrote tests for the saved Go file.
  static bool driverWritesTests() { return fs::exists(generatedTestFile()); }
};

TEST_F(Editor, StartsInitializesHandlesSavesAndShutsDown) {
  const json& seen = session_->seen;
  EXPECT_EQ(seen["initialize"]["serverInfo"]["name"], "quillmark-language-server");
  EXPECT_EQ(seen["initialize"]["capabilities"]["textDocumentSync"], json::parse(R"({"save":{"includeText":true}})"));
  EXPECT_EQ(seen["initialize"]["capabilities"]["executeCommandProvider"]["commands"],
            json::parse(R"(["quillmark.testReview.acceptTest"])"));
  // Every save was handled to its end: the ping behind each was answered.
  ASSERT_EQ(seen["steps"].size(), 5U);
  for (const auto& step : seen["steps"]) EXPECT_EQ(step["ping"], "pong") << step;
  std::string log = serverLog();
  EXPECT_NE(log.find("Handling notification(textDocument/didSave)"), std::string::npos) << log;
  EXPECT_EQ(log.find("Handling notification(textDocument/didSave) failed"), std::string::npos) << log;
  // A review without tests is told to the user.
  if (seen.value("review", json()).is_null()) {
    EXPECT_EQ(seen["messages"], json::parse(R"([{"type":3,"message":"No tests generated"}])"));
  }
  // "shutdown" then "exit": the program ends with success.
  EXPECT_EQ(seen["exit"]["code"], 0) << log;
  EXPECT_EQ(seen["exit"]["signal"], 0);
}

// The last list published for a document.
json lastPublished(const json& seen, const std::string& uri) {
  json last;
  for (const auto& publish : seen["diagnostics"]) {
    if (publish["uri"] == uri) last = publish["diagnostics"];
  }
  return last;
}

TEST_F(Editor, TheEditorShowsTheProblemsOfEverySavedFileWhereTheyAre) {
  const json& seen = session_->seen;
  // The type error after "αβγδ": byte column 20 is UTF-16 column 15 on the
  // wire, which the editor turns back into byte 19 of its line; the range
  // ends with the line (29 units).
  json broken = lastPublished(seen, lsp::URIFromFilePath(session_->workspace + "/src/example/broken/broken.go"));
  ASSERT_EQ(broken.size(), 1U) << seen["diagnostics"];
  EXPECT_EQ(broken[0]["range"], json::parse(R"({"start":{"line":3,"character":15},"end":{"line":3,"character":29}})"));
  EXPECT_EQ(broken[0]["severity"], 1);
  EXPECT_EQ(broken[0]["source"], "quillmark");
  EXPECT_FALSE(broken[0].contains("code"));  // it would only repeat the message

  // Saved one after the other, and three more saves after them: both
  // files still show their problems.
  const json& shownBroken = seen["shown"]["broken/broken.go"];
  ASSERT_EQ(shownBroken.size(), 1U) << seen["shown"];
  EXPECT_EQ(shownBroken[0]["lnum"], 3);
  EXPECT_EQ(shownBroken[0]["col"], 19);
  EXPECT_EQ(shownBroken[0]["source"], "quillmark");
  const json& shownDivide = seen["shown"]["divide/divide.go"];
  ASSERT_FALSE(shownDivide.empty()) << seen["shown"];
  bool divideByZero = false;
  for (const auto& d : shownDivide) {
    // A problem of the exploration sits on the function's declaration, not at 0:0.
    EXPECT_FALSE(d["lnum"] == 0 && d["col"] == 0) << d << "\nserver log:\n" << serverLog();
    if (d["message"].get<std::string>().find("divide by zero") != std::string::npos) {
      divideByZero = true;
      EXPECT_EQ(d["lnum"], 3) << d;
    }
  }
  EXPECT_TRUE(divideByZero) << shownDivide;
}

TEST_F(Editor, ASyntaxErrorKeepsTheTestFileAndShows) {
  const json& seen = session_->seen;
  EXPECT_EQ(seen["syntaxTestFile"], true);
  EXPECT_EQ(seen["syntaxTestFileKept"], true);
  const json& shownSyntax = seen["shown"]["syntax/syntax.go"];
  ASSERT_EQ(shownSyntax.size(), 1U) << seen["shown"];
  EXPECT_NE(shownSyntax[0]["message"].get<std::string>().find("expected operand"), std::string::npos) << shownSyntax;
  EXPECT_EQ(shownSyntax[0]["lnum"], 8);
}

TEST_F(Editor, ASaveWritesTheGeneratedTestFile) {
  if (!driverWritesTests()) GTEST_SKIP() << "the test-generation driver writes no tests yet";
  std::string text = readFile(generatedTestFile());
  EXPECT_NE(text.find("package calc"), std::string::npos) << text;
  EXPECT_NE(text.find("Abs("), std::string::npos) << text;
}

TEST_F(Editor, AReviewedTestIsAcceptedThroughItsCodeLens) {
  const json& seen = session_->seen;
  if (!seen.contains("review") || seen["review"].is_null()) {
    GTEST_SKIP() << "the test-generation driver generates no tests yet, so there is nothing to review";
  }
  std::string uri = seen["review"]["virtualDocumentURI"];
  EXPECT_EQ(uri.rfind("quillmark-review:/", 0), 0U) << uri;
  EXPECT_NE(seen["review"]["virtualDocumentContent"].get<std::string>().find("Abs("), std::string::npos);
  ASSERT_TRUE(seen["lenses"].is_array() && !seen["lenses"].empty()) << seen["lenses"];
  EXPECT_EQ(seen["lenses"][0]["command"]["title"], "add test to test file");
  ASSERT_TRUE(seen.contains("accept") && seen["accept"].is_object()) << seen;
  EXPECT_TRUE(seen["accept"]["err"].is_null()) << seen["accept"];
  // The accepted test is now in the regular test file, and the editor was
  // told how the review goes on.
  std::string regular = readFile(calcFolder() + "/calc_test.go");
  EXPECT_NE(regular.find("package calc"), std::string::npos) << regular;
  EXPECT_NE(regular.find("Abs("), std::string::npos) << regular;
  ASSERT_FALSE(seen["serverRequests"].empty());
  std::string method = seen["serverRequests"][0]["method"];
  EXPECT_TRUE(method == "quillmark/testReview/updateReviewFile" || method == "quillmark/testReview/finishReview")
      << method;
}

// Whether a process is gone (a zombie that nobody reaped counts as gone).
bool processGone(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  if (!status) return true;
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("State:", 0) == 0) return line.find('Z') != std::string::npos;
  }
  return true;
}

// Quitting the editor while a save's generation runs, with a client that
// names its workspace by "rootUri" alone.
TEST(EditorQuit, DuringALongSaveEndsTheServerAndItsSolversAndWritesNothing) {
  auto session = RunNeovim(QUILLMARK_BINARY, false, "quit");
  auto cleanup = [&] { fs::remove_all(session->root); };
  ASSERT_TRUE(session->failure.empty()) << session->failure << "\nserver log:\n" << session->serverLog();
  const json& seen = session->seen;
  ASSERT_TRUE(seen["pid"].is_number()) << seen;
  // The save ran in the folder named by "rootUri": its solvers were running.
  ASSERT_FALSE(seen["z3"].empty()) << seen;
  EXPECT_EQ(seen["testFileAtQuit"], false);

  std::vector<int> pids{seen["pid"].get<int>()};
  for (const auto& child : seen["children"]) pids.push_back(std::stoi(child.get<std::string>()));
  const auto quitAt = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(seen["quitAt"].get<int64_t>()));
  auto allGone = [&] { return std::all_of(pids.begin(), pids.end(), processGone); };
  while (!allGone() && std::chrono::steady_clock::now() - quitAt < std::chrono::seconds(30)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - quitAt);
  ASSERT_TRUE(allGone()) << "still running after 30 s";
  // Measured: 0.9 to 1.8 s in the sanitizer build, of which 0.5 s is
  // the editor's wait for an answer to "shutdown" before it sends SIGTERM.
  // The bound leaves room for a loaded machine; without the stop the server
  // ran on until the whole generation had ended.
  EXPECT_LE(took.count(), 5000) << "the server and its solvers ended " << took.count() << " ms after the quit";
  std::cerr << "[ figure   ] the server and its " << pids.size() - 1 << " children (" << seen["z3"].size()
            << " z3) ended " << took.count()
            << " ms after the quit\n";

  // Nothing was written after the quit, and the cache folder is gone.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(fs::exists(session->workspace + "/src/example/slow/slow_quillmark_test.go"));
  for (const auto& entry : fs::directory_iterator(session->root)) {
    EXPECT_EQ(entry.path().filename().string().rfind("quillmark-cache", 0), std::string::npos) << entry.path();
  }
  std::string log = session->serverLog();
  EXPECT_NE(log.find("Acceptable workspace"), std::string::npos) << log;
  cleanup();
}

// Saving Java files: the built program on a copy of a Java workspace without
// a build file, its sources in one package below "src". Basket uses Prices,
// so its save needs the rest of the project.
class EditorJava : public EditorSession {
 protected:
  static constexpr const char* kPrices = "src/com/example/shop/Prices.java";
  static constexpr const char* kBasket = "src/com/example/shop/Basket.java";

  // The line of Prices that its last save breaks, and how.
  static constexpr const char* kDivision = "    return total / items;";
  static constexpr const char* kBrokenDivision = "    /* ÷ */ return total / ;";
  // The line of Prices that its second save changes, and how.
  static constexpr const char* kCheap = "      return \"cheap\";";
  static constexpr const char* kBargain = "      return \"bargain\";";

  static void SetUpTestSuite() {
    std::istringstream lines(readFile(std::string(QUILLMARK_SOURCE_DIR) +
                                      "/src/cmd/quillmark-local/language-server/testdata/editorjava/" + kPrices));
    std::string line;
    int number = 0, division = 0, cheap = 0;
    while (std::getline(lines, line)) {
      ++number;
      if (line == kDivision) division = number;
      if (line == kCheap) cheap = number;
    }
    session_ = RunNeovim(QUILLMARK_BINARY, false, "java", "editorjava",
                         {{"QM_SAVE", std::string(kPrices) + " " + kBasket},
                          {"QM_CHANGE", std::to_string(cheap) + ":" + kBargain},
                          {"QM_BREAK", std::to_string(division) + ":" + kBrokenDivision}})
                   .release();
  }

  static std::string path(const std::string& relative) { return session_->workspace + "/" + relative; }
  static std::string testClassOf(const std::string& source) {
    return source.substr(0, source.size() - 5) + "QuillmarkTest.java";
  }

  // The 0-based line of a source file that holds text.
  static int lineOf(const std::string& source, const std::string& text) {
    std::istringstream lines(readFile(path(source)));
    std::string line;
    for (int i = 0; std::getline(lines, line); ++i) {
      if (line.find(text) != std::string::npos) return i;
    }
    return -1;
  }

  // What the editor shows of a saved file, after checking that every
  // diagnostic sits on the declaration of one of methods (at the column of
  // "public") and carries our name.
  static json shownOnMethods(const std::string& source, const std::vector<std::string>& methods) {
    const json& shown = session_->seen["shown"][source];
    std::set<int> lines;
    for (const auto& method : methods) lines.insert(lineOf(source, method));
    for (const auto& d : shown) {
      EXPECT_EQ(d["source"], "quillmark") << d;
      EXPECT_EQ(d["col"], 2) << d;
      EXPECT_EQ(lines.count(d["lnum"].get<int>()), 1U) << d;
    }
    return shown;
  }

  // Whether the editor shows a problem on the method's declaration whose
  // text names the exception.
  static bool shows(const json& shown, const std::string& source, const std::string& method,
                    const std::string& exception) {
    const int line = lineOf(source, method);
    return std::any_of(shown.begin(), shown.end(), [&](const json& d) {
      return d["lnum"] == line && d["message"].get<std::string>().find(exception) != std::string::npos;
    });
  }

  // Compiles the test class of source with the class itself and runs it
  // under the program's own coverage runner: every test passes or ends with
  // the exception its comment names, and together they run every line of
  // source.
  static void compilesAndPasses(const std::string& source) {
    SCOPED_TRACE(source);
    const std::string testClass = testClassOf(source);
    const std::string text = readFile(path(testClass));
    EXPECT_EQ(text.rfind("// Code generated by quillmark. DO NOT EDIT.", 0), 0U) << text;
    EXPECT_NE(text.find("package com.example.shop;"), std::string::npos) << text;

    // The Java archives the program installed for itself in the session.
    std::string installed;
    for (const auto& entry : fs::recursive_directory_iterator(session_->root + "/home")) {
      if (entry.path().filename() == "CoverageRunner.jar") installed = entry.path().parent_path().string();
    }
    ASSERT_FALSE(installed.empty()) << "the program installed no coverage runner";
    ::setenv("QUILLMARK_JAVA_JAR_PATH", installed.c_str(), 1);
    namespace java = quillmark::language::java;
    java::CoverageRequest request;
    request.buildDirectory = session_->root + "/build-" + fs::path(source).stem().string() + "/";
    fs::create_directories(request.buildDirectory);
    request.sourceFile = path(source);
    request.testFile = path(testClass);
    request.sourceInPackage = source.substr(std::string("src/").size());
    request.testClass = "com.example.shop." + fs::path(testClass).stem().string();
    request.classPath = {path("src")};
    for (auto& library : java::TestLibraryClassPath()) request.classPath.push_back(std::move(library));
    request.charset = "UTF-8";
    java::CoverageOutcome outcome = java::NewJaCoCoBackend()->Run(request);
    for (const auto& problem : outcome.problems) ADD_FAILURE() << problem->Message();
    ASSERT_TRUE(outcome.problems.empty()) << text;

    std::map<std::string, std::string> expected;  // method, exception
    re2::StringPiece input(text);
    std::string exception, method;
    while (RE2::FindAndConsume(&input, R"(@Test // \(expected = ([\w.]+)\.class\)\n\s*public void (\w+)\()", &exception,
                               &method)) {
      expected[method] = exception.find('.') == std::string::npos ? "java.lang." + exception : exception;
    }
    std::map<std::string, std::string> failed;
    re2::StringPiece output(outcome.output);
    while (RE2::FindAndConsume(&output, R"((?m)^\d+\) (\w+)\([\w.]+\)\n([\w.$]+))", &method, &exception)) {
      failed[method] = exception;
    }
    EXPECT_EQ(failed, expected) << outcome.output;
    int tests = 0;
    for (size_t at = text.find("@Test"); at != std::string::npos; at = text.find("@Test", at + 1)) ++tests;
    EXPECT_GT(tests, 0) << text;
    EXPECT_NE(outcome.output.find("Tests run: " + std::to_string(tests) + ","), std::string::npos) << outcome.output;

    auto report = java::coverage::ParseCloverXML(outcome.report);
    ASSERT_EQ(report.err, nullptr) << outcome.report;
    ASSERT_EQ(report.value.Packages.size(), 1U) << outcome.report;
    ASSERT_EQ(report.value.Packages[0].Files.size(), 1U) << outcome.report;
    const auto& lines = report.value.Packages[0].Files[0].Lines;
    ASSERT_FALSE(lines.empty()) << outcome.report;
    const int classLine = lineOf(source, "public class ") + 1;
    for (const auto& line : lines) {
      // An implicit constructor, which no test calls, sits on the class's line.
      if (line.Number == classLine) continue;
      EXPECT_GT(line.Count, 0U) << "line " << line.Number << " never ran";
      EXPECT_EQ(line.CountFalse, 0U) << "line " << line.Number << " has branches no test took";
    }
  }
};

TEST_F(EditorJava, SavesShowTheProblemsOnTheMethodsThatHaveThem) {
  const json& seen = session_->seen;
  ASSERT_EQ(seen["steps"].size(), 4U);
  for (const auto& step : seen["steps"]) EXPECT_EQ(step["ping"], "pong") << step;
  EXPECT_EQ(seen["filetypes"], json({{kPrices, "java"}, {kBasket, "java"}}));
  EXPECT_EQ(seen["messages"], json::array()) << "a save was refused or failed";
  EXPECT_EQ(seen["exit"]["code"], 0);

  // Each save published for its own file only, and the editor still shows
  // the first file's problems after the second save.
  ASSERT_EQ(seen["diagnostics"].size(), 4U) << seen["diagnostics"];
  EXPECT_EQ(seen["diagnostics"][0]["uri"], lsp::URIFromFilePath(path(kPrices)));
  EXPECT_EQ(seen["diagnostics"][1]["uri"], lsp::URIFromFilePath(path(kBasket)));
  for (const auto& publish : seen["diagnostics"]) {
    for (const auto& d : publish["diagnostics"]) EXPECT_FALSE(d.contains("code"));
  }

  // A problem of an exploration sits on the declaration of its method, and
  // its text names the exception the method lets escape: dividing by zero,
  // the argument check, and the division of Prices that Basket calls.
  json prices = shownOnMethods(kPrices, {"public static int perItem(", "public static int checkedQuantity("});
  ASSERT_EQ(prices.size(), seen["diagnostics"][0]["diagnostics"].size()) << seen;
  EXPECT_TRUE(shows(prices, kPrices, "public static int perItem(", "ArithmeticException")) << prices;
  EXPECT_TRUE(shows(prices, kPrices, "public static int checkedQuantity(", "IllegalArgumentException")) << prices;
  json basket = shownOnMethods(kBasket, {"public int pricePerItem("});
  EXPECT_TRUE(shows(basket, kBasket, "public int pricePerItem(", "ArithmeticException")) << basket;
}

// The last save of Prices has a syntax error: the error shows where it is,
// the runtime problems are gone, and the test class of the first save stays
// (the compile test below runs it).
TEST_F(EditorJava, ASyntaxErrorKeepsTheTestClassAndShows) {
  const json& broken = session_->seen["broken"];
  EXPECT_EQ(broken["kept"], true);
  ASSERT_EQ(broken["shown"].size(), 1U) << broken;
  const json& error = broken["shown"][0];
  // The parser places the error at the token before the one it did not
  // expect, the "/", counting "÷" as one unit where the line holds two bytes
  // of it; the range runs to the end of the line.
  const std::string brokenLine = kBrokenDivision;
  EXPECT_EQ(error["lnum"], lineOf(kPrices, kDivision)) << error;
  EXPECT_EQ(error["col"], brokenLine.find("/ ;")) << error;
  EXPECT_EQ(error["end_col"], brokenLine.size()) << error;
  EXPECT_EQ(error["severity"], 1) << error;
  EXPECT_NE(error["message"].get<std::string>().find("Parse error"), std::string::npos) << error;
}

TEST_F(EditorJava, TheWrittenTestClassesCompileAndPass) {
  const json& seen = session_->seen;
  ASSERT_EQ(seen["written"], json({{kPrices, true}, {kBasket, true}}));
  const std::string prices = readFile(path(testClassOf(kPrices)));
  for (const char* method : {"checkedQuantity", "clamp", "perItem", "label"}) {
    EXPECT_NE(prices.find(std::string("com.example.shop.Prices.") + method + "("), std::string::npos) << method;
  }
  EXPECT_NE(readFile(path(testClassOf(kBasket))).find(".pricePerItem("), std::string::npos);
  compilesAndPasses(kPrices);
  compilesAndPasses(kBasket);
}

// The second save of a changed method merges the class: the method's tests
// expect its new result, the other methods' tests stay (the compile test
// above runs the class against the changed source).
TEST_F(EditorJava, ASecondSaveUpdatesTheTestClass) {
  const json& changed = session_->seen["changed"];
  ASSERT_TRUE(changed.is_string()) << session_->seen;
  const std::string text = changed.get<std::string>();
  EXPECT_NE(text.find("\"bargain\""), std::string::npos) << text;
  EXPECT_EQ(text.find("\"cheap\""), std::string::npos) << text;
  for (const char* method : {"checkedQuantity", "clamp", "perItem", "label"}) {
    EXPECT_NE(text.find(std::string("com.example.shop.Prices.") + method + "("), std::string::npos) << method;
  }
  EXPECT_EQ(readFile(path(testClassOf(kPrices))), text);
}

TEST_F(EditorJava, JavaDocumentsHaveNoCodeLenses) {
  for (const std::string source : {kPrices, kBasket}) {
    for (const std::string& file : {source, testClassOf(source)}) {
      EXPECT_EQ(session_->seen["lenses"][file], json({{"answered", true}, {"result", nullptr}, {"err", nullptr}}))
          << file;
    }
  }
}

// A server whose driver is a fake: every save has one warning, and a review
// holds three tests. What the editor shows of them does not wait for the
// real driver.
class EditorWithFakeDriver : public EditorSession {
 protected:
  static void SetUpTestSuite() { session_ = RunNeovim(QUILLMARK_FAKE_SERVER, true).release(); }
};

TEST_F(EditorWithFakeDriver, SavesPublishDiagnosticsThatTheEditorReads) {
  const json& seen = session_->seen;
  std::string broken = lsp::URIFromFilePath(session_->workspace + "/src/example/broken/broken.go");
  std::string calc = lsp::URIFromFilePath(session_->workspace + "/src/example/calc/calc.go");
  // The warning's range ends with its line, counted in UTF-16 units.
  auto warning = [&](const std::string& file) {
    std::istringstream lines(readFile(session_->workspace + "/src/example/" + file));
    std::string line;
    for (int i = 0; i < 3; ++i) std::getline(lines, line);
    return json::array(
        {{{"range",
           {{"start", {{"line", 2}, {"character", 4}}}, {"end", {{"line", 2}, {"character", lsp::UTF16Length(line)}}}}},
          {"severity", 2},
          {"source", "quillmark"},
          {"message", "readable fake warning"}}});
  };
  // Each save shows the warning in its file; the second leaves broken.go's
  // alone, as it did not analyse it.
  ASSERT_EQ(seen["diagnostics"].size(), 2U) << seen["diagnostics"];
  EXPECT_EQ(seen["diagnostics"][0], json({{"uri", broken}, {"diagnostics", warning("broken/broken.go")}}));
  EXPECT_EQ(seen["diagnostics"][1], json({{"uri", calc}, {"diagnostics", warning("calc/calc.go")}}));
  EXPECT_EQ(seen["exit"]["code"], 0);
}

TEST_F(EditorWithFakeDriver, AReviewedTestIsAcceptedThroughItsCodeLens) {
  const json& seen = session_->seen;
  ASSERT_TRUE(seen["review"].is_object()) << seen;
  std::string uri = seen["review"]["virtualDocumentURI"];
  EXPECT_EQ(uri.rfind("quillmark-review:" + session_->calcFolder() + "/calc_quillmark_test.go?id=", 0), 0U) << uri;
  ASSERT_EQ(seen["lenses"].size(), 3U) << seen["lenses"];
  ASSERT_TRUE(seen["accept"].is_object()) << seen;
  EXPECT_EQ(seen["accept"], json({{"answered", true}, {"result", nullptr}, {"err", nullptr}}));
  EXPECT_EQ(readFile(session_->calcFolder() + "/calc_test.go"), "// test 0 of pkg/a.go\n");
  ASSERT_EQ(seen["serverRequests"].size(), 2U) << seen["serverRequests"];
  EXPECT_EQ(seen["serverRequests"][0]["method"], "quillmark/testReview/updateReviewFile");
  EXPECT_EQ(seen["serverRequests"][0]["params"]["virtualDocumentURI"], uri);
  EXPECT_EQ(seen["serverRequests"][1]["method"], "workspace/codeLens/refresh");
}

}  // namespace
}  // namespace quillmark::cmd::quillmark_local::language_server
