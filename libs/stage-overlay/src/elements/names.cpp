/*
 * Turns scores, free text and gift names into strings ready to draw. Text is returned together
 * with the face it was cleaned for, and the two must be used as a pair.
 */
#include "stage_overlay/elements/names.hpp"

#include <cmath>
#include <cstdint>

#include "base/text.hpp"

namespace stage_overlay {

std::string format_score(double value) {
  const std::uint64_t n =
      std::isfinite(value) && value > 0 ? static_cast<std::uint64_t>(std::min(value, 1e15)) : 0;
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits left are a multiple of three: 12345 has three left at
    // index 2, giving 12,345.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

}  // namespace stage_overlay

namespace stage_overlay::elements {
namespace {

constexpr std::size_t kGiftNameChars = 64;

std::size_t misses(const std::vector<base::Scalar>& chars, const draw::Face& face) {
  std::size_t missing = 0;
  for (const base::Scalar& c : chars)
    if (!base::is_white_space(c.code) && !face.shows(c.code)) ++missing;
  return missing;
}

}  // namespace

Drawable drawable(std::string_view text, const draw::Face& face) {
  const std::vector<base::Scalar> chars = base::scalars(text);
  const draw::Face& fallback = draw::faces::FACES[0];
  // On a tie the requested face stays; the fallback must miss strictly fewer characters.
  const draw::Face& chosen = misses(chars, fallback) < misses(chars, face) ? fallback : face;
  std::string cleaned;
  bool gap = false;  // white space seen since the last kept character
  for (const base::Scalar& c : chars) {
    if (base::is_white_space(c.code)) {
      gap = true;
    } else if (chosen.shows(c.code)) {
      // Writing the space only ahead of a kept character merges runs and drops white space at both
      // ends.
      if (gap && !cleaned.empty()) cleaned.push_back(' ');
      gap = false;
      base::append_utf8(cleaned, c.code);
    }
  }
  return {std::move(cleaned), chosen};
}

std::string gift_name(const model::Element& element, const model::Gift& gift) {
  const std::string_view cut = base::scalar_prefix(gift.gift_name, kGiftNameChars);
  const draw::Face& face = draw::face_named(element.font);
  // One character the face can show is enough to keep the name.
  for (const base::Scalar& c : base::scalars(cut))
    if (face.shows(c.code)) return std::string(cut);
  return "a gift";
}

}  // namespace stage_overlay::elements
