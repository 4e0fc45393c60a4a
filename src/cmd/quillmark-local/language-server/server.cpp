// The language server's read loop, dispatch, life cycle and workspace folders.
#include "cmd/quillmark-local/language-server/server.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <utility>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "base/path.h"
#include "base/pretty.h"
#include "base/shutdown.h"
#include "cmd/quillmark-local/format/format.h"
#include "cmd/quillmark-local/language-server/generation.h"
#include "cmd/quillmark-local/language-server/lsp/uri.h"
#include "cmd/quillmark-local/language-server/transport.h"
#include "log/log.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::cmd::quillmark_local::language_server {

namespace errors = model::errors;

namespace {

// The canonical form of an existing path, or nothing.
std::optional<std::string> realPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string out(resolved);
  std::free(resolved);  // NOLINT: realpath's buffer comes from malloc
  return out;
}

// Whether the part of a cleaned absolute path that exists, with symbolic
// links resolved, stays inside the folder (resolved the same way). A path
// element that exists but cannot be resolved (a dangling link, no access)
// counts as outside.
bool resolvesInside(const std::string& path, const std::string& folder) {
  std::string folderClean = lsp::CleanPath(folder);
  auto realFolder = realPath(folderClean);
  if (!realFolder) return true;  // nothing below a missing folder exists
  std::string prefix = path;
  std::string rest;
  for (;;) {
    if (auto real = realPath(prefix)) return base::IsInside(*realFolder, *real + rest);
    struct stat st {};
    if (::lstat(prefix.c_str(), &st) == 0) return false;
    if (prefix == "/") return false;
    size_t slash = prefix.rfind('/');
    rest = prefix.substr(slash) + rest;
    prefix = slash == 0 ? "/" : prefix.substr(0, slash);
  }
}

}  // namespace

base::Result<std::unique_ptr<Server>> Server::NewServer(std::string cachePath,
                                                        model::ProjectConfigurationFeatureFlags featureFlags,
                                                        std::string sharedPath, bool debugMode, std::string version) {
  log::Infof("Initializing language server");
  try {
    std::unique_ptr<Server> server(new Server());
    server->cachePath_ = std::move(cachePath);
    server->featureFlags_ = featureFlags;
    server->quillmarkSharePath_ = std::move(sharedPath);
    server->debugMode_ = debugMode;
    server->version_ = std::move(version);
    return base::Result<std::unique_ptr<Server>>(std::move(server));
  } catch (const base::InternalFailure& failure) {
    return base::ErrorPtr(errors::NewInternalError(errors::ErrRecoverPanic, base::MakeData(failure.what())));
  } catch (const std::exception& e) {
    return base::ErrorPtr(errors::NewInternalError(errors::ErrRecoverPanic, base::MakeData(std::string(e.what()))));
  }
}

Server::Server()
    : requestHandlers_{
          {"initialize", &Server::handleRequestInitialize},
          {"shutdown", &Server::handleRequestShutdown},
          {"quillmark/ping", &Server::handleRequestQuillmarkPing},
          {"textDocument/codeLens", &Server::handleRequestTextDocumentCodeLens},
          {"workspace/executeCommand", &Server::handleRequestWorkspaceExecuteCommand},
          {"quillmark/unit-test-skeleton", &Server::handleRequestQuillmarkUnitTestSkeleton},
          {"quillmark/testReview/generate", &Server::handleRequestQuillmarkTestReviewGenerate},
      },
      generation_(NewDriverGeneration()) {}

Server::~Server() = default;

base::ErrorPtr Server::Close() { return nullptr; }

namespace {

}  // namespace

// What the reader thread hands to the loop: frames in the order they were
// read. The reader also watches for the client leaving while a generation
// runs: the end of input, a read failure or an "exit" notification then
// stops it at once through the process-wide stop request. Messages that came
// before the client left are still handled.
class Inbox {
 public:
  Inbox() {
    callback_ = base::AddShutdownCallback([this] {
      std::lock_guard lock(mutex_);
      stopped_ = true;
      ready_.notify_all();
    });
  }
  ~Inbox() { base::RemoveShutdownCallback(callback_); }
  Inbox(const Inbox&) = delete;
  Inbox& operator=(const Inbox&) = delete;

