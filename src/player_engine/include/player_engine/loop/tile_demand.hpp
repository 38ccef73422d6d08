#pragma once
// When the compose loop makes source tiles: each kind only while somebody
// keeps reading it. Thumbnails are read by the front end (made at most every
// 12 ms) and the Stream Deck (alone: at most once a second); the wall by the
// front end (at most every 12 ms). Three seconds without a read stop a kind.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "base/clock.hpp"
#include "player_engine/source_thumbs.hpp"

namespace player_engine {

inline constexpr std::chrono::seconds kTileDemandWindow{3};
inline constexpr std::chrono::milliseconds kFrontEndTileGap{12};
inline constexpr std::chrono::seconds kDeckTileGap{1};

// What one tick asks of the loop, per kind (index: `TileKind`).
struct TileDemandStep {
  std::array<bool, 2> make{};
  // Demand stopped: drop the strip, forget the signature, publish one empty list.
  std::array<bool, 2> stop{};
  // Neither kind is made any more: the frame snapshots go too.
  bool drop_snapshots = false;
  bool operator==(const TileDemandStep&) const = default;
};

class TileDemand {
 public:
  // Reads the three counters of `thumbs` (front end, Stream Deck, wall) at `now`.
  TileDemandStep tick(base::Clock::Instant now, const SourceThumbs& thumbs);
  // Whether either kind is being made.
  bool active() const { return made_[0] || made_[1]; }

 private:
  struct Reads {
    std::uint64_t seen = 0;
    std::optional<base::Clock::Instant> changed;
  };
  std::array<Reads, 3> reads_;  // front end, Stream Deck, wall
  std::array<std::optional<base::Clock::Instant>, 2> made_;
};

}  // namespace player_engine
