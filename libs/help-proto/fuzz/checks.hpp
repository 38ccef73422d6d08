#pragma once
// What envelope verification promises for any bytes, checked by the
// libFuzzer target and by the test that replays its corpus.
//
// An input's first byte picks the kind expected (its value modulo 3) and
// whether the rest is signed here (odd) or taken as it is (even):
// - as it is: the rest is the payload text, a line feed, the signature text.
//   Nothing may be accepted but one spelling: the texts of an accepted
//   envelope are exactly the encodings of the bytes they decode to.
// - signed here: the rest is payload bytes, encoded and signed with the
//   fuzzer's own key under the kind's label. Such an envelope is never
//   refused for its encoding or its signature.
#include <sodium.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/base64.hpp"
#include "help_proto/verify.hpp"

namespace help_proto_fuzz {

struct Signer {
  help_proto::PublicKey pub{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret{};

  Signer() {
    if (sodium_init() < 0) return;
    std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};  // a fixed key: runs repeat
    crypto_sign_seed_keypair(pub.data(), secret.data(), seed.data());
  }
  std::string sign(std::string_view message) const {
    std::string sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(), secret.data());
    return sig;
  }
};

inline const Signer& signer() {
  static const Signer one;
  return one;
}

inline std::string encode(std::string_view bytes) {
  return base::base64url_encode_unpadded({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// Empty when verification kept its promises for `input`, else what broke.
inline std::string check_envelope(std::string_view input) {
  using namespace help_proto;
  if (input.empty()) return {};
  const auto kind = static_cast<Kind>(static_cast<unsigned char>(input[0]) % 3);
  const bool sign_here = (static_cast<unsigned char>(input[0]) & 0x80) != 0;
  const std::string_view rest = input.substr(1);
  const std::vector<PublicKey> keys{signer().pub};

  if (sign_here) {
    const Signed envelope{encode(rest), encode(signer().sign(signed_bytes(label_of(kind), rest)))};
    const auto payload = verify_with(keys, kind, envelope);
    if (!payload && envelope.payload.size() <= kMaxPayloadText &&
        (payload.error() == Error::BadEncoding || payload.error() == Error::BadSignature))
      return "a rightly signed envelope refused as " + std::string(text_of(payload.error()));
    return {};
  }

  const auto line_feed = rest.find('\n');
  if (line_feed == std::string_view::npos) return {};
  const Signed envelope{std::string(rest.substr(0, line_feed)), std::string(rest.substr(line_feed + 1))};
  const auto bytes = verified_bytes(keys, label_of(kind), envelope);
  (void)verify_with(keys, kind, envelope);
  (void)verify_op_in({keys, keys}, envelope);
  if (!bytes) return {};
  const auto sig = base::base64url_decode_unpadded(envelope.sig);
  if (encode(*bytes) != envelope.payload || !sig ||
      base::base64url_encode_unpadded(*sig) != envelope.sig)
    return "an accepted envelope has another spelling";
  return {};
}

}  // namespace help_proto_fuzz
