/*
 * Keeps pictures coming while the preview or the bar shows them, and hands pictures and thumbnail
 * tiles to callers that wait for something new. The two visibility commands store their flag and
 * then go through `want_frames`, which opens the player or, once both flags are down, empties the
 * picture slot. The waiting readers share one pattern: look, wait for a publication until a
 * deadline, look again.
 */
#include "player_setup_preview/preview_commands.hpp"

#include <functional>

#include "player/setup/matching.hpp"

namespace player_setup_preview {
namespace engine = ::player_engine;
namespace setup = ::player::setup;
// The caller stores its own flag first, because the off branch reads both: hiding the preview
// while the bar still shows must keep the picture.
std::expected<void, api::ApiError> want_frames(engine::Player& player, bool on) {
  const engine::PlayerShared& shared = player.shared();
  if (on) {
    if (!player.open()) return std::unexpected(api::ApiError::local("play_failed", "player stopped"));
    return {};
  }
  if (shared.ctl->preview_shown.load() || shared.ctl->bar_shown.load()) return {};
  // The empty value carries number 0, which `frame_after` takes as no picture, so later readers
  // are not handed the old one.
  shared.preview_frame->set({});
  return {};
}

std::expected<json::Value, api::ApiError> preview_visible(engine::Player& player, bool visible) {
  player.shared().ctl->preview_shown.exchange(visible);
  if (!visible) player.shared().ctl->set_viewing(std::nullopt);
  // When the player cannot be opened the error goes back, but the flag stored above stays raised.
  if (auto wanted = want_frames(player, visible); !wanted) return std::unexpected(wanted.error());
  json::Object info;
  info.set("camera_name", std::string(setup::kOwnCameraName));
  return json::Value(std::move(info));
}

std::expected<void, api::ApiError> bar_frames(engine::Player& player, bool visible) {
  player.shared().ctl->bar_shown.exchange(visible);
  return want_frames(player, visible);
}

std::optional<std::vector<std::uint8_t>> frame_after(const engine::FrameSlot& slot, std::uint64_t after) {
  return slot.with([&](const engine::SeqBytes& picture) -> std::optional<std::vector<std::uint8_t>> {
    // Unequal rather than greater: a caller holding 9 is still given picture 4.
    if (picture.seq == 0 || picture.seq == after) return std::nullopt;
    std::vector<std::uint8_t> body;
    body.reserve(8 + picture.bytes.size());
    // Low byte first, so 0x0203 goes out as 3, 2 and six zeros.
    for (int i = 0; i < 8; ++i) body.push_back(static_cast<std::uint8_t>(picture.seq >> (8 * i)));
    body.insert(body.end(), picture.bytes.begin(), picture.bytes.end());
    return body;
  });
}

namespace {

// Looks until `look` finds something or `wait` has passed, woken by every
// publication of tiles; a publication between a look and the wait leaves the
// signal pending, so the next look finds it.
std::vector<std::uint8_t> tiles_after(const std::function<std::optional<setup::Tiles>()>& look,
                                      base::Notify& published, std::chrono::milliseconds wait) {
  // Fixed once before the loop, so wakeups that bring this caller nothing do not lengthen its
  // wait.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (auto tiles = look()) return setup::thumbs_body(tiles);
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline || !published.wait(deadline - now)) break;
  }
  return setup::thumbs_body(look());
}

}  // namespace

std::vector<std::uint8_t> source_thumbs(engine::SourceThumbs& thumbs, std::uint64_t after, std::chrono::milliseconds wait) {
  return tiles_after(
      [&] {
        // Counts looks, not calls: one call that is woken twice adds more than one.
        thumbs.front_reads.fetch_add(1);
        return thumbs.newer(after);
      },
      thumbs.published, wait);
}

std::vector<std::uint8_t> wall_tiles(engine::SourceThumbs& thumbs, std::uint64_t after, std::chrono::milliseconds wait) {
  return tiles_after([&] { return thumbs.read_wall(after); }, thumbs.published, wait);
}

std::vector<std::uint8_t> preview_frame(const engine::FrameSlot& slot, std::uint64_t after, base::Notify& published,
                                        std::chrono::milliseconds wait) {
  // A picture published between the look and the wait leaves the signal
  // pending, so the wait returns at once and the next look finds it.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (auto body = frame_after(slot, after)) return std::move(*body);
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline || !published.wait(deadline - now)) break;
  }
  // A last look catches a picture that came as the time ran out; an empty body means nothing new.
  return frame_after(slot, after).value_or(std::vector<std::uint8_t>{});
}

}  // namespace player_setup_preview