  // The reader's side. A frame that ends the conversation stops a running
  // generation.
  void Push(Frame frame, bool ends) {
    std::lock_guard lock(mutex_);
    if (ends && generating_) {
      log::Infof("The client left during a test generation: stopping");
      base::RequestShutdown();
    }
    frames_.push_back(std::move(frame));
    ready_.notify_all();
  }

  // The loop's side: the next frame, or nothing once the process is
  // stopping.
  std::optional<Frame> Next() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return stopped_ || base::ShutdownRequested() || !frames_.empty(); });
    if (stopped_ || base::ShutdownRequested()) return std::nullopt;
    Frame frame = std::move(frames_.front());
    frames_.pop_front();
    return frame;
  }

  // Marks the start and the end of a generation.
  void SetGenerating(bool on) {
    std::lock_guard lock(mutex_);
    generating_ = on;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Frame> frames_;
  bool generating_ = false;
  bool stopped_ = false;
  int callback_ = 0;
};

namespace {

// Whether a body is the "exit" notification (read cheaply: only the
// method member matters here, the loop decodes the message in full).
bool isExitNotification(const std::string& body) {
  if (body.find("\"exit\"") == std::string::npos) return false;
  jsonrpc::Decoded decoded = jsonrpc::Decode(body);
  return decoded.message && decoded.message->kind == jsonrpc::Message::Kind::Notification &&
         decoded.message->method == "exit";
}

}  // namespace

base::ErrorPtr Server::Listen(int inputFd, int outputFd) {
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0) return errors::NewInternalError(base::NewError("cannot create a pipe"));
  Connection connection(inputFd, outputFd, wake[0]);
  Inbox inbox;
  // Reads ahead of the loop, so that the client's leaving is seen while a
  // message is handled; ends with the first frame that ends the conversation.
  std::thread reader([&] {
    for (;;) {
      Frame frame = connection.Read();
      bool ends = frame.kind != Frame::Kind::Message || isExitNotification(frame.body);
      inbox.Push(std::move(frame), ends);
      if (ends) return;
    }
  });
  stream_ = &connection;
  inbox_ = &inbox;
  struct Stop {
    Server* s;
    std::thread& reader;
    int wake[2];
    ~Stop() {
      s->stream_ = nullptr;
      s->inbox_ = nullptr;
      char byte = 1;
      [[maybe_unused]] ssize_t ignored = ::write(wake[1], &byte, 1);
      reader.join();
      ::close(wake[0]);
      ::close(wake[1]);
    }
  } stop{this, reader, {wake[0], wake[1]}};
  exited_ = false;
  exitErr_ = nullptr;
  for (;;) {
    if (exited_) return exitErr_;
    std::optional<Frame> next = inbox.Next();
    // Stopping (a signal, or the client left during a generation): nothing
    // more is written, nothing more is read.
    if (!next) return nullptr;
    Frame& frame = *next;
    switch (frame.kind) {
      case Frame::Kind::End:
        return nullptr;
      case Frame::Kind::Failed:
      case Frame::Kind::Skipped:
        // After a broken frame the stream cannot be trusted to be in step
        // with the client's messages: the conversation ends.
        return errors::NewInternalError(base::WrapError("cannot read message: " + frame.err->Message(), frame.err));
      case Frame::Kind::Message:
        break;
    }
    jsonrpc::Decoded decoded = jsonrpc::Decode(frame.body);
    frame.body.clear();
    if (!decoded.message) {
      log::Infof("Malformed message: %s", decoded.reason);
      auto rpc = base::As<jsonrpc::Error>(decoded.err);
      const jsonrpc::ID* id = decoded.errID ? &*decoded.errID : nullptr;
      if (auto err = write(jsonrpc::EncodeError(id, rpc->Code(), rpc->Message()))) {
        return errors::NewInternalError(err);
      }
      continue;
    }
    base::ErrorPtr err = handleMessage(*decoded.message);
    if (base::ShutdownRequested()) return nullptr;
    if (err != nullptr) return err;
  }
}

