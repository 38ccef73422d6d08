#pragma once
// Painting the captions into the RGBA output frame (1080 x 1920, 4 bytes per
// pixel): a soft shadow and a background box per block, then every word as the
// overlay's glitch text. Five seconds after the last new word the captions
// fade out over 0.6 s; during the fade only the rows drawing can touch are
// blended. A frame of any other size is left untouched.
#include <cstdint>
#include <span>

#include "caption_render/layout.hpp"
#include "caption_render/style.hpp"
#include "caption_render/view.hpp"
#include "vcam_core/frame.hpp"

namespace caption_render {

inline constexpr std::uint32_t kFrameWidth = vcam_core::kOutputSize.width;
inline constexpr std::uint32_t kFrameHeight = vcam_core::kOutputSize.height;
inline constexpr std::size_t kFrameBytes = std::size_t{kFrameWidth} * kFrameHeight * 4;

// The view laid out in `place` and painted at the strength of its fade.
void render_in(std::span<std::uint8_t> frame, const CaptionView& view, std::uint64_t now_us, layout::Rect place,
               const Style& style);

// A plan painted at full strength.
void draw_plan(std::span<std::uint8_t> frame, const CaptionView& view, std::uint64_t now_us,
               const layout::Plan& plan, const Style& style);

// How strongly the captions show `idle` microseconds after the last new word:
// 1 up to kStillUs, then down to 0 over kFadeUs.
float strength(std::uint64_t idle_us);

}  // namespace caption_render
