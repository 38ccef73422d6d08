#pragma once
// Which picture links the stage may fetch: local gift pictures the studio has
// already downloaded, and https links on the shared picture-host lists.
#include <string_view>

namespace renderer::battle3d {

// Longest https picture link, in bytes.
inline constexpr std::size_t kLongestPictureLink = 2048;

// An absolute path ".../gifts/<1 to 20 digits>.img".
bool is_local_gift_picture(std::string_view path);

// `host` (lower case) is one of the picture domains or the maker's domain, or
// a subdomain of one.
bool host_allowed(std::string_view host);

// An "https://" link of at most 2048 bytes with no control or white-space
// character after the scheme and a host of ASCII letters, digits, "-" and "."
// that `host_allowed` accepts once lower-cased.
bool https_picture_link(std::string_view link);

}  // namespace renderer::battle3d
