#pragma once
// The full-screen hint: "Press Esc to leave full screen" in white on a dark
// capsule, on a 1280-pixel-wide canvas shaped like the target.
#include <cstdint>
#include <expected>
#include <string>

#include "renderer/overlay/overlay_request.hpp"

namespace renderer::overlay {

inline constexpr std::uint32_t kHintWidth = 1280;

// The canvas height for a target: its shape at 1280 wide, 360 to 2560.
std::uint32_t hint_height(std::uint32_t target_width, std::uint32_t target_height);

std::expected<OverlayPicture, std::string> hint_picture(std::uint32_t target_width, std::uint32_t target_height);

}  // namespace renderer::overlay
