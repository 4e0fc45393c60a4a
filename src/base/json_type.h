// The name of a JSON value's type as Go's decoder names it in its messages
// ("object", "array", "string", "bool", "null", "number").
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace quillmark::base {

[[nodiscard]] inline std::string JsonTypeName(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::object:
      return "object";
    case nlohmann::json::value_t::array:
      return "array";
    case nlohmann::json::value_t::string:
      return "string";
    case nlohmann::json::value_t::boolean:
      return "bool";
    case nlohmann::json::value_t::null:
      return "null";
    default:
      return "number";
  }
}

}  // namespace quillmark::base
