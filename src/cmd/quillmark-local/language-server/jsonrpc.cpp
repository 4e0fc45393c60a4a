// JSON-RPC 2.0 messages.
#include "cmd/quillmark-local/language-server/jsonrpc.h"

#include <nlohmann/json.hpp>

#include "base/json_writer.h"
#include "base/strconv.h"

namespace quillmark::cmd::quillmark_local::language_server::jsonrpc {

using nlohmann::json;

// The static string lets a numeric ID return a reference that stays valid after the call; a
// numeric ID therefore reads as empty text, and callers check IsNumber first to tell it from a
// text ID that is empty.
const std::string& ID::Text() const {
  static const std::string empty;
  return IsNumber() ? empty : std::get<std::string>(value_);
}

std::string ID::String() const { return IsNumber() ? std::to_string(Number()) : base::Quote(Text()); }

// Text goes through the JSON quoting rather than the log quoting of String, since the output is
// spliced unchanged into message bodies by envelope.
std::string ID::Json() const { return IsNumber() ? std::to_string(Number()) : base::QuoteJson(Text()); }

base::ErrorPtr NewError(int64_t code, std::string message) {
  return std::make_shared<const Error>(code, std::move(message));
}

base::ErrorPtr ErrParse() { return NewError(CodeParseError, "JSON-RPC parse error"); }
base::ErrorPtr ErrInvalidRequest() { return NewError(CodeInvalidRequest, "JSON-RPC invalid request"); }
base::ErrorPtr ErrInvalidParams() { return NewError(CodeInvalidParams, "JSON-RPC invalid params"); }

// Requests and notifications return from inside the switch; a response breaks out to the tail,
// which adds only the parts that are set, so a logged response shows a result, an error, both or
// neither.
base::PrettyValue Message::ToPretty() const {
  using base::PrettyValue;
  std::vector<PrettyValue::Field> fields;
  PrettyValue idValue = id.IsNumber() ? PrettyValue::Int(id.Number()) : PrettyValue::String(id.Text());
  switch (kind) {
    case Kind::Request:
      fields.emplace_back("ID", idValue);
      fields.emplace_back("Method", PrettyValue::String(method));
      return PrettyValue::Pointer(PrettyValue::Record("jsonrpc2.Request", std::move(fields)));
    case Kind::Notification:
      fields.emplace_back("Method", PrettyValue::String(method));
      return PrettyValue::Pointer(PrettyValue::Record("jsonrpc2.Notification", std::move(fields)));
    case Kind::Response:
      break;
  }
  fields.emplace_back("ID", idValue);
  if (result != nullptr) fields.emplace_back("Result", PrettyValue::String(result->dump()));
  if (error != nullptr) {
    std::vector<PrettyValue::Field> e;
    e.emplace_back("Code", PrettyValue::Int(error->Code()));
    e.emplace_back("Message", PrettyValue::String(error->Message()));
    fields.emplace_back("Error", PrettyValue::Pointer(PrettyValue::Record("jsonrpc2.WireError", std::move(e))));
  }
  return PrettyValue::Pointer(PrettyValue::Record("jsonrpc2.Response", std::move(fields)));
}

namespace {

// Leaves the message unset, which is how callers of Decode recognize a failure. The reasons passed
// in are fixed texts, at most with the nesting limit added, so nothing from the body reaches the
// log through them.
Decoded invalid(base::ErrorPtr err, std::optional<ID> id, std::string reason) {
  Decoded d;
  d.err = std::move(err);
  d.errID = std::move(id);
  d.reason = std::move(reason);
  return d;
}

// An ID member: a whole number within 64 bits or a text.
bool readID(const json& v, ID& out) {
  // Unsigned must be tested first: the library stores non-negative integers as unsigned, and
  // is_number_integer is true for them as well. Without the range check, 18446744073709551615
  // would turn into -1 and be echoed as a different ID. Fractions such as 1.5 match no branch and
  // are refused.
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(INT64_MAX)) return false;
    out = ID(static_cast<int64_t>(u));
    return true;
  }
  if (v.is_number_integer()) {
    out = ID(v.get<int64_t>());
    return true;
  }
  if (v.is_string()) {
    out = ID(v.get<std::string>());
    return true;
  }
  return false;
}

}  // namespace

namespace {

// The body with every byte that is not valid UTF-8 replaced by U+FFFD, so
// that a document holding such bytes still reads as a message; the body
// itself when it is valid.
std::string_view validUTF8(std::string_view body, std::string& repaired) {
  // A valid body is returned as a view of the caller's bytes without copying; otherwise the view
  // points into `repaired`, which has to outlive it.
  if (base::ValidUtf8(body)) return body;
  repaired.reserve(body.size() + 16);
  while (!body.empty()) {
    base::DecodedRune r = base::DecodeRuneInString(body);
    // Advancing by at least one byte guarantees that the loop ends.
    size_t n = r.size > 0 ? static_cast<size_t>(r.size) : 1;
    // A U+FFFD really present in the body takes three bytes, so the length of 1 singles out a byte
    // that failed to decode; the genuine character is copied through below.
    if (r.rune == base::kRuneError && n == 1) {
      repaired += "\xEF\xBF\xBD";
    } else {
      repaired.append(body.substr(0, n));
    }
    body.remove_prefix(n);
  }
  return repaired;
}

}  // namespace

