// Project records: validation of the configuration and its credential, the
// source directory, comparison and the JSON and source-like forms.
#include "model/project.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "base/strconv.h"
#include "model/analyze.h"
#include "model/ast/node.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/json_read.h"
#include "model/json_write.h"

namespace quillmark::model {

using base::ErrorPtr;
using base::PrettyValue;

namespace {

// The parts of a URL that validation looks at.
using ParsedURL = URLParts;

// The error forms of Go's net/url: the wrapping "parse" error quotes the URL
// without its fragment unless the fragment is what failed.
ErrorPtr urlError(std::string_view url, const std::string& message) {
  return base::NewError("parse " + base::Quote(url) + ": " + message);
}
std::string escapeError(std::string_view s) { return "invalid URL escape " + base::Quote(s); }

// The cast is needed because isxdigit is undefined for negative values, and bytes above 0x7f are
// negative where char is signed.
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
// Expects a character that isHex accepts. Setting bit 0x20 folds upper case into lower: 'F' is
// 0x46, becomes 0x66, which is 'f', and gives 5 + 10 = 15.
int unhex(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// The escapes of a checked path replaced by their bytes.
std::string unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // The bound keeps both digit reads inside the text. A "%" without two hex digits behind it is
    // copied as it stands; parseURL runs checkEscapes first, so its paths hold none.
    if (s[i] == '%' && i + 2 < s.size() && isHex(s[i + 1]) && isHex(s[i + 2])) {
      // For "%2F" this is 2 << 4 | 15 = 47, a slash. A decoded path can therefore hold slashes
      // that did not separate segments in the URL.
      out += static_cast<char>(unhex(s[i + 1]) << 4 | unhex(s[i + 2]));
      // Together with the loop's own step this passes the three characters of the escape.
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The parts of a URL whose escapes are checked, as in Go's net/url.
enum class Part { Path, Host, Zone, UserPassword, Fragment };

// Go's shouldEscape for the parts above.
bool shouldEscape(unsigned char c, Part part) {
  if (std::isalnum(c)) return false;
  // A host may hold these characters bare, among them the colon before a port and the brackets
  // around an IPv6 address.
  if (part == Part::Host || part == Part::Zone) {
    switch (c) {
      case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';':
      case '=': case ':': case '[': case ']': case '<': case '>': case '"':
        return false;
    }
  }
  switch (c) {
    case '-': case '_': case '.': case '~':
      return false;
    case '$': case '&': case '+': case ',': case '/': case ':': case ';': case '=': case '?': case '@':
      switch (part) {
        case Part::Path: return c == '?';
        case Part::UserPassword: return c == '@' || c == '/' || c == '?' || c == ':';
        case Part::Fragment: return false;
        // Host and Zone arrive here, for example with '/' or '@', and fall through to the final
        // return true, so these characters count as needing an escape.
        default: break;
      }
  }
  if (part == Part::Fragment && (c == '!' || c == '(' || c == ')' || c == '*')) return false;
  return true;
}

// The checks of Go's unescape: every "%" starts two hex digits; a host may
// escape only non-ASCII bytes (and "%25"), a zone only what a host may hold;
// a host or zone holds no other ASCII character that needs escaping. Returns
// the error text or "".
std::string checkEscapes(std::string_view s, Part part) {
  // The body advances i itself, by three after an escape and by one otherwise.
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '%') {
      // substr stops at the end of the text, so a cut-off escape is reported as far as it goes:
      // "a%4" names "%4".
      if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2])) return escapeError(s.substr(i, 3));
      std::string_view escape = s.substr(i, 3);
      // A first digit below 8 means a byte below 0x80. In a host "%41" is refused, while "%C3"
      // passes as part of a non-ASCII character.
      if (part == Part::Host && unhex(s[i + 1]) < 8 && escape != "%25") return escapeError(escape);
      if (part == Part::Zone) {
        // The decoded byte decides for a zone: "%20" passes through the exception for the space,
        // while "%2F" decodes to '/', which a host may not hold bare, and fails.
        auto v = static_cast<unsigned char>(unhex(s[i + 1]) << 4 | unhex(s[i + 2]));
        if (escape != "%25" && v != ' ' && shouldEscape(v, Part::Host)) return escapeError(escape);
      }
      i += 3;
      continue;
    }
    auto c = static_cast<unsigned char>(s[i]);
    // Bare bytes from 0x80 up pass, so a host name in UTF-8 is accepted. For paths, user info and
    // fragments this function looks at the escapes alone.
    if ((part == Part::Host || part == Part::Zone) && c < 0x80 && shouldEscape(c, part)) {
      return "invalid character " + base::Quote(s.substr(i, 1)) + " in host name";
    }
    ++i;
  }
  return "";
}

// Go's validOptionalPort: empty, or ":" and digits.
bool validOptionalPort(std::string_view port) {
  if (port.empty()) return true;
  if (port[0] != ':') return false;
  // No number range is checked, so a lone ":" and ":99999" both pass.
  return std::all_of(port.begin() + 1, port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Go's parseHost; returns the error text or "".
std::string checkHost(std::string_view host) {
  // In a bracketed host such as "[::1]:8080" the port is looked for after the last ']', which
  // keeps the colons of the address from being taken for the start of a port.
  if (!host.empty() && host[0] == '[') {
    size_t close = host.rfind(']');
    if (close == std::string_view::npos) return "missing ']' in host";
    std::string_view colonPort = host.substr(close + 1);
    if (!validOptionalPort(colonPort)) return "invalid port " + base::Quote(colonPort) + " after host";
    // "%25" is the escaped percent sign that opens a zone. "[fe80::1%25en0]:22" is cut into
    // "[fe80::1", "%25en0" and "]:22", and the middle piece is checked by the looser zone rules.
    size_t zone = host.substr(0, close).find("%25");
    if (zone != std::string_view::npos) {
      for (auto [text, part] : {std::pair{host.substr(0, zone), Part::Host},
                                std::pair{host.substr(zone, close - zone), Part::Zone},
                                std::pair{host.substr(close), Part::Host}}) {
        if (std::string err = checkEscapes(text, part); !err.empty()) return err;
      }
      // The three pieces cover the whole host, so the general check below must not run: it would
      // apply the host rules to the zone and refuse escapes the zone may hold.
      return "";
    }
  } else if (size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    // Without brackets the last colon starts the port: "host:22" gives ":22", and "host:abc" is
    // refused.
    std::string_view colonPort = host.substr(colon);
    if (!validOptionalPort(colonPort)) return "invalid port " + base::Quote(colonPort) + " after host";
  }
  return checkEscapes(host, Part::Host);
}

// Go's validUserinfo.
bool validUserinfo(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("-._:~!$&'()*+,;=%@").find(c) != std::string_view::npos;
  });
}

