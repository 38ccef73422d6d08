#pragma once
// When the overlay painter paints a request again without being asked: the
// classic screen's scheduled changes, animation, the battle countdown's second
// ticks, and pictures still loading.
#include <chrono>
#include <cstdint>
#include <optional>

#include "renderer/overlay/overlay_request.hpp"
#include "stage_overlay/classic/timing.hpp"

namespace renderer::overlay {

// Paintings start at least this far apart.
inline constexpr std::chrono::milliseconds kPaintPacing{33};
// The longest wait while pictures are still being fetched.
inline constexpr std::chrono::milliseconds kLoadingRepaint{100};

// Unix time in milliseconds; 0 before 1970.
std::uint64_t unix_now_ms();

// The classic screen's clock for `request` at `now_ms`; differences that would
// go below 0 (a clock gone backwards) are 0.
stage_overlay::classic::ClassicClock classic_clock(const OverlayRequest& request, std::uint64_t now_ms);

// After `request` painted well at `now_ms`: the wait before painting it again,
// or nothing to wait only for the next job.
std::optional<std::chrono::milliseconds> repaint_wait(const OverlayRequest& request, std::uint64_t now_ms);
// `wait` (nothing: none), at most `kLoadingRepaint` while pictures are `fetching`.
std::optional<std::chrono::milliseconds> capped_while_fetching(std::optional<std::chrono::milliseconds> wait,
                                                               bool fetching);

}  // namespace renderer::overlay
