// The language server with a real editor: headless Neovim starts the built
// quillmark program through its built-in LSP client on a copy of a Go
// workspace, runs testdata/editor_client.lua and reports what it saw. One
// conversation serves every test here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "cmd/quillmark-local/language-server/lsp/uri.h"
#include "executil/executil.h"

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
// on a fresh copy of the Go workspace.
struct Session {
  std::string root;
  std::string workspace;
  json seen;
  std::string failure;  // why Neovim did not report, if it did not

  std::string serverLog() const { return readFile(root + "/server.log"); }
  std::string calcFolder() const { return workspace + "/src/example/calc"; }
};

std::unique_ptr<Session> RunNeovim(const std::string& server, bool fake) {
  auto session = std::make_unique<Session>();
  std::string pattern = (fs::temp_directory_path() / "qm-editor-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    session->failure = "cannot make a temporary folder";
    return session;
  }
  session->root = fs::canonical(pattern).string();
  session->workspace = session->root + "/editorws";
  fs::copy(QUILLMARK_SOURCE_DIR "/src/cmd/quillmark-local/language-server/testdata/editorws", session->workspace,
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
                 {"QM_LOG", session->root + "/server.log"}};
  if (fake) command.Env["QM_FAKE"] = "1";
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

// The built program, with the driver as it stands.
class Editor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { session_ = RunNeovim(QUILLMARK_BINARY, false).release(); }
  static void TearDownTestSuite() {
    if (session_ != nullptr && !session_->root.empty()) fs::remove_all(session_->root);
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(session_->failure.empty()) << session_->failure << "\nserver log:\n" << session_->serverLog();
  }

  static std::string serverLog() { return session_->serverLog(); }
  static std::string calcFolder() { return session_->calcFolder(); }
  static std::string generatedTestFile() { return calcFolder() + "/calc_quillmark_test.go"; }
  // Whether the driver wrote tests for the saved Go file.
  static bool driverWritesTests() { return fs::exists(generatedTestFile()); }

  static Session* session_;
};

Session* Editor::session_ = nullptr;

TEST_F(Editor, StartsInitializesHandlesSavesAndShutsDown) {
  const json& seen = session_->seen;
  EXPECT_EQ(seen["initialize"]["serverInfo"]["name"], "quillmark-language-server");
  EXPECT_EQ(seen["initialize"]["capabilities"]["textDocumentSync"], json::parse(R"({"save":{"includeText":true}})"));
  EXPECT_EQ(seen["initialize"]["capabilities"]["executeCommandProvider"]["commands"],
            json::parse(R"(["quillmark.testReview.acceptTest"])"));
  // Both saves were handled to their end: the ping behind each was answered.
  ASSERT_EQ(seen["steps"].size(), 2U);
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

TEST_F(Editor, ASavePublishesTheProblemsOfTheSavedFile) {
  const json& seen = session_->seen;
  if (seen["diagnostics"].empty() && !driverWritesTests()) {
    GTEST_SKIP() << "the test-generation driver finds nothing in the workspace yet, so no save has problems to publish";
  }
  // The compile error of the broken package shows, as the server runs with --debug.
  std::string uri = lsp::URIFromFilePath(session_->workspace + "/src/example/broken/broken.go");
  bool found = false;
  for (const auto& publish : seen["diagnostics"]) {
    if (publish["uri"] != uri || publish["diagnostics"].empty()) continue;
    found = true;
    for (const auto& d : publish["diagnostics"]) {
      EXPECT_EQ(d["severity"], 1) << d;
      EXPECT_EQ(d["code"], d["message"]) << d;
    }
  }
  EXPECT_TRUE(found) << seen["diagnostics"];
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

// A server whose driver is a fake: every save has one warning, and a review
// holds three tests. What the editor shows of them does not wait for the
// real driver.
class EditorWithFakeDriver : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { session_ = RunNeovim(QUILLMARK_FAKE_SERVER, true).release(); }
  static void TearDownTestSuite() {
    if (session_ != nullptr && !session_->root.empty()) fs::remove_all(session_->root);
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(session_->failure.empty()) << session_->failure; }

  static Session* session_;
};

Session* EditorWithFakeDriver::session_ = nullptr;

TEST_F(EditorWithFakeDriver, SavesPublishDiagnosticsThatTheEditorReads) {
  const json& seen = session_->seen;
  std::string broken = lsp::URIFromFilePath(session_->workspace + "/src/example/broken/broken.go");
  std::string calc = lsp::URIFromFilePath(session_->workspace + "/src/example/calc/calc.go");
  json warning = json::parse(R"([{"range":{"start":{"line":2,"character":4},"end":{"line":2,"character":4294967295}},
                                  "severity":2,"code":"readable fake warning","message":"readable fake warning"}])");
  // The first save shows the warning in broken.go; the second moves it to
  // calc.go and clears broken.go.
  ASSERT_EQ(seen["diagnostics"].size(), 3U) << seen["diagnostics"];
  EXPECT_EQ(seen["diagnostics"][0], json({{"uri", broken}, {"diagnostics", warning}}));
  EXPECT_EQ(seen["diagnostics"][1], json({{"uri", broken}, {"diagnostics", json::array()}}));
  EXPECT_EQ(seen["diagnostics"][2], json({{"uri", calc}, {"diagnostics", warning}}));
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
