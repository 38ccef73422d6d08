#pragma once
// The picture of a chat message, fetched from the maker's web site through
// the checked fetch: every address, each redirect's included, must pass
// `image_link_ok` before it is requested. No device token goes with it.
#include <chrono>
#include <cstdint>
#include <vector>

#include "api/api.hpp"
#include "support_chat/chat.hpp"

namespace support_chat {

inline constexpr std::chrono::milliseconds kPictureTimeLimit{20'000};

// The picture's bytes (at most 5 MiB, a kind `photo_mime` knows) within
// `limit` for the whole fetch; every failure is "network" / "Could not load
// that photo.".
Outcome<std::vector<std::uint8_t>> support_image(api::Api api, std::string url,
                                                 std::chrono::milliseconds limit = kPictureTimeLimit);

}  // namespace support_chat