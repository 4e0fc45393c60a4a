// The language server: the read loop, the dispatch of incoming messages by
// method with exactly one answer per request, the protocol life cycle, the
// sending of notifications, requests and answers, and the workspace folders.
//
// A message that cannot be decoded, an unknown method, parameters that do
// not decode, a workspace folder that cannot be used, or a handler that fails
// is answered with an error (requests) or logged (notifications), and the next
// message is read. The conversation ends at the end of input (no failure
// between messages, a failure inside a body), at a header block without a
// usable length (a failure: the stream is out of step), at "exit" (a failure
// without a preceding "shutdown"), when the output cannot be written, or when
// the process is told to stop. The client leaving while a generation runs
// stops the generation at once (see Listen). Log lines never carry the
// parameters of a message, which may hold whole files.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/error.h"
#include "base/json_writer.h"
#include "base/result.h"
#include "cmd/quillmark-local/language-server/jsonrpc.h"
#include "cmd/quillmark-local/language-server/lsp/protocol.h"
#include "model/project.h"

namespace quillmark::language {
class Adapter;
}
namespace quillmark::model {
struct AnalyzeTest;
class AnalyzeProblem;
}

namespace quillmark::cmd::quillmark_local::language_server {

class Connection;
class Generation;
class Inbox;
struct TestReview;

// The name the server gives itself in the "initialize" answer.
inline constexpr std::string_view ServerName = "quillmark-language-server";
// The one command the server offers.
inline constexpr std::string_view CommandQuillmarkTestReviewAcceptTest = "quillmark.testReview.acceptTest";

// An incoming request while it is handled. Answered at most once, through
// Server::respond; the dispatch answers it with null or with the handler's
// failure if the handler did not.
struct Call {
  jsonrpc::ID id;
  std::string method;
  std::shared_ptr<const nlohmann::json> params;  // JSON null when absent
  bool answered = false;
};

// A file that lies in an accepted workspace folder.
struct WorkspaceFile {
  std::string workspacePath;  // the folder, ending in "/"
  std::string filePath;       // the file, cleaned
  std::string relativePath;   // filePath below workspacePath
};

class Server {
 public:
  // Logs "Initializing language server". A raise while the server is built
  // is returned as an internal error over ErrRecoverPanic.
  [[nodiscard]] static base::Result<std::unique_ptr<Server>> NewServer(std::string cachePath,
                                                                      model::ProjectConfigurationFeatureFlags featureFlags,
                                                                      std::string sharedPath, bool debugMode,
                                                                      std::string version);
  ~Server();

  // Reads and handles messages until the conversation ends. Neither
  // descriptor is closed. Returns no error at the end of input between two
  // messages and after "exit" that follows "shutdown". A reader thread reads
  // ahead: the end of input, a read failure or "exit" while a generation
  // runs raise the process-wide stop request, which ends the generation;
  // once it is raised (also by a signal) nothing more is written and Listen
  // returns no error.
  [[nodiscard]] base::ErrorPtr Listen(int inputFd, int outputFd);
  // Does nothing.
  [[nodiscard]] base::ErrorPtr Close();

  // Set by the command after construction.
  bool TestGenerationDisableOnSave = false;
  std::chrono::nanoseconds TestGenerationTimeout{0};

  // Sending; only while Listen runs. A record is written through its
  // WriteJson; the JSON texts are complete values. Failures to encode or
  // write are returned as internal errors.
  [[nodiscard]] base::ErrorPtr notify(std::string_view method, std::string_view paramsJson);
  // Sends a request under the next ID (0, 1, …); its answer is not awaited.
  [[nodiscard]] base::ErrorPtr request(std::string_view method, std::string_view paramsJson);
  // Answers a request: with resultJson (null when absent), or with dataError
  // when set (a jsonrpc::Error, or an error wrapping one, with its code; any
  // other error with code 0 and its text). A second answer to one call is
  // refused with an error and writes nothing.
  [[nodiscard]] base::ErrorPtr respond(Call& call, std::optional<std::string_view> resultJson,
                                       const base::ErrorPtr& dataError);
  template <class T>
  [[nodiscard]] base::ErrorPtr respondWith(Call& call, const T& record) {
    base::JsonWriter w;
    WriteJson(w, record);
    if (w.err() != nullptr) return encodingFailure(w.err());
    return respond(call, w.str(), nullptr);
  }

  // The file path of a "file" URI's decoded path: cleaned, ".." resolved
  // ("/ws/../etc/x.go" is "/etc/x.go").
  [[nodiscard]] static std::string convertURIPathToFilePath(std::string_view uriPath);
  // The first accepted workspace folder, in "initialize" order, that holds
  // the file path; noWorkspaceFor(filePath) otherwise.
  [[nodiscard]] base::Result<std::string> workspacePathFromFilePath(std::string_view filePath) const;
  // A path outside every accepted workspace folder: a refusal of the
  // editor's request, named with the path (ErrNoWorkspaceForFile).
  [[nodiscard]] static base::ErrorPtr noWorkspaceFor(std::string_view filePath);
  // The one test of "is this file inside an accepted workspace folder": the
  // path is cleaned first, then compared with each folder byte by byte
  // (letter case significant, whole path elements only); a file whose
  // existing part resolves through symbolic links to outside that folder does
  // not lie in it.
  [[nodiscard]] base::Result<WorkspaceFile> fileInWorkspace(std::string_view filePath) const;

  [[nodiscard]] const std::vector<std::string>& workspacePaths() const { return workspacePaths_; }

 private:
  friend struct ServerTestPeer;
  using RequestHandler = std::function<base::ErrorPtr(Server&, Call&)>;

  Server();

