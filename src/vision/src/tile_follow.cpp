/*
 * Keeps one follower per key and asks it for the window to show of a frame. Tiles are made on
 * first use and last until their follower is taken or their key is missing from the list of those
 * to keep. A frame without pixel data is replaced by a picture probed through the compositor, if
 * there is one.
 */
#include "vision/follow/tile_follow.hpp"

#include <algorithm>
#include <utility>

namespace vision::follow {
namespace {

constexpr std::uint32_t kProbeSize = 480;

}  // namespace

TileFollow::TileFollow(FaceWorker::SetUp detection, std::shared_ptr<base::ThreadKeeper> threads)
    : detection_(std::move(detection)), threads_(std::move(threads)) {}

player::look::Window TileFollow::view(std::string_view key, const Follow& follow, const vcam_core::DecodedFrame& frame,
                              const player::look::Look& look, Instant now, GpuProbe* compositor) {
  auto tile = std::ranges::find(tiles_, key, &Tile::key);
  if (tile == tiles_.end()) {
    tiles_.push_back(Tile{Follower(kTileInterval, detection_, threads_), std::string(key), {}, std::nullopt});
    tile = std::prev(tiles_.end());
  }
  tile->follower.set_follow(follow);
  // Repeated on each call while following is off; the step below still runs to give a window.
  if (!tile->follower.follow().on) tile->follower.reset();

  const vcam_core::DecodedFrame* picture = &frame;
  if (frame.data.empty()) {
    const bool due = !tile->probed || now >= *tile->probed + tile->follower.interval();
    if (due) tile->probed = now;
    // Called whether or not a probe is due; if it returns false, the follower gets the frame
    // without data.
    if (compositor && compositor->probe_with(frame.lane, due, kProbeSize, tile->probe)) picture = &tile->probe;
  }
  return tile->follower.step(*picture, look, now);
}

std::optional<Follower> TileFollow::take(std::string_view key) {
  const auto tile = std::ranges::find(tiles_, key, &Tile::key);
  if (tile == tiles_.end()) return std::nullopt;
  Follower follower = std::move(tile->follower);
  // The follower leaves with its state, but at the live interval instead of the tile one.
  follower.set_interval(kLiveInterval);
  // The last tile takes the place of the one taken.
  if (tile != std::prev(tiles_.end())) *tile = std::move(tiles_.back());
  tiles_.pop_back();
  return follower;
}

void TileFollow::keep(std::span<const std::string> keys) {
  std::erase_if(tiles_, [&](const Tile& tile) { return std::ranges::find(keys, tile.key) == keys.end(); });
}

std::vector<std::string> TileFollow::keys() const {
  std::vector<std::string> keys;
  for (const Tile& tile : tiles_) keys.push_back(tile.key);
  return keys;
}

}  // namespace vision::follow