// Checks run from the outside in: JSON syntax, object, ID, nesting, version, then the kind of
// message. The ID is read as early as possible so that every later refusal can be answered under
// it.
Decoded Decode(std::string_view raw) {
  std::string repaired;
  std::string_view body = validUTF8(raw, repaired);
  // The parser keeps its own stack, but copying, printing and comparing a
  // value recurse per level: deeper values are dropped while parsing and the
  // message is refused.
  bool tooDeep = false;
  json::parser_callback_t limitDepth = [&tooDeep](int depth, json::parse_event_t event, json& /*value*/) {
    bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
    // Depth counts the enclosing containers, so the message object itself is at 0. Under "params",
    // 255 nested arrays occupy depths 1 to 255 and pass; one more would open at 256 and is
    // dropped. Returning false discards only that value, so the outer object and its ID remain
    // readable.
    if (opens && depth >= kMaxNesting) {
      tooDeep = true;
      return false;
    }
    return true;
  };
  // With exceptions turned off, a syntax error yields a discarded value instead of a throw.
  auto parsed = std::make_shared<json>(json::parse(body, limitDepth, false));
  if (parsed->is_discarded()) return invalid(ErrParse(), std::nullopt, "the body is no JSON text");
  const json& v = *parsed;
  if (!v.is_object()) return invalid(ErrInvalidRequest(), std::nullopt, "the body is no JSON object");

  std::optional<ID> id;
  // A null ID counts as absent, so a body with a method and "id":null becomes a notification.
  if (auto it = v.find("id"); it != v.end() && !it->is_null()) {
    ID read;
    if (!readID(*it, read)) return invalid(ErrInvalidRequest(), std::nullopt, "the ID is neither a whole number nor a text");
    id = std::move(read);
  }
  if (tooDeep) return invalid(ErrInvalidRequest(), id, "values nest deeper than " + std::to_string(kMaxNesting) + " levels");
  // A missing version is tolerated; one that is present must be the string "2.0", so the number
  // 2.0 is refused.
  if (auto it = v.find("jsonrpc"); it != v.end() && !(it->is_string() && it->get_ref<const std::string&>() == "2.0")) {
    return invalid(ErrInvalidRequest(), id, "the version is not \"2.0\"");
  }

  Message m;
  // The method decides first: a body that has one is a request or notification even if it also
  // carries a result or an error.
  if (auto it = v.find("method"); it != v.end()) {
    if (!it->is_string()) return invalid(ErrInvalidRequest(), id, "the method is no text");
    m.method = it->get<std::string>();
    m.kind = id ? Message::Kind::Request : Message::Kind::Notification;
    if (id) m.id = *id;
    auto params = v.find("params");
    m.params = params != v.end() ? std::make_shared<const json>(std::move(*params)) : std::make_shared<const json>();
    Decoded d;
    d.message = std::move(m);
    return d;
  }

  auto result = v.find("result");
  auto error = v.find("error");
  // A response without an ID can't be matched to a request, so it is refused like a body with no
  // recognizable member.
  if (!id || (result == v.end() && error == v.end())) {
    return invalid(ErrInvalidRequest(), id, "neither a request, a notification nor a response");
  }
  m.kind = Message::Kind::Response;
  m.id = *id;
  m.params = std::make_shared<const json>();
  // A result of JSON null gives a non-null pointer to a null value, which keeps "answered with
  // null" apart from "no result".
  if (result != v.end()) m.result = std::make_shared<const json>(*result);
  // An "error" that is not an object, such as null beside a result, leaves the error unset. Within
  // an object, a missing or mistyped code becomes 0 and a missing message becomes empty.
  if (error != v.end() && error->is_object()) {
    int64_t code = 0;
    std::string message;
    if (auto c = error->find("code"); c != error->end() && c->is_number_integer()) code = c->get<int64_t>();
    if (auto t = error->find("message"); t != error->end() && t->is_string()) message = t->get<std::string>();
    m.error = std::make_shared<const Error>(code, std::move(message));
  }
  Decoded d;
  d.message = std::move(m);
  return d;
}

namespace {

// Builds all four body forms; `json` is inserted as it stands and must already be valid JSON.
std::string envelope(const ID* id, std::string_view method, std::string_view member, std::string_view json) {
  std::string out = R"({"jsonrpc":"2.0")";
  // The ID is left out only when there is a method but no ID, the notification form. With neither,
  // the body is an answer and carries "id":null.
  if (id != nullptr || method.empty()) out += ",\"id\":" + (id != nullptr ? id->Json() : std::string("null"));
  if (!method.empty()) out += ",\"method\":" + base::QuoteJson(method);
  if (!member.empty()) {
    out += ",\"";
    out += member;
    out += "\":";
    out += json;
  }
  out += '}';
  return out;
}

}  // namespace

std::string EncodeRequest(const ID& id, std::string_view method, std::string_view paramsJson) {
  // An empty member name makes envelope omit "params" altogether, as no JSON text is empty.
  return envelope(&id, method, paramsJson.empty() ? "" : "params", paramsJson);
}

std::string EncodeNotification(std::string_view method, std::string_view paramsJson) {
  return envelope(nullptr, method, paramsJson.empty() ? "" : "params", paramsJson);
}

std::string EncodeResult(const ID* id, std::string_view resultJson) {
  // The result member is written even when empty, because a response with neither result nor error
  // would not decode as one.
  return envelope(id, "", "result", resultJson.empty() ? "null" : resultJson);
}

std::string EncodeError(const ID* id, int64_t code, std::string_view message) {
  base::JsonWriter w;
  w.BeginObject().Key("code").Int(code).Key("message").String(message).EndObject();
  return envelope(id, "", "error", w.str());
}

}  // namespace quillmark::cmd::quillmark_local::language_server::jsonrpc
