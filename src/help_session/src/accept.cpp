#include "help_session/accept.hpp"

#include <sodium.h>

#include <array>

#include "base/hex.hpp"
#include "help_session/core.hpp"
#include "message.hpp"

namespace help_session {
namespace {

constexpr std::size_t kFingerprintGroups = 32;

bool is_hex(char c) { return base::hex_digit(c).has_value(); }

}  // namespace

bool fp_ok(std::string_view fp) {
  std::size_t groups = 0;
  while (true) {
    const std::size_t colon = fp.find(':');
    const std::string_view group = fp.substr(0, colon);
    if (group.size() != 2 || !is_hex(group[0]) || !is_hex(group[1])) return false;
    ++groups;
    if (colon == std::string_view::npos) break;
    fp.remove_prefix(colon + 1);
  }
  return groups == kFingerprintGroups;
}

std::string dev_of(std::string_view token) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(token.data()), token.size());
  return base::hex_text(digest);
}

Checked Core::check(help_proto::Kind kind, const json::Value& message, std::string_view sid,
                    std::string_view cn) const {
  const json::String* payload_text = text_member(message, "payload");
  const json::String* sig = text_member(message, "sig");
  if (!payload_text || !sig) return Ignored{};
  auto payload = help_proto::verify_in(ctx_.key_lists(), kind, {*payload_text, *sig});
  if (!payload || payload->cn != cn) return Ignored{};
  const json::String* message_sid = text_member(message, "sid");
  if (payload->sid != sid || !message_sid || *message_sid != sid) return Refused{"sid"};
  if (!ctx_.uid || payload->uid != *ctx_.uid) return Refused{"uid"};
  if (!ctx_.dev || payload->dev != *ctx_.dev) return Refused{"dev"};
  const bool fp_fits = kind == help_proto::Kind::Fix ? payload->fp.empty() : fp_ok(payload->fp);
  if (!fp_fits) return Refused{"fp"};
  return std::move(*payload);
}

}  // namespace help_session
