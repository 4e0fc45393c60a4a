/*
 * Checks path cleaning and the conversion between file URIs and paths in both directions. Tables
 * feed FilePathFromURI accepted and refused URIs, ParseURI's error texts are compared word for
 * word, and the last test sends paths through URIFromFilePath and back. The tests share no state,
 * and each loop streams its input into the failure message so that a failing row can be told
 * apart.
 */
#include "cmd/quillmark-local/language-server/lsp/uri.h"

#include <gtest/gtest.h>

namespace quillmark::cmd::quillmark_local::language_server::lsp {
namespace {

TEST(LspURI, CleanPath) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "."},          {"/", "/"},       {"//a//b/", "/a/b"}, {"/a/./b/.", "/a/b"}, {"/a/../../b", "/b"},
      {"/ws/../etc/x.go", "/etc/x.go"}, {"a/../..", ".."}, {"/..", "/"}, {"a/b/../c", "a/c"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(CleanPath(in), want) << in;
}

TEST(LspURI, FilePathFromURI) {
  const std::pair<const char*, const char*> accepted[] = {
      {"file:///ws/a.go", "/ws/a.go"},
      {"file:///ws/../etc/x.go", "/etc/x.go"},
      {"file:///ws/..%2Fetc/x.go", "/etc/x.go"},
      {"FILE://localhost/ws/a%20b.go", "/ws/a b.go"},
      {"file:/ws//sub/./a.go", "/ws/sub/a.go"},
      {"file:///ws/a.go?x=1#frag", "/ws/a.go"},
  };
  for (const auto& [uri, want] : accepted) {
    auto path = FilePathFromURI(uri);
    ASSERT_TRUE(path.ok()) << uri << ": " << path.err->Message();
    EXPECT_EQ(path.value, want) << uri;
  }
  // The rows fail at different steps: the last three inside ParseURI, the first five in the checks
  // FilePathFromURI makes on the parsed result.
  const char* refused[] = {
      "untitled:Untitled-1",   // another scheme
      "file://server/share/a",  // another host
      "file:relative/a.go",    // no absolute path
      "file://",               // no path
      "file:///ws/a%00.go",    // NUL byte
      "file:///ws/%zz",        // malformed escape
      "/ws/a.go",              // no scheme
      "file:///ws/a\n.go",     // control character
  };
  for (const char* uri : refused) EXPECT_FALSE(FilePathFromURI(uri).ok()) << uri;
}

TEST(LspURI, ParseFailuresQuoteTheURI) {
  auto uri = ParseURI("file:///a%zz");
  ASSERT_FALSE(uri.ok());
  EXPECT_EQ(uri.err->Message(), R"(parse "file:///a%zz": invalid URL escape "%zz")");
  // The first colon sits at index 0, so the scheme is empty.
  uri = ParseURI("::");
  ASSERT_FALSE(uri.ok());
  EXPECT_EQ(uri.err->Message(), R"(parse "::": missing protocol scheme)");
}

TEST(LspURI, URIFromFilePathIsTheInverse) {
  EXPECT_EQ(URIFromFilePath("/proj/a.go"), "file:///proj/a.go");
  EXPECT_EQ(URIFromFilePath("/proj/my dir/ä#1?.go"), "file:///proj/my%20dir/%C3%A4%231%3F.go");
  // These paths are already clean, so the result must equal the input itself. "/a/%41/b" is
  // encoded as "/a/%2541/b", and decoding once restores "%41", not "A".
  for (const char* path : {"/proj/a.go", "/proj/my dir/ä#1?.go", "/a/%41/b", "/x:y/@z"}) {
    auto back = FilePathFromURI(URIFromFilePath(path));
    ASSERT_TRUE(back.ok()) << path;
    EXPECT_EQ(back.value, path);
  }
}

}  // namespace
}  // namespace quillmark::cmd::quillmark_local::language_server::lsp
