#include "phonecam_rtc/on_lan.hpp"

#include <arpa/inet.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace phonecam_rtc {
namespace {

template <int Family, std::size_t Size>
std::optional<std::array<std::uint8_t, Size>> literal(std::string_view text) {
  std::array<std::uint8_t, Size> bytes{};
  if (::inet_pton(Family, std::string(text).c_str(), bytes.data()) != 1) return std::nullopt;
  return bytes;
}

bool private_v4(const std::array<std::uint8_t, 4>& a) {
  return a[0] == 10 || (a[0] == 172 && (a[1] & 0xF0) == 16) || (a[0] == 192 && a[1] == 168) ||
         (a[0] == 169 && a[1] == 254);
}

}  // namespace

bool on_lan(std::string_view local_type, std::string_view local_address, std::string_view remote_type,
            std::string_view remote_address) {
  if (local_type != "host" || (remote_type != "host" && remote_type != "prflx")) return false;
  if (remote_address.ends_with(".local")) return true;
  if (const auto v4 = literal<AF_INET, 4>(remote_address)) return private_v4(*v4);
  const auto remote = literal<AF_INET6, 16>(remote_address);
  if (!remote) return false;
  if ((*remote)[0] == 0xFE && ((*remote)[1] & 0xC0) == 0x80) return true;
  const auto local = literal<AF_INET6, 16>(local_address);
  return local && std::memcmp(local->data(), remote->data(), 8) == 0;
}

}  // namespace phonecam_rtc
