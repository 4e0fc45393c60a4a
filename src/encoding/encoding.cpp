// The binary (CBOR) and JSON encodings, their registries and the plain JSON
// functions.
#include "encoding/encoding.h"

#include <istream>
#include <iterator>
#include <ostream>

#include <nlohmann/json.hpp>

#include "base/json_writer.h"
#include "encoding/cbor_reader.h"

namespace quillmark::encoding {

namespace {

// Builds a value tree from JSON text while refusing nesting deeper than
// kMaxValueDepth; the first refusal or parse error ends the parse with a
// message. (The text parser itself does not recurse.)
class BoundedBuilder {
 public:
  using number_integer_t = Value::number_integer_t;
  using number_unsigned_t = Value::number_unsigned_t;
  using number_float_t = Value::number_float_t;
  using string_t = Value::string_t;
  using binary_t = Value::binary_t;

  // The false turns off exceptions in the wrapped builder, so errors come back as false results.
  BoundedBuilder(Value& target, size_t inputSize) : dom_(target, false), inputSize_(inputSize) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(number_float_t v, const string_t& s) { return dom_.number_float(v, s); }
  bool string(string_t& v) { return dom_.string(v); }
  bool binary(binary_t& v) { return dom_.binary(v); }
  // open() runs first, so a refused container never reaches the tree. The builder behind it is
  // told "length unknown" because the length has been checked by then.
  bool start_object(size_t len) { return open(len) && dom_.start_object(std::size_t(-1)); }
  bool key(string_t& v) { return dom_.key(v); }
  bool end_object() {
    // Must mirror the increment in open(), or containers side by side would add up as if they were
    // nested.
    --depth_;
    return dom_.end_object();
  }
  bool start_array(size_t len) { return open(len) && dom_.start_array(std::size_t(-1)); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  // Returning false ends the parse. The text is kept here because sax_parse itself gives back no
  // more than a bool.
  bool parse_error(size_t position, const std::string& /*token*/, const nlohmann::detail::exception& ex) {
    message_ = ex.what();
    (void)position;
    return false;
  }
  [[nodiscard]] const std::string& message() const { return message_; }

 private:
  bool open(size_t len) {
    // Empty containers count here, unlike in ReadCbor, so the two formats differ slightly on how
    // deep a value may be.
    if (++depth_ > kMaxValueDepth) {
      message_ = "values nested too deeply";
      return false;
    }
    // The value -1 stands for a length not known in advance, which is what the JSON text parser
    // passes for each container.
    if (len != std::size_t(-1) && len > inputSize_) {
      message_ = "container length " + std::to_string(len) + " exceeds the input";
      return false;
    }
    return true;
  }

  nlohmann::detail::json_sax_dom_parser<Value> dom_;
  size_t inputSize_;
  int depth_ = 0;
  std::string message_;
};

ErrorPtr parseError(std::string_view what, const std::string& message) {
  return base::NewError(std::string(what) + ": " + (message.empty() ? "malformed input" : message));
}

// Parses one value of the format from the input adapter.
template <class Input>
ErrorPtr parseBounded(Input&& input, size_t inputSize, nlohmann::json::input_format_t format, bool strict,
                      Value& target, std::string_view what) {
  // Parsed into a local value first, so target keeps its old content when the parse fails.
  Value out;
  BoundedBuilder builder(out, inputSize);
  bool ok = Value::sax_parse(std::forward<Input>(input), &builder, format, strict);
  if (!ok) return parseError(what, builder.message());
  target = std::move(out);
  return nullptr;
}

// One below the -1 that means "no length", so no real length can exceed it and the size check in
// open() lets everything through.
constexpr size_t kUnknownSize = std::size_t(-2);

ErrorPtr checkHeader(std::string_view head) {
  // The size is tested first, which makes the version byte after the magic readable below. Input
  // that is too short is reported as bad magic as well.
  if (head.size() < kGobMagic.size() + 1 || head.substr(0, kGobMagic.size()) != kGobMagic) {
    return base::NewError("binary decoding: not a stream of this program (bad magic)");
  }
  auto version = static_cast<uint8_t>(head[kGobMagic.size()]);
  if (version != kGobFormatVersion) {
    // The known error is wrapped, so callers can still recognize it while the text names the
    // version found.
    return base::WrapError(ErrUnsupportedFormatVersion->Message() + " " + std::to_string(version),
                           ErrUnsupportedFormatVersion);
  }
  return nullptr;
}

std::string header() { return std::string(kGobMagic) + static_cast<char>(kGobFormatVersion); }

ErrorPtr decodeGob(std::string_view data, Value& target) {
  if (auto err = checkHeader(data)) return err;
  detail::SpanSource in(data.substr(kGobMagic.size() + 1));
  Value out;
  if (auto err = detail::ReadCbor(in, kMaxValueDepth, out)) return err;
  // A buffer must hold exactly one value, whereas GobDecoder leaves later bytes in the stream for
  // its next Decode.
  if (in.Remaining() != 0) return base::NewError("binary decoding: bytes after the value");
  target = std::move(out);
  return nullptr;
}

base::Result<std::string> encodeGob(const Value& value) {
  std::string out = header();
  // to_cbor appends to the string, so the header stays in front.
  Value::to_cbor(value, out);
  return out;
}

// Writes a sequence of values behind a single header, so one encoder must serve the whole stream.
class GobEncoder final : public Encoder {
 public:
  explicit GobEncoder(std::ostream& w) : w_(w) {}
  ErrorPtr Encode(const Value& value) override {
    std::string out;
    if (!headerWritten_) out = header();
    Value::to_cbor(value, out);
    w_.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!w_) return base::NewError("binary encoding: write failed");
    // Set after a successful write, so when the first Encode fails, the next one still sends the
    // header.
    headerWritten_ = true;
    return nullptr;
  }

