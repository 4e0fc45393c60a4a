// Transcript tests of generation on save, the test review and test
// skeletons, with a fake in place of the driver and the adapter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "cmd/quillmark-local/language-server/generation.h"
#include "cmd/quillmark-local/language-server/fake_generation_test_util.h"
#include "cmd/quillmark-local/language-server/transcript_test_util.h"
#include "model/analyze.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::cmd::quillmark_local::language_server {
namespace {

using namespace transcript;  // NOLINT: the client's side of every test here
using namespace fakes;       // NOLINT
using nlohmann::json;
namespace errors = model::errors;
namespace fs = std::filesystem;

class EditorFeatures : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qm-lsp-editor-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    ws_ = root_ + "/ws/";
    fs::create_directories(ws_ + "pkg");
    fs::create_directories(root_ + "/etc");
    auto server = Server::NewServer("/cache", {}, "", false, "1");
    ASSERT_TRUE(server.ok());
    server_ = std::move(server.value);
    server_->TestGenerationTimeout = std::chrono::milliseconds(2500);
    ServerTestPeer::SetGeneration(*server_, generation_);
    Talk(Request(0, "initialize", {{"workspaceFolders", {{{"uri", "file://" + ws_}, {"name", "ws"}}}}}));
  }
  void TearDown() override { fs::remove_all(root_); }

  // One conversation with the server; the server must go on afterwards.
  std::vector<json> Talk(const std::string& input) {
    auto t = Converse(
        input, [&](int in, int out) { return server_->Listen(in, out); }, true);
    EXPECT_EQ(t.err, nullptr) << t.err->Message();
    return t.messages;
  }

  json Save(const std::string& path) {
    return {{"textDocument", {{"uri", "file://" + path}}}, {"text", "package pkg // SECRET"}};
  }

  std::string root_;
  std::string ws_;
  std::shared_ptr<FakeGeneration> generation_ = std::make_shared<FakeGeneration>();
  std::unique_ptr<Server> server_;
};

