/*
 * Derives X25519 public keys and shared secrets through OpenSSL. Raw key bytes are wrapped in
 * OpenSSL key objects for the length of one call, and the deleters free them on every return path.
 * Refusals come back as an error text, never as a partly filled key.
 */
#include "show_link/crypto/x25519.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

namespace show_link::crypto {
namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

// A refusal leaves OpenSSL's per-thread error queue empty for the next call.
std::unexpected<std::string> refused(const char* text) {
  ERR_clear_error();
  return std::unexpected<std::string>(text);
}

// Null when OpenSSL does not accept the key, so callers test the result before using it.
Pkey private_key(const Key& secret) {
  return Pkey(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, secret.data(), secret.size()));
}

}  // namespace

std::expected<Key, std::string> x25519_public(const Key& secret) {
  const Pkey key = private_key(secret);
  Key out{};
  // Goes in as the room in the buffer and comes back as the bytes written, which must match the
  // full key size.
  std::size_t length = out.size();
  if (!key || EVP_PKEY_get_raw_public_key(key.get(), out.data(), &length) != 1 || length != out.size())
    return refused("X25519 key refused");
  return out;
}

std::expected<Key, std::string> x25519(const Key& secret, const Key& peer_public) {
  const Pkey own = private_key(secret);
  const Pkey peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peer_public.data(), peer_public.size()));
  if (!own || !peer) return refused("X25519 key refused");
  // The context is bound to our own secret; the other side's key is added after initialisation and
  // before the derivation, the order OpenSSL requires.
  const PkeyCtx ctx(EVP_PKEY_CTX_new(own.get(), nullptr));
  Key out{};
  std::size_t length = out.size();
  // OpenSSL refuses the all-zero shared secret of a low-order point here.
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1 ||
      EVP_PKEY_derive(ctx.get(), out.data(), &length) != 1 || length != out.size())
    return refused("X25519 agreement refused");
  return out;
}

}  // namespace show_link::crypto
