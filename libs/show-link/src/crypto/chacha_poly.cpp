/*
 * Encrypts and decrypts single messages with ChaCha20-Poly1305 through OpenSSL. seal_into and
 * open_into work on a caller's buffer, while seal and open allocate a vector of the right size and
 * delegate to them. Both directions share begin, which sets up a new context with key, nonce and
 * associated data. The sealed form is the ciphertext followed by its tag. No state is kept between
 * calls, so the caller must never use a nonce twice with the same key.
 */
#include "show_link/crypto/chacha_poly.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace show_link::crypto {
namespace {

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// Clears OpenSSL's per-thread error queue, so that a failure here is not mistaken for one of a
// later call.
std::unexpected<std::string> failed(const char* text) {
  ERR_clear_error();
  return std::unexpected<std::string>(text);
}

// OpenSSL counts lengths in int: larger inputs never reach it.
bool fits_int(std::size_t n) { return n <= static_cast<std::size_t>(INT_MAX); }

// Starts a context for one message and feeds it the associated data.
CipherCtx begin(const Key& key, const Nonce& nonce, std::span<const std::uint8_t> ad, bool encrypt) {
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int unused = 0;
  // A null output pointer tells EVP_CipherUpdate that the bytes are associated data:
  // authenticated, but not encrypted. An empty span skips that call. The null result covers every
  // cause, so callers add their own error text.
  if (!ctx || !fits_int(ad.size()) ||
      EVP_CipherInit_ex(ctx.get(), EVP_chacha20_poly1305(), nullptr, key.data(), nonce.data(), encrypt ? 1 : 0) != 1 ||
      (!ad.empty() && EVP_CipherUpdate(ctx.get(), nullptr, &unused, ad.data(), static_cast<int>(ad.size())) != 1))
    return nullptr;
  return ctx;
}

}  // namespace

Nonce noise_nonce(std::uint64_t n) {
  Nonce nonce{};
  // Noise's layout is four zero bytes, then the counter in little-endian order. For n = 0x0102,
  // nonce[4] is 2, nonce[5] is 1 and the rest stay zero.
  for (std::size_t i = 0; i < 8; ++i) nonce[4 + i] = static_cast<std::uint8_t>(n >> (8 * i));
  return nonce;
}

std::expected<std::size_t, std::string> seal_into(const Key& key, const Nonce& nonce, std::span<const std::uint8_t> ad,
                                                  std::span<const std::uint8_t> plaintext, std::span<std::uint8_t> out) {
  if (!fits_int(plaintext.size() + kTagSize)) return failed("ChaChaPoly input too large");
  // The tag needs room behind the text, so out must be larger than the plaintext even when that is
  // empty.
  if (out.size() < plaintext.size() + kTagSize) return failed("ChaChaPoly output buffer too small");
  const CipherCtx ctx = begin(key, nonce, ad, true);
  if (!ctx) return failed("ChaChaPoly encryption failed");
  int written = 0;
  int final_bytes = 0;
  // An empty plaintext skips the update but still gets a tag over the associated data. The tag can
  // be read only after the final call, and it lands directly behind the ciphertext.
  if ((!plaintext.empty() &&
       EVP_CipherUpdate(ctx.get(), out.data(), &written, plaintext.data(), static_cast<int>(plaintext.size())) != 1) ||
      EVP_CipherFinal_ex(ctx.get(), out.data() + written, &final_bytes) != 1 ||
      static_cast<std::size_t>(written + final_bytes) != plaintext.size() ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, kTagSize, out.data() + plaintext.size()) != 1)
    return failed("ChaChaPoly encryption failed");
  return plaintext.size() + kTagSize;
}

std::expected<std::size_t, std::string> open_into(const Key& key, const Nonce& nonce, std::span<const std::uint8_t> ad,
                                                  std::span<const std::uint8_t> ciphertext, std::span<std::uint8_t> out) {
  if (ciphertext.size() < kTagSize) return failed("ChaChaPoly message shorter than its tag");
  if (!fits_int(ciphertext.size())) return failed("ChaChaPoly input too large");
  // Cannot wrap below zero, because anything shorter than a tag has already been refused.
  const std::size_t body = ciphertext.size() - kTagSize;
  if (out.size() < body) return failed("ChaChaPoly output buffer too small");
  const CipherCtx ctx = begin(key, nonce, ad, false);
  if (!ctx) return failed("ChaChaPoly decryption failed");
  // OpenSSL takes the expected tag through a non-const pointer.
  std::array<std::uint8_t, kTagSize> tag{};
  std::copy(ciphertext.begin() + static_cast<std::ptrdiff_t>(body), ciphertext.end(), tag.begin());
  int written = 0;
  int final_bytes = 0;
  // The expected tag must be set before the final call, since that call does the comparison.
  if ((body != 0 &&
       EVP_CipherUpdate(ctx.get(), out.data(), &written, ciphertext.data(), static_cast<int>(body)) != 1) ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, kTagSize, tag.data()) != 1)
    return failed("ChaChaPoly decryption failed");
  // The decrypted bytes are already in out when the tag is checked. After an error the caller must
  // not use them; only a returned length makes them valid.
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &final_bytes) != 1)
    return failed("ChaChaPoly authentication failed");
  return body;
}

std::expected<std::vector<std::uint8_t>, std::string> seal(const Key& key, const Nonce& nonce,
                                                           std::span<const std::uint8_t> ad,
                                                           std::span<const std::uint8_t> plaintext) {
  if (!fits_int(plaintext.size() + kTagSize)) return failed("ChaChaPoly input too large");
  std::vector<std::uint8_t> out(plaintext.size() + kTagSize);
  if (auto sealed = seal_into(key, nonce, ad, plaintext, out); !sealed) return std::unexpected(sealed.error());
  return out;
}

std::expected<std::vector<std::uint8_t>, std::string> open(const Key& key, const Nonce& nonce,
                                                           std::span<const std::uint8_t> ad,
                                                           std::span<const std::uint8_t> ciphertext) {
  // An input shorter than the tag gets an empty buffer here, and open_into then reports the error.
  std::vector<std::uint8_t> out(ciphertext.size() >= kTagSize ? ciphertext.size() - kTagSize : 0);
  if (auto opened = open_into(key, nonce, ad, ciphertext, out); !opened) return std::unexpected(opened.error());
  return out;
}

}  // namespace show_link::crypto
