// The protocol records the language server reads and writes.
//
// Reading is lenient, as editors send what they like: keys match members
// regardless of letter case (an exact match wins), unknown keys are ignored,
// absent or null keys leave their members as they are, and a value of the
// wrong JSON type is an error that names the member, never the value, while
// the rest of the record is still read. Writing leaves out members that are
// false, zero, empty or absent, except those marked "always written"; a member
// that is a record (not an optional one) is always written, as an object.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/error.h"

namespace quillmark::base {
class JsonWriter;
}

namespace quillmark::cmd::quillmark_local::language_server::lsp {

// Any JSON value the server passes through or builds freely; null means
// absent. Objects keep their member order when written.
using Any = std::shared_ptr<const nlohmann::ordered_json>;
// An Any made from a parsed value (objects then keep its sorted key order).
[[nodiscard]] Any MakeAny(const nlohmann::json& value);

using DocumentURI = std::string;

struct Position {
  uint32_t Line = 0;       // always written
  uint32_t Character = 0;  // always written
};

struct Range {
  Position Start;
  Position End;
};

struct TextDocumentIdentifier {
  DocumentURI URI;  // always written
};

struct WorkspaceFolder {
  std::string URI;   // always written
  std::string Name;  // always written
};

struct ClientInfo {
  std::string Name;
  std::string Version;
};

// The server reads WorkspaceFolders only; the rest is accepted as sent.
struct InitializeParams {
  int32_t ProcessID = 0;
  std::optional<ClientInfo> ClientInformation;  // "clientInfo"
  std::string Locale;
  std::string RootPath;
  std::string RootURI;
  Any Capabilities;
  Any InitializationOptions;
  std::string Trace;
  std::optional<std::vector<WorkspaceFolder>> WorkspaceFolders;
};

struct SaveOptions {
  bool IncludeText = false;
};

struct TextDocumentSyncOptions {
  bool OpenClose = false;
  int32_t Change = 0;
  bool WillSave = false;
  bool WillSaveWaitUntil = false;
  std::optional<SaveOptions> Save;
};

struct CompletionItemOptions {
  bool LabelDetailsSupport = false;
};

struct CompletionOptions {
  std::vector<std::string> TriggerCharacters;
  std::vector<std::string> AllCommitCharacters;
  bool ResolveProvider = false;
  CompletionItemOptions CompletionItem;
  bool WorkDoneProgress = false;
};

struct SignatureHelpOptions {
  std::vector<std::string> TriggerCharacters;
  std::vector<std::string> RetriggerCharacters;
  bool WorkDoneProgress = false;
};

struct CodeLensOptions {
  bool ResolveProvider = false;
  bool WorkDoneProgress = false;
};

struct DocumentLinkOptions {
  bool ResolveProvider = false;
  bool WorkDoneProgress = false;
};

struct DocumentOnTypeFormattingOptions {
  std::string FirstTriggerCharacter;  // always written
  std::vector<std::string> MoreTriggerCharacter;
};

struct ExecuteCommandOptions {
  std::vector<std::string> Commands;  // always written (null when empty)
  bool WorkDoneProgress = false;
};

struct WorkspaceFoldersServerCapabilities {
  bool Supported = false;
  bool ChangeNotifications = false;
};

struct WorkspaceServerCapabilities {
  Any FileOperations;
  WorkspaceFoldersServerCapabilities WorkspaceFolders;
};

// Members in the order they are written. The optional records are left out
// when absent: a capability is announced only by a server that serves it.
struct ServerCapabilities {
  Any TextDocumentSync;
  std::optional<CompletionOptions> CompletionProvider;
  bool HoverProvider = false;
  std::optional<SignatureHelpOptions> SignatureHelpProvider;
  Any DeclarationProvider;
  bool DefinitionProvider = false;
  Any TypeDefinitionProvider;
  Any ImplementationProvider;
  bool ReferencesProvider = false;
  bool DocumentHighlightProvider = false;
  bool DocumentSymbolProvider = false;
  Any CodeActionProvider;
  CodeLensOptions CodeLensProvider;
  std::optional<DocumentLinkOptions> DocumentLinkProvider;
  Any ColorProvider;
  bool WorkspaceSymbolProvider = false;
  bool DocumentFormattingProvider = false;
  bool DocumentRangeFormattingProvider = false;
  std::optional<DocumentOnTypeFormattingOptions> DocumentOnTypeFormattingProvider;
  Any RenameProvider;
  Any FoldingRangeProvider;
  Any SelectionRangeProvider;
  ExecuteCommandOptions ExecuteCommandProvider;
  Any CallHierarchyProvider;
  Any LinkedEditingRangeProvider;
  Any SemanticTokensProvider;
  std::optional<WorkspaceServerCapabilities> Workspace;
  Any MonikerProvider;
  Any TypeHierarchyProvider;
  Any InlineValuesProvider;
  Any Experimental;
};

struct ServerInfo {
  std::string Name;  // always written
  std::string Version;
};

struct InitializeResult {
  ServerCapabilities Capabilities;
  std::optional<lsp::ServerInfo> ServerInfo;
};

struct DidSaveTextDocumentParams {
  TextDocumentIdentifier TextDocument;  // always written
  std::optional<std::string> Text;
};

struct CodeDescription {
  std::string Href;
};

struct Location {
  DocumentURI URI;
  lsp::Range Range;
};

struct DiagnosticRelatedInformation {
  lsp::Location Location;
  std::string Message;
};

struct Diagnostic {
  lsp::Range Range;  // always written
  int32_t Severity = 0;
  Any Code;
  std::optional<lsp::CodeDescription> CodeDescription;
  std::string Source;
  std::string Message;  // always written
  std::vector<int32_t> Tags;
  std::vector<DiagnosticRelatedInformation> RelatedInformation;
  Any Data;
};

struct PublishDiagnosticsParams {
  DocumentURI URI;  // always written
  int32_t Version = 0;
  std::vector<Diagnostic> Diagnostics;  // always written, [] when empty
};

struct ShowMessageParams {
  int32_t Type = 0;     // always written
  std::string Message;  // always written
};

struct CodeLensParams {
  TextDocumentIdentifier TextDocument;
  Any WorkDoneToken;
  Any PartialResultToken;
};

struct Command {
  std::string Title;    // always written
  std::string Command;  // always written
  std::vector<Any> Arguments;
};

struct CodeLens {
  lsp::Range Range;  // always written
  lsp::Command Command;
  Any Data;
};

struct ExecuteCommandParams {
  std::string Command;  // always written
  std::vector<Any> Arguments;
  Any WorkDoneToken;
};

// The answer to "quillmark/ping".
inline constexpr std::string_view RequestMethodQuillmarkPingResponse = "pong";

// The records of the server's own methods and command. Every member is
// always written.

// A place in a source file, with the keys "Line" and "Column".
struct SourceLocation {
  int64_t Line = 0;
  int64_t Column = 0;
};

struct RequestMethodQuillmarkTestReviewGenerateParameters {
  std::string Language;    // an editor language name
  std::string SourceFile;  // relative to Workspace
  lsp::SourceLocation SourceLocation;
  std::string Workspace;
};

struct RequestMethodQuillmarkTestReviewGenerateResponse {
  std::string VirtualDocumentContent;
  DocumentURI VirtualDocumentURI;
};

struct RequestMethodQuillmarkTestReviewUpdateReviewFileParameters {
  std::string VirtualDocumentContent;
  DocumentURI VirtualDocumentURI;
};

struct RequestMethodQuillmarkTestReviewFinishReviewParameters {
  DocumentURI VirtualDocumentURI;
};

struct CommandQuillmarkTestReviewAcceptTestArguments {
  DocumentURI ReviewDocumentURI;
  int64_t TestIndex = 0;
};

// The keys are "Workspace" and "Filter"; lower-case keys match as well.
struct RequestMethodQuillmarkUnitTestSkeletonParameters {
  std::string Workspace;
  std::string Filter;
};

struct FileLocation {
  std::string File;
  int64_t Line = 0;
  int64_t Column = 0;
};

struct RequestMethodQuillmarkUnitTestSkeletonResponse {
  std::optional<FileLocation> CursorLocation;  // null when absent
};

// The length of a UTF-8 text in UTF-16 code units, the unit of every LSP
// "character" position: two for a character beyond U+FFFF, one for every
// other character and for every byte that is not valid UTF-8 (written as
// U+FFFD).
[[nodiscard]] uint32_t UTF16Length(std::string_view text);

// Readers. `value` is the parsed parameters; null reads as an empty record.
// The first type mismatch is returned after the whole record was read.
[[nodiscard]] base::ErrorPtr ReadJson(const nlohmann::json& value, Position& out);
[[nodiscard]] base::ErrorPtr ReadJson(const nlohmann::json& value, Range& out);
[[nodiscard]] base::ErrorPtr ReadJson(const nlohmann::json& value, TextDocumentIdentifier& out);
[[nodiscard]] base::ErrorPtr ReadJson(const nlohmann::json& value, WorkspaceFolder& out);
[[nodiscard]] base::ErrorPtr ReadJson(const nlohmann::json& value, ClientInfo& out);
[[nodiscard]] base::ErrorPtr ReadJson(const nlohmann::json& value, InitializeParams& out);
[[nodiscard]] base::ErrorPtr ReadJson(const nlohmann::json& value, DidSaveTextDocumentParams& out);
[[nodiscard]] base::ErrorPtr ReadJson(const nlohmann::json& value, CodeLensParams& out);
[[nodiscard]] base::ErrorPtr ReadJson(const nlohmann::json& value, ExecuteCommandParams& out);
[[nodiscard]] base::ErrorPtr ReadJson(const nlohmann::json& value, SourceLocation& out);
[[nodiscard]] base::ErrorPtr ReadJson(const nlohmann::json& value, RequestMethodQuillmarkTestReviewGenerateParameters& out);
[[nodiscard]] base::ErrorPtr ReadJson(const nlohmann::json& value, CommandQuillmarkTestReviewAcceptTestArguments& out);
[[nodiscard]] base::ErrorPtr ReadJson(const nlohmann::json& value, RequestMethodQuillmarkUnitTestSkeletonParameters& out);

// Writers.
void WriteJson(base::JsonWriter& w, const Position& v);
void WriteJson(base::JsonWriter& w, const Range& v);
void WriteJson(base::JsonWriter& w, const TextDocumentIdentifier& v);
void WriteJson(base::JsonWriter& w, const WorkspaceFolder& v);
void WriteJson(base::JsonWriter& w, const TextDocumentSyncOptions& v);
void WriteJson(base::JsonWriter& w, const ServerCapabilities& v);
void WriteJson(base::JsonWriter& w, const InitializeResult& v);
void WriteJson(base::JsonWriter& w, const DidSaveTextDocumentParams& v);
void WriteJson(base::JsonWriter& w, const Diagnostic& v);
void WriteJson(base::JsonWriter& w, const PublishDiagnosticsParams& v);
void WriteJson(base::JsonWriter& w, const ShowMessageParams& v);
void WriteJson(base::JsonWriter& w, const Command& v);
void WriteJson(base::JsonWriter& w, const CodeLens& v);
void WriteJson(base::JsonWriter& w, const ExecuteCommandParams& v);
void WriteJson(base::JsonWriter& w, const RequestMethodQuillmarkTestReviewGenerateResponse& v);
void WriteJson(base::JsonWriter& w, const RequestMethodQuillmarkTestReviewUpdateReviewFileParameters& v);
void WriteJson(base::JsonWriter& w, const RequestMethodQuillmarkTestReviewFinishReviewParameters& v);
void WriteJson(base::JsonWriter& w, const CommandQuillmarkTestReviewAcceptTestArguments& v);
void WriteJson(base::JsonWriter& w, const RequestMethodQuillmarkUnitTestSkeletonResponse& v);

// A record as an Any (for members such as "textDocumentSync").
[[nodiscard]] Any ToAny(const TextDocumentSyncOptions& v);

}  // namespace quillmark::cmd::quillmark_local::language_server::lsp
