#include "support/checks.hpp"

#include <algorithm>

#include "addresses/service.hpp"
#include "api/url.hpp"
#include "base/text.hpp"
#include "support/errors.hpp"
#include "support/photo_mime.hpp"

namespace support {
namespace {

bool is_id_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

const std::string& site_host() {
  static const std::string host = *api::url::parse(addresses::kSiteOrigin)->host;
  return host;
}

}  // namespace

std::expected<std::string, api::ApiError> check_text(std::string_view text) {
  const std::string_view trimmed = base::trim_unicode(text);
  if (trimmed.empty()) return std::unexpected(empty_text());
  if (base::scalar_count(trimmed) > kMaxTextScalars) return std::unexpected(too_long());
  return std::string(trimmed);
}

std::expected<void, api::ApiError> check_photo(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxPhotoBytes) return std::unexpected(too_large());
  if (!photo_mime(bytes)) return std::unexpected(bad_file());
  return {};
}

bool image_link_ok(std::string_view link) {
  constexpr std::string_view kImagePath = "/api/chat/image/";
  const auto url = api::url::parse(link);
  if (!url || url->scheme != "https" || url->host != site_host() || url->port) return false;
  if (!url->username.empty() || !url->password.empty() || !url->path.starts_with(kImagePath)) return false;
  const std::string_view id = std::string_view(url->path).substr(kImagePath.size());
  return !id.empty() && id.size() <= 64 && std::ranges::all_of(id, is_id_char);
}

}  // namespace support
