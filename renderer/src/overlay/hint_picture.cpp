/*
 * Paints the full-screen hint as a picture with the target's proportions: a line of text from the
 * overlay renderer, then a dark capsule laid under it. The text box and the capsule are placed by
 * separate constants that must agree; both are centred on x = 640, y = 70.
 */
#include "renderer/overlay/hint_picture.hpp"

#include <algorithm>
#include <cmath>

#include "stage_overlay/render.hpp"

namespace renderer::overlay {
namespace {

// Positions are shares of the canvas. Across, 382 / 1280 = 0.2984375; down, dividing by the height
// keeps the text 51.4 pixels from the top whatever the height is.
stage_overlay::model::OverlayLayout hint_layout(std::uint32_t height) {
  stage_overlay::model::Element banner;
  banner.id = "banner";
  banner.kind = stage_overlay::model::Kind::Text;
  banner.opts.set("text", json::Value(std::string("Press Esc to leave full screen")));
  banner.color = "#ffffff";
  banner.visible = true;
  // 382 and 516 pixels across, 51.4 and 37.2 pixels down.
  banner.x = 0.2984375f;
  banner.w = 0.403125f;
  banner.y = static_cast<float>(51.4 / height);
  banner.h = static_cast<float>(37.2 / height);
  stage_overlay::model::OverlayLayout layout;
  layout.v = 1;
  layout.canvas.w = kHintWidth;
  layout.canvas.h = height;
  layout.elements.push_back(std::move(banner));
  return layout;
}

// Lays 82 % black under the text: a capsule of radius 30 around the segment
// y = 70, x = 370 to 910, with a one-pixel soft edge. Only alpha changes,
// which in premultiplied pixels is black underneath.
void darken_capsule(OverlayPicture& picture) {
  // The box just holds the capsule: the centre of row 39 lies 30.5 from the axis, where coverage
  // is already 0. Rows up to 99 exist because hint_height gives at least 360.
  for (std::uint32_t row = 40; row < 100; ++row)
    for (std::uint32_t column = 340; column < 940; ++column) {
      const double x = column + 0.5, y = row + 0.5;
      const double d = std::hypot(x - std::clamp(x, 370.0, 910.0), y - 70.0);
      // At 29.5 or less from the segment this is the full 0.82, at 30 it is 0.41.
      const double coverage = std::clamp(30.0 - d + 0.5, 0.0, 1.0) * 0.82;
      std::uint8_t& alpha = picture.rgba[(std::size_t{row} * picture.width + column) * 4 + 3];
      const double a = alpha / 255.0;
      // A clear pixel under full coverage becomes round(0.82 * 255) = 209; an opaque one stays
      // 255.
      alpha = static_cast<std::uint8_t>(std::clamp(std::round(((1.0 - a) * coverage + a) * 255.0), 0.0, 255.0));
    }
}

}  // namespace

// Scales the target's height to the hint's width: at 1280 across, 1920 x 1080 gives 720. Zero
// sides count as 1, and 64-bit arithmetic keeps the product from overflowing.
std::uint32_t hint_height(std::uint32_t target_width, std::uint32_t target_height) {
  const std::uint64_t width = std::max<std::uint32_t>(target_width, 1);
  const std::uint64_t height = std::max<std::uint32_t>(target_height, 1);
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(height * kHintWidth / width, 360, 2560));
}

std::expected<OverlayPicture, std::string> hint_picture(std::uint32_t target_width, std::uint32_t target_height) {
  const std::uint32_t height = hint_height(target_width, target_height);
  OverlayPicture picture{kHintWidth, height, std::vector<std::uint8_t>(std::size_t{kHintWidth} * height * 4)};
  if (auto painted = stage_overlay::render(hint_layout(height), std::nullopt, 0, picture.rgba); !painted)
    return std::unexpected(painted.error().message);
  darken_capsule(picture);
  return picture;
}

}  // namespace renderer::overlay
