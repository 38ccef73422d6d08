#pragma once
// What a platform reader reports: the media players of the desktop and what
// each plays.
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "stage_overlay/battle.hpp"

namespace nowplaying {

// The track the stage shows: title and artist, both normalised and non-empty.
using Track = stage_overlay::model::NowPlaying;

enum class PlayState { Playing, Paused, Stopped, Other };

// Texts as the player gave them.
struct Snapshot {
  std::string title;
  std::string artist;
  std::string album;
  PlayState state = PlayState::Other;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// One media player; `app` is its application id ("com.spotify.client").
struct Session {
  std::string app;
  Snapshot snapshot;
};

class Reader {
 public:
  virtual ~Reader() = default;
  // The players present now, or why they could not be read.
  virtual std::expected<std::vector<Session>, std::string> sessions() = 0;
};

// Makes a reader; opening cannot fail (a reader's calls can).
using Opener = std::function<std::unique_ptr<Reader>()>;

}  // namespace nowplaying