// Go's parseAuthority; returns the error text or "".
std::string checkAuthority(std::string_view authority) {
  // The last '@' divides user info from host, so "a@b@host" has the host "host" and the user info
  // "a@b", which validUserinfo accepts.
  size_t at = authority.rfind('@');
  // The host goes first, so an authority with faults on both sides reports the one in the host.
  if (std::string err = checkHost(at == std::string_view::npos ? authority : authority.substr(at + 1)); !err.empty()) {
    return err;
  }
  if (at == std::string_view::npos) return "";
  std::string_view userinfo = authority.substr(0, at);
  if (!validUserinfo(userinfo)) return "net/url: invalid userinfo";
  size_t colon = userinfo.find(':');
  // The first colon ends the user name and later ones belong to the password. Without a colon,
  // substr with npos takes the whole user info as the name.
  if (std::string err = checkEscapes(userinfo.substr(0, colon), Part::UserPassword); !err.empty()) return err;
  if (colon != std::string_view::npos) return checkEscapes(userinfo.substr(colon + 1), Part::UserPassword);
  return "";
}

// Go's url.Parse as far as it can fail, with its error texts, and the scheme
// and host it finds. The query is not checked (Go does not either).
base::Result<ParsedURL> parseURL(const std::string& raw) {
  std::string_view whole = raw;
  std::string_view rest = whole.substr(0, whole.find('#'));
  // rest gets shorter below, while this view stays whole: errors quote it, and its length tells
  // where the fragment starts. Both views point into raw, which outlives them.
  const std::string_view withoutFragment = rest;
  // The cast keeps bytes from 0x80 up from looking negative and so falling under 0x20. The
  // fragment is outside this test.
  if (std::any_of(rest.begin(), rest.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
    return urlError(withoutFragment, "net/url: invalid control character in URL");
  }
  ParsedURL u;
  // Called on the successful ways out, so an error in the earlier parts is reported before one in
  // the fragment. Equal lengths mean there is no '#'; otherwise the + 1 steps over it. u is
  // captured by reference, so the result holds whatever has been filled in by the time of the
  // call.
  auto checkFragment = [&]() -> base::Result<ParsedURL> {
    if (withoutFragment.size() == whole.size()) return u;
    if (std::string err = checkEscapes(whole.substr(withoutFragment.size() + 1), Part::Fragment); !err.empty()) {
      return urlError(whole, err);
    }
    return u;
  };
  // A lone "*" has no scheme, authority or escapes to check, which leaves the fragment.
  if (rest == "*") return checkFragment();
  // The scheme: letters, then letters, digits, "+", "-" or ".", up to ":".
  for (size_t i = 0; i < rest.size(); ++i) {
    auto c = static_cast<unsigned char>(rest[i]);
    if (std::isalpha(c)) continue;
    if (std::isdigit(c) || c == '+' || c == '-' || c == '.') {
      // A scheme cannot begin with one of these characters, so the text is treated as having no
      // scheme, and the colon test further down may still refuse it.
      if (i == 0) break;
      continue;
    }
    if (c == ':') {
      // The error is for a text that starts with the colon, such as "://host".
      if (i == 0) return urlError(withoutFragment, "missing protocol scheme");
      u.scheme = std::string(rest.substr(0, i));
      for (auto& ch : u.scheme) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      rest.remove_prefix(i + 1);
    }
    // Reached at the colon or at a character no scheme can hold. "git@host:repo" stops at '@'
    // without a scheme and is refused below for the colon in its first segment.
    break;
  }
  // Both branches drop the query before the path is examined: "/a?" and "/a?x=1" each leave "/a".
  if (!rest.empty() && rest.back() == '?' && std::count(rest.begin(), rest.end(), '?') == 1) {
    rest.remove_suffix(1);
  } else {
    rest = rest.substr(0, rest.find('?'));
  }
  if (rest.empty() || rest[0] != '/') {
    // Host and path stay empty on this way out, and ProjectConfiguration::Validate answers an
    // empty host with ErrInvalidGitURL.
    if (!u.scheme.empty()) return checkFragment();  // opaque, e.g. "mailto:x"
    // Without a scheme, a colon is refused before the first slash but allowed after it:
    // "host:repo/x" fails, "dir/a:b" is a path.
    if (rest.substr(0, rest.find('/')).find(':') != std::string_view::npos) {
      return urlError(withoutFragment, "first path segment in URL cannot contain colon");
    }
  }
  if ((!u.scheme.empty() || rest.rfind("///", 0) != 0) && rest.rfind("//", 0) == 0) {
    std::string_view authority = rest.substr(2);
    size_t slash = authority.find('/');
    // The path is taken while authority still contains it; cutting authority first would lose it.
    // Without a slash the path is empty.
    rest = slash == std::string_view::npos ? std::string_view() : authority.substr(slash);
    authority = authority.substr(0, slash);
    if (std::string err = checkAuthority(authority); !err.empty()) return urlError(withoutFragment, err);
    size_t at = authority.rfind('@');
    u.host = std::string(at == std::string_view::npos ? authority : authority.substr(at + 1));
  }
  if (std::string err = checkEscapes(rest, Part::Path); !err.empty()) return urlError(withoutFragment, err);
  // Decoding follows the check, so a malformed escape has already ended in an error and is not
  // copied silently into the path.
  u.path = unescape(rest);
  return checkFragment();
}

// Empty text passes, which lets a predefine have no value. An underscore fails, so "MY_FLAG" is
// not accepted.
bool alphanumeric(const std::string& s) {
  for (unsigned char c : s) {
    if (!std::isalnum(c)) return false;
  }
  return true;
}

// Works through the Printable base, so one helper serves the different record types; an absent
// record prints as nil.
PrettyValue optionalRecord(const base::Printable* p) { return p != nullptr ? PrettyValue::Pointer(p->ToPretty()) : PrettyValue::Nil(); }

void writeStrings(base::JsonWriter& w, const std::vector<std::string>& list) {
  w.BeginArray();
  for (const auto& s : list) w.String(s);
  w.EndArray();
}

std::string base64(std::string_view data) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Three bytes form 24 bits, written as four digits of six bits from the highest down: "Man"
  // becomes "TWFu".
  for (; i + 2 < data.size(); i += 3) {
    // The casts to uint8_t stop bytes from 0x80 up from being sign-extended over their neighbours'
    // bits.
    uint32_t v = (uint8_t(data[i]) << 16) | (uint8_t(data[i + 1]) << 8) | uint8_t(data[i + 2]);
    for (int k = 3; k >= 0; --k) out += kAlphabet[(v >> (6 * k)) & 63];
  }
  // One byte is left over. Its 8 bits fill two digits, the second ending in four zero bits, and
  // padding completes the group: "M" becomes "TQ==".
  if (i + 1 == data.size()) {
    uint32_t v = uint8_t(data[i]) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == data.size()) {
    // Two bytes give 16 bits, so three digits and one padding sign: "Ma" becomes "TWE=".
    uint32_t v = (uint8_t(data[i]) << 16) | (uint8_t(data[i + 1]) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// Standard base64 with padding; false for anything else.
bool unbase64(std::string_view text, std::string& out) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  // Empty text has length 0, passes this test and decodes to empty data.
  if (text.size() % 4 != 0) return false;
  out.clear();
  for (size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + k];
      // Padding counts in the third or fourth place of the last group. Elsewhere '=' reaches
      // value(), which returns -1, and the text is refused.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        v[k] = 0;
        ++pad;
        continue;
      }
      // Once padding has begun, no digit may follow, so "TQ=u" fails.
      if (pad > 0) return false;
      v[k] = value(c);
      if (v[k] < 0) return false;
    }
    // Reverses the split in base64. pad tells how many of the three bytes are real: "TQ==" has two
    // padding signs and yields the single byte "M".
    uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out += static_cast<char>((n >> 16) & 0xff);
    if (pad < 2) out += static_cast<char>((n >> 8) & 0xff);
    if (pad < 1) out += static_cast<char>(n & 0xff);
  }
  return true;
}