json diagnostic(uint32_t line, uint32_t character, uint32_t end, int severity, const std::string& message) {
  return {
      {"range", {{"start", {{"line", line}, {"character", character}}}, {"end", {{"line", line}, {"character", end}}}}},
      {"severity", severity},
      {"source", "quillmark"},
      {"message", message}};
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

TEST_F(EditorFeatures, ASaveRunsTheDriverOnThatFileAndPublishesItsProblems) {
  // Columns count bytes in problems and UTF-16 units in the editor: "αβγδ"
  // is 8 bytes and 4 units, "𝔸" 4 bytes and 2 units.
  writeFile(ws_ + "pkg/a[1]*.go", "package pkg\n\nvar αβγδ, 𝔸 = 1, 2\r\nfunc F() {}\n");
  model::Result result;
  result.Problems = std::vector<model::AnalyzeProblemPtr>{
      // Byte column 15 is "𝔸": UTF-16 column 10; the line is 19 units long.
      problem("w", errors::ProblemSeverityWarning, errors::ProblemCategoryNone, "", model::ast::location::Location{3, 15}),
      problem("n", errors::ProblemSeverityNotice),
      problem("i", errors::ProblemSeverityInfo),
      problem("c", errors::ProblemSeverityCritical),
      problem("u", errors::ProblemSeverityUnsupported),
      problem("compile", errors::ProblemSeverityError, errors::ProblemCategorySourceCode,
              "", model::ast::location::Location{9, 1}),  // past the end of the file
      problem("other", errors::ProblemSeverityError, errors::ProblemCategoryNone, "pkg/b.go"),
  };
  // A problem of an exploration without a place of its own sits on the
  // declaration of the function.
  auto explored = problem("divide by zero", errors::ProblemSeverityError);
  explored->Origin.Symbol = std::make_shared<model::Symbol>();
  explored->Origin.Symbol->Function = std::make_shared<model::ast::Function>();
  namespace location = model::ast::location;
  explored->Origin.Symbol->Function->SetCompactFileRange(
      {location::NewCompactFileLocationWithoutFile(nullptr, {"", 4, 1}),
       location::NewCompactFileLocationWithoutFile(nullptr, {"", 4, 12})});
  result.Problems->push_back(explored);
  generation_->unitTests = result;
  auto messages = Talk(Notification("textDocument/didSave", Save(ws_ + "sub/../pkg/a[1]*.go")));

  EXPECT_EQ(generation_->generator.WorkspacePath, ws_);
  EXPECT_EQ(generation_->generator.CachePath, "/cache");
  EXPECT_EQ(generation_->generator.TimeoutInSeconds, 2U);
  ASSERT_EQ(generation_->filters.size(), 1U);
  EXPECT_EQ(generation_->filters[0].File, "pkg/a[[]1][*].go");  // selects that one file only
  EXPECT_EQ(generation_->filters[0].Symbol, "");
  EXPECT_EQ(generation_->testDirectory, ws_);
  EXPECT_EQ(generation_->policy, generate::FileUpdatePolicyOverwriteAll);

  // One notification per document, in URI order; a ".go" file's problems
  // read as the Go adapter words them; the compile error shows.
  ASSERT_EQ(messages.size(), 2U);
  EXPECT_EQ(messages[0]["method"], "textDocument/publishDiagnostics");
  std::string a = "file://" + ws_ + "pkg/a%5B1%5D%2A.go";
  EXPECT_EQ(messages[0]["params"]["uri"], a);
  EXPECT_EQ(messages[0]["params"]["diagnostics"], json::array({diagnostic(0, 0, 0, 1, "readable c"),
                                                                diagnostic(8, 0, 0, 1, "readable compile"),
                                                                diagnostic(3, 0, 11, 1, "readable divide by zero"),
                                                                diagnostic(0, 0, 0, 3, "readable i"),
                                                                diagnostic(0, 0, 0, 4, "readable n"),
                                                                diagnostic(0, 0, 0, 1, "readable u"),
                                                                diagnostic(2, 10, 19, 2, "readable w")}));
  std::string b = "file://" + ws_ + "pkg/b.go";
  EXPECT_EQ(messages[1]["params"]["uri"], b);
  EXPECT_EQ(messages[1]["params"]["diagnostics"], json::array({diagnostic(0, 0, 0, 1, "readable other")}));

  // A save replaces the diagnostics of what it analysed and only those: the
  // saved file is cleared once, b.go keeps its problem.
  generation_->unitTests = model::Result{};
  messages = Talk(Notification("textDocument/didSave", Save(ws_ + "pkg/a[1]*.go")) +
                  Notification("textDocument/didSave", Save(ws_ + "pkg/a[1]*.go")) +
                  Notification("textDocument/didSave", Save(ws_ + "pkg/c.go")));
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0]["params"], json({{"uri", a}, {"diagnostics", json::array()}}));
  // A run that lists b.go among its files analysed it: cleared.
  model::Result listing;
  listing.Files = std::vector<std::shared_ptr<model::ProjectFile>>{std::make_shared<model::ProjectFile>()};
  listing.Files->front()->Path = "pkg/b.go";
  generation_->unitTests = listing;
  messages = Talk(Notification("textDocument/didSave", Save(ws_ + "pkg/c.go")));
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0]["params"], json({{"uri", b}, {"diagnostics", json::array()}}));
  EXPECT_EQ(generation_->calls, 5);
}

TEST_F(EditorFeatures, TheColumnsOfJavaProblemsAreUTF16UnitsAlready) {
  // The Java parser counts a line's UTF-16 units, as editors do: "αβγδ" is
  // 4 units, "𝔸" 2. A column past the end of the line stops at its end.
  writeFile(ws_ + "pkg/A.java", "package pkg;\n\nclass A { int αβγδ, 𝔸; }\n");
  model::Result result;
  result.Problems = std::vector<model::AnalyzeProblemPtr>{
      problem("at 𝔸", errors::ProblemSeverityWarning, errors::ProblemCategoryNone, "",
              model::ast::location::Location{3, 21}),
      problem("past the end", errors::ProblemSeverityWarning, errors::ProblemCategoryNone, "",
              model::ast::location::Location{3, 99}),
  };
  generation_->unitTests = result;
  auto messages = Talk(Notification("textDocument/didSave", Save(ws_ + "pkg/A.java")));
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0]["params"]["uri"], "file://" + ws_ + "pkg/A.java");
  EXPECT_EQ(messages[0]["params"]["diagnostics"],
            json::array({diagnostic(2, 20, 25, 2, "at 𝔸"), diagnostic(2, 25, 25, 2, "past the end")}));
}

