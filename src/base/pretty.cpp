#include "base/pretty.h"

namespace quillmark::base {

PrettyValue PrettyValue::Bool(bool v, std::string type) {
  PrettyValue p;
  p.kind = Kind::Bool;
  p.bool_value = v;
  p.type_name = std::move(type);
  return p;
}

PrettyValue PrettyValue::Int(int64_t v, std::string type) {
  PrettyValue p;
  p.kind = Kind::Int;
  p.int_value = v;
  p.type_name = std::move(type);
  return p;
}

PrettyValue PrettyValue::Uint(uint64_t v, std::string type) {
  PrettyValue p;
  p.kind = Kind::Uint;
  p.uint_value = v;
  p.type_name = std::move(type);
  return p;
}

PrettyValue PrettyValue::Float(double v, std::string type) {
  PrettyValue p;
  p.kind = Kind::Float;
  p.float_value = v;
  p.type_name = std::move(type);
  return p;
}

PrettyValue PrettyValue::String(std::string v, std::string type) {
  PrettyValue p;
  p.kind = Kind::String;
  p.string_value = std::move(v);
  p.type_name = std::move(type);
  return p;
}

PrettyValue PrettyValue::Record(std::string type, std::vector<std::pair<std::string, PrettyValue>> fields) {
  PrettyValue p;
  p.kind = Kind::Record;
  p.type_name = std::move(type);
  p.fields = std::move(fields);
  return p;
}

PrettyValue PrettyValue::List(std::string type, std::vector<PrettyValue> elements) {
  PrettyValue p;
  p.kind = Kind::List;
  p.type_name = std::move(type);
  p.elements = std::move(elements);
  return p;
}

PrettyValue PrettyValue::Pointer(PrettyValue pointee) {
  PrettyValue p;
  p.kind = Kind::Pointer;
  p.elements.push_back(std::move(pointee));
  return p;
}

namespace {
class ValueData final : public Printable {
 public:
  explicit ValueData(PrettyValue v) : value_(std::move(v)) {}
  PrettyValue ToPretty() const override { return value_; }

 private:
  PrettyValue value_;
};
}  // namespace

DataPtr MakeData(PrettyValue value) { return std::make_shared<ValueData>(std::move(value)); }
DataPtr MakeData(std::string text) { return MakeData(PrettyValue::String(std::move(text))); }

}  // namespace quillmark::base

// TEMPORARY minimal printer; replaced by the full lazy printer.
namespace quillmark::base {
std::string PrettyFormat(const PrettyValue& value) {
  switch (value.kind) {
    case PrettyValue::Kind::Nil: return "nil";
    case PrettyValue::Kind::String: return "\"" + value.string_value + "\"";
    case PrettyValue::Kind::Int: return std::to_string(value.int_value);
    default: return value.type_name + "{...}";
  }
}
std::string PrettyFormat(const DataPtr& data) { return data == nullptr ? "nil" : PrettyFormat(data->ToPretty()); }
}  // namespace quillmark::base