ErrorPtr readStrings(const nlohmann::json* v, std::vector<std::string>& out) {
  using namespace jsonread;
  // A null pointer stands for a member with nothing to read and keeps the list the caller already
  // has.
  if (v == nullptr) return nullptr;
  if (!v->is_array()) return mismatch(*v, "[]string");
  // The new list replaces the old one and does not extend it. The clearing comes after the type
  // test, so a value of the wrong type leaves the old list in place, while a bad element leaves
  // the elements read before it.
  out.clear();
  for (const auto& e : *v) {
    std::string s;
    if (ErrorPtr err = read(&e, s)) return err;
    out.push_back(std::move(s));
  }
  return nullptr;
}

ErrorPtr readStringMap(const nlohmann::json* v, std::map<std::string, std::string>& out) {
  using namespace jsonread;
  if (v == nullptr) return nullptr;
  if (!v->is_object()) return mismatch(*v, "map[string]string");
  // As in readStrings, the content is replaced and not merged, and a value that is not an object
  // changes nothing.
  out.clear();
  for (const auto& [k, e] : v->items()) {
    std::string s;
    if (ErrorPtr err = read(&e, s)) return err;
    out[k] = std::move(s);
  }
  return nullptr;
}

}  // namespace

base::Result<URLParts> ParseURL(const std::string& raw) { return parseURL(raw); }

void WriteRangeJson(base::JsonWriter& w, const ast::location::Range& r) {
  w.BeginObject();
  // Start and End have the same two members, Line and Column, which ReadRangeJson looks up by
  // these names.
  w.Key("Start").BeginObject().Key("Line").Int(r.Start.Line).Key("Column").Int(r.Start.Column).EndObject();
  w.Key("End").BeginObject().Key("Line").Int(r.End.Line).Key("Column").Int(r.End.Column).EndObject();
  w.EndObject();
}

// --- Credential ---------------------------------------------------------------

