// Reading and writing the protocol records.
#include "cmd/quillmark-local/language-server/lsp/protocol.h"

#include <climits>
#include <cstdint>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/json_type.h"
#include "base/json_writer.h"
#include "base/strconv.h"
#include "cmd/quillmark-local/language-server/lsp/json_read.h"

namespace quillmark::cmd::quillmark_local::language_server::lsp {

using nlohmann::json;

namespace {

// Member writers with the omission rule.
void optString(base::JsonWriter& w, std::string_view key, const std::string& v) {
  // An empty string is treated as absent, so a member whose empty value matters must be written
  // with Key and String directly.
  if (!v.empty()) w.Key(key).String(v);
}
// Only true is ever written; a reader of the output has to take a missing key as false.
void optBool(base::JsonWriter& w, std::string_view key, bool v) {
  if (v) w.Key(key).Bool(true);
}
// Zero and absent look the same in the output. Members for which 0 is a real value, such as
// "testIndex", therefore bypass this helper.
void optInt(base::JsonWriter& w, std::string_view key, int64_t v) {
  if (v != 0) w.Key(key).Int(v);
}
// Omission depends on the pointer alone. A non-null Any that holds a JSON null still counts as
// present, and its key is written.
void optAny(base::JsonWriter& w, std::string_view key, const Any& v) {
  if (v != nullptr) w.Key(key).Value(*v);
}
// An empty list drops the key as well, so no "[]" comes from here.
void optStrings(base::JsonWriter& w, std::string_view key, const std::vector<std::string>& v) {
  if (v.empty()) return;
  w.Key(key).BeginArray();
  for (const auto& s : v) w.String(s);
  w.EndArray();
}
// Writes the array value only, so the caller must have written a key first. Null elements become
// JSON null instead of being skipped, because later elements would otherwise move to a lower
// index.
void anys(base::JsonWriter& w, const std::vector<Any>& v) {
  w.BeginArray();
  for (const auto& a : v) {
    if (a != nullptr) {
      w.Value(*a);
    } else {
      w.Null();
    }
  }
  w.EndArray();
}
// The emptiness test has to come before the key, since a key once written needs a value after it.
void optAnys(base::JsonWriter& w, std::string_view key, const std::vector<Any>& v) {
  if (v.empty()) return;
  w.Key(key);
  anys(w, v);
}

}  // namespace

// Folds only A to Z, so bytes of non-ASCII characters must be identical to match. "URI" equals
// "uri", while strings of different length are rejected before any byte is compared.
bool EqualFoldASCII(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Converts into a separate ordered value, so the result does not depend on the lifetime of the
// parsed input.
Any MakeAny(const json& value) { return std::make_shared<const nlohmann::ordered_json>(value); }

// The returned pointer refers into `object` and is valid only while that value lives unchanged. A
// null result covers three cases: not an object, no such key, and a key whose value is JSON null.
const json* FindMember(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const json* found = nullptr;
  // An exact key settles the search even when its value is null: {"uri": null, "URI": "x"} looked
  // up as "uri" counts as absent and does not fall back to "URI".
  auto exact = object.find(key);
  if (exact != object.end()) {
    found = &*exact;
  } else {
    // The object iterates in sorted key order, not in the order sent. With both "Name" and "NAME"
    // present and "name" wanted, "NAME" is taken, as upper-case letters sort first.
    for (auto it = object.begin(); it != object.end(); ++it) {
      if (EqualFoldASCII(it.key(), key)) {
        found = &it.value();
        break;
      }
    }
  }
  return found != nullptr && !found->is_null() ? found : nullptr;
}

// Holds a pointer to `value`, which must outlive the reader. For null and for any other
// non-object, object_ stays unset, so the lookups through member() find nothing; only the non-null
// case records an error.
ObjectReader::ObjectReader(const json& value, std::string_view type) : type_(type) {
  if (value.is_object()) {
    object_ = &value;
  } else if (!value.is_null()) {
    err_ = base::NewError("json: cannot read " + base::JsonTypeName(value) + " as lsp." + type_);
  }
}

// Lets the Read overloads run without checking first whether the input was an object.
const json* ObjectReader::member(std::string_view key) const {
  return object_ != nullptr ? FindMember(*object_, key) : nullptr;
}

// Builds the message from type names and the member path alone. An array under "text" gives "json:
// cannot read array as lsp.DidSaveTextDocumentParams.text of type string", with no part of the
// content in it.
void ObjectReader::mismatch(const json& v, std::string_view key, std::string_view target) {
  keep(base::NewError("json: cannot read " + base::JsonTypeName(v) + " as lsp." + type_ + "." +
                      std::string(key) + " of type " + std::string(target)));
}

// The first error wins and later ones are dropped. Since the readers go on after a mismatch,
// "first" means first in the order of the Read calls, not in the order of the input's keys.
void ObjectReader::keep(base::ErrorPtr err) {
  if (err_ == nullptr) err_ = std::move(err);
}

// All scalar overloads follow this pattern: absent or null returns quietly, a wrong type records
// an error, and in both cases `out` keeps its former value.
void ObjectReader::Read(std::string_view key, std::string& out) {
  const auto* v = member(key);
  if (v == nullptr) return;
  if (!v->is_string()) return mismatch(*v, key, "string");
  out = v->get<std::string>();
}

// Keeps a sent empty string apart from an absent one: "" sets the optional, a missing key leaves
// it as it was.
void ObjectReader::Read(std::string_view key, std::optional<std::string>& out) {
  const auto* v = member(key);
  if (v == nullptr) return;
  if (!v->is_string()) return mismatch(*v, key, "string");
  out = v->get<std::string>();
}

// Numbers and strings are not converted; 1 or "true" is a mismatch.
void ObjectReader::Read(std::string_view key, bool& out) {
  const auto* v = member(key);
  if (v == nullptr) return;
  if (!v->is_boolean()) return mismatch(*v, key, "bool");
  out = v->get<bool>();
}

namespace {
// Returns false for anything that is not an integer or does not fit I, leaving `out` untouched. A
// number with a fraction or exponent is stored as floating point by the parser, so 1.0 is refused
// too.
template <class I>
bool readInteger(const json& v, I& out) {
  // The unsigned test must come first, because is_number_integer() is also true for unsigned
  // values. Taking those as int64_t would turn numbers above 9223372036854775807 negative.
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    if (!std::in_range<I>(u)) return false;
    out = static_cast<I>(u);
    return true;
  }
  if (v.is_number_integer()) {
    auto i = v.get<int64_t>();
    // Negative numbers arrive here. -1 fits int32_t and int64_t but not uint32_t, so it is refused
    // there instead of wrapping to 4294967295.
    if (!std::in_range<I>(i)) return false;
    out = static_cast<I>(i);
    return true;
  }
  return false;
}
}  // namespace

// Wrong type and out of range end in the same mismatch, so 4294967296 is reported as not readable
// as int32.
void ObjectReader::Read(std::string_view key, int32_t& out) {
  const auto* v = member(key);
  if (v != nullptr && !readInteger(*v, out)) mismatch(*v, key, "int32");
}

void ObjectReader::Read(std::string_view key, uint32_t& out) {
  const auto* v = member(key);
  if (v != nullptr && !readInteger(*v, out)) mismatch(*v, key, "uint32");
}

void ObjectReader::Read(std::string_view key, int64_t& out) {
  const auto* v = member(key);
  if (v != nullptr && !readInteger(*v, out)) mismatch(*v, key, "int64");
}

// Accepts every JSON type, so this overload records no error; checking the shape is left to
// whoever uses the value.
void ObjectReader::Read(std::string_view key, Any& out) {
  if (const auto* v = member(key)) out = MakeAny(*v);
}

// Only the array itself is type-checked; its elements may be anything.
void ObjectReader::Read(std::string_view key, std::vector<Any>& out) {
  const auto* v = member(key);
  if (v == nullptr) return;
  if (!v->is_array()) return mismatch(*v, key, "[]json.RawMessage");
  std::vector<Any> list;
  list.reserve(v->size());
  // A null element becomes a null Any and keeps its place, which matters for positional lists such
  // as command arguments. [{"a":1}, null, "x"] yields three entries.
  for (const auto& e : *v) list.push_back(e.is_null() ? nullptr : MakeAny(e));
  out = std::move(list);
}

// The list is built aside and moved into `out` at the end, so one bad element leaves the former
// contents whole rather than half replaced.
void ObjectReader::Read(std::string_view key, std::vector<std::string>& out) {
  const auto* v = member(key);
  if (v == nullptr) return;
  if (!v->is_array()) return mismatch(*v, key, "[]string");
  std::vector<std::string> list;
  for (const auto& e : *v) {
    if (e.is_null()) {
      // Null stands for an empty string here and still takes up an index.
      list.emplace_back();
    } else if (e.is_string()) {
      list.push_back(e.get<std::string>());
    } else {
      // The message carries the key of the list but not the index of the offending element.
      return mismatch(e, key, "string");
    }
  }
  out = std::move(list);
}

// Readers.

base::ErrorPtr ReadJson(const json& value, Position& out) {
  // The record readers share one form: the name given to ObjectReader appears only in error texts,
  // the keys are the JSON names, and err() is asked for last so that it covers every member.
  ObjectReader r(value, "Position");
  r.Read("line", out.Line);
  r.Read("character", out.Character);
  return r.err();
}

base::ErrorPtr ReadJson(const json& value, Range& out) {
  ObjectReader r(value, "Range");
  r.ReadRecord("start", out.Start);
  r.ReadRecord("end", out.End);
  return r.err();
}

base::ErrorPtr ReadJson(const json& value, TextDocumentIdentifier& out) {
  ObjectReader r(value, "TextDocumentIdentifier");
  r.Read("uri", out.URI);
  return r.err();
}

base::ErrorPtr ReadJson(const json& value, WorkspaceFolder& out) {
  ObjectReader r(value, "WorkspaceFolder");
  r.Read("uri", out.URI);
  r.Read("name", out.Name);
  return r.err();
}

base::ErrorPtr ReadJson(const json& value, ClientInfo& out) {
  ObjectReader r(value, "ClientInfo");
  r.Read("name", out.Name);
  r.Read("version", out.Version);
  return r.err();
}

base::ErrorPtr ReadJson(const json& value, InitializeParams& out) {
  ObjectReader r(value, "InitializeParams");
  // A null "processId", which the protocol allows, leaves the 0 default in place.
  r.Read("processId", out.ProcessID);
  r.ReadRecord("clientInfo", out.ClientInformation);
  r.Read("locale", out.Locale);
  r.Read("rootPath", out.RootPath);
  r.Read("rootUri", out.RootURI);
  // Kept as raw JSON, so no client capability can make this record fail.
  r.Read("capabilities", out.Capabilities);
  r.Read("initializationOptions", out.InitializationOptions);
  r.Read("trace", out.Trace);
  r.ReadList("workspaceFolders", out.WorkspaceFolders, "lsp.WorkspaceFolder");
  return r.err();
}

base::ErrorPtr ReadJson(const json& value, DidSaveTextDocumentParams& out) {
  ObjectReader r(value, "DidSaveTextDocumentParams");
  r.ReadRecord("textDocument", out.TextDocument);
  // Stays unset when the client did not include the text, which differs from a saved empty file.
  r.Read("text", out.Text);
  return r.err();
}

base::ErrorPtr ReadJson(const json& value, CodeLensParams& out) {
  ObjectReader r(value, "CodeLensParams");
  r.ReadRecord("textDocument", out.TextDocument);
  // Progress tokens may be strings or integers in the protocol, hence the untyped members.
  r.Read("workDoneToken", out.WorkDoneToken);
  r.Read("partialResultToken", out.PartialResultToken);
  return r.err();
}

base::ErrorPtr ReadJson(const json& value, ExecuteCommandParams& out) {
  ObjectReader r(value, "ExecuteCommandParams");
  r.Read("command", out.Command);
  r.Read("arguments", out.Arguments);
  r.Read("workDoneToken", out.WorkDoneToken);
  return r.err();
}

base::ErrorPtr ReadJson(const json& value, SourceLocation& out) {
  // Error texts name this record "lsp.Location", not by its C++ type name.
  ObjectReader r(value, "Location");
  r.Read("Line", out.Line);
  r.Read("Column", out.Column);
  return r.err();
}

base::ErrorPtr ReadJson(const json& value, RequestMethodQuillmarkTestReviewGenerateParameters& out) {
  ObjectReader r(value, "RequestMethodQuillmarkTestReviewGenerateParameters");
  r.Read("language", out.Language);
  r.Read("sourceFile", out.SourceFile);
  r.ReadRecord("sourceLocation", out.SourceLocation);
  r.Read("workspace", out.Workspace);
  return r.err();
}

base::ErrorPtr ReadJson(const json& value, CommandQuillmarkTestReviewAcceptTestArguments& out) {
  ObjectReader r(value, "CommandQuillmarkTestReviewAcceptTestArguments");
  r.Read("reviewDocumentURI", out.ReviewDocumentURI);
  r.Read("testIndex", out.TestIndex);
  return r.err();
}

base::ErrorPtr ReadJson(const json& value, RequestMethodQuillmarkUnitTestSkeletonParameters& out) {
  ObjectReader r(value, "RequestMethodQuillmarkUnitTestSkeletonParameters");
  r.Read("Workspace", out.Workspace);
  r.Read("Filter", out.Filter);
  return r.err();
}

// Writers.

void WriteJson(base::JsonWriter& w, const Position& v) {
  w.BeginObject().Key("line").Uint(v.Line).Key("character").Uint(v.Character).EndObject();
}

void WriteJson(base::JsonWriter& w, const Range& v) {
  w.BeginObject().Key("start");
  // A nested writer supplies exactly one value, so each such call must directly follow its Key.
  WriteJson(w, v.Start);
  w.Key("end");
  WriteJson(w, v.End);
  w.EndObject();
}

void WriteJson(base::JsonWriter& w, const TextDocumentIdentifier& v) {
  w.BeginObject().Key("uri").String(v.URI).EndObject();
}

void WriteJson(base::JsonWriter& w, const WorkspaceFolder& v) {
  w.BeginObject().Key("uri").String(v.URI).Key("name").String(v.Name).EndObject();
}

void WriteJson(base::JsonWriter& w, const TextDocumentSyncOptions& v) {
  w.BeginObject();
  optBool(w, "openClose", v.OpenClose);
  optInt(w, "change", v.Change);
  optBool(w, "willSave", v.WillSave);
  optBool(w, "willSaveWaitUntil", v.WillSaveWaitUntil);
  // The presence of Save is announced by itself: a set Save with IncludeText false gives
  // "save":{}.
  if (v.Save) {
    w.Key("save").BeginObject();
    optBool(w, "includeText", v.Save->IncludeText);
    w.EndObject();
  }
  w.EndObject();
}

// Goes through text so that the result obeys the same omission rule as WriteJson. Parsing into
// ordered_json keeps the written member order. A default record becomes {}, a non-null Any, and so
// is still written by optAny.
Any ToAny(const TextDocumentSyncOptions& v) {
  base::JsonWriter w;
  WriteJson(w, v);
  return std::make_shared<const nlohmann::ordered_json>(nlohmann::ordered_json::parse(w.str()));
}

// The statement order fixes the member order of the output. A default record still yields
// "codeLensProvider":{} and "executeCommandProvider":{"commands":null}, since those two are plain
// records.
void WriteJson(base::JsonWriter& w, const ServerCapabilities& v) {
  w.BeginObject();
  optAny(w, "textDocumentSync", v.TextDocumentSync);
  // An engaged optional is written as an object even when all its flags are false.
  if (v.CompletionProvider) {
    w.Key("completionProvider").BeginObject();
    optStrings(w, "triggerCharacters", v.CompletionProvider->TriggerCharacters);
    optStrings(w, "allCommitCharacters", v.CompletionProvider->AllCommitCharacters);
    optBool(w, "resolveProvider", v.CompletionProvider->ResolveProvider);
    w.Key("completionItem").BeginObject();
    optBool(w, "labelDetailsSupport", v.CompletionProvider->CompletionItem.LabelDetailsSupport);
    w.EndObject();
    optBool(w, "workDoneProgress", v.CompletionProvider->WorkDoneProgress);
    w.EndObject();
  }
  optBool(w, "hoverProvider", v.HoverProvider);
  if (v.SignatureHelpProvider) {
    w.Key("signatureHelpProvider").BeginObject();
    optStrings(w, "triggerCharacters", v.SignatureHelpProvider->TriggerCharacters);
    optStrings(w, "retriggerCharacters", v.SignatureHelpProvider->RetriggerCharacters);
    optBool(w, "workDoneProgress", v.SignatureHelpProvider->WorkDoneProgress);
    w.EndObject();
  }
  optAny(w, "declarationProvider", v.DeclarationProvider);
  optBool(w, "definitionProvider", v.DefinitionProvider);
  optAny(w, "typeDefinitionProvider", v.TypeDefinitionProvider);
  optAny(w, "implementationProvider", v.ImplementationProvider);
  optBool(w, "referencesProvider", v.ReferencesProvider);
  optBool(w, "documentHighlightProvider", v.DocumentHighlightProvider);
  optBool(w, "documentSymbolProvider", v.DocumentSymbolProvider);
  optAny(w, "codeActionProvider", v.CodeActionProvider);
  // Not optional, so the key appears whatever the flags say.
  w.Key("codeLensProvider").BeginObject();
  optBool(w, "resolveProvider", v.CodeLensProvider.ResolveProvider);
  optBool(w, "workDoneProgress", v.CodeLensProvider.WorkDoneProgress);
  w.EndObject();
  if (v.DocumentLinkProvider) {
    w.Key("documentLinkProvider").BeginObject();
    optBool(w, "resolveProvider", v.DocumentLinkProvider->ResolveProvider);
    optBool(w, "workDoneProgress", v.DocumentLinkProvider->WorkDoneProgress);
    w.EndObject();
  }
  optAny(w, "colorProvider", v.ColorProvider);
  optBool(w, "workspaceSymbolProvider", v.WorkspaceSymbolProvider);
  optBool(w, "documentFormattingProvider", v.DocumentFormattingProvider);
  optBool(w, "documentRangeFormattingProvider", v.DocumentRangeFormattingProvider);
  if (v.DocumentOnTypeFormattingProvider) {
    w.Key("documentOnTypeFormattingProvider").BeginObject();
    w.Key("firstTriggerCharacter").String(v.DocumentOnTypeFormattingProvider->FirstTriggerCharacter);
    optStrings(w, "moreTriggerCharacter", v.DocumentOnTypeFormattingProvider->MoreTriggerCharacter);
    w.EndObject();
  }
  optAny(w, "renameProvider", v.RenameProvider);
  optAny(w, "foldingRangeProvider", v.FoldingRangeProvider);
  optAny(w, "selectionRangeProvider", v.SelectionRangeProvider);
  w.Key("executeCommandProvider").BeginObject().Key("commands");
  // An empty command list becomes null, not [], and the key stays.
  if (v.ExecuteCommandProvider.Commands.empty()) {
    w.Null();
  } else {
    w.BeginArray();
    for (const auto& c : v.ExecuteCommandProvider.Commands) w.String(c);
    w.EndArray();
  }
  optBool(w, "workDoneProgress", v.ExecuteCommandProvider.WorkDoneProgress);
  w.EndObject();
  optAny(w, "callHierarchyProvider", v.CallHierarchyProvider);
  optAny(w, "linkedEditingRangeProvider", v.LinkedEditingRangeProvider);
  optAny(w, "semanticTokensProvider", v.SemanticTokensProvider);
  if (v.Workspace) {
    w.Key("workspace").BeginObject();
    optAny(w, "fileOperations", v.Workspace->FileOperations);
    // Written whenever "workspace" is, as {} if neither flag is set.
    w.Key("workspaceFolders").BeginObject();
    optBool(w, "supported", v.Workspace->WorkspaceFolders.Supported);
    optBool(w, "changeNotifications", v.Workspace->WorkspaceFolders.ChangeNotifications);
    w.EndObject();
    w.EndObject();
  }
  optAny(w, "monikerProvider", v.MonikerProvider);
  optAny(w, "typeHierarchyProvider", v.TypeHierarchyProvider);
  optAny(w, "inlineValuesProvider", v.InlineValuesProvider);
  optAny(w, "experimental", v.Experimental);
  w.EndObject();
}

void WriteJson(base::JsonWriter& w, const InitializeResult& v) {
  w.BeginObject().Key("capabilities");
  WriteJson(w, v.Capabilities);
  if (v.ServerInfo) {
    w.Key("serverInfo").BeginObject().Key("name").String(v.ServerInfo->Name);
    optString(w, "version", v.ServerInfo->Version);
    w.EndObject();
  }
  w.EndObject();
}

void WriteJson(base::JsonWriter& w, const DidSaveTextDocumentParams& v) {
  w.BeginObject().Key("textDocument");
  WriteJson(w, v.TextDocument);
  // Tests presence, not content, so an empty text is written as "".
  if (v.Text) w.Key("text").String(*v.Text);
  w.EndObject();
}

void WriteJson(base::JsonWriter& w, const Diagnostic& v) {
  w.BeginObject().Key("range");
  WriteJson(w, v.Range);
  // Severity 0 means unset and is left out.
  optInt(w, "severity", v.Severity);
  optAny(w, "code", v.Code);
  if (v.CodeDescription) {
    w.Key("codeDescription").BeginObject();
    optString(w, "href", v.CodeDescription->Href);
    w.EndObject();
  }
  optString(w, "source", v.Source);
  w.Key("message").String(v.Message);
  if (!v.Tags.empty()) {
    w.Key("tags").BeginArray();
    for (auto t : v.Tags) w.Int(t);
    w.EndArray();
  }
  if (!v.RelatedInformation.empty()) {
    w.Key("relatedInformation").BeginArray();
    for (const auto& info : v.RelatedInformation) {
      w.BeginObject().Key("location").BeginObject();
      // An empty URI is dropped, but "range" always follows, so "location" is never an empty
      // object.
      optString(w, "uri", info.Location.URI);
      w.Key("range");
      WriteJson(w, info.Location.Range);
      w.EndObject();
      optString(w, "message", info.Message);
      w.EndObject();
    }
    w.EndArray();
  }
  optAny(w, "data", v.Data);
  w.EndObject();
}

void WriteJson(base::JsonWriter& w, const PublishDiagnosticsParams& v) {
  w.BeginObject().Key("uri").String(v.URI);
  // Version 0 cannot be told from no version and is left out.
  optInt(w, "version", v.Version);
  // The array is written even when empty, because in LSP an empty list is how a client is told to
  // clear a document's earlier diagnostics.
  w.Key("diagnostics").BeginArray();
  for (const auto& d : v.Diagnostics) WriteJson(w, d);
  w.EndArray();
  w.EndObject();
}

void WriteJson(base::JsonWriter& w, const ShowMessageParams& v) {
  w.BeginObject().Key("type").Int(v.Type).Key("message").String(v.Message).EndObject();
}

void WriteJson(base::JsonWriter& w, const Command& v) {
  w.BeginObject().Key("title").String(v.Title).Key("command").String(v.Command);
  optAnys(w, "arguments", v.Arguments);
  w.EndObject();
}

void WriteJson(base::JsonWriter& w, const CodeLens& v) {
  w.BeginObject().Key("range");
  WriteJson(w, v.Range);
  // Always an object: an unset command comes out with empty "title" and "command".
  w.Key("command");
  WriteJson(w, v.Command);
  optAny(w, "data", v.Data);
  w.EndObject();
}

void WriteJson(base::JsonWriter& w, const ExecuteCommandParams& v) {
  w.BeginObject().Key("command").String(v.Command);
  optAnys(w, "arguments", v.Arguments);
  optAny(w, "workDoneToken", v.WorkDoneToken);
  w.EndObject();
}

void WriteJson(base::JsonWriter& w, const RequestMethodQuillmarkTestReviewGenerateResponse& v) {
  w.BeginObject().Key("virtualDocumentContent").String(v.VirtualDocumentContent);
  w.Key("virtualDocumentURI").String(v.VirtualDocumentURI).EndObject();
}

void WriteJson(base::JsonWriter& w, const RequestMethodQuillmarkTestReviewUpdateReviewFileParameters& v) {
  w.BeginObject().Key("virtualDocumentContent").String(v.VirtualDocumentContent);
  w.Key("virtualDocumentURI").String(v.VirtualDocumentURI).EndObject();
}

void WriteJson(base::JsonWriter& w, const RequestMethodQuillmarkTestReviewFinishReviewParameters& v) {
  w.BeginObject().Key("virtualDocumentURI").String(v.VirtualDocumentURI).EndObject();
}

void WriteJson(base::JsonWriter& w, const CommandQuillmarkTestReviewAcceptTestArguments& v) {
  w.BeginObject().Key("reviewDocumentURI").String(v.ReviewDocumentURI);
  // Written without optInt, since index 0 is a valid value that must reach the reader.
  w.Key("testIndex").Int(v.TestIndex).EndObject();
}

void WriteJson(base::JsonWriter& w, const RequestMethodQuillmarkUnitTestSkeletonResponse& v) {
  w.BeginObject().Key("cursorLocation");
  if (v.CursorLocation) {
    w.BeginObject().Key("file").String(v.CursorLocation->File);
    w.Key("line").Int(v.CursorLocation->Line).Key("column").Int(v.CursorLocation->Column).EndObject();
  } else {
    // An explicit null tells the client that there is no location, while the key itself stays.
    w.Null();
  }
  w.EndObject();
}

}  // namespace quillmark::cmd::quillmark_local::language_server::lsp

namespace quillmark::cmd::quillmark_local::language_server::lsp {

// Decodes one character at a time and adds its UTF-16 cost. "a" followed by U+1F600 is 5 bytes but
// gives 1 + 2 = 3 units.
uint32_t UTF16Length(std::string_view text) {
  uint64_t units = 0;
  while (!text.empty()) {
    base::DecodedRune r = base::DecodeRuneInString(text);
    // Characters above U+FFFF need a surrogate pair in UTF-16, hence two units.
    units += r.rune > 0xFFFF ? 2 : 1;
    // Removes at least one byte per round, so the loop ends even if the decoder reports a size of
    // 0.
    text.remove_prefix(r.size > 0 ? static_cast<size_t>(r.size) : 1);
  }
  // The count runs in 64 bits and is capped here, so a huge text gives the largest position
  // instead of wrapping to a small one.
  return units > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(units);
}

}  // namespace quillmark::cmd::quillmark_local::language_server::lsp