  // Dispatch. A returned error ends the conversation; handlers' own failures
  // are answered or logged here and do not.
  [[nodiscard]] base::ErrorPtr handleMessage(const jsonrpc::Message& message);
  [[nodiscard]] base::ErrorPtr handleRequest(Call& call);
  [[nodiscard]] base::ErrorPtr handleNotification(const jsonrpc::Message& notification);
  [[nodiscard]] base::ErrorPtr dispatchRequest(Call& call);
  [[nodiscard]] base::ErrorPtr handleRequestShutdown(Call& call);
  [[nodiscard]] base::ErrorPtr handleRequestQuillmarkPing(Call& call);

  // The life cycle and the methods of the dispatch table.
  [[nodiscard]] base::ErrorPtr handleRequestInitialize(Call& call);

  // The generation features. Their failures are the request's answer (or,
  // for a save, a log line); only a failure to write to the client ends the
  // conversation.
  [[nodiscard]] base::ErrorPtr handleNotificationSave(const lsp::DocumentURI& uri, const std::optional<std::string>& text);
  [[nodiscard]] base::ErrorPtr handleRequestTextDocumentCodeLens(Call& call);
  [[nodiscard]] base::ErrorPtr handleRequestWorkspaceExecuteCommand(Call& call);
  [[nodiscard]] base::ErrorPtr handleCommandQuillmarkTestReviewAcceptTest(Call& call, const std::vector<lsp::Any>& arguments);
  [[nodiscard]] base::ErrorPtr handleRequestQuillmarkUnitTestSkeleton(Call& call);
  [[nodiscard]] base::ErrorPtr handleRequestQuillmarkTestReviewGenerate(Call& call);
  // Writes one accepted test into its source file's regular test file, which
  // must lie in the workspace; a new file gets mode 0644.
  [[nodiscard]] base::ErrorPtr appendUnitTestToExistingTestFile(const std::shared_ptr<language::Adapter>& adapter,
                                                                const std::string& workspace,
                                                                const std::shared_ptr<model::AnalyzeTest>& test);
  // The document of one problem's diagnostic: the problem's file, else the
  // saved file, below the workspace unless absolute.
  [[nodiscard]] static lsp::DocumentURI diagnosticURIForAnalyzeProblem(const std::string& workspacePath,
                                                                       const std::string& relativePath,
                                                                       const model::AnalyzeProblem& problem);
  [[nodiscard]] uint64_t timeoutInSeconds() const;
  // Held while a generation runs: the client leaving meanwhile stops it.
  class Generating {
   public:
    explicit Generating(Server& server);
    ~Generating();
    Generating(const Generating&) = delete;
    Generating& operator=(const Generating&) = delete;

   private:
    Inbox* inbox_;
  };
  // Tells the user something through "window/showMessage".
  [[nodiscard]] base::ErrorPtr showMessage(int32_t type, const std::string& message);
  static constexpr int32_t MessageTypeError = 1;
  static constexpr int32_t MessageTypeWarning = 2;
  static constexpr int32_t MessageTypeInfo = 3;

  // What the client is shown of a failure or a problem's text: while
  // internal debug information is hidden, the text without the stack traces
  // of internal errors (the whole text goes to the log at debug level).
  [[nodiscard]] std::string userText(const std::string& text) const;
  // An error's text: while internal details are hidden, as the log of a run
  // shows it (no stack traces, no record dumps).
  [[nodiscard]] std::string userText(const base::ErrorPtr& err) const;

  [[nodiscard]] base::ErrorPtr write(std::string_view body);
  [[nodiscard]] static base::ErrorPtr encodingFailure(const base::ErrorPtr& err);

  // The method table of requests (names compared exactly); a method outside
  // it is answered with null.
  std::map<std::string, RequestHandler, std::less<>> requestHandlers_;
  std::string cachePath_;
  model::ProjectConfigurationFeatureFlags featureFlags_;
  std::string quillmarkSharePath_;
  std::string version_;
  // The accepted workspace folders as cleaned paths ending in "/".
  std::vector<std::string> workspacePaths_;
  bool debugMode_ = false;
  // The diagnostics last published per document: after a save, exactly the
  // documents whose last list was not empty.
  std::map<lsp::DocumentURI, std::vector<lsp::Diagnostic>> diagnostics_;
  // The test reviews by review-document URI; nothing removes one.
  std::map<lsp::DocumentURI, std::shared_ptr<TestReview>> testReviews_;
  std::shared_ptr<Generation> generation_;
  // Set by the first "initialize" that is answered; until then requests
  // are refused and notifications dropped.
  bool initialized_ = false;
  bool hasSeenShutdown_ = false;
  int32_t nextRequestID_ = 0;
  Connection* stream_ = nullptr;  // only while Listen runs
  Inbox* inbox_ = nullptr;        // only while Listen runs
  // Set by "exit": the conversation ends after the current message, with
  // exitErr_ as its outcome.
  bool exited_ = false;
  base::ErrorPtr exitErr_;
};

// What the language-server command passes to Run.
struct Settings {
  std::string cachePath;
  model::ProjectConfigurationFeatureFlags featureFlags;
  std::string sharePath;
  bool debugMode = false;
  std::string version;  // the program's version, for the "initialize" answer
  bool testGenerationDisableOnSave = false;
  std::chrono::nanoseconds testGenerationTimeout{0};
};

// Builds a server, runs it on the two descriptors until the conversation
// ends, and closes it. The error is the command's: none means exit status 0,
// any error exit status 1.
[[nodiscard]] base::ErrorPtr Run(int inputFd, int outputFd, const Settings& settings);

}  // namespace quillmark::cmd::quillmark_local::language_server