base::ErrorPtr Server::handleMessage(const jsonrpc::Message& message) {
  switch (message.kind) {
    case jsonrpc::Message::Kind::Request: {
      Call call{message.id, message.method, message.params, false};
      return handleRequest(call);
    }
    case jsonrpc::Message::Kind::Notification:
      return handleNotification(message);
    case jsonrpc::Message::Kind::Response:
      break;
  }
  log::Infof("Unsupported message type: %# v", message);
  return nullptr;
}

base::ErrorPtr Server::handleRequest(Call& call) {
  log::Infof("Handling request(%s, %q)", call.id.String(), call.method);
  if (hasSeenShutdown_) {
    return respond(call, std::nullopt,
                   jsonrpc::NewError(jsonrpc::CodeInvalidRequest,
                                     base::Format("%s: %s", errors::ErrUnexpectedRequestAfterShutdown, call.method)));
  }
  if (!initialized_ && call.method != "initialize") {
    return respond(call, std::nullopt,
                   jsonrpc::NewError(jsonrpc::CodeServerNotInitialized, "server not initialized: " + call.method));
  }
  base::ErrorPtr err = dispatchRequest(call);
  if (stream_->Broken()) return err;  // the client can no longer be told anything
  if (err == nullptr) return call.answered ? nullptr : respond(call, std::string_view("null"), nullptr);
  log::Infof("Handling request(%s, %q) failed: %s", call.id.String(), call.method, err);
  if (call.answered) return nullptr;
  return respond(call, std::nullopt, err);
}

base::ErrorPtr Server::dispatchRequest(Call& call) {
  auto it = requestHandlers_.find(call.method);
  if (it == requestHandlers_.end()) {
    return respond(call, std::nullopt, jsonrpc::NewError(jsonrpc::CodeMethodNotFound, "method not found: " + call.method));
  }
  return it->second(*this, call);
}

base::ErrorPtr Server::handleRequestShutdown(Call& call) {
  hasSeenShutdown_ = true;
  return respond(call, std::string_view("null"), nullptr);
}

base::ErrorPtr Server::handleRequestQuillmarkPing(Call& call) {
  return respond(call, base::QuoteJson(lsp::RequestMethodQuillmarkPingResponse), nullptr);
}

base::ErrorPtr Server::handleNotification(const jsonrpc::Message& notification) {
  const std::string& method = notification.method;
  log::Infof("Handling notification(%s)", method);
  if (hasSeenShutdown_ && method != "exit") {
    log::Infof("Notification %q received after shutdown", method);
    return nullptr;
  }
  if (method == "exit") {
    exited_ = true;
    exitErr_ = hasSeenShutdown_
                   ? nullptr
                   : base::ErrorPtr(errors::NewInternalError(errors::ErrReceivedExitNotificationWithoutShutdownRequest));
    return nullptr;
  }
  if (!initialized_) {
    log::Infof("Notification %q received before initialize", method);
    return nullptr;
  }
  if (method == "textDocument/didSave") {
    lsp::DidSaveTextDocumentParams params;
    if (auto err = lsp::ReadJson(*notification.params, params)) {
      log::Infof("Failed to unmarshal params for %q\n\t%s", method, err);
    }
    base::ErrorPtr err = handleNotificationSave(params.TextDocument.URI, params.Text);
    if (err != nullptr && !stream_->Broken()) {
      log::Infof("Handling notification(%s) failed: %s", method, err);
      return nullptr;
    }
    return err;
  }
  log::Infof("Unsupported notification %q", method);
  return nullptr;
}