std::vector<ErrorPtr> Credential::Validate(const ProjectConfiguration* configuration) const {
  // Errors take shared ownership of a record, and this object may not belong to a shared_ptr, so
  // they get a copy that outlives the call.
  auto self = [this] { return std::make_shared<Credential>(*this); };
  // The checks return at the first failure, so the result holds at most one error. Their order is
  // configuration, URL, kind, then the content of Values and last the scheme.
  if (configuration == nullptr) return {errors::NewInternalError(errors::ErrArgumentIsNil, nullptr)};
  // Without a URL the credential is not looked at further, so even an unknown Kind passes.
  if (configuration->URL.empty()) return {};
  auto url = parseURL(configuration->URL);
  if (!url.ok()) return {errors::NewInternalError(url.err, self())};
  auto schemeIn = [&](std::initializer_list<std::string_view> allowed) {
    for (auto s : allowed) {
      if (url.value.scheme == s) return true;
    }
    return false;
  };
  auto badScheme = [&] {
    return errors::NewInternalError(
        errors::ErrInvalidGitURL,
        base::MakeData(PrettyValue::List("[]interface {}", {self()->ToPretty(), PrettyValue::String(configuration->URL)})));
  };
  // The record goes in through ToPretty, which puts RedactedValue in place of the values, and the
  // key names what is missing.
  auto missing = [&](const std::string& key) {
    return errors::NewInternalError(
        errors::ErrMissingValue,
        base::MakeData(PrettyValue::List("[]interface {}", {self()->ToPretty(), PrettyValue::String(key)})));
  };
  // Dereferences Values without a test, so it may be called only after has_value has been checked,
  // as the branches below do.
  auto filled = [&](const std::string& key) {
    auto it = Values->find(key);
    return it != Values->end() && !it->second.empty();
  };
  if (Kind == CredentialKindNone) {
    // Values must be absent here, not just empty: an empty map is malformed data for this kind.
    if (Values.has_value()) return {errors::NewInternalError(errors::ErrMalformedData, self())};
    if (!schemeIn({"git", "ssh", "http", "https"})) return {badScheme()};
  } else if (Kind == CredentialKindBasic) {
    // Size two together with the two filled keys means exactly "user" and "password". A map with
    // "user" and "token" passes the size test and is then reported for the missing password.
    if (!Values.has_value() || Values->size() != 2) return {errors::NewInternalError(errors::ErrMalformedData, self())};
    if (!filled("user")) return {missing("user")};
    if (!filled("password")) return {missing("password")};
    if (!schemeIn({"git", "ssh", "http", "https"})) return {badScheme()};
  } else if (Kind == CredentialKindSSHKey) {
    if (!Values.has_value() || Values->size() != 1) return {errors::NewInternalError(errors::ErrMalformedData, self())};
    if (!filled("sshkey")) return {missing("sshkey")};
    // A key is accepted with ssh URLs alone; the same credential on an https URL ends in
    // ErrInvalidGitURL.
    if (!schemeIn({"ssh"})) return {badScheme()};
  } else {
    return {errors::NewInternalError(errors::ErrUnknownKind, self())};
  }
  return {};
}

void Credential::WriteJson(base::JsonWriter& w) const {
  w.BeginObject();
  w.Key("ID").Uint(ID);
  w.Key("Kind").String(Kind);
  w.Key("Values");
  if (Values.has_value()) {
    w.BeginObject();
    // Keys are kept and values replaced, so a credential read back from this JSON holds
    // RedactedValue and can no longer log in.
    for (const auto& [k, v] : *Values) w.Key(k).String(RedactedValue);
    w.EndObject();
  } else {
    // Null and an empty object must stay distinct, because Validate treats absent and empty Values
    // differently for CredentialKindNone.
    w.Null();
  }
  w.EndObject();
}

ErrorPtr Credential::ReadJson(const nlohmann::json& v) {
  using namespace jsonread;
  if (v.is_null()) return nullptr;
  if (!v.is_object()) return mismatch(v, "model.Credential");
  if (ErrorPtr err = readInteger(member(v, "ID"), ID)) return err;
  if (ErrorPtr err = read(member(v, "Kind"), Kind)) return err;
  if (const json* values = member(v, "Values")) {
    // Reading into a local map leaves Values untouched if an entry fails. On success Values
    // becomes present, even when the object was empty.
    std::map<std::string, std::string> m;
    if (ErrorPtr err = readStringMap(values, m)) return err;
    Values = std::move(m);
  }
  return nullptr;
}

PrettyValue Credential::ToPretty() const {
  PrettyValue values = PrettyValue::Nil();
  if (Values.has_value()) {
    // A map is built as an empty record whose kind is then switched. map_keys and fields run in
    // parallel, so the loop must add to both for each entry.
    values = PrettyValue::Record("map[string]string", {});
    values.kind = PrettyValue::Kind::Map;
    for (const auto& [k, v] : *Values) {
      values.map_keys.push_back(PrettyValue::String(k));
      values.fields.emplace_back(k, PrettyValue::String(std::string(RedactedValue)));
    }
  }
  return PrettyValue::Record("model.Credential", {{"ID", PrettyValue::Uint(ID)},
                                                  {"Kind", PrettyValue::String(Kind, "model.CredentialKind")},
                                                  {"Values", values}});
}

// --- Configuration ---------------------------------------------------------------

std::string ProjectConfigurationCode::SourceCharset() const {
  // The default is applied on access and not stored, so the field stays empty and WriteJson leaves
  // it out.
  return SourceCharsetArgument.empty() ? "UTF-8" : SourceCharsetArgument;
}

// Collects errors and does not stop at the first. A URL that cannot be parsed shows up twice if a
// credential is set: as the parse error from here and wrapped by Credential::Validate, which
// parses the URL again.
std::vector<ErrorPtr> ProjectConfiguration::Validate() const {
  std::vector<ErrorPtr> out;
  if (!URL.empty()) {
    auto url = parseURL(URL);
    if (!url.ok()) {
      out.push_back(url.err);
    } else if (url.value.host.empty()) {
      // Texts such as "/srv/repo" or "mailto:x" parse without error but have no host.
      out.push_back(errors::ErrInvalidGitURL);
    }
  }
  // The offset must be relative and end in '/', since OffsetPath appends it to a directory. "src/"
  // passes; "src", "/src/" and "a..b/" fail, the last because ".." is searched for anywhere in the
  // text. The empty test comes first, as front and back need a character.
  if (!PathOffset.empty() &&
      (PathOffset[0] == '/' || PathOffset.find("..") != std::string::npos || PathOffset.back() != '/')) {
    out.push_back(errors::ErrNotAPathOffset);
  }
  for (const auto& [k, v] : Predefines) {
    // One bad name or value is enough for the error, and the break keeps it from being repeated
    // for further entries.
    if (!alphanumeric(k) || !alphanumeric(v)) {
      out.push_back(errors::ErrProjectConfigurationPredefinesInvalidCharacters);
      break;
    }
  }
  auto credentialErrors = Credential != nullptr ? Credential->Validate(this) : std::vector<ErrorPtr>{};
  // A URL calls for a credential record even when no login is needed; that case is expressed by
  // CredentialKindNone and not by a null pointer.
  if (Credential == nullptr && !URL.empty()) {
    credentialErrors.push_back(errors::NewInternalError(errors::ErrArgumentIsNil, nullptr));
  }
  out.insert(out.end(), credentialErrors.begin(), credentialErrors.end());
  return out;
}

