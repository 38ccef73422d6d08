#pragma once
// The maker's web service as the programs know it: fixed addresses, built in.
// No setting or environment variable changes them.
#include <string_view>

namespace addresses {

// The origin of the service's API; every request's URL is this followed by its path.
inline constexpr std::string_view kApiOrigin = "https://api.zarnell.app";
// The service's web site: pages the user or a phone opens, site-relative pictures.
inline constexpr std::string_view kSiteOrigin = "https://zarnell.app";
// The host of the service's public media (sample clips, stage scenes).
inline constexpr std::string_view kMediaHost = "media.zarnell.app";

}  // namespace addresses
