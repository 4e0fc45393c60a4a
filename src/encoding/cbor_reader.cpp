// The iterative CBOR reader (see cbor_reader.h).
#include "encoding/cbor_reader.h"

#include <cmath>
#include <cstring>
#include <istream>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillmark::encoding::detail {

using Value = nlohmann::ordered_json;

bool SpanSource::Next(uint8_t& b) {
  if (pos_ >= data_.size()) return false;
  b = static_cast<uint8_t>(data_[pos_++]);
  return true;
}

bool SpanSource::Read(uint64_t n, std::string& out) {
  // Checked before copying, so a length that is too large leaves both out and the position
  // unchanged.
  if (n > Remaining()) return false;
  out.append(data_.substr(pos_, n));
  pos_ += n;
  return true;
}

bool StreamSource::Next(uint8_t& b) {
  int c = in_.get();
  if (c == std::char_traits<char>::eof()) return false;
  b = static_cast<uint8_t>(c);
  return true;
}

bool StreamSource::Read(uint64_t n, std::string& out) {
  // In chunks: the length was read from the input and is not trusted.
  constexpr uint64_t kChunk = 1 << 16;
  char buffer[4096];
  while (n > 0) {
    // The smallest of the three wins, so one read asks for at most 4096 bytes: n = 10000 is read
    // as 4096, 4096 and 1808. A false length thus costs no more memory than the bytes that really
    // arrive.
    uint64_t want = std::min<uint64_t>({n, kChunk, sizeof buffer});
    in_.read(buffer, static_cast<std::streamsize>(want));
    auto got = static_cast<uint64_t>(in_.gcount());
    out.append(buffer, got);
    if (got < want) return false;
    n -= got;
  }
  return true;
}

namespace {

base::ErrorPtr fail(const std::string& what) { return base::NewError("binary decoding: " + what); }

struct Head {
  uint8_t major;
  uint8_t info;
  uint64_t arg;
};

// Reads an item head; false with err set on failure.
bool readHead(ByteSource& in, Head& h, base::ErrorPtr& err) {
  uint8_t b = 0;
  if (!in.Next(b)) {
    err = fail("unexpected end of input");
    return false;
  }
  // The top three bits give the major type and the low five the info: 0x82 is major 4 with info 2,
  // an array of two items.
  h.major = b >> 5;
  h.info = b & 0x1f;
  if (h.info < 24) {
    h.arg = h.info;
    return true;
  }
  if (h.info > 27) {
    err = fail("unsupported item head " + std::to_string(b));
    return false;
  }
  // Info 24 to 27 means 1, 2, 4 or 8 argument bytes, highest first: 0x19 0x01 0x00 has info 25 and
  // gives 256.
  int bytes = 1 << (h.info - 24);
  h.arg = 0;
  for (int i = 0; i < bytes; ++i) {
    if (!in.Next(b)) {
      err = fail("unexpected end of input");
      return false;
    }
    h.arg = (h.arg << 8) | b;
  }
  return true;
}

// Works from the 5-bit exponent and 10-bit fraction: 0x3C00 has exponent 15 and fraction 0, so
// 1024 * 2^(15-25) = 1.0. Exponent 0 marks zero and the subnormals, which lack the implied 1024.
double halfToDouble(uint16_t half) {
  int exp = (half >> 10) & 0x1f;
  int mant = half & 0x3ff;
  double v;
  if (exp == 0) {
    v = std::ldexp(mant, -24);
  } else if (exp != 31) {
    v = std::ldexp(mant + 1024, exp - 25);
  } else {
    v = mant == 0 ? INFINITY : NAN;
  }
  return (half & 0x8000) ? -v : v;
}

// An open container. The pointer leads into the tree being built and stays valid because a parent
// gets no new element until the child above it on the stack has been popped.
struct Frame {
  Value* container;
  uint64_t remaining;  // items (arrays) or members (maps) still to come
  bool isMap;
};

}  // namespace