// Empty texts, empty lists, zeros and false flags are mostly left out, and ReadJson then keeps the
// value the target already has. The groups from Debug to FeatureFlags are written even when they
// come out as empty objects.
void ProjectConfiguration::WriteJson(base::JsonWriter& w) const {
  w.BeginObject();
  if (!URL.empty()) w.Key("URL").String(URL);
  if (Credential != nullptr) {
    w.Key("Credential");
    // The credential's values are redacted by its own writer, so this JSON cannot restore a
    // working login.
    Credential->WriteJson(w);
  }
  if (!PathOffset.empty()) w.Key("PathOffset").String(PathOffset);
  if (!Predefines.empty()) {
    w.Key("Predefines").BeginObject();
    for (const auto& [k, v] : Predefines) w.Key(k).String(v);
    w.EndObject();
  }
  if (!PathIgnoreList.empty()) {
    w.Key("PathIgnoreList");
    writeStrings(w, PathIgnoreList);
  }
  w.Key("Debug").BeginObject();
  if (!Debug.FailureUnitTestsPath.empty()) w.Key("FailureUnitTestsPath").String(Debug.FailureUnitTestsPath);
  w.EndObject();
  w.Key("Code").BeginObject();
  if (!Code.DependenciesCacheOriginalPath.empty()) {
    w.Key("DependenciesCacheOriginalPath").String(Code.DependenciesCacheOriginalPath);
  }
  if (Code.FetchDependencies) w.Key("FetchDependencies").Bool(true);
  if (!Code.LibrariesPath.empty()) w.Key("LibrariesPath").String(Code.LibrariesPath);
  if (!Code.LibrariesOriginalPath.empty()) w.Key("LibrariesOriginalPath").String(Code.LibrariesOriginalPath);
  if (Code.DoNotLoadStandardLibrary) w.Key("DoNotLoadStandardLibrary").Bool(true);
  if (!Code.SourceCharsetArgument.empty()) w.Key("SourceCharsetArgument").String(Code.SourceCharsetArgument);
  w.EndObject();
  const auto& t = TestGeneration;
  w.Key("TestGeneration").BeginObject();
  if (t.LoopCoverage) w.Key("LoopCoverage").Bool(true);
  if (t.TestFileLocation != 0) w.Key("TestFileLocation").Int(t.TestFileLocation);
  if (!t.TestsPath.empty()) w.Key("TestsPath").String(t.TestsPath);
  if (t.TimeoutInSeconds != 0) w.Key("TimeoutInSeconds").Uint(t.TimeoutInSeconds);
  // A choice the user made is kept, also when it is false.
  if (t.AllowReflectionForFields || t.AllowReflectionForFieldsSet) {
    w.Key("AllowReflectionForFields").Bool(t.AllowReflectionForFields);
  }
  // Unlike their neighbours, these two choices are written even when they are 0.
  w.Key("TestFilePolicy").Uint(t.TestFilePolicy);
  w.Key("UnitTestStyle").Uint(t.UnitTestStyle);
  w.EndObject();
  const auto& f = FeatureFlags;
  w.Key("FeatureFlags").BeginObject();
  if (f.CheckForUpdates) w.Key("CheckForUpdates").Bool(true);
  if (f.DisableFeedbackMessage) w.Key("DisableFeedbackMessage").Bool(true);
  if (f.DisableDebugLogging) w.Key("DisableDebugLogging").Bool(true);
  if (f.HideInternalDebugInformation) w.Key("HideInternalDebugInformation").Bool(true);
  if (f.HideSensitiveInformation) w.Key("HideSensitiveInformation").Bool(true);
  w.EndObject();
  if (!Filters.empty()) {
    w.Key("Filters").BeginArray();
    for (const auto& filter : Filters) filter.WriteJson(w);
    w.EndArray();
  }
  if (!FilteredPaths.empty()) {
    w.Key("FilteredPaths");
    writeStrings(w, FilteredPaths);
  }
  w.EndObject();
}

