// Small helpers for the JSON readers of the records (include from .cpp files
// only). Members that are absent or null leave a field unchanged; a value of
// the wrong JSON type is an error, as the standard decoder reports it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "base/json_type.h"

namespace quillmark::model::jsonread {

using nlohmann::json;

[[nodiscard]] inline base::ErrorPtr mismatch(const json& v, std::string_view target) {
  return base::NewError("json: cannot read " + base::JsonTypeName(v) + " as " + std::string(target));
}

// The member, or null when absent or JSON null.
[[nodiscard]] inline const json* member(const json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

[[nodiscard]] inline base::ErrorPtr read(const json* v, std::string& out) {
  if (v == nullptr) return nullptr;
  if (!v->is_string()) return mismatch(*v, "string");
  out = v->get<std::string>();
  return nullptr;
}

[[nodiscard]] inline base::ErrorPtr read(const json* v, bool& out) {
  if (v == nullptr) return nullptr;
  if (!v->is_boolean()) return mismatch(*v, "bool");
  out = v->get<bool>();
  return nullptr;
}

[[nodiscard]] inline base::ErrorPtr read(const json* v, double& out) {
  if (v == nullptr) return nullptr;
  if (!v->is_number()) return mismatch(*v, "float64");
  out = v->get<double>();
  return nullptr;
}

template <class I>
[[nodiscard]] base::ErrorPtr readInteger(const json* v, I& out) {
  if (v == nullptr) return nullptr;
  if (v->is_number_unsigned()) {
    auto u = v->get<uint64_t>();
    if (!std::in_range<I>(u)) return mismatch(*v, "integer");
    out = static_cast<I>(u);
    return nullptr;
  }
  if (v->is_number_integer()) {
    auto i = v->get<int64_t>();
    if (!std::in_range<I>(i)) return mismatch(*v, "integer");
    out = static_cast<I>(i);
    return nullptr;
  }
  return mismatch(*v, "integer");
}

}  // namespace quillmark::model::jsonread
