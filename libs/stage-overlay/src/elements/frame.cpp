/*
 * Settles how an element's text looks: its size, font and colour, and which name stands for a
 * person. Sizes start from the element or its box, are scaled by a bounded option, capped and
 * passed through caption::laddered; fitted_size can then shrink them for a long text. Nothing is
 * stored between calls.
 */
#include "stage_overlay/frame.hpp"

#include <algorithm>
#include <cmath>

#include "base/text.hpp"
#include "stage_overlay/caption.hpp"
#include "stage_overlay/options.hpp"
#include "stage_overlay/validate.hpp"

namespace stage_overlay::elements {
namespace {

constexpr std::size_t kShownChars = 64;
constexpr float kSmallestFit = 0.55f;

// True when the face draws a character of `text` that is not white space.
bool any_drawable(std::string_view text, const draw::Face& face) {
  return std::ranges::any_of(base::scalars(text), [&](const base::Scalar& c) {
    return !base::is_white_space(c.code) && face.shows(c.code);
  });
}

}  // namespace

// A missing option counts as 1, and others are held to 0.5 to 3, so 10 gives 3.
float option_scale(const model::Element& element, std::string_view key) {
  const auto value = options::number(element.opts, key);
  return value ? static_cast<float>(std::clamp(*value, 0.5, 3.0)) : 1.0f;
}

float scaled_size(float base, const model::Element& element, std::string_view scale_key, float cap) {
  const float size = base * option_scale(element, scale_key);
  // The cap limits enlarging but does not cut below the base: base 50, cap 40 and scale 2 give 50.
  return caption::laddered(std::min(size, std::max(cap, base)));
}

float text_size(const model::Element& element, float fraction, float h) {
  return scaled_size(element.size > 0 ? element.size : fraction * h, element, "textScale", h);
}

// Text 400 wide in a room of 300 shrinks to 0.75. The shrinking stops at 0.55, so the result can
// still be too wide and needs clipping.
float fitted_size(const draw::Type& type, std::string_view text, float room) {
  const float width = type.width(text);
  if (width > room && width > 0) return type.size * std::max(room / width, kSmallestFit);
  return type.size;
}

const draw::Face& display_face(const model::Element& element) {
  return draw::faces::FACES[element.font == "Bebas Neue" ? 1 : 0];
}

const draw::Face& number_face(const themes::Theme& theme) {
  return draw::faces::FACES[theme.number_font == "Bebas Neue" ? 1 : 0];
}

themes::Rgb color_or(const model::Element& element, themes::Rgb fallback) {
  return validate::parse_color(element.color).value_or(fallback);
}

std::optional<std::string> shown(const model::Element& element, std::string_view name, std::string_view handle) {
  const draw::Face& face = display_face(element);
  const std::string_view cut_name = base::scalar_prefix(name, kShownChars);
  if (any_drawable(cut_name, face)) return std::string(cut_name);
  // Drops leading @ signs, so "@@anna" is shown as "@anna". A handle of nothing but @ signs
  // becomes empty and fails the test below.
  const std::string_view bare = handle.substr(std::min(handle.find_first_not_of('@'), handle.size()));
  const std::string_view cut_handle = base::scalar_prefix(bare, kShownChars);
  if (!any_drawable(cut_handle, face)) return std::nullopt;
  std::string at_handle(1, '@');
  at_handle.append(cut_handle);
  return at_handle;
}

}  // namespace stage_overlay::elements
