#include "player_engine/source_thumbs.hpp"

namespace player::engine {

std::optional<setup::Tiles> SourceThumbs::newer_in(TileKind kind, std::uint64_t after) const {
  return slots_[static_cast<std::size_t>(kind)].with([&](const setup::Tiles& tiles) -> std::optional<setup::Tiles> {
    if (tiles.first <= after) return std::nullopt;
    return tiles;
  });
}

std::optional<setup::Tiles> SourceThumbs::read_wall(std::uint64_t after) {
  wall_reads.fetch_add(1);
  return newer_in(TileKind::Wall, after);
}

void SourceThumbs::publish(TileKind kind, TileList list) {
  slots_[static_cast<std::size_t>(kind)].with([&](setup::Tiles& tiles) {
    tiles.second = std::move(list);
    ++tiles.first;
  });
  published.notify();
}

bool SourceThumbs::holds_tiles(TileKind kind) const {
  return slots_[static_cast<std::size_t>(kind)].with([](const setup::Tiles& tiles) { return !tiles.second.empty(); });
}

}  // namespace player::engine
