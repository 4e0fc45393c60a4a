/*
 * Computes plain and keyed digests with OpenSSL's EVP interface. An algorithm number selects a row
 * of a table, and Digest fetches the method named there. Hmac takes its block size from a second
 * table in the same order and calls Digest for each hash it needs. Unknown numbers and library
 * failures give an empty optional.
 */
#include "bytesutil/digest.h"

#include <openssl/evp.h>

#include <memory>

namespace quillmark::bytesutil {

namespace {

struct Method {
  const char* name;
  // The output length of an extendable-output function; 0 for a fixed one.
  size_t extended;
};

// Indexed by DigestAlgorithm. MD2 is left out: OpenSSL 3 keeps it in the
// legacy provider, whose algorithms are deprecated.
constexpr Method methods[] = {
    {nullptr, 0},    {"MD5", 0},      {"SHA1", 0},       {"SHA224", 0},     {"SHA256", 0},
    {"SHA384", 0},   {"SHA512", 0},   {"SHA512-224", 0}, {"SHA512-256", 0}, {"SHA3-224", 0},
    {"SHA3-256", 0}, {"SHA3-384", 0}, {"SHA3-512", 0},   {"SHAKE128", 32},  {"SHAKE256", 64},
};

// These deleters release the OpenSSL objects on every early return of Digest.
struct ContextFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct MethodFree {
  void operator()(EVP_MD* m) const { EVP_MD_free(m); }
};

}  // namespace

std::optional<std::vector<uint8_t>> Digest(int algorithm, const std::vector<uint8_t>& data) {
  if (algorithm < 0 || static_cast<size_t>(algorithm) >= std::size(methods)) return std::nullopt;
  const Method& method = methods[algorithm];
  if (method.name == nullptr) return std::nullopt;
  std::unique_ptr<EVP_MD, MethodFree> md(EVP_MD_fetch(nullptr, method.name, nullptr));
  std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
  if (md == nullptr || context == nullptr) return std::nullopt;
  if (EVP_DigestInit_ex(context.get(), md.get(), nullptr) != 1) return std::nullopt;
  // An empty vector may have a null data pointer, so the update is skipped. Finishing still gives
  // the digest of the empty input.
  if (!data.empty() && EVP_DigestUpdate(context.get(), data.data(), data.size()) != 1) return std::nullopt;
  std::vector<uint8_t> out;
  if (method.extended != 0) {
    out.resize(method.extended);
    // An extendable-output function has no fixed length, so the size from the table is passed in.
    if (EVP_DigestFinalXOF(context.get(), out.data(), out.size()) != 1) return std::nullopt;
    return out;
  }
  out.resize(static_cast<size_t>(EVP_MD_get_size(md.get())));
  unsigned int written = 0;
  if (EVP_DigestFinal_ex(context.get(), out.data(), &written) != 1) return std::nullopt;
  out.resize(written);
  return out;
}

std::optional<std::vector<uint8_t>> Hmac(int algorithm, const std::vector<uint8_t>& key,
                                         const std::vector<uint8_t>& data) {
  // The block (input) size of each algorithm, indexed as methods; 0 where
  // no keyed digest is defined. SHA-3's block is its rate.
  constexpr size_t blocks[] = {0, 64, 64, 64, 64, 128, 128, 128, 128, 144, 136, 104, 72, 0, 0};
  // Stops the build when an algorithm is added to only one of the tables.
  static_assert(std::size(blocks) == std::size(methods));
  if (algorithm < 0 || static_cast<size_t>(algorithm) >= std::size(blocks)) return std::nullopt;
  const size_t block = blocks[algorithm];
  if (block == 0) return std::nullopt;
  std::vector<uint8_t> padded = key;
  // Only a key longer than the block is hashed; one of exactly the block size is used as it is.
  if (padded.size() > block) {
    auto hashed = Digest(algorithm, key);
    if (!hashed) return std::nullopt;
    padded = std::move(*hashed);
  }
  // Fills up with zeros and never cuts: for SHA256 a hashed key grows from 32 to 64 bytes.
  padded.resize(block, 0);
  std::vector<uint8_t> inner;
  inner.reserve(block + data.size());
  // The inner hash covers the key block XORed with 0x36, then the data. The outer one covers the
  // same key block XORed with 0x5c, then the inner digest.
  for (auto b : padded) inner.push_back(static_cast<uint8_t>(b ^ 0x36));
  inner.insert(inner.end(), data.begin(), data.end());
  auto innerDigest = Digest(algorithm, inner);
  if (!innerDigest) return std::nullopt;
  std::vector<uint8_t> outer;
  outer.reserve(block + innerDigest->size());
  for (auto b : padded) outer.push_back(static_cast<uint8_t>(b ^ 0x5c));
  outer.insert(outer.end(), innerDigest->begin(), innerDigest->end());
  return Digest(algorithm, outer);
}

}  // namespace quillmark::bytesutil