base::ErrorPtr Server::handleRequestInitialize(Call& call) {
  if (initialized_) {
    return respond(call, std::nullopt, jsonrpc::NewError(jsonrpc::CodeInvalidRequest, "server already initialized"));
  }
  lsp::InitializeParams params;
  if (auto err = lsp::ReadJson(*call.params, params)) {
    log::Infof("Failed to unmarshal params for %q\n\t%s", call.method, err);
    return respond(call, std::nullopt, jsonrpc::ErrInvalidParams());
  }
  // A client that names no workspace folders (an older protocol version)
  // names its one folder by "rootUri", or by "rootPath" before that.
  if (!params.WorkspaceFolders) {
    std::string root = params.RootURI;
    if (root.empty() && !params.RootPath.empty()) root = lsp::URIFromFilePath(lsp::CleanPath(params.RootPath));
    if (!root.empty()) {
      std::string name = lsp::CleanPath(root);
      params.WorkspaceFolders = std::vector<lsp::WorkspaceFolder>{{root, name.substr(name.rfind('/') + 1)}};
    }
  }
  // An "initialize" that fails accepts no folder.
  workspacePaths_.clear();
  std::vector<std::string> accepted;
  for (const auto& folder : params.WorkspaceFolders.value_or(std::vector<lsp::WorkspaceFolder>{})) {
    auto uri = lsp::ParseURI(folder.URI);
    if (!uri.ok()) {
      log::Infof("Could not parse URI of workspace %s: %s", folder.Name, uri.err);
      return respond(call, std::nullopt, jsonrpc::NewError(jsonrpc::CodeUnknownError, "Could not parse URI: " + folder.URI));
    }
    if (uri.value.Scheme != "file") {
      log::Infof("Unacceptable workspace: %s (%s): Scheme not supported", folder.Name, folder.URI);
      continue;
    }
    auto path = lsp::FilePathFromURI(folder.URI);
    if (!path.ok()) {
      log::Infof("Unacceptable workspace: %s (%s): %s", folder.Name, folder.URI, path.err);
      continue;
    }
    log::Infof("Acceptable workspace: %s (%s)", folder.Name, folder.URI);
    std::string workspace = path.value;
    if (workspace.back() != '/') workspace += '/';
    accepted.push_back(std::move(workspace));
  }
  workspacePaths_ = std::move(accepted);
  initialized_ = true;

  lsp::InitializeResult result;
  lsp::TextDocumentSyncOptions sync;
  sync.Save = lsp::SaveOptions{true};
  result.Capabilities.TextDocumentSync = lsp::ToAny(sync);
  result.Capabilities.ExecuteCommandProvider.Commands = {std::string(CommandQuillmarkTestReviewAcceptTest)};
  result.ServerInfo = lsp::ServerInfo{std::string(ServerName), version_};
  return respondWith(call, result);
}

// Sending.

base::ErrorPtr Server::write(std::string_view body) {
  if (stream_ == nullptr) return base::NewError("the language server is not listening");
  // The client left, or the process is told to stop: nobody reads what
  // would be written.
  if (base::ShutdownRequested()) return base::NewError("the language server is stopping");
  return stream_->Write(body);
}

Server::Generating::Generating(Server& server) : inbox_(server.inbox_) {
  if (inbox_ != nullptr) inbox_->SetGenerating(true);
}

Server::Generating::~Generating() {
  if (inbox_ != nullptr) inbox_->SetGenerating(false);
}

std::string Server::userText(const std::string& text) const {
  if (!featureFlags_.HideInternalDebugInformation) return text;
  std::string shown = errors::WithoutStackTraces(text);
  if (shown.size() != text.size()) log::Debugf("Shown without its stack trace: %s", text);
  return shown;
}

std::string Server::userText(const base::ErrorPtr& err) const {
  if (!featureFlags_.HideInternalDebugInformation) return err->Message();
  std::string shown = format::Error(nullptr, err, true);
  if (shown != err->Message()) log::Debugf("Shown as %q: %s", shown, err->Message());
  return shown;
}

base::ErrorPtr Server::encodingFailure(const base::ErrorPtr& err) {
  return errors::NewInternalError(err);
}

base::ErrorPtr Server::notify(std::string_view method, std::string_view paramsJson) {
  log::Infof("Sending notification(%s)", method);
  if (auto err = write(jsonrpc::EncodeNotification(method, paramsJson))) return errors::NewInternalError(err);
  return nullptr;
}

