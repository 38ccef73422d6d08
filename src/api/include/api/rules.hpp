#pragma once
// The rules for addresses, ids, handles and times that reach the studio from
// outside. They never fail, except `live_handle`.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "api/api_error.hpp"

namespace api {

// "https://" + the media host + "/battles-media/ai-studio/sample/".
std::string sample_prefix();

// `url` is `prefix` followed by a plain relative path: no leading "/", no
// "..", no "//", none of "#", "%", "?", "@" or "\".
bool under(std::string_view prefix, std::string_view url);

// False only when `requested` is under the sample prefix and `final_url` is not.
bool redirect_kept(std::string_view requested, std::string_view final_url);

// An absolute https URL without its own port or a user name, whose host is
// one of `domains` or below one of them.
bool https_host_in(std::string_view url, std::span<const std::string_view> domains);

// A picture address: on the picture domains, or else on the maker domain.
bool stage_image_url_ok(std::string_view url);

// An avatar of the administration lists: a site path ("/a.png") is put
// below the site origin; the result is kept only when it is a picture address.
std::optional<std::string> admin_avatar_url(const std::optional<std::string>& url);

// 1 to 64 bytes of ASCII letters, digits, "-" and "_".
bool valid_id(std::string_view id);

// A TikTok handle without white space around it and without leading "@":
// 2 to 50 ASCII letters, digits, "." or "_"; else "invalid_handle".
std::expected<std::string, ApiError> live_handle(std::string_view text);

// A TikTok user id: 1 to 25 ASCII digits, nothing else (not trimmed).
bool tiktok_user_id_ok(std::string_view text);

// "wss://" + the host of the built-in API origin + "/": every live socket
// address handed to the front end begins with it.
std::string live_socket_prefix();

// Milliseconds since 1970 of "YYYY-MM-DDThh:mm:ss…" read as UTC (what follows
// the seconds is ignored); none before 1970 or when it does not read.
std::optional<std::uint64_t> iso_ms(std::string_view text);

}  // namespace api
