/*
 * Computes BLAKE2s-256 digests, HMACs over that hash and the two- and three-output key derivation
 * of Noise, all through OpenSSL. The derivation first condenses its input into a temporary key
 * with one HMAC, then chains further HMACs under that key. Each hash or HMAC call owns its
 * context, while the fetched algorithm objects are shared. An OpenSSL failure panics, so callers
 * have no error to handle.
 */
#include "show_link/crypto/blake2s.hpp"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <algorithm>
#include <memory>

#include "base/panic.hpp"

namespace show_link::crypto {
namespace {

constexpr char kDigestName[] = "BLAKE2S-256";

struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct MacCtxFree {
  void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};

// Fetched once; OpenSSL's fetched algorithms may be shared between threads.
const EVP_MD* digest() {
  static EVP_MD* const md = EVP_MD_fetch(nullptr, kDigestName, nullptr);
  if (!md) base::panic("OpenSSL offers no BLAKE2S-256");
  return md;
}

EVP_MAC* hmac() {
  static EVP_MAC* const mac = EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_HMAC, nullptr);
  if (!mac) base::panic("OpenSSL offers no HMAC");
  return mac;
}

template <std::size_t N>
std::array<Digest, N> hkdf(const Digest& chaining_key, std::span<const std::uint8_t> input) {
  // The temporary key depends on both the chaining key and the input; an empty input is still run
  // through the HMAC.
  const Digest temp = hmac_blake2s(chaining_key, input);
  std::array<Digest, N> out{};
  // Room for one previous output plus the counter byte. With N = 2 the first HMAC reads the single
  // byte 1, and the second reads all 33 bytes: output 1 followed by the byte 2.
  std::array<std::uint8_t, kHashSize + 1> block{};
  for (std::size_t i = 0; i < N; ++i) {
    // Output i + 1 is HMAC(temp, output i || byte i + 1); the first has no output before it.
    std::span<const std::uint8_t> data;
    if (i == 0) {
      block[0] = 1;
      data = std::span(block).first(1);
    } else {
      std::copy(out[i - 1].begin(), out[i - 1].end(), block.begin());
      block[kHashSize] = static_cast<std::uint8_t>(i + 1);
      data = block;
    }
    out[i] = hmac_blake2s(temp, data);
  }
  return out;
}

}  // namespace

Digest blake2s(std::span<const std::uint8_t> data) { return blake2s(data, {}); }

// Hashes a and b as one message without joining them in a buffer. Nothing marks the boundary: "ab"
// with "c" gives the same digest as "a" with "bc".
Digest blake2s(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  const std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  Digest out{};
  unsigned int length = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), digest(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), a.data(), a.size()) != 1 || EVP_DigestUpdate(ctx.get(), b.data(), b.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), out.data(), &length) != 1 || length != out.size())
    base::panic("OpenSSL BLAKE2S-256 failed");
  return out;
}

// HMAC learns its hash by name from the parameter list, which must finish with the end marker. The
// length 0 given with the name lets OpenSSL measure the string itself.
Digest hmac_blake2s(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
  const std::unique_ptr<EVP_MAC_CTX, MacCtxFree> ctx(EVP_MAC_CTX_new(hmac()));
  // OpenSSL only reads the name through its non-const pointer.
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>(kDigestName), 0),
      OSSL_PARAM_construct_end()};
  Digest out{};
  std::size_t length = 0;
  if (!ctx || EVP_MAC_init(ctx.get(), key.data(), key.size(), params) != 1 ||
      EVP_MAC_update(ctx.get(), data.data(), data.size()) != 1 ||
      EVP_MAC_final(ctx.get(), out.data(), &length, out.size()) != 1 || length != out.size())
    base::panic("OpenSSL HMAC-BLAKE2S-256 failed");
  return out;
}

std::array<Digest, 2> hkdf2(const Digest& chaining_key, std::span<const std::uint8_t> input) {
  return hkdf<2>(chaining_key, input);
}

std::array<Digest, 3> hkdf3(const Digest& chaining_key, std::span<const std::uint8_t> input) {
  return hkdf<3>(chaining_key, input);
}

}  // namespace show_link::crypto