TEST_F(EditorFeatures, SaveEdgeCases) {
  model::Result result;
  result.Problems = std::vector<model::AnalyzeProblemPtr>{
      problem("compile", errors::ProblemSeverityError, errors::ProblemCategorySourceCode)};
  generation_->unitTests = result;

  // Another extension has no adapter: the problem's own text.
  auto messages = Talk(Notification("textDocument/didSave", Save(ws_ + "notes.txt")));
  EXPECT_EQ(generation_->filters.at(0).File, "notes.txt");
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0]["params"]["diagnostics"], json::array({diagnostic(0, 0, 0, 1, "compile")}));

  // Switched off: a log line and nothing else.
  LogCapture capture;
  server_->TestGenerationDisableOnSave = true;
  generation_->calls = 0;
  EXPECT_TRUE(Talk(Notification("textDocument/didSave", Save(ws_ + "pkg/a.go"))).empty());
  EXPECT_EQ(generation_->calls, 0);
  EXPECT_NE(capture.Text().find("Unit test generation on save is disabled."), std::string::npos);
}

// Nothing a client sends about a save ends the server: the user is told in
// one message, the log has the line (without the saved text), and the next
// message is handled.
TEST_F(EditorFeatures, ASaveThatCannotBeHandledIsShownAndLogged) {
  LogCapture capture;
  generation_->unitTests = base::ErrorPtr(base::NewError("the run broke"));
  auto messages = Talk(Notification("textDocument/didSave", Save(ws_ + "../etc/x.go")) +
                       Notification("textDocument/didSave", Save(ws_)) +
                       Notification("textDocument/didSave", {{"textDocument", {{"uri", "file:///%zz"}}}}) +
                       Notification("textDocument/didSave", {{"textDocument", {{"uri", "untitled:Untitled-1"}}}}) +
                       Notification("textDocument/didSave", Save(ws_ + "pkg/a.go")) + Request(1, "quillmark/ping"));
  ASSERT_EQ(messages.size(), 6U);
  const std::vector<std::pair<int, std::string>> shown = {
      {2, "Cannot generate tests for " + root_ + "/etc/x.go: file does not have a workspace"},
      {2, "Cannot generate tests for " + root_ + "/ws: file does not have a workspace"},
      {2, "Cannot generate tests for file:///%zz: "},
      {2, "Cannot generate tests for untitled:Untitled-1: "},
      {1, "Test generation failed for " + ws_ + "pkg/a.go: the run broke"},
  };
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(messages[i]["method"], "window/showMessage");
    EXPECT_EQ(messages[i]["params"]["type"], shown[i].first);
    std::string text = messages[i]["params"]["message"];
    EXPECT_EQ(text.rfind(shown[i].second, 0), 0U) << text;
  }
  EXPECT_EQ(messages[5], Result(1, "pong"));
  EXPECT_EQ(generation_->calls, 1);
  std::string logged = capture.Text();
  EXPECT_NE(logged.find("file does not have a workspace"), std::string::npos) << logged;
  EXPECT_NE(logged.find("the run broke"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("SECRET"), std::string::npos) << logged;
}