 private:
  std::ostream& w_;
  bool headerWritten_ = false;
};

// Counterpart of GobEncoder: the header is checked at the first Decode, and each call then reads
// one value from where the last one stopped.
class GobDecoder final : public Decoder {
 public:
  explicit GobDecoder(std::istream& r) : r_(r) {}
  ErrorPtr Decode(Value& target) override {
    if (!headerRead_) {
      std::string head(kGobMagic.size() + 1, '\0');
      r_.read(head.data(), static_cast<std::streamsize>(head.size()));
      // Cut to the bytes that arrived, so a short input fails the size test in checkHeader.
      head.resize(static_cast<size_t>(r_.gcount()));
      if (auto err = checkHeader(head)) return err;
      headerRead_ = true;
    }
    // A new source for each call loses nothing, since it has no buffer and the position is kept by
    // the stream.
    detail::StreamSource in(r_);
    return detail::ReadCbor(in, kMaxValueDepth, target);
  }

 private:
  std::istream& r_;
  bool headerRead_ = false;
};

// Takes indent before prefix, the reverse of JSONMarshalIndent, and both are strings, so a swap
// would still compile.
base::Result<std::string> marshal(const Value& value, const std::string& indent, const std::string& prefix) {
  base::JsonText t = base::MarshalJson(value, indent, prefix);
  if (t.err != nullptr) return t.err;
  return std::move(t.text);
}

class JSONEncoder final : public Encoder {
 public:
  explicit JSONEncoder(std::ostream& w) : w_(w) {}
  ErrorPtr Encode(const Value& value) override {
    auto [text, err] = marshal(value, "", "");
    if (err != nullptr) return err;
    // The line end separates successive values, such as two numbers, which would otherwise run
    // together.
    text += '\n';
    w_.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!w_) return base::NewError("json encoding: write failed");
    return nullptr;
  }

 private:
  std::ostream& w_;
};

class JSONDecoder final : public Decoder {
 public:
  explicit JSONDecoder(std::istream& r) : r_(r) {}
  ErrorPtr Decode(Value& target) override {
    // The stream's size cannot be known up front. With strict off, the parse ends after one value
    // and does not object to what follows.
    return parseBounded(r_, kUnknownSize, nlohmann::json::input_format_t::json, false, target, "json decoding");
  }

 private:
  std::istream& r_;
};

}  // namespace

// --- Gob -----------------------------------------------------------------------

