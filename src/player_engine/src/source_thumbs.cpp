/*
 * Keeps one numbered tile list per tile kind. Publishing replaces the list, raises its number and
 * then notifies, and a reader gets a copy only when that number is above the one it already has.
 */
#include "player_engine/source_thumbs.hpp"

namespace player_engine {

std::optional<player::setup::Tiles> SourceThumbs::newer_in(TileKind kind, std::uint64_t after) const {
  return slots_[static_cast<std::size_t>(kind)].with(
      [&](const player::setup::Tiles& tiles) -> std::optional<player::setup::Tiles> {
        // With number 5 stored, a reader passing 5 gets nothing and one passing 4 gets the list.
        if (tiles.first <= after) return std::nullopt;
        return tiles;
      });
}

std::optional<player::setup::Tiles> SourceThumbs::read_wall(std::uint64_t after) {
  // Counted even when nothing newer is found, since `TileDemand` takes a changed count as a sign
  // of a present reader.
  wall_reads.fetch_add(1);
  return newer_in(TileKind::Wall, after);
}

void SourceThumbs::publish(TileKind kind, TileList list) {
  slots_[static_cast<std::size_t>(kind)].with([&](player::setup::Tiles& tiles) {
    tiles.second = std::move(list);
    ++tiles.first;
  });
  published.notify();
}

bool SourceThumbs::holds_tiles(TileKind kind) const {
  return slots_[static_cast<std::size_t>(kind)].with(
      [](const player::setup::Tiles& tiles) { return !tiles.second.empty(); });
}

}  // namespace player_engine
