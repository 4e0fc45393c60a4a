// Values in source-like notation, for the texts of internal and compound
// errors and the "go" output. A printable object turns itself into a
// PrettyValue tree only when it is printed, so failures that are never shown
// cost nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillmark::base {

struct PrettyValue {
  // A record field (name and value) or a map entry (key text and value);
  // defined below, since it holds a PrettyValue itself.
  struct Field;

  enum class Kind { Nil, Bool, Int, Uint, Float, String, Record, List, Map, Pointer };

  Kind kind = Kind::Nil;
  // Qualified Go-style type name as the printer shows it, e.g. "ast.Identifier",
  // "[]ast.Expression", "time.Duration". Empty for untyped scalars.
  std::string type_name;
  bool bool_value = false;
  int64_t int_value = 0;
  uint64_t uint_value = 0;
  double float_value = 0;
  std::string string_value;
  // Record: fields in declaration order. Map: entries (key, value) in key order.
  std::vector<Field> fields;
  std::vector<PrettyValue> map_keys;  // Map only: the keys, parallel to fields
  // List elements, or for Pointer the one pointee.
  std::vector<PrettyValue> elements;

  static PrettyValue Nil();
  static PrettyValue Bool(bool v, std::string type = "");
  static PrettyValue Int(int64_t v, std::string type = "");
  static PrettyValue Uint(uint64_t v, std::string type = "");
  static PrettyValue Float(double v, std::string type = "");
  static PrettyValue String(std::string v, std::string type = "");
  static PrettyValue Record(std::string type, std::vector<Field> fields);
  static PrettyValue List(std::string type, std::vector<PrettyValue> elements);
  static PrettyValue Pointer(PrettyValue pointee);
};

// A std::vector may be declared with an element type that is still incomplete,
// a std::pair may not; so the recursive members are vectors, and a field is
// this small struct, defined once PrettyValue is complete.
struct PrettyValue::Field {
  Field(std::string name, PrettyValue value) : name(std::move(name)), value(std::move(value)) {}
  std::string name;
  PrettyValue value;
};

inline PrettyValue PrettyValue::Nil() { return {}; }

// Anything that can be error data or pretty-printed output.
class Printable {
 public:
  virtual ~Printable() = default;
  [[nodiscard]] virtual PrettyValue ToPretty() const = 0;
};
using DataPtr = std::shared_ptr<const Printable>;

// The value in the lazy "%# v" source-like form: type, then the non-zero
// fields by name, nested values indented; nil prints as "nil".
// Layout: a record, list or map prints on one line ("main.Pos{Line:1, Col:2}")
// unless an entry is itself nested or a typed scalar; then one entry per line,
// indented by four spaces, values of consecutive one-line entries aligned.
// A scalar with a type name prints as "type(value)", as a value held in an
// interface does (strings always print quoted, without type); a list element
// or map value shows its type when it differs from the element type of the
// list's or map's type name. Lists and maps in fields print without their
// type. Nesting deeper than ten pointers prints "!%v(DEPTH EXCEEDED)".
[[nodiscard]] std::string PrettyFormat(const PrettyValue& value);
// PrettyFormat of data, "nil" for null.
[[nodiscard]] std::string PrettyFormat(const DataPtr& data);

// Data holding a ready PrettyValue (scalars, texts, small records).
[[nodiscard]] DataPtr MakeData(PrettyValue value);
[[nodiscard]] DataPtr MakeData(std::string text);

}  // namespace quillmark::base
