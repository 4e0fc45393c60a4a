// The Go-compatible JSON writer.
#include "base/json_writer.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/strconv.h"

namespace quillmark::base {

namespace {
constexpr char kHex[] = "0123456789abcdef";

// Characters written as they are; the rest of ASCII (controls, '"', '\\',
// and the HTML characters '<', '>', '&') is escaped.
bool htmlSafe(unsigned char b) { return b >= 0x20 && b != '"' && b != '\\' && b != '<' && b != '>' && b != '&'; }

void appendQuoted(std::string& out, std::string_view s) {
  out += '"';
  size_t start = 0;
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (htmlSafe(b)) {
        ++i;
        continue;
      }
      out.append(s, start, i - start);
      out += '\\';
      switch (b) {
        case '\\':
        case '"': out += static_cast<char>(b); break;
        case '\n': out += 'n'; break;
        case '\r': out += 'r'; break;
        case '\t': out += 't'; break;
        default:  // other controls (\b and \f too) and <, >, &
          out += "u00";
          // b is below 0x80 here, so two hex digits after "u00" are enough: 0x3C gives '3' and
          // 'c'.
          out += kHex[b >> 4];
          out += kHex[b & 0xF];
      }
      start = ++i;
      continue;
    }
    auto d = DecodeRuneInString(s.substr(i));
    // The size tells a broken byte from a real U+FFFD in the text, which takes three bytes and is
    // copied unchanged. Broken bytes are replaced one at a time.
    if (d.rune == kRuneError && d.size == 1) {
      out.append(s, start, i - start);
      out += "\\ufffd";
      start = ++i;
      continue;
    }
    if (d.rune == 0x2028 || d.rune == 0x2029) {  // line and paragraph separators break JavaScript
      out.append(s, start, i - start);
      out += "\\u202";
      out += kHex[d.rune & 0xF];
      i += static_cast<size_t>(d.size);
      start = i;
      continue;
    }
    i += static_cast<size_t>(d.size);
  }
  out.append(s, start, s.size() - start);
  out += '"';
}
}  // namespace

std::string QuoteJson(std::string_view s) {
  std::string out;
  appendQuoted(out, s);
  return out;
}

std::string FormatJsonFloat(double v, int bitSize) {
  // Narrowing comes first so that the checks below see the float32 value; a double too large for
  // it turns into infinity and gives null.
  if (bitSize == 32) v = static_cast<float>(v);
  if (std::isnan(v) || std::isinf(v)) return "null";
  double abs = std::fabs(v);
  char fmt = 'f';
  // Zero is below 1e-6 too, and without this test it would get the exponent form.
  if (abs != 0) {
    if (bitSize == 32) {
      // The limits are compared as floats: 1e-6F is slightly less than the double 1e-6, so a
      // comparison in double would wrongly give the float 1e-6 an exponent.
      auto a = static_cast<float>(abs);
      if (a < 1e-6F || a >= 1e21F) fmt = 'e';
    } else if (abs < 1e-6 || abs >= 1e21) {
      fmt = 'e';
    }
  }
  std::string b = FormatFloat(v, fmt, -1, bitSize);
  if (fmt == 'e') {  // "e-07" becomes "e-7"
    size_t n = b.size();
    // For "1e-07" n is 5: the '0' at index 3 is overwritten by the '7' and the last character
    // dropped. "1e-10" does not match, and positive exponents start at 21, so they have no leading
    // zero.
    if (n >= 4 && b[n - 4] == 'e' && b[n - 3] == '-' && b[n - 2] == '0') {
      b[n - 2] = b[n - 1];
      b.pop_back();
    }
  }
  return b;
}

JsonWriter::JsonWriter(std::string indent, std::string prefix) : indent_(std::move(indent)), prefix_(std::move(prefix)) {}

// Callers come here only with a non-empty indent, so a prefix has no effect on compact output.
// With indent "\t" and prefix "> ", depth 1 gives a line break, "> " and one tab. The first line
// of the text gets no prefix.
void JsonWriter::newline(size_t depth) {
  out_ += '\n';
  out_ += prefix_;
  for (size_t i = 0; i < depth; ++i) out_ += indent_;
}

// Runs before a value is written and settles what must precede it. At the top level, text already
// present means that a value was written before. In an object, Key has already written the comma
// and line break, so only the waiting key is used up. In an array, the separator is written here.
void JsonWriter::beforeValue() {
  if (levels_.empty()) {
    if (!out_.empty()) Raise("JsonWriter: a second top-level value");
    return;
  }
  Level& level = levels_.back();
  if (level.object) {
    if (!level.keyed) Raise("JsonWriter: an object member without a key");
    level.keyed = false;
    return;
  }
  if (level.count++ > 0) out_ += ',';
  if (!indent_.empty()) newline(levels_.size());
}