ErrorPtr ProjectConfiguration::ReadJson(const nlohmann::json& v) {
  using namespace jsonread;
  if (v.is_null()) return nullptr;
  if (!v.is_object()) return mismatch(v, "model.ProjectConfiguration");
  // An absent group is a success with a null value, so callers test ok() first and then the
  // pointer. The type in the error is put together from the name: "Debug" gives
  // "model.ProjectConfigurationDebug".
  auto group = [&](const char* name) -> base::Result<const json*> {
    const json* g = member(v, name);
    if (g != nullptr && !g->is_object()) return mismatch(*g, std::string("model.ProjectConfiguration") + name);
    return g;
  };
  if (ErrorPtr err = read(member(v, "URL"), URL)) return err;
  if (const json* c = member(v, "Credential")) {
    // The model:: prefix is needed because the plain name means the member inside this struct. A
    // new record replaces the old one, so nothing of an earlier credential remains.
    Credential = std::make_shared<model::Credential>();
    if (ErrorPtr err = Credential->ReadJson(*c)) return err;
  }
  if (ErrorPtr err = read(member(v, "PathOffset"), PathOffset)) return err;
  if (ErrorPtr err = readStringMap(member(v, "Predefines"), Predefines)) return err;
  if (ErrorPtr err = readStrings(member(v, "PathIgnoreList"), PathIgnoreList)) return err;
  auto debug = group("Debug");
  if (!debug.ok()) return debug.err;
  // Groups are filled in place, so a member missing from the JSON keeps its current value, unlike
  // the credential above, which starts afresh.
  if (debug.value != nullptr) {
    if (ErrorPtr err = read(member(*debug.value, "FailureUnitTestsPath"), Debug.FailureUnitTestsPath)) return err;
  }
  auto code = group("Code");
  if (!code.ok()) return code.err;
  if (const json* c = code.value) {
    // The list runs all its reads before the loop tests the first result, so fields behind a
    // faulty one are still filled. The first error in list order is returned. The two groups below
    // work the same way.
    for (ErrorPtr err : {read(member(*c, "DependenciesCacheOriginalPath"), Code.DependenciesCacheOriginalPath),
                         read(member(*c, "FetchDependencies"), Code.FetchDependencies),
                         read(member(*c, "LibrariesPath"), Code.LibrariesPath),
                         read(member(*c, "LibrariesOriginalPath"), Code.LibrariesOriginalPath),
                         read(member(*c, "DoNotLoadStandardLibrary"), Code.DoNotLoadStandardLibrary),
                         read(member(*c, "SourceCharsetArgument"), Code.SourceCharsetArgument)}) {
      if (err != nullptr) return err;
    }
  }
  auto testGeneration = group("TestGeneration");
  if (!testGeneration.ok()) return testGeneration.err;
  if (const json* t = testGeneration.value) {
    auto& g = TestGeneration;
    for (ErrorPtr err : {read(member(*t, "LoopCoverage"), g.LoopCoverage),
                         readInteger(member(*t, "TestFileLocation"), g.TestFileLocation),
                         read(member(*t, "TestsPath"), g.TestsPath),
                         readInteger(member(*t, "TimeoutInSeconds"), g.TimeoutInSeconds),
                         read(member(*t, "AllowReflectionForFields"), g.AllowReflectionForFields),
                         readInteger(member(*t, "TestFilePolicy"), g.TestFilePolicy),
                         readInteger(member(*t, "UnitTestStyle"), g.UnitTestStyle)}) {
      if (err != nullptr) return err;
    }
    // Remembers that the member was present, which lets WriteJson write an explicit false that
    // would otherwise be dropped.
    if (member(*t, "AllowReflectionForFields") != nullptr) g.AllowReflectionForFieldsSet = true;
  }
  auto flags = group("FeatureFlags");
  if (!flags.ok()) return flags.err;
  if (const json* f = flags.value) {
    auto& g = FeatureFlags;
    for (ErrorPtr err : {read(member(*f, "CheckForUpdates"), g.CheckForUpdates),
                         read(member(*f, "DisableFeedbackMessage"), g.DisableFeedbackMessage),
                         read(member(*f, "DisableDebugLogging"), g.DisableDebugLogging),
                         read(member(*f, "HideInternalDebugInformation"), g.HideInternalDebugInformation),
                         read(member(*f, "HideSensitiveInformation"), g.HideSensitiveInformation)}) {
      if (err != nullptr) return err;
    }
  }
  if (const json* filters = member(v, "Filters")) {
    if (!filters->is_array()) return mismatch(*filters, "model.AnalyzeFilters");
    // The filters from the JSON replace the existing ones. If an element fails, those read before
    // it stay in the list.
    Filters.clear();
    for (const auto& e : *filters) {
      AnalyzeFilter f;
      if (ErrorPtr err = f.ReadJson(e)) return err;
      Filters.push_back(std::move(f));
    }
  }
  return readStrings(member(v, "FilteredPaths"), FilteredPaths);
}

PrettyValue ProjectConfiguration::ToPretty() const {
  auto strings = [](const std::vector<std::string>& list) {
    std::vector<PrettyValue> elements;
    for (const auto& s : list) elements.push_back(PrettyValue::String(s));
    return PrettyValue::List("[]string", std::move(elements));
  };
  std::vector<PrettyValue> filters;
  for (const auto& f : Filters) filters.push_back(f.ToPretty());
  PrettyValue predefines = PrettyValue::Record("map[string]string", {});
  // Same construction as in Credential::ToPretty, with map_keys and fields kept in step, but the
  // values are printed in clear.
  predefines.kind = PrettyValue::Kind::Map;
  for (const auto& [k, v] : Predefines) {
    predefines.map_keys.push_back(PrettyValue::String(k));
    predefines.fields.emplace_back(k, PrettyValue::String(v));
  }
  const auto& t = TestGeneration;
  const auto& f = FeatureFlags;
  // Empty and false values are printed too, unlike in the JSON. AllowReflectionForFieldsSet is not
  // shown, so two configurations that differ in it alone print the same.
  return PrettyValue::Record(
      "model.ProjectConfiguration",
      {{"URL", PrettyValue::String(URL)},
       {"Credential", optionalRecord(Credential.get())},
       {"PathOffset", PrettyValue::String(PathOffset)},
       {"Predefines", predefines},
       {"PathIgnoreList", strings(PathIgnoreList)},
       {"Debug", PrettyValue::Record("model.ProjectConfigurationDebug",
                                     {{"FailureUnitTestsPath", PrettyValue::String(Debug.FailureUnitTestsPath)}})},
       {"Code", PrettyValue::Record("model.ProjectConfigurationCode",
                                    {{"DependenciesCacheOriginalPath", PrettyValue::String(Code.DependenciesCacheOriginalPath)},
                                     {"FetchDependencies", PrettyValue::Bool(Code.FetchDependencies)},
                                     {"LibrariesPath", PrettyValue::String(Code.LibrariesPath)},
                                     {"LibrariesOriginalPath", PrettyValue::String(Code.LibrariesOriginalPath)},
                                     {"DoNotLoadStandardLibrary", PrettyValue::Bool(Code.DoNotLoadStandardLibrary)},
                                     {"SourceCharsetArgument", PrettyValue::String(Code.SourceCharsetArgument)}})},
       {"TestGeneration",
        PrettyValue::Record("model.ProjectConfigurationTestGeneration",
                            {{"LoopCoverage", PrettyValue::Bool(t.LoopCoverage)},
                             {"TestFileLocation", PrettyValue::Int(t.TestFileLocation, "model.TestFileLocation")},
                             {"TestsPath", PrettyValue::String(t.TestsPath)},
                             {"TimeoutInSeconds", PrettyValue::Uint(t.TimeoutInSeconds)},
                             {"AllowReflectionForFields", PrettyValue::Bool(t.AllowReflectionForFields)},
                             {"TestFilePolicy", PrettyValue::Uint(t.TestFilePolicy, "model.TestFilePolicy")},
                             {"UnitTestStyle", PrettyValue::Uint(t.UnitTestStyle, "model.UnitTestStyle")}})},
       {"FeatureFlags",
        PrettyValue::Record("model.ProjectConfigurationFeatureFlags",
                            {{"CheckForUpdates", PrettyValue::Bool(f.CheckForUpdates)},
                             {"DisableFeedbackMessage", PrettyValue::Bool(f.DisableFeedbackMessage)},
                             {"DisableDebugLogging", PrettyValue::Bool(f.DisableDebugLogging)},
                             {"HideInternalDebugInformation", PrettyValue::Bool(f.HideInternalDebugInformation)},
                             {"HideSensitiveInformation", PrettyValue::Bool(f.HideSensitiveInformation)}})},
       {"Filters", PrettyValue::List("model.AnalyzeFilters", std::move(filters))},
       {"FilteredPaths", strings(FilteredPaths)}});
}

