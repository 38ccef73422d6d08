#pragma once
// Preview pictures for the set-up page: showing and hiding the preview panel
// and the source bar, and handing out the newest preview picture.
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "api/api_error.hpp"
#include "base/notify.hpp"
#include "json/value.hpp"
#include "player_engine/player.hpp"
#include "player_engine/previews.hpp"
#include "player_engine/source_thumbs.hpp"

namespace player_setup_preview {

inline constexpr std::chrono::milliseconds kPreviewWait{200};

// On: makes sure the compose worker runs. Off: when neither the preview nor
// the bar is shown any more, empties the camera preview slot.
std::expected<void, api::ApiError> want_frames(player_engine::Player& player, bool on);

// {"camera_name": "Zarnell Zovuzo"}. Hiding also forgets the viewed source.
std::expected<json::Value, api::ApiError> preview_visible(player_engine::Player& player, bool visible);
std::expected<void, api::ApiError> bar_frames(player_engine::Player& player, bool visible);

// The slot's sequence number (8 bytes, little-endian) and bytes, when the
// slot holds a picture whose number differs from `after`.
std::optional<std::vector<std::uint8_t>> frame_after(const player_engine::FrameSlot& slot, std::uint64_t after);

// The newest picture that differs from `after`, waiting up to `wait` for one
// to be published (woken by `published`); the empty body when none came.
std::vector<std::uint8_t> preview_frame(const player_engine::FrameSlot& slot, std::uint64_t after,
                                        base::Notify& published, std::chrono::milliseconds wait = kPreviewWait);

// The source thumbnails newer than `after` (each look counted as a front-end
// read), waiting up to `wait` for a publication; the empty body when none came.
std::vector<std::uint8_t> source_thumbs(player_engine::SourceThumbs& thumbs, std::uint64_t after,
                                        std::chrono::milliseconds wait = kPreviewWait);
// The same for the wall tiles (each look counted as a wall read).
std::vector<std::uint8_t> wall_tiles(player_engine::SourceThumbs& thumbs, std::uint64_t after,
                                     std::chrono::milliseconds wait = kPreviewWait);

}  // namespace player_setup_preview