ErrorPtr Gob::DecodeBytes(const Bytes& bytes, Value& target) const {
  return decodeGob(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), target);
}
ErrorPtr Gob::DecodeString(std::string_view text, Value& target) const { return decodeGob(text, target); }
// The encoder lives for this one call, so each call writes a header. Several values for one
// decoder need a shared encoder from NewEncoder, as the decoder expects the header just once.
ErrorPtr Gob::Encode(std::ostream& w, const Value& value) const { return GobEncoder(w).Encode(value); }
base::Result<Bytes> Gob::EncodeBytes(const Value& value) const {
  auto [text, err] = encodeGob(value);
  if (err != nullptr) return err;
  return Bytes(text.begin(), text.end());
}
base::Result<std::string> Gob::EncodeString(const Value& value) const { return encodeGob(value); }
std::unique_ptr<Decoder> Gob::NewDecoder(std::istream& r) const { return std::make_unique<GobDecoder>(r); }
std::unique_ptr<Encoder> Gob::NewEncoder(std::ostream& w) const { return std::make_unique<GobEncoder>(w); }

// --- JSON ----------------------------------------------------------------------

ErrorPtr JSON::DecodeBytes(const Bytes& bytes, Value& target) const {
  return DecodeString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), target);
}
ErrorPtr JSON::DecodeString(std::string_view text, Value& target) const {
  // Not strict: "{} x" decodes to an empty object here, while JSONUnmarshal refuses it.
  return parseBounded(text, text.size(), nlohmann::json::input_format_t::json, false, target, "json decoding");
}
ErrorPtr JSON::Encode(std::ostream& w, const Value& value) const { return JSONEncoder(w).Encode(value); }
base::Result<Bytes> JSON::EncodeBytes(const Value& value) const {
  auto [text, err] = EncodeString(value);
  if (err != nullptr) return err;
  return Bytes(text.begin(), text.end());
}
base::Result<std::string> JSON::EncodeString(const Value& value) const {
  auto [text, err] = marshal(value, "", "");
  if (err != nullptr) return err;
  // Ends with a line feed as JSONEncoder does, so both ways of encoding give the same text.
  return text + "\n";
}
std::unique_ptr<Decoder> JSON::NewDecoder(std::istream& r) const { return std::make_unique<JSONDecoder>(r); }
std::unique_ptr<Encoder> JSON::NewEncoder(std::ostream& w) const { return std::make_unique<JSONEncoder>(w); }

// --- Registries ------------------------------------------------------------------

namespace {
const Gob defaultEncoding;
const JSON jsonEncoding;

// Finds the same encodings by type and by content type. It stores plain pointers, so what is
// registered must live as long as the program, and a later entry with the same key replaces the
// earlier one.
struct Registry {
  std::map<encoding::Type, const Encoding*> types;
  std::map<std::string, const Encoding*, std::less<>> contentTypes;
  void Register(const Encoding& e) {
    contentTypes[e.ContentType()] = &e;
    types[e.Type()] = &e;
  }
};
const Registry& registry() {
  // Built once at the first call, which C++ makes safe across threads, and constant from then on,
  // so the maps can be handed out by reference.
  static const Registry r = [] {
    Registry out;
    out.Register(defaultEncoding);
    out.Register(jsonEncoding);
    return out;
  }();
  return r;
}
}  // namespace

const std::map<encoding::Type, const Encoding*>& Types() { return registry().types; }
const std::map<std::string, const Encoding*, std::less<>>& ContentTypes() { return registry().contentTypes; }

const Encoding& NewEncoding() { return defaultEncoding; }

base::Result<const Encoding*> NewEncodingByType(encoding::Type type) {
  const auto& types = Types();
  auto it = types.find(type);
  // An unknown type gives an error and not the default encoding.
  if (it == types.end()) return ErrUnsupportedEncoding;
  return it->second;
}

// --- Plain JSON --------------------------------------------------------------------

base::Result<std::string> JSONMarshal(const Value& value) { return marshal(value, "", ""); }

base::Result<std::string> JSONMarshalIndent(const Value& value, const std::string& prefix, const std::string& indent) {
  return marshal(value, indent, prefix);
}

ErrorPtr JSONUnmarshal(std::string_view data, Value& target) {
  // Strict: anything but white space after the value is an error.
  return parseBounded(data, data.size(), nlohmann::json::input_format_t::json, true, target, "json decoding");
}

}  // namespace quillmark::encoding