// --- Project, fetch, file ------------------------------------------------------------

std::shared_ptr<AnalyzeFetch> Project::CreateAnalyzeFetch(const std::shared_ptr<Project>& project) {
  auto a = std::make_shared<AnalyzeFetch>();
  a->Project = project;
  // A null project is accepted and leaves Fetch unset; the test guards the call through the
  // pointer.
  if (project != nullptr) a->Fetch = project->ProjectFetch();
  return a;
}

std::shared_ptr<model::ProjectFetch> Project::ProjectFetch() const {
  // The model:: prefix selects the record type, since the plain name is this method here. Of the
  // project just the configured URL is taken over; the fetch's IDs and its Project link keep their
  // defaults.
  auto f = std::make_shared<model::ProjectFetch>();
  if (Configuration != nullptr) f->URL = Configuration->URL;
  return f;
}

std::string Project::OffsetPath(const std::string& dataPath) const {
  // Without an offset the path comes back unchanged, and no slash is added to it.
  if (Configuration == nullptr || Configuration->PathOffset.empty()) return dataPath;
  // Nothing is put between the two parts, so dataPath must already end in '/': "/data/" and "src/"
  // give "/data/src/".
  std::string out = dataPath + Configuration->PathOffset;
  // Validate demands the closing slash, but this method does not rely on Validate having run.
  if (out.back() != '/') out += '/';
  return out;
}

int Project::Compare(const Project* a, const Project* b) {
  // CompareAbsent answers when a side is null. Just when it gives no answer may both pointers be
  // dereferenced, so it has to come first.
  if (auto c = CompareAbsent(a, b)) return *c;
  // The name alone decides, so projects with different IDs but the same name compare as equal.
  return ast::CompareText(a->Name, b->Name);
}

void Project::WriteJson(base::JsonWriter& w) const {
  w.BeginObject();
  w.Key("ID").Uint(ID);
  w.Key("Name").String(Name);
  WriteOptionalRecord(w, "Configuration", Configuration);
  // Written as a constant null; ReadJson does not look at this member.
  w.Key("User").Null();
  w.EndObject();
}

ErrorPtr Project::ReadJson(const nlohmann::json& v) {
  using namespace jsonread;
  if (v.is_null()) return nullptr;
  if (!v.is_object()) return mismatch(v, "model.Project");
  if (ErrorPtr err = readInteger(member(v, "ID"), ID)) return err;
  if (ErrorPtr err = read(member(v, "Name"), Name)) return err;
  if (const json* c = member(v, "Configuration")) {
    // Starting from a new configuration means that members missing from the JSON get their
    // defaults and not the values of an earlier configuration.
    Configuration = std::make_shared<ProjectConfiguration>();
    if (ErrorPtr err = Configuration->ReadJson(*c)) return err;
  }
  return nullptr;
}

PrettyValue Project::ToPretty() const {
  return PrettyValue::Record("model.Project", {{"ID", PrettyValue::Uint(ID)},
                                               {"Name", PrettyValue::String(Name)},
                                               {"Configuration", optionalRecord(Configuration.get())},
                                               {"User", PrettyValue::Nil()}});
}

int ProjectFetch::Compare(const ProjectFetch* a, const ProjectFetch* b) {
  if (auto c = CompareAbsent(a, b)) return *c;
  // Two fetches of the same URL compare as equal, whatever their IDs and Fetched flags are.
  return ast::CompareText(a->URL, b->URL);
}

void ProjectFetch::WriteJson(base::JsonWriter& w) const {
  w.BeginObject();
  w.Key("ProjectID").Uint(ProjectID);
  w.Key("ID").Uint(ID);
  WriteOptionalRecord(w, "Project", Project);
  w.Key("URL").String(URL);
  w.Key("Fetched").Bool(Fetched);
  w.EndObject();
}

