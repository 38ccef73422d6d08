#pragma once
// The studio's request for the Stage machine's sound (or, with audio and
// video both false, for it to stop), carried by the "media" message.
#include <cstdint>

#include "json/json.hpp"
#include "show_link/media/key.hpp"

namespace show_link::media {

struct MediaAsk {
  MediaKey key{};            // seals the stream
  std::uint16_t port = 0;    // the inlet's local UDP port; 0 when it cannot be read
  bool audio = false;        // sound wanted
  bool video = false;        // picture wanted
  std::uint32_t rcvbuf = 0;  // the inlet socket's receive buffer in bytes, after widening
  friend bool operator==(const MediaAsk&, const MediaAsk&) = default;
};

}  // namespace show_link::media

template <>
inline constexpr auto json::shape<show_link::media::MediaAsk> = json::record(
    "MediaAsk", json::field("key", &show_link::media::MediaAsk::key, show_link::media::MediaKeyText{}).required(),
    json::field("port", &show_link::media::MediaAsk::port).required(),
    json::field("audio", &show_link::media::MediaAsk::audio),
    json::field("video", &show_link::media::MediaAsk::video),
    json::field("rcvbuf", &show_link::media::MediaAsk::rcvbuf))
    .ignore_unknown();