JsonWriter& JsonWriter::Key(std::string_view name) {
  if (levels_.empty() || !levels_.back().object || levels_.back().keyed) Raise("JsonWriter: a key outside an object");
  Level& level = levels_.back();
  // Members are counted here and array elements in beforeValue; close relies on the count to
  // recognize an empty container.
  if (level.count++ > 0) out_ += ',';
  if (!indent_.empty()) newline(levels_.size());
  appendQuoted(out_, name);
  out_ += indent_.empty() ? ":" : ": ";
  level.keyed = true;
  return *this;
}

void JsonWriter::open(char bracket, bool object) {
  // This must come before the push, because the comma, line break and key check belong to the
  // enclosing level.
  beforeValue();
  out_ += bracket;
  levels_.push_back({object});
}

void JsonWriter::close(char bracket, bool object) {
  // Refuses an end without a beginning, an end of the other kind, and an object whose last key
  // still waits for its value.
  if (levels_.empty() || levels_.back().object != object || levels_.back().keyed) {
    Raise(std::string("JsonWriter: unbalanced ") + bracket);
  }
  bool empty = levels_.back().count == 0;
  // Popping before the line break makes levels_.size() the depth of the enclosing level, so the
  // closing bracket lines up with the line that opened the container.
  levels_.pop_back();
  if (!indent_.empty() && !empty) newline(levels_.size());  // empty ones stay "{}" and "[]"
  out_ += bracket;
}

JsonWriter& JsonWriter::BeginObject() {
  open('{', true);
  return *this;
}
JsonWriter& JsonWriter::EndObject() {
  close('}', true);
  return *this;
}
JsonWriter& JsonWriter::BeginArray() {
  open('[', false);
  return *this;
}
JsonWriter& JsonWriter::EndArray() {
  close(']', false);
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view s) {
  beforeValue();
  appendQuoted(out_, s);
  return *this;
}

JsonWriter& JsonWriter::Int(int64_t v) {
  beforeValue();
  out_ += std::to_string(v);
  return *this;
}

JsonWriter& JsonWriter::Uint(uint64_t v) {
  beforeValue();
  out_ += std::to_string(v);
  return *this;
}

JsonWriter& JsonWriter::Float(double v, int bitSize) {
  beforeValue();
  if (bitSize == 32) v = static_cast<float>(v);
  // Only the first refused value is recorded. Writing goes on with null in its place, so the text
  // stays well formed. The check follows the narrowing, so a float32 overflow is reported as well.
  if ((std::isnan(v) || std::isinf(v)) && err_ == nullptr) {
    err_ = NewError("json: unsupported value: " + FormatFloat(v, 'g', -1, 64));
  }
  out_ += FormatJsonFloat(v, bitSize);
  return *this;
}

JsonWriter& JsonWriter::Bool(bool v) {
  beforeValue();
  out_ += v ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Null() {
  beforeValue();
  out_ += "null";
  return *this;
}

// One body serves both nlohmann types, which differ in member order. It recurses through the
// public methods, so nested values get the same separators and checks as streamed ones; the
// recursion is as deep as the value is nested.
template <class J>
void JsonWriter::writeValue(const J& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::object:
      BeginObject();
      for (auto it = v.begin(); it != v.end(); ++it) {
        Key(it.key());
        writeValue(it.value());
      }
      EndObject();
      return;
    case nlohmann::json::value_t::array:
      BeginArray();
      for (const auto& e : v) writeValue(e);
      EndArray();
      return;
    case nlohmann::json::value_t::string: String(v.template get_ref<const std::string&>()); return;
    case nlohmann::json::value_t::boolean: Bool(v.template get<bool>()); return;
    case nlohmann::json::value_t::number_integer: Int(v.template get<int64_t>()); return;
    // Kept apart from the signed case so that numbers above the int64_t maximum keep their value.
    case nlohmann::json::value_t::number_unsigned: Uint(v.template get<uint64_t>()); return;
    case nlohmann::json::value_t::number_float: Float(v.template get<double>()); return;
    case nlohmann::json::value_t::binary:
      if (err_ == nullptr) err_ = NewError("json: unsupported type: binary");
      Null();
      return;
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded: Null(); return;
  }
}

// Can stand wherever a single value may, for example after Key in a partly built object.
JsonWriter& JsonWriter::Value(const nlohmann::json& v) {
  writeValue(v);
  return *this;
}

JsonWriter& JsonWriter::Value(const nlohmann::ordered_json& v) {
  writeValue(v);
  return *this;
}

JsonText MarshalJson(const nlohmann::ordered_json& v, std::string indent, std::string prefix) {
  JsonWriter w(std::move(indent), std::move(prefix));
  w.Value(v);
  // str() and err() return references into w, so both are copied into the result before w is
  // destroyed.
  return {w.str(), w.err()};
}

JsonText MarshalJson(const nlohmann::json& v, std::string indent, std::string prefix) {
  JsonWriter w(std::move(indent), std::move(prefix));
  w.Value(v);
  return {w.str(), w.err()};
}

}  // namespace quillmark::base
