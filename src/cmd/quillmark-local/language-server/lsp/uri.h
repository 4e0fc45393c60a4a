// Document URIs and the file paths they stand for.
#pragma once

#include <string>
#include <string_view>

#include "base/path.h"
#include "base/result.h"

namespace quillmark::cmd::quillmark_local::language_server::lsp {

// An absolute URI taken apart. Path is percent-decoded; Opaque holds what
// follows the scheme of a URI without "//" and without a leading "/"
// ("file:a/b"), still encoded.
struct URI {
  std::string Scheme;  // in lower case
  bool HasAuthority = false;
  std::string Authority;
  std::string Opaque;
  std::string Path;
  std::string Query;
  std::string Fragment;
};

// Parses an absolute URI. Fails on a missing scheme, a control character or
// a malformed percent escape; the texts quote the URI.
[[nodiscard]] base::Result<URI> ParseURI(std::string_view text);

// Go's path.Clean (base/path.h).
using base::CleanPath;

// The cleaned absolute file path that a "file" URI denotes. Fails when the
// URI does not parse, its scheme is not "file", its authority names another
// host than "" or "localhost", its path is not absolute, or the decoded path
// holds a NUL byte. "file:///ws/../etc/x.go" is "/etc/x.go".
[[nodiscard]] base::Result<std::string> FilePathFromURI(std::string_view uri);

// The "file" URI of an absolute path, percent-encoded as a URI path:
// FilePathFromURI(URIFromFilePath(p)) == CleanPath(p).
[[nodiscard]] std::string URIFromFilePath(std::string_view path);

}  // namespace quillmark::cmd::quillmark_local::language_server::lsp
