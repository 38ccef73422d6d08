#include "base64url.hpp"

#include <sodium.h>

namespace help_proto {

std::optional<std::string> decode_base64url(std::string_view text, std::size_t max_bytes) {
  std::string out(max_bytes, '\0');
  std::size_t length = 0;
  // No end pointer: libsodium then refuses any character it did not consume,
  // where with one it would stop at the first "=" and report success.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
    return std::nullopt;
  out.resize(length);
  return out;
}

}  // namespace help_proto
