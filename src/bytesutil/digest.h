// Message digests and keyed digests of byte strings, computed by the
// system's crypto library.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quillmark::bytesutil {

// The digest algorithms a Java program can ask its runtime for, in the order
// of the runtime model's table (MessageDigest.kind() answers these numbers).
enum class DigestAlgorithm : int {
  MD2 = 0,
  MD5,
  SHA1,
  SHA224,
  SHA256,
  SHA384,
  SHA512,
  SHA512_224,
  SHA512_256,
  SHA3_224,
  SHA3_256,
  SHA3_384,
  SHA3_512,
  SHAKE128_256,  // SHAKE128 with 32 bytes of output
  SHAKE256_512,  // SHAKE256 with 64 bytes of output
};

// The digest of data, or nothing for a number outside the table and for an
// algorithm the crypto library does not provide here (MD2 needs a legacy
// provider that is not loaded).
[[nodiscard]] std::optional<std::vector<uint8_t>> Digest(int algorithm, const std::vector<uint8_t>& data);

// The keyed digest (HMAC) of data under key with the digest algorithm of the
// table: the key hashed when longer than the algorithm's block, padded with
// zeros to the block, then H((K ^ opad) || H((K ^ ipad) || data)). Nothing
// for an algorithm without a block (MD2, the extendable-output functions)
// or one Digest cannot compute.
[[nodiscard]] std::optional<std::vector<uint8_t>> Hmac(int algorithm, const std::vector<uint8_t>& key,
                                                       const std::vector<uint8_t>& data);

}  // namespace quillmark::bytesutil
