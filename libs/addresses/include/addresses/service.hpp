#pragma once
// The maker's web service as the programs know it: fixed addresses, built in.
// No setting or environment variable changes them.
#include <array>
#include <string_view>

namespace addresses {

// The origin of the service's API; every request's URL is this followed by its path.
inline constexpr std::string_view kApiOrigin = "https://api.zarnell.app";
// The service's web site: pages the user or a phone opens, site-relative pictures.
inline constexpr std::string_view kSiteOrigin = "https://zarnell.app";
// The prefixes with which the service issues its tokens (a two-letter and a
// three-letter word, each with "_"): words that begin with one are secrets.
inline constexpr std::array<std::string_view, 2> kTokenPrefixes = {"zs_", "zdt_"};

// The host of the service's public media (sample clips, stage scenes).
inline constexpr std::string_view kMediaHost = "media.zarnell.app";

// The streaming speech-to-text service's real-time WebSocket address, which
// live captions connect to with a short-lived key from the web service.
inline constexpr std::string_view kSpeechStreamEndpoint = "wss://stt-rt.soniox.com/transcribe-websocket";

// The service's main domain; its subdomains count with it wherever a list of
// domains is checked.
inline constexpr std::string_view kMakerDomain = "zarnell.app";

// LIVE Zovuzo's download page, on its maker's web site.
inline constexpr std::string_view kLiveZovuzoDownload = "https://www.tiktok.com/studio/download";

// The domains of TikTok's picture delivery network (profile pictures, gift
// icons), lower case.
inline constexpr std::array<std::string_view, 6> kPictureDomains = {
    "tiktokcdn.com", "tiktokcdn-us.com", "tiktokcdn-eu.com", "ibytedtos.com", "byteimg.com", "muscdn.com"};

}  // namespace addresses
