// The guest's name, id and join link.
#include <sys/random.h>

#include <array>
#include <cerrno>

#include "base/hex.hpp"
#include "base/text.hpp"
#include "podcast_guests/registry.hpp"

namespace podcast_guests {
namespace {

constexpr std::size_t kNameScalars = 40;
constexpr std::size_t kIdBytes = 16;

bool is_control(std::uint32_t code) { return code <= 0x1F || (code >= 0x7F && code <= 0x9F); }

}  // namespace

std::string clean_name(const std::optional<std::string>& name) {
  if (!name) return {};
  const std::string printable = base::without_scalars(*name, is_control);
  // The cut to 40 scalars can end on a space, hence the second trim. Control characters go first,
  // so that spaces behind them are trimmed too.
  return std::string(base::trim_unicode_end(base::scalar_prefix(base::trim_unicode(printable), kNameScalars)));
}

bool system_entropy(std::span<std::uint8_t> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    // A signal may interrupt the call before any byte arrives, so it is tried again; a short read
    // continues from filled.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    filled += static_cast<std::size_t>(got);
  }
  return true;
}

// The 16 random bytes become 32 hex digits. On failure no id is made, so a predictable one of
// zeros cannot slip through.
Expected<std::string> new_id(const Entropy& entropy) {
  std::array<std::uint8_t, kIdBytes> bytes{};
  if (!entropy(bytes)) return std::unexpected(api::ApiError::local("no_random", "No system randomness"));
  return base::hex_text(bytes);
}

std::string guest_url(std::string_view join_url, std::string_view name) {
  // The join URL already carries a fragment such as #t=abc, so the additions join it with an
  // ampersand. The name is percent-encoded to keep it from adding parameters of its own.
  std::string url(join_url);
  url += "&mic=1&guest=1";
  if (name.empty()) return url;
  url += "&n=";
  url += base::percent_encode(name);
  return url;
}

}  // namespace podcast_guests
