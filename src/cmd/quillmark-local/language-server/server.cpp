// The language server's read loop, dispatch, life cycle and workspace folders.
#include "cmd/quillmark-local/language-server/server.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <utility>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "base/pretty.h"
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

bool within(const std::string& path, const std::string& folder) {
  if (folder == "/") return true;
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/');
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
    if (auto real = realPath(prefix)) return within(*real + rest, *realFolder);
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

base::ErrorPtr Server::Listen(int inputFd, int outputFd) {
  Connection connection(inputFd, outputFd);
  stream_ = &connection;
  struct Reset {
    Server* s;
    ~Reset() { s->stream_ = nullptr; }
  } reset{this};
  exited_ = false;
  exitErr_ = nullptr;
  for (;;) {
    if (exited_) return exitErr_;
    Frame frame = connection.Read();
    switch (frame.kind) {
      case Frame::Kind::End:
        return nullptr;
      case Frame::Kind::Failed:
        return errors::NewInternalError(base::WrapError("cannot read message: " + frame.err->Message(), frame.err));
      case Frame::Kind::Skipped:
        log::Infof("Skipped a message with a malformed header: %s", frame.err);
        continue;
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
    if (auto err = handleMessage(*decoded.message)) return err;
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
  base::ErrorPtr err = dispatchRequest(call);
  if (stream_->Broken()) return err;  // the client can no longer be told anything
  if (err == nullptr) return call.answered ? nullptr : respond(call, std::string_view("null"), nullptr);
  log::Infof("Handling request(%s, %q) failed: %s", call.id.String(), call.method, err);
  if (call.answered) return nullptr;
  return respond(call, std::nullopt, err);
}

base::ErrorPtr Server::dispatchRequest(Call& call) {
  auto it = requestHandlers_.find(call.method);
  if (it == requestHandlers_.end()) return respond(call, std::string_view("null"), nullptr);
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
  lsp::InitializeParams params;
  if (auto err = lsp::ReadJson(*call.params, params)) {
    log::Infof("Failed to unmarshal params for %q\n\t%s", call.method, err);
    return respond(call, std::nullopt, jsonrpc::ErrInvalidParams());
  }
  // An "initialize" replaces the folders; one that fails accepts none.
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
  return stream_->Write(body);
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
    body = jsonrpc::EncodeError(&call.id, rpc != nullptr ? rpc->Code() : 0, dataError->Message());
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
  return base::ErrorPtr(errors::NewInternalError(errors::ErrNoWorkspaceForFile, base::MakeData(std::string(filePath))));
}

base::Result<std::string> Server::workspacePathFromFilePath(std::string_view filePath) const {
  auto file = fileInWorkspace(filePath);
  if (!file.ok()) return file.err;
  return file.value.workspacePath;
}

base::ErrorPtr Run(int inputFd, int outputFd, const Settings& settings) {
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
