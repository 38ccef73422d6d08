#pragma once
// What every element painter works with for one overlay frame: the surface,
// canvas and theme (`FrameCtx`), the live inputs (`FrameInputs`), and the
// text rules that keep sizes, faces, colours and display names alike across
// elements.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "stage_overlay/battle.hpp"
#include "stage_overlay/documents.hpp"
#include "stage_overlay/draw/face.hpp"
#include "stage_overlay/draw/image.hpp"
#include "stage_overlay/draw/shader.hpp"
#include "stage_overlay/draw/surface.hpp"
#include "stage_overlay/draw/text.hpp"
#include "stage_overlay/layer.hpp"
#include "stage_overlay/themes.hpp"

namespace stage_overlay {

// A decoded picture for a link (avatar, gift icon, or an image element's
// "src"), or nothing. A "src" comes from the layout document and reaches the
// lookup only when validate::safe_rel_path accepts it; the lookup resolves it
// inside the layout's own folder and must refuse a path that leaves it,
// through symbolic links too.
using PictureLookup = std::function<std::optional<draw::Image>(std::string_view link)>;

using layer::StampSettings;

struct FrameCtx {
  draw::Surface& target;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const themes::Theme& theme;  // compared by identity in layer keys
  float scale = 1;             // the surface's unit: min(width, height) / 135
};

struct FrameInputs {
  PictureLookup pictures;
  std::optional<model::BattleState> battle;
  std::uint64_t now_ms = 0;
  std::optional<model::NowPlaying> now_playing;
  bool big_gift_visible = false;  // a visible big-gift element is in the layout
};

inline constexpr themes::Rgb kLeftTeamColor{0xff, 0x2d, 0x6f};
inline constexpr themes::Rgb kRightTeamColor{0x2f, 0x7b, 0xff};
inline constexpr themes::Rgb kWhite{255, 255, 255};

// White at `alpha` (0..255).
inline draw::Color white(std::uint8_t alpha) { return draw::Color::of(kWhite, alpha); }

}  // namespace stage_overlay

namespace stage_overlay::elements {

// `base` times the option `scale_key` (clamped to 0.5..3) when it is a finite
// number, capped at max(cap, base), snapped down to the size ladder.
float scaled_size(float base, const model::Element& element, std::string_view scale_key, float cap);
// The element's own size when above 0, else `fraction` of the box height h,
// scaled by "textScale" and capped at the box height.
float text_size(const model::Element& element, float fraction, float h);
// The size a text of `type` is drawn at so that it fits `room`: shrunk in
// proportion, but never below 0.55 of its size.
float fitted_size(const draw::Type& type, std::string_view text, float room);
// The option `key` clamped to 0.5..3 when it is a finite number, else 1.
float option_scale(const model::Element& element, std::string_view key);
// The second built-in face for an element whose font is "Bebas Neue", else the first.
const draw::Face& display_face(const model::Element& element);
// The face numbers are written in: the second built-in face when the theme's
// "numberFont" is "Bebas Neue", else the first.
const draw::Face& number_face(const themes::Theme& theme);
// The element's colour, or `fallback` when it is not "#rrggbb".
themes::Rgb color_or(const model::Element& element, themes::Rgb fallback);
// The element's text colour: its colour, else white.
inline themes::Rgb text_color(const model::Element& element) { return color_or(element, kWhite); }

// The name a person is shown by: the first 64 characters of the name when
// the element's display face can draw one of them, else "@" and the first
// 64 characters of the handle without its leading at signs when one of them
// can be drawn, else nothing.
std::optional<std::string> shown(const model::Element& element, std::string_view name, std::string_view handle);

}  // namespace stage_overlay::elements
