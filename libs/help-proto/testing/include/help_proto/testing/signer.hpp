#pragma once
// Test signing: key pairs made at test time and envelopes signed with them,
// so that no private key is ever committed.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <sodium.h>

#include "help_proto/verify.hpp"

namespace help_proto::testing {

inline std::string base64url(std::string_view bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

struct KeyPair {
  PublicKey pub{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret{};

  static KeyPair make() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium did not start");
    KeyPair pair;
    crypto_sign_keypair(pair.pub.data(), pair.secret.data());
    return pair;
  }

  // The raw 64-byte signature of `message`.
  std::string sign(std::string_view message) const {
    std::string sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(), secret.data());
    return sig;
  }

  // `payload` (JSON bytes) signed under `label`, as the envelope carries it.
  Signed envelope(std::string_view label, std::string_view payload) const {
    return {base64url(payload), base64url(sign(signed_bytes(label, payload)))};
  }
};

}  // namespace help_proto::testing
