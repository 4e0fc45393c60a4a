/*
 * Pins down the JSON contract of the protocol records in both directions. The read tests parse
 * literal JSON, pass it to ReadJson and check the members as well as the returned error. The write
 * tests fill records and compare the whole output string, so member order, omitted keys and
 * escaping are all fixed by them. A change to the order of the writer calls therefore fails here
 * even if the JSON means the same.
 */
#include "cmd/quillmark-local/language-server/lsp/protocol.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/json_writer.h"

namespace quillmark::cmd::quillmark_local::language_server::lsp {
namespace {

using nlohmann::json;

// Also checks the writer's error state, so an unbalanced or otherwise refused call sequence is not
// hidden behind a string comparison.
template <class T>
std::string Write(const T& v) {
  base::JsonWriter w;
  WriteJson(w, v);
  EXPECT_EQ(w.err(), nullptr);
  return w.str();
}

// Covers folding at the top level and inside list elements. The second folder holds both "name"
// and "NAME", and the exact key must win.
TEST(LspRead, KeysMatchRegardlessOfCaseExactFirst) {
  InitializeParams p;
  auto err = ReadJson(json::parse(R"({
    "PROCESSID": 7, "unknown": [1, 2], "rootUri": null,
    "workspacefolders": [{"URI": "file:///a", "Name": "a"}, {"uri": "file:///b", "name": "b", "NAME": "not this"}]
  })"), p);
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(p.ProcessID, 7);
  EXPECT_EQ(p.RootURI, "");
  ASSERT_TRUE(p.WorkspaceFolders.has_value());
  ASSERT_EQ(p.WorkspaceFolders->size(), 2U);
  EXPECT_EQ((*p.WorkspaceFolders)[0].URI, "file:///a");
  EXPECT_EQ((*p.WorkspaceFolders)[0].Name, "a");
  EXPECT_EQ((*p.WorkspaceFolders)[1].Name, "b");
}

TEST(LspRead, AbsentAndNullLeaveMembersEmpty) {
  InitializeParams p;
  ASSERT_EQ(ReadJson(json::parse(R"({"workspaceFolders": null})"), p), nullptr);
  EXPECT_FALSE(p.WorkspaceFolders.has_value());
  // A null document reads as an empty record, not as a type error.
  ASSERT_EQ(ReadJson(json(nullptr), p), nullptr);
  DidSaveTextDocumentParams s;
  ASSERT_EQ(ReadJson(json::parse(R"({"textDocument": {"uri": "file:///x.go"}})"), s), nullptr);
  EXPECT_EQ(s.TextDocument.URI, "file:///x.go");
  EXPECT_FALSE(s.Text.has_value());
}

// A mismatch names the member and the types, never the value (which may be
// a whole file), and the other members are still read.
TEST(LspRead, MismatchNamesTheMemberNotTheValueAndReadingGoesOn) {
  DidSaveTextDocumentParams s;
  // The bad "text" is paired with a good "textDocument" to show that one mismatch does not cost
  // the other member.
  auto err = ReadJson(json::parse(R"({"text": ["secret file content"], "textDocument": {"uri": "file:///x.go"}})"), s);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Message(), "json: cannot read array as lsp.DidSaveTextDocumentParams.text of type string");
  EXPECT_EQ(s.TextDocument.URI, "file:///x.go");

  InitializeParams p;
  // 4294967296 is 2^32, an integer of the right JSON type that is too large for int32.
  err = ReadJson(json::parse(R"({"processId": 4294967296})"), p);
  ASSERT_NE(err, nullptr);
  EXPECT_NE(err->Message().find("processId of type int32"), std::string::npos);
  // When the document itself has the wrong type, the message ends at the record name, with no
  // member.
  err = ReadJson(json::parse(R"(["secret"])"), p);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Message(), "json: cannot read array as lsp.InitializeParams");

  ExecuteCommandParams e;
  ASSERT_EQ(ReadJson(json::parse(R"({"command": "c", "arguments": [{"b": 1, "a": 2}, null, "x"]})"), e), nullptr);
  ASSERT_EQ(e.Arguments.size(), 3U);
  // The keys were sent as b, a and come back sorted, because MakeAny starts from an already sorted
  // object.
  EXPECT_EQ(e.Arguments[0]->dump(), R"({"a":2,"b":1})");
  EXPECT_EQ(e.Arguments[1], nullptr);
}

TEST(LspWrite, InitializeResultWritesRecordsAlwaysAndLeavesEmptyMembersOut) {
  InitializeResult r;
  TextDocumentSyncOptions sync;
  sync.Save = SaveOptions{true};
  r.Capabilities.TextDocumentSync = ToAny(sync);
  r.Capabilities.ExecuteCommandProvider.Commands = {"quillmark.testReview.acceptTest"};
  r.ServerInfo = ServerInfo{"quillmark-language-server", "1.2.3"};
  // "codeLensProvider" was never set here, yet it must appear as {}, while the unset optional
  // providers must not.
  EXPECT_EQ(Write(r),
            R"({"capabilities":{"textDocumentSync":{"save":{"includeText":true}},"codeLensProvider":{},)"
            R"("executeCommandProvider":{"commands":["quillmark.testReview.acceptTest"]}},)"
            R"("serverInfo":{"name":"quillmark-language-server","version":"1.2.3"}})");
}

TEST(LspWrite, DiagnosticsAndCommands) {
  PublishDiagnosticsParams empty;
  empty.URI = "file:///a.go";
  // No version was set, so the key is missing, but the empty list must still be sent.
  EXPECT_EQ(Write(empty), R"({"uri":"file:///a.go","diagnostics":[]})");

  PublishDiagnosticsParams p;
  p.URI = "file:///a.go";
  Diagnostic d;
  // The largest uint32_t must come out as a positive number, not as -1.
  d.Range = Range{{2, 4}, {2, 4294967295U}};
  d.Severity = 2;
  d.Code = MakeAny(json("x < y"));
  d.Message = "x < y";
  p.Diagnostics.push_back(d);
  // A default diagnostic shows the minimum output: a zero range and an empty message.
  p.Diagnostics.push_back(Diagnostic{});
  EXPECT_EQ(Write(p),
            R"({"uri":"file:///a.go","diagnostics":[)"
            R"({"range":{"start":{"line":2,"character":4},"end":{"line":2,"character":4294967295}},"severity":2,)"
            R"("code":"x \u003c y","message":"x \u003c y"},)"
            R"({"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}},"message":""}]})");

  CodeLens lens;
  lens.Command.Title = "add test to test file";
  lens.Command.Command = "quillmark.testReview.acceptTest";
  lens.Command.Arguments.push_back(MakeAny(json::parse(R"({"testIndex":0})")));
  EXPECT_EQ(Write(lens),
            R"({"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}},)"
            R"("command":{"title":"add test to test file","command":"quillmark.testReview.acceptTest","arguments":[{"testIndex":0}]}})");
  EXPECT_EQ(Write(ShowMessageParams{}), R"({"type":0,"message":""})");
}

}  // namespace
}  // namespace quillmark::cmd::quillmark_local::language_server::lsp
