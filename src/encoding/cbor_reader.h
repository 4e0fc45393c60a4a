// An iterative reader of one CBOR data item into a value tree. nlohmann-json's
// own CBOR reader recurses once per nesting level, which lets a crafted file
// exhaust the stack; this one keeps its own bounded stack, never reserves
// memory from a length it has read, and accepts exactly the items the CBOR
// writer of nlohmann-json produces (no tags, no indefinite lengths).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/error.h"

namespace quillmark::encoding::detail {

// Where the bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte; false at the end of the input.
  virtual bool Next(uint8_t& b) = 0;
  // Appends up to n bytes to out; false when fewer were there.
  virtual bool Read(uint64_t n, std::string& out) = 0;
  // Bytes left, or UINT64_MAX when unknown.
  [[nodiscard]] virtual uint64_t Remaining() const = 0;
};

class SpanSource final : public ByteSource {
 public:
  explicit SpanSource(std::string_view data) : data_(data) {}
  bool Next(uint8_t& b) override;
  bool Read(uint64_t n, std::string& out) override;
  [[nodiscard]] uint64_t Remaining() const override { return data_.size() - pos_; }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

class StreamSource final : public ByteSource {
 public:
  explicit StreamSource(std::istream& in) : in_(in) {}
  bool Next(uint8_t& b) override;
  bool Read(uint64_t n, std::string& out) override;
  [[nodiscard]] uint64_t Remaining() const override { return UINT64_MAX; }

 private:
  std::istream& in_;
};

// Reads one item into target; an error for anything malformed, truncated or
// nested deeper than maxDepth. target is left unchanged on error.
[[nodiscard]] base::ErrorPtr ReadCbor(ByteSource& in, int maxDepth, nlohmann::ordered_json& target);

}  // namespace quillmark::encoding::detail