// The client leaving while a save's generation runs (the end of input, or
// "exit") stops the generation at once, and nothing more is written.
TEST_F(EditorFeatures, TheClientLeavingStopsARunningGeneration) {
  model::Result result;
  result.Problems = std::vector<model::AnalyzeProblemPtr>{problem("late", errors::ProblemSeverityWarning)};
  generation_->unitTests = result;
  generation_->blockUntilStopped = true;
  for (const std::string& leave : {std::string(), Notification("exit")}) {
    Pipe in;
    Pipe out;
    base::ResetShutdownForTesting();
    base::ErrorPtr err = base::NewError("not done");
    std::thread server([&] {
      err = server_->Listen(in.read, out.write);
      out.CloseWrite();
    });
    ASSERT_EQ(executil::WriteToPipe(in.write, Notification("textDocument/didSave", Save(ws_ + "pkg/a.go"))), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the generation runs
    auto left = std::chrono::steady_clock::now();
    if (!leave.empty()) {
      ASSERT_EQ(executil::WriteToPipe(in.write, leave), nullptr);
    }
    in.CloseWrite();
    std::string output = ReadAll(out.read);
    server.join();
    EXPECT_LT(std::chrono::steady_clock::now() - left, std::chrono::seconds(30));
    EXPECT_TRUE(base::ShutdownRequested());
    EXPECT_EQ(err, nullptr);
    EXPECT_EQ(output, "");  // no diagnostics for a client that left
  }
  base::ResetShutdownForTesting();
}

// With internal debug information hidden, what the editor shows of an
// internal error is its text and data; the stack trace stays in the log.
TEST_F(EditorFeatures, StackTracesStayOutOfTheEditor) {
  model::ProjectConfigurationFeatureFlags flags;
  flags.HideInternalDebugInformation = true;
  auto server = Server::NewServer("", flags, "", false, "1");
  ASSERT_TRUE(server.ok());
  ServerTestPeer::SetGeneration(*server.value, generation_);
  auto internal = errors::NewInternalError(errors::NewInternalError(base::NewError("inner"), base::MakeData(std::string("d"))));
  ASSERT_NE(internal->Message().find("Stacktrace: "), std::string::npos);
  model::Result result;
  result.Problems = std::vector<model::AnalyzeProblemPtr>{problem(internal->Message(), errors::ProblemSeverityInternal)};
  generation_->unitTests = result;
  std::string init = Request(0, "initialize", {{"workspaceFolders", {{{"uri", "file://" + ws_}, {"name", "ws"}}}}});
  auto t = Converse(
      init + Notification("textDocument/didSave", Save(ws_ + "notes.txt")),
      [&](int in, int out) { return server.value->Listen(in, out); }, true);
  ASSERT_EQ(t.messages.size(), 2U);
  std::string shown = t.messages[1]["params"]["diagnostics"][0]["message"];
  EXPECT_EQ(shown, "Internal error: Internal error: inner:\n\"d\"");
  // No "code": it would only repeat the message.
  EXPECT_FALSE(t.messages[1]["params"]["diagnostics"][0].contains("code"));

  generation_->unitTests = base::ErrorPtr(internal);
  t = Converse(
      Notification("textDocument/didSave", Save(ws_ + "notes.txt")),
      [&](int in, int out) { return server.value->Listen(in, out); }, true);
  ASSERT_EQ(t.messages.size(), 1U);
  EXPECT_EQ(t.messages[0]["params"]["message"],
            "Test generation failed for " + ws_ + "notes.txt: internal error: Internal error: inner:\n\t\t\"d\"");
}

TEST_F(EditorFeatures, AReviewIsGeneratedShownAndAcceptedTestByTest) {
  generation_->tests = threeTests();
  json generate = {{"language", "golang"}, {"sourceFile", "pkg/a.go"}, {"workspace", ws_ + "pkg/.."}};
  auto messages = Talk(Request(1, "quillmark/testReview/generate", generate));
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(generation_->generator.WorkspacePath, ws_);
  EXPECT_EQ(generation_->filters.at(0).File, "pkg/a.go");
  // Sorted and numbered from 0.
  EXPECT_EQ(messages[0]["result"]["virtualDocumentContent"],
            "package pkg\n// test 0 of pkg/a.go\n// test 1 of pkg/b.go\n// test 2 of pkg/c.go\n");
  std::string uri = messages[0]["result"]["virtualDocumentURI"];
  std::string prefix = "quillmark-review:" + ws_ + "pkg/a_quillmark_test.go?id=";
  ASSERT_EQ(uri.compare(0, prefix.size(), prefix), 0) << uri;
  EXPECT_EQ(uri.size(), prefix.size() + 36);

  // Code lenses on the tests' lines, also for a URI whose "=" came encoded.
  std::string encoded = uri;
  encoded.replace(encoded.find('='), 1, "%3D");
  messages = Talk(Request(2, "textDocument/codeLens", {{"textDocument", {{"uri", encoded}}}}) +
                  Request(3, "textDocument/codeLens", {{"textDocument", {{"uri", "file://" + ws_ + "pkg/a.go"}}}}) +
                  Request(4, "textDocument/codeLens", {{"textDocument", {{"uri", "quillmark-review:/x?id=1"}}}}));
  ASSERT_EQ(messages.size(), 3U);
  ASSERT_EQ(messages[0]["result"].size(), 3U);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(messages[0]["result"][i],
              json({{"range", {{"start", {{"line", i + 1}, {"character", 0}}}, {"end", {{"line", i + 1}, {"character", 21}}}}},
                    {"command",
                     {{"title", "add test to test file"},
                      {"command", "quillmark.testReview.acceptTest"},
                      {"arguments", {{{"reviewDocumentURI", uri}, {"testIndex", i}}}}}}}));
  }
  EXPECT_EQ(messages[1], Result(3, nullptr));
  EXPECT_EQ(messages[2], Failure(4, -32603, "No running review for review document URI: quillmark-review:/x?id=1"));

  auto accept = [&](int id, const json& index, const std::string& review) {
    return Request(id, "workspace/executeCommand",
                   {{"command", "quillmark.testReview.acceptTest"},
                    {"arguments", {{{"reviewDocumentURI", review}, {"testIndex", index}}}}});
  };
  // Refused: out of range, unknown review, undecodable arguments, another command.
  messages = Talk(accept(5, 3, uri) + accept(6, -1, uri) + accept(7, 0, uri + "x") + accept(8, "one", uri) +
                  Request(9, "workspace/executeCommand", {{"command", "other"}}));
  ASSERT_EQ(messages.size(), 5U);
  EXPECT_EQ(messages[0], Failure(5, -32603, "Test index out of range: 3 (max available: 2)"));
  EXPECT_EQ(messages[1], Failure(6, -32603, "Test index out of range: -1 (max available: 2)"));
  EXPECT_EQ(messages[2], Failure(7, -32603, "No review found for the given document: " + uri + "x"));
  EXPECT_EQ(messages[3]["error"]["message"].get<std::string>().rfind("Failed to unmarshal command arguments: ", 0), 0U);
  EXPECT_EQ(messages[4], Failure(9, -32602, "JSON-RPC invalid params"));
  EXPECT_FALSE(fs::exists(ws_ + "pkg/a_test.go"));

  // Index 1 of three: written into a new regular test file, the review
  // updated and the lenses refreshed.
  const std::string testFile = ws_ + "pkg/a_test.go";
  messages = Talk(accept(10, 1, uri) + Request(11, "textDocument/codeLens", {{"textDocument", {{"uri", uri}}}}));
  ASSERT_EQ(messages.size(), 4U);
  EXPECT_EQ(messages[0]["method"], "quillmark/testReview/updateReviewFile");
  EXPECT_EQ(messages[0]["params"], json({{"virtualDocumentContent", "package pkg\n// test 0 of pkg/a.go\n// test 2 of pkg/c.go\n"},
                                         {"virtualDocumentURI", uri}}));
  EXPECT_EQ(messages[1]["method"], "workspace/codeLens/refresh");
  EXPECT_EQ(messages[2], Result(10, nullptr));
  ASSERT_EQ(messages[3]["result"].size(), 2U);
  EXPECT_EQ(messages[3]["result"][1]["command"]["arguments"][0]["testIndex"], 1);
  EXPECT_EQ(readFile(testFile), "// test 1 of pkg/b.go\n");
  struct stat st {};
  ASSERT_EQ(::stat(testFile.c_str(), &st), 0);
  mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0644 & ~mask);
  auto review = ServerTestPeer::Review(*server_, uri);
  EXPECT_EQ(review->Tests.at(0)->Project->Configuration->TestGeneration.TestFilePolicy, model::TestFilePolicyNew);

  // The last two: the second finishes the review; accepting again is refused
  // and writes nothing.
  messages = Talk(accept(12, 0, uri) + accept(13, 0, uri) + accept(14, 0, uri));
  ASSERT_EQ(messages.size(), 6U);
  EXPECT_EQ(messages[2], Result(12, nullptr));
  EXPECT_EQ(messages[3]["method"], "quillmark/testReview/finishReview");
  EXPECT_EQ(messages[3]["params"], json({{"virtualDocumentURI", uri}}));
  EXPECT_EQ(messages[4], Result(13, nullptr));
  EXPECT_EQ(messages[5], Failure(14, -32603, "The review of the given document is finished: " + uri));
  EXPECT_EQ(readFile(testFile), "// test 1 of pkg/b.go\n// test 0 of pkg/a.go\n// test 2 of pkg/c.go\n");
}

