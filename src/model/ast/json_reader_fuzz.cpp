// libFuzzer target of the JSON node reader: any input is read without a crash,
// and a node that was read is written and read back again.
// QUILLMARK_FUZZ_WRITE_SEEDS=<dir> writes the JSON of one node of every kind
// there as a starting corpus and exits.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "model/ast/json.h"
#include "model/ast/kind_fixture.h"

using namespace quillmark::model::ast;  // NOLINT

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  if (const char* dir = std::getenv("QUILLMARK_FUZZ_WRITE_SEEDS")) {
    int i = 0;
    for (const auto& n : testing::NodesOfEveryKind()) {
      std::ofstream(std::string(dir) + "/kind" + std::to_string(i++) + ".json") << MarshalJSON(n).value;
    }
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto [n, err] = UnmarshalJSON(text);
  if (err != nullptr || n == nullptr) return 0;
  auto [again, werr] = MarshalJSON(n);
  if (werr != nullptr) std::abort();
  if (UnmarshalJSON(again).err != nullptr) std::abort();
  return 0;
}
