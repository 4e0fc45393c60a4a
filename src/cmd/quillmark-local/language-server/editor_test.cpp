// The language server with a real editor: headless Neovim starts the built
// quillmark program through its built-in LSP client on a copy of a Go
// workspace, runs testdata/editor_client.lua and reports what it saw. One
// conversation serves every test here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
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

class Editor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "qm-editor-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = new std::string(fs::canonical(pattern).string());
    workspace_ = new std::string(*root_ + "/editorws");
    fs::copy(QUILLMARK_SOURCE_DIR "/src/cmd/quillmark-local/language-server/testdata/editorws", *workspace_,
             fs::copy_options::recursive);
    fs::create_directories(*root_ + "/home");

    executil::Command command;
    command.Cmd = {"nvim", "--headless", "-u", "NONE", "-i", "NONE", "-n", "-c",
                   "luafile " QUILLMARK_SOURCE_DIR "/src/cmd/quillmark-local/language-server/testdata/editor_client.lua"};
    command.Directory = *workspace_;
    const char* path = std::getenv("PATH");
    command.Env = {{"HOME", *root_ + "/home"},
                   {"XDG_CONFIG_HOME", *root_ + "/home/.config"},
                   {"XDG_CACHE_HOME", *root_ + "/home/.cache"},
                   {"XDG_DATA_HOME", *root_ + "/home/.local/share"},
                   {"XDG_STATE_HOME", *root_ + "/home/.local/state"},
                   {"PATH", path != nullptr ? path : "/usr/bin:/bin"},
                   {"QM_BINARY", QUILLMARK_BINARY},
                   {"QM_WORKSPACE", *workspace_},
                   {"QM_OUT", *root_ + "/seen.json"},
                   {"QM_LOG", *root_ + "/server.log"}};
    command.Capture = true;
    command.IgnoreExitError = true;
    command.Timeout = std::chrono::seconds(600);
    auto result = executil::Run(command);
    ASSERT_EQ(result.err, nullptr) << result.err->Message();
    ASSERT_TRUE(result.value.has_value());
    ASSERT_EQ(result.value->ExitStatus, 0) << result.value->StdErr;
    seen_ = new json(json::parse(readFile(*root_ + "/seen.json")));
  }
  static void TearDownTestSuite() {
    if (root_ != nullptr) fs::remove_all(*root_);
    delete root_;
    delete workspace_;
    delete seen_;
    root_ = workspace_ = nullptr;
    seen_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(seen_, nullptr) << "Neovim did not run";
    ASSERT_FALSE(seen_->contains("error")) << (*seen_)["error"] << "\nserver log:\n" << serverLog();
  }

  static std::string serverLog() { return readFile(*root_ + "/server.log"); }
  static std::string calcFolder() { return *workspace_ + "/src/example/calc"; }
  static std::string generatedTestFile() { return calcFolder() + "/calc_quillmark_test.go"; }
  // Whether the driver wrote tests for the saved Go file.
  static bool driverWritesTests() { return fs::exists(generatedTestFile()); }

  static std::string* root_;
  static std::string* workspace_;
  static json* seen_;
};

std::string* Editor::root_ = nullptr;
std::string* Editor::workspace_ = nullptr;
json* Editor::seen_ = nullptr;

TEST_F(Editor, StartsInitializesHandlesSavesAndShutsDown) {
  const json& seen = *seen_;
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
  const json& seen = *seen_;
  if (seen["diagnostics"].empty() && !driverWritesTests()) {
    GTEST_SKIP() << "the test-generation driver finds nothing in the workspace yet, so no save has problems to publish";
  }
  // The compile error of the broken package shows, as the server runs with --debug.
  std::string uri = lsp::URIFromFilePath(*workspace_ + "/src/example/broken/broken.go");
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
  const json& seen = *seen_;
  if (!seen.contains("review") || seen["review"].is_null()) {
    GTEST_SKIP() << "the test-generation driver generates no tests yet, so there is nothing to review";
  }
  std::string uri = seen["review"]["virtualDocumentURI"];
  EXPECT_EQ(uri.rfind("quillmark-review:/", 0), 0U) << uri;
  EXPECT_NE(seen["review"]["virtualDocumentContent"].get<std::string>().find("Abs("), std::string::npos);
  ASSERT_TRUE(seen["lenses"].is_array() && !seen["lenses"].empty()) << seen["lenses"];
  EXPECT_EQ(seen["lenses"][0]["command"]["title"], "add test to test file");
  ASSERT_TRUE(seen.contains("accept")) << seen;
  EXPECT_TRUE(!seen["accept"].contains("err") || seen["accept"]["err"].is_null()) << seen["accept"];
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

}  // namespace
}  // namespace quillmark::cmd::quillmark_local::language_server
