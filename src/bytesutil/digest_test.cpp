/*
 * Checks Digest and Hmac against fixed answers written as lowercase hex. Each table row names an
 * algorithm by its enum value, which is cast to int because both functions take the bare table
 * number. The result is turned into text by hex and compared with the expected string. The
 * remaining tests cover the numbers for which the functions must answer with nothing. The tests
 * share no state, so they can run in any order.
 */
#include "bytesutil/digest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace quillmark::bytesutil {
namespace {

// Gives two lowercase digits for each byte, in order, so a digest of n bytes becomes 2n characters
// and an empty vector an empty string. The expected strings in the tables must be lowercase too,
// since the comparison is by exact text.
std::string hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  // Two digits and the terminating zero that snprintf writes; a byte is at most ff, so nothing is
  // cut off.
  char buffer[3];
  for (auto b : bytes) {
    // The zero padding keeps the width fixed: byte 10 gives "0a", where a plain %x would give "a"
    // and shift the rest of the text.
    std::snprintf(buffer, sizeof buffer, "%02x", b);
    out += buffer;
  }
  return out;
}

// The digests the JDK 17 gives for the bytes 'a' 'b' 'c' 0xff.
TEST(Digest, AgreesWithTheJavaRuntime) {
  // The last byte has its high bit set and is no valid UTF-8, so an implementation that treated
  // the input as text or as signed characters would be likely to give other digests.
  const std::vector<uint8_t> data = {'a', 'b', 'c', 0xff};
  struct Case {
    DigestAlgorithm algorithm;
    const char* want;
  };
  // One row for each enumerator except MD2, which the next test expects to fail. A new algorithm
  // in the enum needs a row here, as nothing ties the table to the enum.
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
    // ASSERT leaves the test at once on an empty result, so the dereference below is never reached
    // without a value. The streamed number tells which algorithm failed.
    ASSERT_TRUE(got.has_value()) << static_cast<int>(c.algorithm);
    // The left side is a std::string, so this compares characters and not pointers.
    EXPECT_EQ(hex(*got), c.want) << static_cast<int>(c.algorithm);
  }
}

TEST(Digest, EmptyInputAndAlgorithmsOutsideTheTable) {
  // The braces make an empty vector. Empty input is valid and has a digest of its own, which must
  // not be confused with the empty optional of an unsupported algorithm.
  EXPECT_EQ(hex(*Digest(static_cast<int>(DigestAlgorithm::MD5), {})), "d41d8cd98f00b204e9800998ecf8427e");
  // MD2 has the number 0, inside the table, yet gives nothing; the two numbers below are refused
  // for lying outside it.
  EXPECT_FALSE(Digest(static_cast<int>(DigestAlgorithm::MD2), {}).has_value());
  EXPECT_FALSE(Digest(-1, {}).has_value());
  // The enum runs from 0 to 14 (SHAKE256_512), so 15 is the first number past its end, as -1 is
  // the last one before its start.
  EXPECT_FALSE(Digest(15, {}).has_value());
}

