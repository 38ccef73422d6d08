#pragma once
// Where the captions go on the 1080 x 1920 output frame and how they look: a
// caption box (a scene item or overlay element of kind "captions") turned
// into a pixel rectangle and a caption style.
#include <cstdint>
#include <optional>

#include "caption_render/style.hpp"
#include "json/value.hpp"
#include "showdirector/layout.hpp"
#include "vcam_core/frame.hpp"

namespace caption_out {

using showdirector::layout::Rect;

inline constexpr std::uint32_t kWidth = vcam_core::kOutputSize.width;
inline constexpr std::uint32_t kHeight = vcam_core::kOutputSize.height;

struct Placement {
  Rect rect;
  caption_render::Style style;
  friend bool operator==(const Placement&, const Placement&) = default;
};

// A caption box as a scene or an overlay layout gives it: corner and size as
// fractions of the frame (negative sizes reach left or up from the corner)
// and the properties that set its look.
struct LastBox {
  json::Object props;
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;

  // The box on the frame, or none when it is under 40 pixels either way.
  std::optional<Placement> placed() const;
  // {"x", "y", "w", "h", "props"} in that order.
  json::Value to_value() const;
  friend bool operator==(const LastBox&, const LastBox&) = default;
};

// The red, green and blue of a "#rrggbb" string (either case); none for
// anything else, absence (nullptr) included.
std::optional<caption_render::Rgb> hex(const json::Value* value);

// Where captions go when nothing places them: a black box at 60 % near the
// bottom, two lines, both languages.
LastBox default_box();

}  // namespace caption_out
