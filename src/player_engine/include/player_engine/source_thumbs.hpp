#pragma once
// The live tiles of the camera sources: small thumbnails (90 x 160) for the
// set-up page and the Stream Deck, and larger wall tiles (270 x 480). The
// compose loop publishes them while somebody keeps reading; readers count
// their reads so the loop knows, and ask for anything newer than the
// sequence number they hold.
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/notify.hpp"
#include "player/setup/live_commands.hpp"
#include "player_engine/locked.hpp"

namespace player_engine {

enum class TileKind : std::uint8_t { Thumbnails = 0, Wall = 1 };
using TileList = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

class SourceThumbs {
 public:
  // The thumbnails when their sequence number is above `after`. Counts no
  // read: the caller counts `front_reads` or `deck_reads` before each call.
  std::optional<player::setup::Tiles> newer(std::uint64_t after) const { return newer_in(TileKind::Thumbnails, after); }
  // Counts a wall read, then the same for the wall.
  std::optional<player::setup::Tiles> read_wall(std::uint64_t after);

  // Replaces the kind's list, counts its sequence number and wakes the
  // readers waiting on `published`. Compose thread only.
  void publish(TileKind kind, TileList list);
  // Whether the kind's list holds tiles.
  bool holds_tiles(TileKind kind) const;

  std::atomic<std::uint64_t> front_reads{0};
  std::atomic<std::uint64_t> deck_reads{0};
  std::atomic<std::uint64_t> wall_reads{0};
  // Woken after every publication of tiles, of either kind.
  base::Notify published;

 private:
  std::optional<player::setup::Tiles> newer_in(TileKind kind, std::uint64_t after) const;

  std::array<Locked<player::setup::Tiles>, 2> slots_;
};

}  // namespace player_engine