// Keyed digests as the JDK 17 computes them (Mac.doFinal), for a key of one
// byte, a key of exactly the algorithm's block and a key one byte longer
// (hashed first), with messages of 0, 5 and 200 bytes; key byte i is
// 7i + 1 and message byte i is 13i + 5.
TEST(Hmac, AgreesWithTheJavaRuntime) {
  // Lengths stand in the table instead of bytes, because the loop below builds key and message
  // from their index.
  struct Case {
    DigestAlgorithm algorithm;
    size_t keyLength;
    size_t dataLength;
    const char* want;
  };
  // Three rows for each algorithm that has a block. The middle key length is the block itself: 64
  // bytes from MD5 to SHA256, 128 for the SHA384 and SHA512 family. For SHA3 it is 200 minus twice
  // the digest length, so SHA3_256 gives 200 - 64 = 136 and SHA3_512 gives 200 - 128 = 72. Any
  // change of these lengths needs newly computed answers.
  const Case cases[] = {
      {DigestAlgorithm::MD5, 1, 0, "dfa55efbe6ed07fa2e056e57e949930a"},
      {DigestAlgorithm::MD5, 64, 5, "25b807f7e29a413627379b8953205aae"},
      {DigestAlgorithm::MD5, 65, 200, "a711e535ad27f69b53b9495ef1866f12"},
      {DigestAlgorithm::SHA1, 1, 0, "595d084c368c4be8f0c4bfdb0b25313bac6093f0"},
      {DigestAlgorithm::SHA1, 64, 5, "5d3d88dc3e073822d8ec3a54a3be0c538890cdf2"},
      {DigestAlgorithm::SHA1, 65, 200, "cbdbd45179507e41f316bdd9ae2eb7e3ca849c05"},
      {DigestAlgorithm::SHA224, 1, 0, "7f548decdd358c8a22424728638524b9358f600ae54ce54a35826389"},
      {DigestAlgorithm::SHA224, 64, 5, "6a2c1d0421869058a7f093df3ee5a79eba63e40ab1047d2736f3cd5f"},
      {DigestAlgorithm::SHA224, 65, 200, "4ce0924d9e725dcdd36e1fa0d637a7346787b6f25097c110fcdfd189"},
      {DigestAlgorithm::SHA256, 1, 0, "2f8738164025afdddbc18665c6e8f37de9498db7fd194873c61ee30c22192a9a"},
      {DigestAlgorithm::SHA256, 64, 5, "325d234c8d5908ca58151ed9d1363cf82cd9cbc8baaaa56ea463e35520d4823c"},
      {DigestAlgorithm::SHA256, 65, 200, "4ad6e7a4a65e87880462bcdb5bca8f4d2d26a843360c3d735e2cd7f53a1926f5"},
      {DigestAlgorithm::SHA384, 1, 0, "51a2476efbe9dc18b35a9aa4ec1210c3803aa37d7887c7af203ea21446af7e9bdf00979f605b8b1176350a828c5fe1fc"},
      {DigestAlgorithm::SHA384, 128, 5, "b4bc4ef32d90a9e218a57ed6834d7328f3ee11fd7278ab81453da70e5187a69d95541c128ce27bc2e75027d4d46f7e2e"},
      {DigestAlgorithm::SHA384, 129, 200, "04a9f14f665be374544863284db165a2291d6e49d8cd53215cfdfd6ff0af52410c3d789d231b3e841107ed5049af943f"},
      {DigestAlgorithm::SHA512, 1, 0, "fa6e661928ad972ed5f53dad7f5af1ab3431eea3445349f19685e0c58e87b4c14f67fb34f7c299873919666f60d4bae3"
       "a15d869a8cdb651ba6e88690135f71c2"},
      {DigestAlgorithm::SHA512, 128, 5, "4b89e3d4857a4f7416dff8299271a8b04bb2e2deb0d5f9440eb09e32266013ba1a1d1b9b06aa2b91cfb5372ab1b56fbb"
       "49cf711811893661ac25f5530416d94a"},
      {DigestAlgorithm::SHA512, 129, 200, "885c01d8760a6b35d8103570d9c5f248a0bbb8a3032233d81326824b60db401944a132be726c7c420af7673ffe4b0221"
       "0af4494b05abc6b4d333f02dc18f3cf8"},
      {DigestAlgorithm::SHA512_224, 1, 0, "47826e291d5a115232eef97b99c6c176548c57cc46875e0098c21ae4"},
      {DigestAlgorithm::SHA512_224, 128, 5, "209bfaa45cc2b103a3df273ef6238e857815e09007b257e926d2b017"},
      {DigestAlgorithm::SHA512_224, 129, 200, "3ac78d765f60b43088ce77acc6b74dc849b03770fba92f78392d9133"},
      {DigestAlgorithm::SHA512_256, 1, 0, "cca7e6c7c135ff53661d9e75a9b88ba9dfab3d4c80ea233b8a22cab42094be0e"},
      {DigestAlgorithm::SHA512_256, 128, 5, "804d4943d4094f48e0f100ca8ea43626807be36065025e3a7fbae3d1f2bb08ac"},
      {DigestAlgorithm::SHA512_256, 129, 200, "acbb656c08168cbc2ea5a73d62a5c0e9890a119e95bc7fc876e9ce25793c25dd"},
      {DigestAlgorithm::SHA3_224, 1, 0, "e68450d93b5c33fbbf8d23a8334a327ff950f57e0dc19a1e63643d6c"},
      {DigestAlgorithm::SHA3_224, 144, 5, "6174ae1a27e4a1fddf353f3460a20a26280e0add749180ef3ed53c5a"},
      {DigestAlgorithm::SHA3_224, 145, 200, "543d97419bdf2c0b02e409ad16a4ef7ad9c25f949828aa8e16fa8702"},
      {DigestAlgorithm::SHA3_256, 1, 0, "770b0694ba3f3d565763232c868816bc2f8ec6dc4ad1ea4ee7e87a5bb83a954a"},
      {DigestAlgorithm::SHA3_256, 136, 5, "9165e787277156bca3ac5f4c49e0e1c5c7f1ddde94682805eddfc2cea890132f"},
      {DigestAlgorithm::SHA3_256, 137, 200, "ac440a9aca674a66c629a7199f281a71b20fe9aa5c0631bd76794f9042f9a050"},
      {DigestAlgorithm::SHA3_384, 1, 0, "51c84376cef723a43354a12e158d83279bfff6606fd6e78f99c084d3aba1c66537b3f4fa7c2d2b918dcca163f79434ae"},
      {DigestAlgorithm::SHA3_384, 104, 5, "566d090ecffbc2e40f26cdcbc1113898bfbcbc108fa02ac6d81b6b0c800ca7fb6c637406befe24a111037cd65ac188c0"},
      {DigestAlgorithm::SHA3_384, 105, 200, "7c485acee17dc49635bdc03c0c31cf99a1169d2889058fbb3d2cd0a82eed56b94b1c9c5f2705ba0e9c19b1647c71bd1b"},
      {DigestAlgorithm::SHA3_512, 1, 0, "7d68ef9d7b6a5a4e545a99a0b4c091f84e3f6f444415622c4b24fb541752b51e6ca7aef19d4d4a7473f1ec70c6ee1367"
       "4f2aa109f3a7cd0ce90bcbfef9c55e25"},
      {DigestAlgorithm::SHA3_512, 72, 5, "ca6b5dfacf223ccf9195b622542bf5783ef502eb63796376d5097b12024ce53e88436079976c1b26f6febd8451712cf0"
       "f391f19e56da295308d209d944fd01eb"},
      {DigestAlgorithm::SHA3_512, 73, 200, "84bceb32176a8548e061321acdfc786f0e2a372b702b2ec607e54a5e5a21e3141734484b6c3c8c6871f02cb9705abd26"
       "ccb27ede6f6077aee3234d4cc38e0cd8"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> key(c.keyLength);
    // The cast keeps the low eight bits, so the pattern wraps: index 36 gives 253 and index 37
    // gives 260, stored as 4. The expected values depend on this wrap.
    for (size_t i = 0; i < key.size(); i++) key[i] = static_cast<uint8_t>(i * 7 + 1);
    std::vector<uint8_t> data(c.dataLength);
    // Wraps in the same way: index 19 gives 252 and index 20 gives 265, stored as 9. With length 0
    // the loop does not run and the message is empty.
    for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<uint8_t>(i * 13 + 5);
    auto got = Hmac(static_cast<int>(c.algorithm), key, data);
    ASSERT_TRUE(got.has_value()) << static_cast<int>(c.algorithm);
    // The algorithm alone would not identify the row, since it occurs three times, so both lengths
    // are printed as well.
    EXPECT_EQ(hex(*got), c.want) << static_cast<int>(c.algorithm) << " key " << c.keyLength << " data " << c.dataLength;
  }
}

TEST(Hmac, AlgorithmsWithoutABlock) {
  // The two SHAKE entries have a digest in the first test, so a result from Digest does not imply
  // one from Hmac. MD2 has neither.
  for (auto a : {DigestAlgorithm::MD2, DigestAlgorithm::SHAKE128_256, DigestAlgorithm::SHAKE256_512}) {
    // The braces build vectors holding the single byte 1 and the single byte 2, not vectors of
    // that length.
    EXPECT_FALSE(Hmac(static_cast<int>(a), {1}, {2}).has_value()) << static_cast<int>(a);
  }
  // The same two borders as for Digest, with a non-empty key so that only the algorithm number can
  // be the reason for the refusal.
  EXPECT_FALSE(Hmac(-1, {1}, {}).has_value());
  EXPECT_FALSE(Hmac(15, {1}, {}).has_value());
}

}  // namespace
}  // namespace quillmark::bytesutil
