// Document URIs and the file paths they stand for.
#include "cmd/quillmark-local/language-server/lsp/uri.h"

#include <vector>

#include "base/strconv.h"

namespace quillmark::cmd::quillmark_local::language_server::lsp {

namespace {

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Takes a digit that isHex accepted. ASCII digits sort before the letters, and setting bit 0x20
// folds upper case into lower: 'F' (0x46) becomes 'f', then 5 + 10 = 15.
int unhex(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

base::ErrorPtr uriError(std::string_view uri, const std::string& message) {
  return base::NewError("parse " + base::Quote(uri) + ": " + message);
}

// Decodes the percent escapes of s; the first malformed escape is returned.
base::Result<std::string> unescape(std::string_view uri, std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // The length test comes first so that neither lookahead reads past the end: in "%4", i + 2
    // equals the size and the escape is refused. substr clips the quoted piece to what is left.
    if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2])) {
      return uriError(uri, "invalid URL escape " + base::Quote(s.substr(i, 3)));
    }
    out += static_cast<char>(unhex(s[i + 1]) * 16 + unhex(s[i + 2]));
    i += 2;
  }
  return out;
}

// Whether a byte stays as it is in a URI path (RFC 3986 unreserved
// characters and the separators a path may carry).
bool keepInPath(unsigned char c) {
  if (isAlpha(static_cast<char>(c)) || isDigit(static_cast<char>(c))) return true;
  // '%' is not in the list, so a literal percent sign in a file name becomes "%25" and survives
  // one decoding. '?' and '#' are absent too, since ParseURI would cut the path there.
  switch (c) {
    case '-': case '_': case '.': case '~':
    case '$': case '&': case '+': case ',': case '/': case ':': case ';': case '=': case '@':
      return true;
    default:
      return false;
  }
}

}  // namespace

base::Result<URI> ParseURI(std::string_view text) {
  for (char c : text) {
    // Looks at raw bytes only: an escaped control character such as "%00" passes here and appears
    // after decoding.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return uriError(text, "net/url: invalid control character in URL");
  }
  URI uri;
  size_t colon = 0;
  while (colon < text.size() && text[colon] != ':') {
    char c = text[colon];
    bool ok = isAlpha(c) || (colon > 0 && (isDigit(c) || c == '+' || c == '-' || c == '.'));
    if (!ok) return uriError(text, "missing protocol scheme");
    ++colon;
  }
  if (colon == 0 || colon == text.size()) return uriError(text, "missing protocol scheme");
  for (size_t i = 0; i < colon; ++i) {
    char c = text[i];
    uri.Scheme += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  std::string_view rest = text.substr(colon + 1);
  // The fragment is cut before the query, so a '?' behind '#' belongs to the fragment. Both cuts
  // come before the path is decoded, which keeps "%23" and "%3F" as path characters.
  if (auto hash = rest.find('#'); hash != std::string_view::npos) {
    auto fragment = unescape(text, rest.substr(hash + 1));
    if (!fragment.ok()) return fragment.err;
    uri.Fragment = std::move(fragment.value);
    rest = rest.substr(0, hash);
  }
  if (auto question = rest.find('?'); question != std::string_view::npos) {
    uri.Query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    auto decoded = unescape(text, authority);
    if (!decoded.ok()) return decoded.err;
    uri.HasAuthority = true;
    uri.Authority = std::move(decoded.value);
    // The path keeps its leading '/'; with no slash after the authority it is empty.
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  } else if (!rest.empty() && rest[0] != '/') {
    uri.Opaque = std::string(rest);
    return uri;
  }
  auto path = unescape(text, rest);
  if (!path.ok()) return path.err;
  uri.Path = std::move(path.value);
  return uri;
}

// Cleaning follows decoding, so an escaped separator takes part in it: "/ws/..%2Fetc" becomes
// "/ws/../etc", then "/etc".
base::Result<std::string> FilePathFromURI(std::string_view text) {
  auto parsed = ParseURI(text);
  if (!parsed.ok()) return parsed.err;
  const URI& uri = parsed.value;
  if (uri.Scheme != "file") return base::NewError("not a file URI: " + base::Quote(text));
  if (uri.HasAuthority && !uri.Authority.empty() && uri.Authority != "localhost") {
    return base::NewError("file URI names another host: " + base::Quote(text));
  }
  // An opaque URI such as "file:a/b" also ends here, because ParseURI returns it with Path unset.
  if (uri.Path.empty() || uri.Path[0] != '/') return base::NewError("file URI without an absolute path: " + base::Quote(text));
  if (uri.Path.find('\0') != std::string::npos) return base::NewError("file URI with a NUL byte: " + base::Quote(text));
  return CleanPath(uri.Path);
}

std::string URIFromFilePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  std::string clean = CleanPath(path);
  for (char c : clean) {
    // Without the unsigned type, a byte above 0x7f could shift to a negative index into kHex; 0xC3
    // gives 12 and 3, written "%C3".
    auto u = static_cast<unsigned char>(c);
    if (keepInPath(u)) {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

}  // namespace quillmark::cmd::quillmark_local::language_server::lsp
