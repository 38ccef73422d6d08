/*
 * Decides at each tick which tiles to make or stop, judging by how the read counters move. A
 * changed counter marks its readers as present for `kTileDemandWindow`. The first wanted tick
 * makes tiles at once, later ones wait for the gap, and when the readers are gone a single stop is
 * given.
 */
#include "player_engine/loop/tile_demand.hpp"

namespace player_engine {

TileDemandStep TileDemand::tick(base::Clock::Instant now, const SourceThumbs& thumbs) {
  const std::array<std::uint64_t, 3> counts{thumbs.front_reads.load(), thumbs.deck_reads.load(),
                                            thumbs.wall_reads.load()};
  for (std::size_t i = 0; i < reads_.size(); ++i)
    if (counts[i] != reads_[i].seen) reads_[i] = {counts[i], now};
  const auto recent = [&](const Reads& r) { return r.changed && now - *r.changed < kTileDemandWindow; };

  TileDemandStep step;
  const auto follow = [&](std::size_t kind, bool wanted, base::Clock::Duration gap) {
    auto& made = made_[kind];
    if (wanted) {
      if (!made || now - *made >= gap) {
        step.make[kind] = true;
        made = now;
      }
    } else if (made) {
      step.stop[kind] = true;
      made.reset();
    }
  };
  const bool front = recent(reads_[0]);
  // The front end and the deck share slot 0; while the front end reads, its gap sets the pace for
  // both.
  follow(0, front || recent(reads_[1]), front ? base::Clock::Duration(kFrontEndTileGap) : base::Clock::Duration(kDeckTileGap));
  follow(1, recent(reads_[2]), kFrontEndTileGap);
  step.drop_snapshots = (step.stop[0] || step.stop[1]) && !active();
  return step;
}

}  // namespace player_engine
