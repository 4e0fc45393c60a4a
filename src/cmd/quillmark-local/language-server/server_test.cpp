// Transcript tests: the server runs on its own thread over a real pipe pair,
// the test writes the client's side and reads everything the server wrote.
#include "cmd/quillmark-local/language-server/server.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "cmd/quillmark-local/language-server/transcript_test_util.h"
#include "executil/process.h"
#include "log/log.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::cmd::quillmark_local::language_server {

namespace {

using namespace transcript;  // NOLINT: the client's side of every test here
using nlohmann::json;
namespace errors = model::errors;

// Sends twelve messages in one piece and expects seven answers: the four notifications get none,
// and request 7 follows "exit", so it is never read. "exit" comes after an answered "shutdown",
// which is why the outcome is no error.
TEST(LanguageServer, LifeCycleTranscript) {
  // The second folder has a URI that is not a "file" one. It must not make "initialize" fail, so a
  // client with an unsaved workspace entry still gets its capabilities.
  json initialize = {{"processId", 1},
                     {"capabilities", {{"textDocument", {{"codeLens", json::object()}}}}},
                     {"workspaceFolders", {{{"uri", "file:///ws"}, {"name", "ws"}}, {{"uri", "untitled:x"}, {"name", "u"}}}}};
  // The IDs mix numbers, strings and a negative number because an answer has to carry back the
  // same ID with the same JSON type: "two" stays a string and -4 keeps its sign.
  std::string input = Request(1, "initialize", initialize) + Notification("initialized", json::object()) +
                      Request(2, "quillmark/ping") + Request("two", "quillmark/ping") + Request(3, "textDocument/hover") +
                      Notification("workspace/didChangeWatchedFiles") + Request(-4, "shutdown") +
                      Request(5, "shutdown") + Request("six", "quillmark/ping") + Notification("textDocument/didSave") +
                      Notification("exit") + Request(7, "quillmark/ping");
  auto t = RunServer(input);
  EXPECT_EQ(t.err, nullptr);
  // Fatal, unlike the checks around it, because the lines below index the vector and reading past
  // its end would be undefined behaviour.
  ASSERT_EQ(t.messages.size(), 7U);
  EXPECT_EQ(t.messages[0]["id"], 1);
  // The version comes from the settings that RunServer passes to Run, so it travels through the
  // server's construction into this answer.
  EXPECT_EQ(t.messages[0]["result"]["serverInfo"], json({{"name", "quillmark-language-server"}, {"version", "1.0.0"}}));
  EXPECT_EQ(t.messages[0]["result"]["capabilities"]["textDocumentSync"], json::parse(R"({"save":{"includeText":true}})"));
  EXPECT_EQ(t.messages[0]["result"]["capabilities"]["executeCommandProvider"]["commands"],
            json::parse(R"(["quillmark.testReview.acceptTest"])"));
  EXPECT_EQ(t.messages[0]["result"]["capabilities"]["codeLensProvider"], json::object());
  EXPECT_EQ(t.messages[1], Result(2, "pong"));
  EXPECT_EQ(t.messages[2], Result("two", "pong"));
  EXPECT_EQ(t.messages[3], Failure(3, -32601, "method not found: textDocument/hover"));
  // The success answer to "shutdown" must hold a "result" member that is null. An answer lacking
  // the member would not compare equal.
  EXPECT_EQ(t.messages[4], Result(-4, nullptr));
  // After "shutdown" the server keeps reading but refuses requests, a repeated "shutdown"
  // included, with the code for an invalid request. The save sent in that state gets no message
  // either, or the count above would be off.
  EXPECT_EQ(t.messages[5], Failure(5, -32600, "unexpected request after shutdown: shutdown"));
  EXPECT_EQ(t.messages[6], Failure("six", -32600, "unexpected request after shutdown: quillmark/ping"));
}

// Each block runs a fresh conversation, and the error returned by Run is what separates exit
// status 0 from 1. Answers written before the end must still reach the client in the failing
// cases.
TEST(LanguageServer, HowTheConversationEnds) {
  // "exit" without "shutdown": a failure (exit status 1); nothing after it is read.
  auto t = RunServer(Initialize(0) + Request(1, "quillmark/ping") + Notification("exit") + Request(2, "quillmark/ping"));
  ASSERT_NE(t.err, nullptr);
  EXPECT_TRUE(errors::ContainsError(t.err, errors::ErrReceivedExitNotificationWithoutShutdownRequest));
  // The answers to "initialize" and ping 1. A third message would mean that ping 2 was read after
  // "exit".
  EXPECT_EQ(t.messages.size(), 2U);

  // The end of input between messages: success (exit status 0).
  t = RunServer(Initialize(0) + Request(1, "quillmark/ping"));
  EXPECT_EQ(t.err, nullptr);
  EXPECT_EQ(t.messages.size(), 2U);
  // Input that ends before the first header counts as an end between messages, so a client that
  // never says anything is no failure.
  EXPECT_EQ(RunServer("").err, nullptr);

  // The end of input inside a body: a failure.
  t = RunServer(Initialize(0) + Request(1, "quillmark/ping") + "Content-Length: 50\r\n\r\n{\"jsonrpc\":\"2.0\",");
  // The header announces 50 bytes but only 17 follow, so the reader meets the end of input with 33
  // bytes still owed.
  ASSERT_NE(t.err, nullptr);
  EXPECT_NE(t.err->Message().find("unexpected end of input inside a message body"), std::string::npos);
  EXPECT_EQ(t.messages.size(), 2U);
}

// Eight messages go in and eight come out. Seven are answers to requests, and the save, which has
// no ID to answer to, causes a notification from the server instead.
TEST(LanguageServer, MalformedInputIsAnsweredAndTheServerGoesOn) {
  LogCapture capture;
  // Stands for file content. It is placed in the parameters of a failing request and of a failing
  // notification, so that both error paths are covered by the check at the end that it never
  // reaches the log.
  std::string secret = "package main // SECRET CONTENT";
  std::string input = Framed(R"({"jsonrpc":"2.0","id":1,"method":"quillmark/ping")") +  // no JSON
                      Framed(R"({"jsonrpc":"2.0","id":2.5,"method":"quillmark/ping"})") +  // bad ID
                      Framed(R"({"jsonrpc":"2.0","id":3,"method":4})") +  // bad method
                      Request(4, "initialize", json::array({secret})) +   // bad parameters
                      Request(5, "initialize", {{"workspaceFolders", {{{"uri", "file:///ws%zz"}, {"name", "w"}}}}}) +
                      Initialize(6) +
                      Notification("textDocument/didSave", {{"textDocument", {{"uri", "file:///ws/a.go"}}}, {"text", {secret}}}) +
                      Request(7, "quillmark/ping");
  auto t = RunServer(input);
  EXPECT_EQ(t.err, nullptr);
  ASSERT_EQ(t.messages.size(), 8U);
  // The text shows an ID of 1, but the closing brace is missing, so nothing can be taken from the
  // message and the answer has a null ID.
  EXPECT_EQ(t.messages[0], Failure(nullptr, -32700, "JSON-RPC parse error"));
  // 2.5 is not accepted as an ID, so there is none to echo. In the next message the ID 3 is usable
  // and only the method is wrong, so that answer does carry it.
  EXPECT_EQ(t.messages[1], Failure(nullptr, -32600, "JSON-RPC invalid request"));
  EXPECT_EQ(t.messages[2], Failure(3, -32600, "JSON-RPC invalid request"));
  // The parameters are an array holding one string where "initialize" needs an object. The answer
  // has the fixed text only, without the offending value.
  EXPECT_EQ(t.messages[3], Failure(4, -32602, "JSON-RPC invalid params"));
  // "%zz" is not a valid percent escape, so the URI cannot be decoded.
  EXPECT_EQ(t.messages[4], Failure(5, -32001, "Could not parse URI: file:///ws%zz"));
  // A successful answer here also shows that the two refused "initialize" requests left the server
  // uninitialized. Had either counted, this one would be refused as a repeat.
  EXPECT_EQ(t.messages[5]["id"], 6);
  // The saved file lies in no workspace folder: the user is told.
  EXPECT_EQ(t.messages[6]["method"], "window/showMessage");
  // 2 is MessageTypeWarning.
  EXPECT_EQ(t.messages[6]["params"]["type"], 2);
  EXPECT_EQ(t.messages[7], Result(7, "pong"));
  // The braces around the secret make "text" a JSON array instead of a string. The decoding
  // failure is logged with the kind of value found, not the value, and the save still goes on to
  // the workspace check that produced the warning above.
  std::string logged = capture.Text();
  EXPECT_NE(logged.find("Failed to unmarshal params for \"textDocument/didSave\"\n\tjson: cannot read array"),
            std::string::npos)
      << logged;
  EXPECT_EQ(logged.find("SECRET"), std::string::npos) << logged;
}

// What a client gets for each kind of doubtful input, and whether the
// conversation goes on: after every case the server is asked for a ping.
TEST(LanguageServer, RawProtocolTable) {
  // The ID 99 is used by no case, so the ping's answer cannot be mistaken for one of the case's
  // own.
  const std::string ping = Request(99, "quillmark/ping");
  struct Case {
    std::string name;
    bool initialized;   // whether "initialize" comes first
    std::string input;
    std::vector<json> answers;  // after the answer to "initialize"
    bool livesOn;       // the ping is answered and the conversation ends without failure
  };
  // The header cases put a ping straight after the bad header as well. Without a length the server
  // cannot tell where the next message starts, so neither ping may be answered. In the case with
  // the byte 0xff in a method name, the answer shows the replacement character U+FFFD (EF BF BD)
  // in its place.
  const std::vector<Case> cases = {
      {"request before initialize", false, Request(1, "quillmark/ping"),
       {Failure(1, -32002, "server not initialized: quillmark/ping")}, true},
      {"notification before initialize", false, Notification("textDocument/didSave", {{"textDocument", {{"uri", "file:///a.go"}}}}),
       {}, true},
      {"second initialize", true, Initialize(1), {Failure(1, -32600, "server already initialized")}, true},
      {"unknown request", true, Request(1, "textDocument/hover"),
       {Failure(1, -32601, "method not found: textDocument/hover")}, true},
      {"unknown $/ request", true, Request("a", "$/progress"), {Failure("a", -32601, "method not found: $/progress")}, true},
      {"unknown notification", true, Notification("workspace/didChangeWatchedFiles"), {}, true},
      {"$/cancelRequest", true, Notification("$/cancelRequest", {{"id", 1}}), {}, true},
      {"invalid JSON", true, Framed("{\"jsonrpc\":"), {Failure(nullptr, -32700, "JSON-RPC parse error")}, true},
      {"invalid UTF-8 in didOpen", true,
       Framed("{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didOpen\",\"params\":{\"textDocument\":{\"uri\":"
              "\"file:///a.go\",\"text\":\"package a // \xff\xfe\xc3\"}}}"),
       {}, true},
      {"invalid UTF-8 in a method", true, Framed("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"x\xff\"}"),
       {Failure(1, -32601, "method not found: x\xef\xbf\xbd")}, true},
      {"no Content-Length", true, "Content-Type: x\r\n\r\n" + ping, {}, false},
      {"bad Content-Length", true, "Content-Length: 1x\r\n\r\n" + ping, {}, false},
      {"negative Content-Length", true, "Content-Length: -5\r\n\r\n" + ping, {}, false},
      {"exit without shutdown", true, Notification("exit"), {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = RunServer((c.initialized ? Initialize(0) : "") + c.input + ping);
    std::vector<json> answers = t.messages;
    if (c.initialized) {
      ASSERT_FALSE(answers.empty());
      EXPECT_EQ(answers.front()["id"], 0);
      // Removes the answer to "initialize", so that what remains lines up with the case's own
      // list.
      answers.erase(answers.begin());
    }
    if (c.livesOn) {
      EXPECT_EQ(t.err, nullptr);
      ASSERT_FALSE(answers.empty());
      // Without "initialize" the ping is refused, yet a refusal is still an answer and proves that
      // the server read on.
      EXPECT_EQ(answers.back(), c.initialized ? Result(99, "pong")
                                              : Failure(99, -32002, "server not initialized: quillmark/ping"));
      answers.pop_back();
    } else {
      EXPECT_NE(t.err, nullptr);
    }
    // When the conversation should end, the ping's answer was not removed above, so a server that
    // wrongly read on would leave an extra message here and fail the comparison.
    EXPECT_EQ(answers, c.answers);
  }
}

// Puts handlers into the method table before Listen starts, which is why the test builds its own
// server and calls Converse directly instead of using RunServer.
TEST(LanguageServer, EveryRequestIsAnsweredExactlyOnce) {
  LogCapture capture;
  auto server = Server::NewServer("", {}, "", false, "1");
  ASSERT_TRUE(server.ok());
  Server& s = *server.value;
  // Fails without answering: the failure is the answer, code 0.
  ServerTestPeer::SetHandler(s, "t/fail", [](Server&, Call&) { return base::NewError("it broke"); });
  // Fails with a wrapped protocol error: its code, the outer text.
  ServerTestPeer::SetHandler(s, "t/wrapped", [](Server&, Call&) {
    // The outer error supplies the text and the wrapped one supplies the code, so the client sees
    // -32602 with the "context:" prefix.
    return base::WrapError("context: JSON-RPC invalid params", jsonrpc::ErrInvalidParams());
  });
  // Answers, then fails: the failure is only logged.
  ServerTestPeer::SetHandler(s, "t/late", [](Server& srv, Call& call) {
    // An error at this point means the answer could not be written, and it is passed on. Otherwise
    // the call is now marked as answered, and the failure below has nowhere to go but the log.
    if (auto err = srv.respond(call, std::string_view("1"), nullptr)) return err;
    return base::NewError("failed after the answer");
  });
  // Answers twice: the second answer is refused and nothing more is written.
  ServerTestPeer::SetHandler(s, "t/twice", [](Server& srv, Call& call) {
    if (auto err = srv.respond(call, std::string_view("1"), nullptr)) return err;
    return srv.respond(call, std::string_view("2"), nullptr);
  });
  // Does not answer: null.
  ServerTestPeer::SetHandler(s, "t/silent", [](Server&, Call&) { return base::ErrorPtr(); });
  // Sends requests and a notification before it answers; a value that has
  // no JSON form fails the answer, which then carries that failure.
  ServerTestPeer::SetHandler(s, "t/send", [](Server& srv, Call& call) {
    // The empty parameter text leaves "params" out of the message. The server counts its own IDs
    // from 0, independently of the client's, so 0 and 1 appear here although the client has used
    // both.
    for (const char* method : {"a", "b"}) {
      if (auto err = srv.request(method, "")) return err;
    }
    if (auto err = srv.notify("c", R"({"x":1})")) return err;
    lsp::Diagnostic d;
    // JSON has no NaN, so the writer records an error. respondWith checks for it before calling
    // respond, which leaves the call unanswered and lets the dispatch send the encoding failure
    // under ID 6.
    d.Code = lsp::MakeAny(json(std::nan("")));
    return srv.respondWith(call, d);
  });
  std::string input = Initialize(0) + Request(1, "t/fail") + Request(2, "t/wrapped") + Request(3, "t/late") + Request(4, "t/twice") +
                      Request(5, "t/silent") + Request(6, "t/send") + Request(7, "quillmark/ping");
  auto t = Converse(input, [&](int in, int out) { return s.Listen(in, out); });
  EXPECT_EQ(t.err, nullptr);
  // Eight requests give eight answers, and "t/send" adds two requests and one notification, which
  // makes eleven.
  ASSERT_EQ(t.messages.size(), 11U);
  // From here the index of an answer is one less than its request ID, up to the three extra
  // messages of "t/send".
  t.messages.erase(t.messages.begin());
  // A plain error with no protocol code of its own is expected to reach the client as -32603, with
  // its text unchanged.
  EXPECT_EQ(t.messages[0], Failure(1, -32603, "it broke"));
  EXPECT_EQ(t.messages[1], Failure(2, -32602, "context: JSON-RPC invalid params"));
  EXPECT_EQ(t.messages[2], Result(3, 1));
  EXPECT_EQ(t.messages[3], Result(4, 1));
  EXPECT_EQ(t.messages[4], Result(5, nullptr));
  EXPECT_EQ(t.messages[5], json::parse(R"({"jsonrpc":"2.0","id":0,"method":"a"})"));
  EXPECT_EQ(t.messages[6], json::parse(R"({"jsonrpc":"2.0","id":1,"method":"b"})"));
  EXPECT_EQ(t.messages[7], json::parse(R"({"jsonrpc":"2.0","method":"c","params":{"x":1}})"));
  EXPECT_EQ(t.messages[8]["id"], 6);
  EXPECT_EQ(t.messages[8]["error"]["code"], -32603);
  EXPECT_NE(t.messages[8]["error"]["message"].get<std::string>().find("json: unsupported value: NaN"), std::string::npos);
  EXPECT_EQ(t.messages[9], Result(7, "pong"));
  std::string logged = capture.Text();
  EXPECT_NE(logged.find("failed after the answer"), std::string::npos);
  // The refusal of the second answer comes back as the handler's failure. As the call is already
  // answered, it is logged and not sent.
  EXPECT_NE(logged.find("was already answered"), std::string::npos);
}

// The client's answers to the server's requests are logged and dropped.
TEST(LanguageServer, ResponsesFromTheClientAreDropped) {
  LogCapture capture;
  auto t = RunServer(Initialize(2) + Framed(R"({"jsonrpc":"2.0","id":0,"result":null})") + Request(1, "quillmark/ping"));
  EXPECT_EQ(t.err, nullptr);
  // The framed message has an ID and a result but no method, which makes it a response. It must
  // produce no message, not even an error, and the ping after it must still be answered.
  ASSERT_EQ(t.messages.size(), 2U);
  EXPECT_EQ(t.messages[1], Result(1, "pong"));
  EXPECT_NE(capture.Text().find("Unsupported message type: &jsonrpc2.Response{"), std::string::npos) << capture.Text();
}

// Builds a real directory tree for each test, because deciding whether a path leaves a folder
// through a symbolic link needs links that exist on disk.
class Workspaces : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/qm-lsp-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    std::filesystem::create_directories(root_ + "/ws/sub");
    std::filesystem::create_directories(root_ + "/outside");
    std::filesystem::create_directory_symlink(root_ + "/outside", root_ + "/ws/link");
    // The target is never created. It lies outside "ws", so a path through this link must be
    // refused even though it cannot be resolved to an existing place.
    std::filesystem::create_symlink(root_ + "/nowhere", root_ + "/ws/dangling");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // A server after an "initialize" with these folders.
  std::unique_ptr<Server> Initialized(const std::vector<std::string>& uris) {
    auto server = Server::NewServer("", {}, "", false, "1");
    // ASSERT macros return without a value and so cannot be used in a function that returns one.
    EXPECT_TRUE(server.ok());
    json folders = json::array();
    for (const auto& uri : uris) folders.push_back({{"uri", uri}, {"name", "n"}});
    // The input ends right after the request, so Listen has returned by the time the server is
    // handed out. It can then be asked about paths but can no longer send.
    auto t = Converse(Request(1, "initialize", {{"workspaceFolders", folders}}),
                      [&](int in, int out) { return server.value->Listen(in, out); });
    // Holds for a refused "initialize" too, since an error answer does not end the conversation.
    // The tests tell the two apart by the folder list.
    EXPECT_EQ(t.err, nullptr);
    return std::move(server.value);
  }

  std::string root_;
};

TEST_F(Workspaces, FoldersAreCleanedPathsEndingInASeparator) {
  auto server = Initialized({"file://" + root_ + "/ws/sub/..", "untitled:Untitled-1", "file://elsewhere/share",
                             "file:///", "file://" + root_ + "/ws/sub/"});
  // Five URIs leave three folders in the order given. "ws/sub/.." is cleaned to "ws", the
  // "untitled" URI and the one with a host name are left out, "/" gets no second slash, and the
  // trailing slash of the last one is not doubled.
  EXPECT_EQ(server->workspacePaths(), (std::vector<std::string>{root_ + "/ws/", "/", root_ + "/ws/sub/"}));
  EXPECT_TRUE(Initialized({})->workspacePaths().empty());
  // A client that names no folders names its root.
  auto rootOnly = Server::NewServer("", {}, "", false, "1");
  ASSERT_TRUE(rootOnly.ok());
  // Both root forms are sent with different paths, so the result shows that "rootUri" wins over
  // "rootPath".
  auto t = Converse(Request(1, "initialize", {{"rootUri", "file://" + root_ + "/ws/sub"}, {"rootPath", "/elsewhere"}}),
                    [&](int in, int out) { return rootOnly.value->Listen(in, out); });
  EXPECT_EQ(t.err, nullptr);
  EXPECT_EQ(rootOnly.value->workspacePaths(), (std::vector<std::string>{root_ + "/ws/sub/"}));
  // A folder that cannot be read refuses the whole "initialize".
  EXPECT_TRUE(Initialized({"file://" + root_ + "/ws", "file:///%zz"})->workspacePaths().empty());
}

TEST_F(Workspaces, OneTestDecidesWhetherAFileLiesInAFolder) {
  // The second folder lies inside the first, so files under "sub" match both and the order
  // decides.
  auto server = Initialized({"file://" + root_ + "/ws", "file://" + root_ + "/ws/sub"});
  const std::string ws = root_ + "/ws/";
  struct Case {
    std::string path;
    std::string workspace;  // empty: in no folder
    std::string relative;
  };
  // "/ws" itself counts as inside, with an empty relative path, while "/wsx" shares its letters
  // but not a whole path element. "new/dir/c.go" does not exist, which is allowed: only the part
  // of a path that exists is resolved through links.
  const Case cases[] = {
      {ws + "a.go", ws, "a.go"},
      {ws + "sub/b.go", ws, "sub/b.go"},  // nested folders: the first listed wins
      {ws + "new/dir/c.go", ws, "new/dir/c.go"},
      {root_ + "/ws", ws, ""},
      {ws + "sub/../../outside/x.go", "", ""},  // cleaned before the test
      {ws + "../ws/./a.go", ws, "a.go"},
      {root_ + "/wsx/a.go", "", ""},
      {root_ + "/WS/a.go", "", ""},  // letter case counts
      {ws + "link/x.go", "", ""},    // a link that leads outside
      {ws + "dangling/x.go", "", ""},
      {"ws/a.go", "", ""},  // relative
      {"", "", ""},
  };
  for (const auto& c : cases) {
    auto file = server->fileInWorkspace(c.path);
    // Asked alongside fileInWorkspace so that the two lookups cannot drift apart: they must accept
    // and refuse the same paths and name the same folder.
    auto workspace = server->workspacePathFromFilePath(c.path);
    if (c.workspace.empty()) {
      ASSERT_FALSE(file.ok()) << c.path;
      EXPECT_TRUE(errors::ContainsError(file.err, errors::ErrNoWorkspaceForFile));
      EXPECT_FALSE(workspace.ok());
      // The values of a failed result are not looked at. The error kind has been checked instead.
      continue;
    }
    ASSERT_TRUE(file.ok()) << c.path;
    EXPECT_EQ(file.value.workspacePath, c.workspace) << c.path;
    EXPECT_EQ(file.value.relativePath, c.relative) << c.path;
    EXPECT_EQ(workspace.value, c.workspace);
  }
  // The conversion works on the text of the path, without a server or its folders, so a result
  // outside the workspace is expected here. Refusing it is left to the folder test.
  EXPECT_EQ(Server::convertURIPathToFilePath("/ws/../etc/x.go"), "/etc/x.go");
}

}  // namespace
}  // namespace quillmark::cmd::quillmark_local::language_server