base::ErrorPtr Server::request(std::string_view method, std::string_view paramsJson) {
  log::Infof("Sending request(%s)", method);
  jsonrpc::ID id(static_cast<int64_t>(nextRequestID_));
  // Wraps around as a 32-bit counter does, without signed overflow.
  nextRequestID_ = static_cast<int32_t>(static_cast<uint32_t>(nextRequestID_) + 1U);
  if (auto err = write(jsonrpc::EncodeRequest(id, method, paramsJson))) return errors::NewInternalError(err);
  return nullptr;
}

base::ErrorPtr Server::respond(Call& call, std::optional<std::string_view> resultJson, const base::ErrorPtr& dataError) {
  if (call.answered) {
    return errors::NewInternalError(errors::ErrInvalidOperation,
                                    base::MakeData("request " + call.id.String() + " (" + call.method + ") was already answered"));
  }
  log::Infof("Responding to request(%s, %q)", call.id.String(), call.method);
  std::string body;
  if (dataError != nullptr) {
    auto rpc = base::As<jsonrpc::Error>(dataError);
    body = jsonrpc::EncodeError(&call.id, rpc != nullptr ? rpc->Code() : jsonrpc::CodeInternalError, userText(dataError));
  } else {
    body = jsonrpc::EncodeResult(&call.id, resultJson.value_or(std::string_view()));
  }
  if (auto err = write(body)) return errors::NewInternalError(err);
  call.answered = true;
  return nullptr;
}

// Paths.

std::string Server::convertURIPathToFilePath(std::string_view uriPath) { return lsp::CleanPath(uriPath); }

base::Result<WorkspaceFile> Server::fileInWorkspace(std::string_view filePath) const {
  if (!filePath.empty() && filePath[0] == '/') {
    std::string clean = lsp::CleanPath(filePath);
    std::string probe = clean == "/" ? clean : clean + "/";
    for (const auto& workspace : workspacePaths_) {
      if (probe.compare(0, workspace.size(), workspace) != 0) continue;
      if (!resolvesInside(clean, workspace)) continue;
      std::string relative = probe.substr(workspace.size());
      if (!relative.empty()) relative.pop_back();
      return WorkspaceFile{workspace, clean, relative};
    }
  }
  return noWorkspaceFor(!filePath.empty() && filePath[0] == '/' ? lsp::CleanPath(filePath) : std::string(filePath));
}

base::ErrorPtr Server::noWorkspaceFor(std::string_view filePath) {
  return base::WrapError(base::Format("%q: %s", filePath, errors::ErrNoWorkspaceForFile),
                         errors::ErrNoWorkspaceForFile);
}

base::Result<std::string> Server::workspacePathFromFilePath(std::string_view filePath) const {
  auto file = fileInWorkspace(filePath);
  if (!file.ok()) return file.err;
  return file.value.workspacePath;
}

namespace {

void requestShutdownOnSignal(int /*signal*/) { base::RequestShutdown(); }

// An editor that quits ends its server with SIGTERM (or, with its terminal,
// SIGHUP): both stop a running generation and end the conversation as the
// end of input does. A handler the process installed already is kept.
void stopOnTerminationSignals() {
  for (int signal : {SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = requestShutdownOnSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace

base::ErrorPtr Run(int inputFd, int outputFd, const Settings& settings) {
  stopOnTerminationSignals();
  auto server = Server::NewServer(settings.cachePath, settings.featureFlags, settings.sharePath, settings.debugMode,
                                  settings.version);
  if (!server.ok()) return server.err;
  server.value->TestGenerationDisableOnSave = settings.testGenerationDisableOnSave;
  server.value->TestGenerationTimeout = settings.testGenerationTimeout;
  base::ErrorPtr err = server.value->Listen(inputFd, outputFd);
  base::ErrorPtr closeErr = server.value->Close();
  return err != nullptr ? err : closeErr;
}

}  // namespace quillmark::cmd::quillmark_local::language_server
