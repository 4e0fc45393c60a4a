// The lenient reader behind the protocol records, for the records of the
// server's own methods too (include from .cpp files only).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "cmd/quillmark-local/language-server/lsp/protocol.h"

namespace quillmark::cmd::quillmark_local::language_server::lsp {

// Whether two texts are equal when ASCII letters are compared regardless of
// case (member keys and header names); other bytes must match exactly.
[[nodiscard]] bool EqualFoldASCII(std::string_view a, std::string_view b);

// The member of an object under `key`: the exact key if present, else the
// first key (in the object's key order) equal to it regardless of ASCII
// letter case. Null when there is none or its value is JSON null.
[[nodiscard]] const nlohmann::json* FindMember(const nlohmann::json& object, std::string_view key);

// Reads one record from a value. A null value is an empty record; any other
// non-object value is a mismatch. Each Read leaves the member unchanged when
// the key is absent or null, and keeps the first mismatch (named by record,
// key and expected type, never by value) while reading goes on.
class ObjectReader {
 public:
  ObjectReader(const nlohmann::json& value, std::string_view type);

  void Read(std::string_view key, std::string& out);
  void Read(std::string_view key, std::optional<std::string>& out);
  void Read(std::string_view key, bool& out);
  void Read(std::string_view key, int32_t& out);
  void Read(std::string_view key, uint32_t& out);
  void Read(std::string_view key, int64_t& out);
  void Read(std::string_view key, Any& out);
  void Read(std::string_view key, std::vector<Any>& out);
  void Read(std::string_view key, std::vector<std::string>& out);

  // A nested record through its ReadJson.
  template <class T>
  void ReadRecord(std::string_view key, T& out) {
    if (const auto* v = member(key)) keep(ReadJson(*v, out));
  }
  template <class T>
  void ReadRecord(std::string_view key, std::optional<T>& out) {
    if (const auto* v = member(key)) {
      if (!out) out.emplace();
      keep(ReadJson(*v, *out));
    }
  }
  // A list of records; a null list leaves the member unchanged.
  template <class T>
  void ReadList(std::string_view key, std::optional<std::vector<T>>& out, std::string_view elementType) {
    const auto* v = member(key);
    if (v == nullptr) return;
    if (!v->is_array()) {
      mismatch(*v, key, "[]" + std::string(elementType));
      return;
    }
    std::vector<T> list(v->size());
    for (size_t i = 0; i < v->size(); ++i) keep(ReadJson((*v)[i], list[i]));
    out = std::move(list);
  }

  [[nodiscard]] const base::ErrorPtr& err() const { return err_; }

 private:
  [[nodiscard]] const nlohmann::json* member(std::string_view key) const;
  void mismatch(const nlohmann::json& v, std::string_view key, std::string_view target);
  void keep(base::ErrorPtr err);

  const nlohmann::json* object_ = nullptr;
  std::string type_;
  base::ErrorPtr err_;
};

}  // namespace quillmark::cmd::quillmark_local::language_server::lsp