PrettyValue ProjectFetch::ToPretty() const {
  return PrettyValue::Record("model.ProjectFetch", {{"ProjectID", PrettyValue::Uint(ProjectID)},
                                                    {"ID", PrettyValue::Uint(ID)},
                                                    {"Project", optionalRecord(Project.get())},
                                                    {"URL", PrettyValue::String(URL)},
                                                    {"Fetched", PrettyValue::Bool(Fetched)}});
}

int ProjectFile::Compare(const ProjectFile* a, const ProjectFile* b) {
  if (auto c = CompareAbsent(a, b)) return *c;
  // Project and content play no part, so files of different projects with the same path compare as
  // equal.
  return ast::CompareText(a->Path, b->Path);
}

void ProjectFile::WriteJson(base::JsonWriter& w) const {
  w.BeginObject();
  w.Key("ProjectID").Uint(ProjectID);
  w.Key("ID").Uint(ID);
  WriteOptionalRecord(w, "Project", Project);
  w.Key("Path").String(Path);
  w.Key("Language").String(Language);
  w.Key("Package").String(Package);
  w.Key("Data");
  // Empty content is written as null, so an empty file and one whose data was not set look the
  // same in the JSON.
  if (Data.empty()) {
    w.Null();
  } else {
    w.String(base64(Data));
  }
  w.Key("Coverage");
  if (Coverage != nullptr) {
    w.BeginObject();
    w.Key("Coverable").Int(Coverage->Coverable);
    w.Key("Covered").Int(Coverage->Covered);
    w.Key("CoverableLines");
    // Absent lines become null and an empty list becomes [], a difference that ReadJson restores.
    if (Coverage->CoverableLines.has_value()) {
      w.BeginArray();
      for (const auto& r : *Coverage->CoverableLines) WriteRangeJson(w, r);
      w.EndArray();
    } else {
      w.Null();
    }
    w.EndObject();
  } else {
    w.Null();
  }
  w.EndObject();
}

ErrorPtr ProjectFile::ReadJson(const nlohmann::json& v) {
  using namespace jsonread;
  if (v.is_null()) return nullptr;
  if (!v.is_object()) return mismatch(v, "model.ProjectFile");
  if (ErrorPtr err = readInteger(member(v, "ProjectID"), ProjectID)) return err;
  if (ErrorPtr err = readInteger(member(v, "ID"), ID)) return err;
  if (const json* project = member(v, "Project")) {
    // The model:: prefix is needed because the plain name is the member here. The error return
    // below leaves the partly read project in place.
    Project = std::make_shared<model::Project>();
    if (ErrorPtr err = Project->ReadJson(*project)) return err;
  }
  if (ErrorPtr err = read(member(v, "Path"), Path)) return err;
  // LanguageFromJson compares JSON text with its quotes, hence dump() and not the decoded string.
  // A value that names no language, such as 3 or "go", becomes the unknown language without an
  // error, while a missing member keeps the current one.
  if (auto it = v.find("Language"); it != v.end()) Language = language::LanguageFromJson(it->dump());
  if (ErrorPtr err = read(member(v, "Package"), Package)) return err;
  if (const json* data = member(v, "Data")) {
    std::string text;
    if (ErrorPtr err = read(data, text)) return err;
    // The bytes travel as base64 text, so the member is read as a string first and a wrong type is
    // reported before the decoding is tried.
    if (!unbase64(text, Data)) return base::NewError("illegal base64 data in JSON input");
  }
  if (const json* coverage = member(v, "Coverage")) {
    if (!coverage->is_object()) return mismatch(*coverage, "model.ProjectFileCoverage");
    // A new record is created after the type test, so a value that is not an object leaves the old
    // coverage in place.
    Coverage = std::make_shared<ProjectFileCoverage>();
    if (ErrorPtr err = readInteger(member(*coverage, "Coverable"), Coverage->Coverable)) return err;
    if (ErrorPtr err = readInteger(member(*coverage, "Covered"), Coverage->Covered)) return err;
    if (const json* lines = member(*coverage, "CoverableLines")) {
      if (!lines->is_array()) return mismatch(*lines, "[]location.Range");
      // Makes the list present before the loop, so that an empty array does not end up as an
      // absent list.
      Coverage->CoverableLines.emplace();
      for (const auto& r : *lines) {
        auto range = ReadRangeJson(r);
        if (!range.ok()) return range.err;
        Coverage->CoverableLines->push_back(range.value);
      }
    }
  }
  return nullptr;
}

base::Result<ast::location::Range> ReadRangeJson(const nlohmann::json& v) {
  using namespace jsonread;
  ast::location::Range r;
  // Null gives a default range and no error, so a null element in CoverableLines still adds an
  // entry.
  if (v.is_null()) return r;
  if (!v.is_object()) return mismatch(v, "location.Range");
  // The pairs hold pointers into r, so one loop body fills both ends. A missing Start or End keeps
  // its default.
  for (auto [name, location] : {std::pair{"Start", &r.Start}, std::pair{"End", &r.End}}) {
    const json* raw = member(v, name);
    if (raw == nullptr) continue;
    if (!raw->is_object()) return mismatch(*raw, "location.Location");
    if (ErrorPtr err = readInteger(member(*raw, "Line"), location->Line)) return err;
    if (ErrorPtr err = readInteger(member(*raw, "Column"), location->Column)) return err;
  }
  return r;
}

PrettyValue ProjectFile::ToPretty() const {
  // Data and Coverage are left out of this form, so files that differ only there print the same.
  return PrettyValue::Record("model.ProjectFile", {{"ProjectID", PrettyValue::Uint(ProjectID)},
                                                   {"ID", PrettyValue::Uint(ID)},
                                                   {"Project", optionalRecord(Project.get())},
                                                   {"Path", PrettyValue::String(Path)},
                                                   {"Language", PrettyValue::String(Language, "language.Language")},
                                                   {"Package", PrettyValue::String(Package)}});
}

}  // namespace quillmark::model
