#include <sys/random.h>
#include <sodium.h>

#include "help_session/core.hpp"

namespace help_session {

bool os_random(std::span<std::uint8_t, 32> bytes) {
  // A request this small is answered whole or not at all.
  return getrandom(bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
}

std::optional<Challenge> Core::challenge(std::string_view sid) const {
  std::array<std::uint8_t, 32> bytes{};
  if (!random_(bytes)) return std::nullopt;
  std::string cn(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(cn.data(), cn.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  cn.resize(cn.size() - 1);  // the terminating zero
  json::Object message;
  message.set("t", "challenge");
  message.set("sid", sid);
  message.set("cn", cn);
  return Challenge{std::move(cn), std::move(message)};
}

}  // namespace help_session
