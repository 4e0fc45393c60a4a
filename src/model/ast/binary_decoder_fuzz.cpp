// libFuzzer target of the binary decoder and the node trees it carries: any
// input decodes to a value and a tree or to an error, never a crash; a tree
// that decodes encodes to bytes that decode to the same tree.
// QUILLMARK_FUZZ_WRITE_SEEDS=<dir> writes the encoding of one node of every
// kind there as a starting corpus and exits.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "encoding/encoding.h"
#include "model/ast/binary.h"
#include "model/ast/json.h"
#include "model/ast/kind_fixture.h"

using namespace quillmark;  // NOLINT

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  if (const char* dir = std::getenv("QUILLMARK_FUZZ_WRITE_SEEDS")) {
    int i = 0;
    for (const auto& n : model::ast::testing::NodesOfEveryKind()) {
      std::ofstream(std::string(dir) + "/kind" + std::to_string(i++) + ".bin", std::ios::binary)
          << encoding::NewEncoding().EncodeString(model::ast::ToBinaryValue(n)).value;
    }
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  encoding::Value v;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (encoding::NewEncoding().DecodeString(bytes, v) != nullptr) return 0;
  auto [n, err] = model::ast::FromBinaryValue(v);
  if (err != nullptr || n == nullptr) return 0;
  auto [again, eerr] = encoding::NewEncoding().EncodeString(model::ast::ToBinaryValue(n));
  if (eerr != nullptr) std::abort();
  encoding::Value w;
  if (encoding::NewEncoding().DecodeString(again, w) != nullptr) std::abort();
  auto [m, merr] = model::ast::FromBinaryValue(w);
  if (merr != nullptr || model::ast::MarshalJSON(m).value != model::ast::MarshalJSON(n).value) std::abort();
  return 0;
}