// Each pass of the loop reads one item, with its key first when the innermost open container is a
// map, and places it there. A non-empty container is then pushed, and finished ones are popped, so
// nesting uses the vector and not the call stack.
base::ErrorPtr ReadCbor(ByteSource& in, int maxDepth, Value& target) {
  Value root;
  std::vector<Frame> stack;
  base::ErrorPtr err;
  bool haveRoot = false;
  while (!haveRoot || !stack.empty()) {
    std::string key;
    if (!stack.empty() && stack.back().isMap) {
      Head kh{};
      if (!readHead(in, kh, err)) return err;
      if (kh.major != 3 || kh.info == 31) return fail("map key is not a text");
      if (kh.arg > in.Remaining()) return fail("text length exceeds the input");
      if (!in.Read(kh.arg, key)) return fail("unexpected end of input");
    }
    Head h{};
    if (!readHead(in, h, err)) return err;
    if (h.info == 31) return fail("indefinite lengths are not supported");
    Value item;
    bool opens = false;
    switch (h.major) {
      case 0: item = h.arg; break;
      case 1:
        // The value is -1 - arg, so arg 4 means -5, and the largest arg let through, INT64_MAX,
        // gives exactly INT64_MIN.
        if (h.arg > static_cast<uint64_t>(INT64_MAX)) return fail("negative number out of range");
        item = -1 - static_cast<int64_t>(h.arg);
        break;
      case 2: {
        if (h.arg > in.Remaining()) return fail("byte string length exceeds the input");
        std::string bytes;
        if (!in.Read(h.arg, bytes)) return fail("unexpected end of input");
        item = Value::binary(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        break;
      }
      case 3: {
        if (h.arg > in.Remaining()) return fail("text length exceeds the input");
        std::string text;
        if (!in.Read(h.arg, text)) return fail("unexpected end of input");
        item = std::move(text);
        break;
      }
      case 4:
      case 5: {
        uint64_t perItem = h.major == 4 ? 1 : 2;
        // An array item takes at least one byte and a map member at least two, so with 10 bytes
        // left a map may announce 5 members at most. For a stream Remaining() is UINT64_MAX, and a
        // false length shows up later as the end of input.
        if (h.arg > in.Remaining() / perItem) return fail("container length exceeds the input");
        item = h.major == 4 ? Value::array() : Value::object();
        // An empty container is complete already and is not pushed, so a pushed frame starts with
        // at least one item to come.
        opens = h.arg > 0;
        break;
      }
      case 6: return fail("tags are not supported");
      case 7:
        switch (h.info) {
          case 20: item = false; break;
          case 21: item = true; break;
          case 22: item = nullptr; break;
          case 25: item = halfToDouble(static_cast<uint16_t>(h.arg)); break;
          case 26: {
            float f;
            auto bits = static_cast<uint32_t>(h.arg);
            std::memcpy(&f, &bits, sizeof f);
            item = static_cast<double>(f);
            break;
          }
          case 27: {
            double d;
            std::memcpy(&d, &h.arg, sizeof d);
            item = d;
            break;
          }
          default: return fail("unsupported simple value " + std::to_string(h.info));
        }
        break;
      default: return fail("unknown major type");
    }
    // Place the item.
    Value* placed = nullptr;
    if (stack.empty()) {
      root = std::move(item);
      placed = &root;
      haveRoot = true;
    } else {
      Frame& top = stack.back();
      if (top.isMap) {
        // A repeated key replaces the earlier value and still counts as one of the announced
        // members.
        placed = &((*top.container)[key] = std::move(item));
      } else {
        top.container->push_back(std::move(item));
        placed = &top.container->back();
      }
      // Counted when the item is placed, before its contents are read. A parent may thus stand at
      // 0 while its last child is open, and it is popped after that child.
      --top.remaining;
    }
    if (opens) {
      // Empty containers are not counted: with maxDepth 2, [[[]]] passes and [[[1]]] is refused.
      if (static_cast<int>(stack.size()) >= maxDepth) return fail("values nested too deeply");
      stack.push_back({placed, h.arg, h.major == 5});
    }
    while (!stack.empty() && stack.back().remaining == 0) stack.pop_back();
  }
  // The tree is built in root and moved here at the very end, so the early returns above cannot
  // leave a partial value in target.
  target = std::move(root);
  return nullptr;
}

}  // namespace quillmark::encoding::detail
