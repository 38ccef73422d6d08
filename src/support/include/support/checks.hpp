#pragma once
// What the support chat checks before anything is sent, even before the
// device token is read: a message's text and a photo's bytes.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "api/api_error.hpp"

namespace support {

inline constexpr std::size_t kMaxTextScalars = 4000;
inline constexpr std::uint64_t kMaxPhotoBytes = 5'242'880;

// The text trimmed of Unicode white space at both ends; empty, or more than
// 4,000 scalar values, is "bad_request".
std::expected<std::string, api::ApiError> check_text(std::string_view text);

// More than 5 MiB is "too_large" (before the content is looked at); bytes
// `photo_mime` does not know are "bad_file".
std::expected<void, api::ApiError> check_photo(std::span<const std::uint8_t> bytes);

// Whether a picture link may be shown and fetched: https on the maker's web
// site host, default port, no user or password, and the path
// "/api/chat/image/" with one identifier of 1 to 64 ASCII letters, digits
// or "-". The query and the fragment are not looked at.
bool image_link_ok(std::string_view link);

}  // namespace support