TEST_F(EditorFeatures, ReviewRequestsThatAreRefused) {
  generation_->tests = threeTests();
  auto generate = [](int id, const std::string& language, const std::string& workspace, const std::string& source) {
    return Request(id, "quillmark/testReview/generate",
                   {{"language", language}, {"sourceFile", source}, {"workspace", workspace}});
  };
  auto messages = Talk(generate(1, "java", ws_, "pkg/a.go") + generate(2, "go", ws_ + "../etc", "x.go") +
                       generate(3, "go", ws_, "../etc/x.go") + generate(4, "go", "ws", "pkg/a.go") +
                       Request(5, "quillmark/testReview/generate", json::array({"SECRET"})));
  ASSERT_EQ(messages.size(), 5U);
  EXPECT_EQ(messages[0], Failure(1, -32603, "Only Go files are supported for unit test generation."));
  for (int i = 1; i < 4; ++i) {
    EXPECT_NE(messages[i]["error"]["message"].get<std::string>().find("file does not have a workspace"), std::string::npos)
        << messages[i];
  }
  EXPECT_EQ(messages[4], Failure(5, -32602, "JSON-RPC invalid params"));
  EXPECT_EQ(generation_->calls, 0);

  // No tests: a message to the user and a null answer; a failing render is
  // the answer.
  generation_->tests = language::AnalyzeTests{};
  messages = Talk(generate(6, "go", ws_, "pkg/a.go"));
  ASSERT_EQ(messages.size(), 2U);
  EXPECT_EQ(messages[0], json::parse(R"({"jsonrpc":"2.0","method":"window/showMessage","params":{"type":3,"message":"No tests generated"}})"));
  EXPECT_EQ(messages[1], Result(6, nullptr));
  generation_->tests = threeTests();
  generation_->adapter->renderError = base::NewError("cannot render");
  messages = Talk(generate(7, "go", ws_, "pkg/a.go"));
  EXPECT_EQ(messages.at(0), Failure(7, -32603, "cannot render"));
}

