#pragma once
// The overlay's entry points: a whole layout painted into a caller's pixel
// buffer for a battle state and a moment, the question whether another frame
// is needed, and the battle timer's text. They keep no state of their own
// (the drawing caches are per thread) and may be called from any thread.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "stage_overlay/battle.hpp"
#include "stage_overlay/documents.hpp"
#include "stage_overlay/frame.hpp"
#include "stage_overlay/validate.hpp"

namespace stage_overlay {

// Paints the visible elements of `layout` in ascending "z" (equal "z" in
// layout order) into `pixels`: canvas w · h · 4 bytes of premultiplied RGBA,
// cleared first. An invalid layout or a buffer of another length fails and
// leaves the buffer untouched.
//
// `pictures` is asked for every picture link the drawing needs, each at most
// once per call, failures included; see PictureLookup for the paths it must
// refuse.
std::expected<void, validate::Error> render_playing(const model::OverlayLayout& layout,
                                                   const std::optional<model::BattleState>& battle,
                                                   const std::optional<model::NowPlaying>& now_playing,
                                                   std::uint64_t now_ms, const PictureLookup& pictures,
                                                   std::span<std::uint8_t> pixels);
// `render_playing` with no track playing.
std::expected<void, validate::Error> render_with(const model::OverlayLayout& layout,
                                                 const std::optional<model::BattleState>& battle,
                                                 std::uint64_t now_ms, const PictureLookup& pictures,
                                                 std::span<std::uint8_t> pixels);
// `render_with` with no pictures at all.
std::expected<void, validate::Error> render(const model::OverlayLayout& layout,
                                            const std::optional<model::BattleState>& battle, std::uint64_t now_ms,
                                            std::span<std::uint8_t> pixels);

// True while some visible element still moves at `now_ms`, so the caller
// must paint again even though its inputs did not change.
bool is_animating(const model::OverlayLayout& layout, const std::optional<model::BattleState>& battle,
                  std::uint64_t now_ms);

// True when a visible element of the layout shows big gifts.
bool big_gift_shown(const model::OverlayLayout& layout);

// The time left until `ends_at_ms` as "mm:ss" in whole seconds counted down
// (floor), from "00:00" (over, or not a number) to "99:59".
std::string timer_text(std::uint64_t now_ms, double ends_at_ms);
// The timer warns (pulses red) with this much time left or less.
inline constexpr double kTimerWarningMs = 10000;

}  // namespace stage_overlay
