// The two record encodings behind one interface: the binary encoding (CBOR
// with a magic and a format version, for declaration caches and checksums)
// and JSON (the structured run result and the trace log), registered by type
// number and by content type, plus the plain JSON functions.
//
// A record is handed over as a JSON value tree (nlohmann::ordered_json):
// objects keep the order in which their members were added, so records add
// their fields in declaration order and tables in sorted key order.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/error.h"
#include "base/result.h"

namespace quillmark::encoding {

using base::ErrorPtr;
using Value = nlohmann::ordered_json;
using Bytes = std::vector<uint8_t>;

// The number naming an encoding.
using Type = int;
inline constexpr Type TypeGob = 0;
inline constexpr Type TypeJSON = 1;

inline const ErrorPtr ErrUnsupportedEncoding = base::NewError("unsupported encoding");
// A binary stream written by another format version (the reader of a cache
// treats it like any other undecodable file: as a miss).
inline const ErrorPtr ErrUnsupportedFormatVersion = base::NewError("unsupported format version");

// Value trees nested deeper than this are refused by the decoders.
inline constexpr int kMaxValueDepth = 6000;

// Writes values, one after the other, to the stream it was made for.
class Encoder {
 public:
  virtual ~Encoder() = default;
  [[nodiscard]] virtual ErrorPtr Encode(const Value& value) = 0;
};

// Reads the next value of its stream.
class Decoder {
 public:
  virtual ~Decoder() = default;
  [[nodiscard]] virtual ErrorPtr Decode(Value& target) = 0;
};

class Encoding {
 public:
  virtual ~Encoding() = default;
  [[nodiscard]] virtual std::string ContentType() const = 0;
  // One value from bytes or text, with a fresh decoder.
  [[nodiscard]] virtual ErrorPtr DecodeBytes(const Bytes& bytes, Value& target) const = 0;
  [[nodiscard]] virtual ErrorPtr DecodeString(std::string_view text, Value& target) const = 0;
  // One value to w, with a fresh encoder.
  [[nodiscard]] virtual ErrorPtr Encode(std::ostream& w, const Value& value) const = 0;
  [[nodiscard]] virtual base::Result<Bytes> EncodeBytes(const Value& value) const = 0;
  [[nodiscard]] virtual base::Result<std::string> EncodeString(const Value& value) const = 0;
  [[nodiscard]] virtual std::unique_ptr<Decoder> NewDecoder(std::istream& r) const = 0;
  [[nodiscard]] virtual std::unique_ptr<Encoder> NewEncoder(std::ostream& w) const = 0;
  [[nodiscard]] virtual encoding::Type Type() const = 0;
};

// The binary encoding: type 0, "application/x-gob". Each stream begins with
// kGobMagic and kGobFormatVersion, followed by the values in CBOR. A stream of
// another version, a truncated or a corrupted one is returned as an error;
// decoding never trusts a length or a nesting depth it reads.
inline constexpr std::string_view kGobMagic = "QMRK";
inline constexpr uint8_t kGobFormatVersion = 1;

class Gob final : public Encoding {
 public:
  [[nodiscard]] std::string ContentType() const override { return "application/x-gob"; }
  [[nodiscard]] ErrorPtr DecodeBytes(const Bytes& bytes, Value& target) const override;
  [[nodiscard]] ErrorPtr DecodeString(std::string_view text, Value& target) const override;
  [[nodiscard]] ErrorPtr Encode(std::ostream& w, const Value& value) const override;
  [[nodiscard]] base::Result<Bytes> EncodeBytes(const Value& value) const override;
  [[nodiscard]] base::Result<std::string> EncodeString(const Value& value) const override;
  [[nodiscard]] std::unique_ptr<Decoder> NewDecoder(std::istream& r) const override;
  [[nodiscard]] std::unique_ptr<Encoder> NewEncoder(std::ostream& w) const override;
  [[nodiscard]] encoding::Type Type() const override { return TypeGob; }
};

// The JSON encoding: type 1, "application/json". Each value is written
// compactly, HTML characters escaped, followed by a newline; decoding reads
// the first value of its input and ignores what follows.
class JSON final : public Encoding {
 public:
  [[nodiscard]] std::string ContentType() const override { return "application/json"; }
  [[nodiscard]] ErrorPtr DecodeBytes(const Bytes& bytes, Value& target) const override;
  [[nodiscard]] ErrorPtr DecodeString(std::string_view text, Value& target) const override;
  [[nodiscard]] ErrorPtr Encode(std::ostream& w, const Value& value) const override;
  [[nodiscard]] base::Result<Bytes> EncodeBytes(const Value& value) const override;
  [[nodiscard]] base::Result<std::string> EncodeString(const Value& value) const override;
  [[nodiscard]] std::unique_ptr<Decoder> NewDecoder(std::istream& r) const override;
  [[nodiscard]] std::unique_ptr<Encoder> NewEncoder(std::ostream& w) const override;
  [[nodiscard]] encoding::Type Type() const override { return TypeJSON; }
};

// The registries, filled once at start-up (binary, then JSON).
[[nodiscard]] const std::map<encoding::Type, const Encoding*>& Types();
[[nodiscard]] const std::map<std::string, const Encoding*, std::less<>>& ContentTypes();

// The shared binary encoding.
[[nodiscard]] const Encoding& NewEncoding();
// The encoding of a type number; ErrUnsupportedEncoding when there is none.
[[nodiscard]] base::Result<const Encoding*> NewEncodingByType(encoding::Type type);

// The compact JSON text of a value, without a final newline.
[[nodiscard]] base::Result<std::string> JSONMarshal(const Value& value);
// One member or element per line, each line beginning with prefix and one
// indent per nesting level.
[[nodiscard]] base::Result<std::string> JSONMarshalIndent(const Value& value, const std::string& prefix,
                                                          const std::string& indent);
// One complete JSON document; anything but white space after it is an error.
[[nodiscard]] ErrorPtr JSONUnmarshal(std::string_view data, Value& target);

}  // namespace quillmark::encoding