TEST_F(EditorFeatures, Skeletons) {
  generation_->skeletons = std::optional<model::ast::location::FileLocation>({ws_ + "pkg/a_test.go", 7, 2});
  auto skeleton = [](int id, const std::string& workspace, const std::string& filter) {
    return Request(id, "quillmark/unit-test-skeleton", {{"workspace", workspace}, {"filter", filter}});
  };
  auto messages = Talk(skeleton(1, ws_ + "pkg", "pkg/a.go::Add"));
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0], Result(1, {{"cursorLocation", {{"file", ws_ + "pkg/a_test.go"}, {"line", 7}, {"column", 2}}}}));
  EXPECT_EQ(generation_->generator.WorkspacePath, ws_);  // the folder, not the requested path
  EXPECT_EQ(generation_->filters.at(0).File, "pkg/a.go");
  EXPECT_EQ(generation_->filters.at(0).Symbol, "Add");
  EXPECT_EQ(generation_->style, model::UnitTestStyleTableDrivenQuillmark);

  generation_->skeletons = std::optional<model::ast::location::FileLocation>();
  generation_->calls = 0;
  messages = Talk(skeleton(2, ws_, "pkg/a.go") + skeleton(3, ws_ + "../etc", "a.go") + skeleton(4, ws_, "a.go:x") +
                  skeleton(5, ws_, "../a.go") + skeleton(6, ws_, "A.java::max("));
  ASSERT_EQ(messages.size(), 5U);
  EXPECT_EQ(messages[0], Result(2, {{"cursorLocation", nullptr}}));
  // A folder outside the workspace is refused by name, with no internal-error wording or trace.
  EXPECT_EQ(messages[1]["error"]["message"], "\"" + root_ + "/etc\": file does not have a workspace");
  EXPECT_EQ(messages[2]["error"]["message"].get<std::string>().rfind("cannot parse filters: ", 0), 0U);
  // A refused filter is said in the user's terms, as the command line says it.
  EXPECT_EQ(messages[3]["error"]["message"],
            "cannot parse filter \"../a.go\": a file pattern names files inside the workspace: it may not contain "
            "\".\" or \"..\" path elements");
  EXPECT_EQ(messages[4]["error"]["message"],
            "cannot parse filter \"A.java::max(\": the function expression \"max(\" is no valid regular expression "
            "(RE2 syntax): missing ): max(");
  EXPECT_EQ(generation_->calls, 1);
}

}  // namespace
}  // namespace quillmark::cmd::quillmark_local::language_server
