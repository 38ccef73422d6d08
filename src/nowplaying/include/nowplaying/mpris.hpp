#pragma once
// The desktop's media players over MPRIS on the session bus.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nowplaying/session.hpp"

namespace nowplaying::mpris {

// One `sessions` call, all players together, takes at most this long.
inline constexpr std::chrono::milliseconds kCallLimit{2000};

inline constexpr std::string_view kNamePrefix = "org.mpris.MediaPlayer2.";

// A reader over the session bus; it connects at its first call, and each
// `sessions` call takes at most `call_limit`.
std::unique_ptr<Reader> open(std::chrono::milliseconds call_limit = kCallLimit);

// What one player reports over the bus.
struct Player {
  std::string bus_name;  // "org.mpris.MediaPlayer2.spotify"
  std::string status;    // PlaybackStatus
  std::string title;     // xesam:title
  std::vector<std::string> artists;  // xesam:artist
  std::string album;     // xesam:album
  std::string track_id;  // mpris:trackid
  std::string url;       // xesam:url
};

// The application id of a player: "com.spotify.client" for Spotify (with or
// without an instance suffix), otherwise the name after the prefix.
std::string app_id(std::string_view bus_name);

// The player as a session: none for a track without a title. Adverts have
// empty texts; an episode with an album shows the album as the artist.
std::optional<Session> to_session(const Player& player);

}  // namespace nowplaying::mpris
