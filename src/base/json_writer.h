// The one JSON writer of the code base, byte for byte like Go's encoding/json:
// its string escaping (HTML characters, U+2028/U+2029, invalid UTF-8), its
// float format and json.MarshalIndent's layout. Reading JSON uses nlohmann-json.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/error.h"

namespace quillmark::base {

// A streaming builder. The caller opens and closes objects and arrays and
// names each member with Key before its value; whether an absent list is
// written as null or [] is the caller's choice (Null() or BeginArray/EndArray).
// Misuse (a value without a key in an object, unbalanced ends) raises.
class JsonWriter {
 public:
  // indent empty: compact output as json.Marshal writes it; otherwise the
  // layout of json.MarshalIndent(v, prefix, indent).
  explicit JsonWriter(std::string indent = "", std::string prefix = "");

  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view name);
  JsonWriter& String(std::string_view s);
  JsonWriter& Int(int64_t v);
  JsonWriter& Uint(uint64_t v);
  // A float64 (or with bitSize 32 a float32) in Go's format. NaN and the
  // infinities have no JSON form: they are written as null and recorded as
  // the error "json: unsupported value: NaN", as Go refuses them.
  JsonWriter& Float(double v, int bitSize = 64);
  JsonWriter& Bool(bool v);
  JsonWriter& Null();
  // A whole parsed value: objects keep their stored member order
  // (nlohmann::json's is sorted, as Go writes maps; ordered_json's is insertion order).
  JsonWriter& Value(const nlohmann::json& v);
  JsonWriter& Value(const nlohmann::ordered_json& v);

  // The first value Go would have refused, or null.
  [[nodiscard]] const ErrorPtr& err() const { return err_; }
  // The text so far; complete once every object and array is closed.
  [[nodiscard]] const std::string& str() const { return out_; }

 private:
  struct Level {
    bool object;
    int count = 0;
    bool keyed = false;  // object: a key waits for its value
  };

  void beforeValue();
  void newline(size_t depth);
  void open(char bracket, bool object);
  void close(char bracket, bool object);
  template <class J>
  void writeValue(const J& v);

  std::string indent_;
  std::string prefix_;
  std::string out_;
  std::vector<Level> levels_;
  ErrorPtr err_;
};

// s as a JSON string literal with Go's escaping.
[[nodiscard]] std::string QuoteJson(std::string_view s);
// Go's JSON text of a float: 'f' form, or 'e' form below 1e-6 and from 1e21
// ("1e-7", "1e+21"); NaN and infinities are not valid and give "null".
[[nodiscard]] std::string FormatJsonFloat(double v, int bitSize = 64);

// json.Marshal / json.MarshalIndent of a whole value. A NaN or infinite number
// yields the text with null in its place and the error.
struct JsonText {
  std::string text;
  ErrorPtr err;
};
[[nodiscard]] JsonText MarshalJson(const nlohmann::ordered_json& v, std::string indent = "", std::string prefix = "");
[[nodiscard]] JsonText MarshalJson(const nlohmann::json& v, std::string indent = "", std::string prefix = "");

}  // namespace quillmark::base
