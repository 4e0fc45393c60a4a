#include "bytesutil/digest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace quillmark::bytesutil {
namespace {

std::string hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char buffer[3];
  for (auto b : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02x", b);
    out += buffer;
  }
  return out;
}

// The digests the JDK 17 gives for the bytes 'a' 'b' 'c' 0xff.
TEST(Digest, AgreesWithTheJavaRuntime) {
  const std::vector<uint8_t> data = {'a', 'b', 'c', 0xff};
  struct Case {
    DigestAlgorithm algorithm;
    const char* want;
  };
  const Case cases[] = {
      {DigestAlgorithm::MD5, "c0264f6955ce659ec518ac7b5de94954"},
      {DigestAlgorithm::SHA1, "ba0ef8073ef81857932e1e4c81fbd3caade8e550"},
      {DigestAlgorithm::SHA224, "6834d8e82519d4e8e509a9300e178880aba1289c23f6a71d02771efe"},
      {DigestAlgorithm::SHA256, "8e3b08dc1236880bf0c55873db58b12d8bf0398b1b17c9686e015ccfe098d35d"},
      {DigestAlgorithm::SHA384,
       "ba31250c1195484173e5d0afd3358592b3fb6c27984e72945533a9ac51b75714e1bc95d15ba05fda738d3a5aa2503789"},
      {DigestAlgorithm::SHA512,
       "07ad4e6029d1adeb68405d04e5f9a3ce3f1ca018be9251317b1074f35a2df4fcace1ee488c0bbbcfc11aad13a383ecdf7c1d90a5c0a6"
       "a4eac69f186e7ca4147a"},
      {DigestAlgorithm::SHA512_224, "929132ba90de264c8c9dc70d0500bd2b7d4ae21c8dd5514a8b5fce53"},
      {DigestAlgorithm::SHA512_256, "fd51e572d7611acc1b7a463700504fd1e453a92634c039ed02b128f93ececb6f"},
      {DigestAlgorithm::SHA3_224, "cbf3611958d28a537590104846e30a24d47bd90f72aff1ebb2aa0d24"},
      {DigestAlgorithm::SHA3_256, "633b84ff6e28cbbcaeef800c02e6c0b57c0aed812dcd9d9835742eec9e201cc4"},
      {DigestAlgorithm::SHA3_384,
       "0edc0611ce2f81e372429fa01f2fa9a7fbb3cc8cd673fb4b6e6c574e86cf9d44f3cc6b237ba4c04690243e54b0933297"},
      {DigestAlgorithm::SHA3_512,
       "325889b5a33b88cab702095dd01c6303adbe37125b1868f316335cb6ebc43666928e933a2fc881da1d0a240a628af6577a8706e81f5a4"
       "0ebe2fe39fd89a2ed81"},
      {DigestAlgorithm::SHAKE128_256, "eaec16461b4048076472e4b8c102b1aa0141fe5dd2d2dd069e585c508f72b641"},
      {DigestAlgorithm::SHAKE256_512,
       "7098b0d1150325d97df4cef02a270af3e7509a72e49b712062af23af5171bd665998a0cc71f3786de0d97b5fd08dea614ba4d2d4490523"
       "8ab70277cea693dff3"},
  };
  for (const auto& c : cases) {
    auto got = Digest(static_cast<int>(c.algorithm), data);
    ASSERT_TRUE(got.has_value()) << static_cast<int>(c.algorithm);
    EXPECT_EQ(hex(*got), c.want) << static_cast<int>(c.algorithm);
  }
}

TEST(Digest, EmptyInputAndAlgorithmsOutsideTheTable) {
  EXPECT_EQ(hex(*Digest(static_cast<int>(DigestAlgorithm::MD5), {})), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_FALSE(Digest(static_cast<int>(DigestAlgorithm::MD2), {}).has_value());
  EXPECT_FALSE(Digest(-1, {}).has_value());
  EXPECT_FALSE(Digest(15, {}).has_value());
}

}  // namespace
}  // namespace quillmark::bytesutil
