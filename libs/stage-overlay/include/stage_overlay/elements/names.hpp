#pragma once
// Texts element painters share: points written with thousands commas, texts
// cleaned to what a face can show, and the name shown for a gift.
#include <string>
#include <string_view>

#include "stage_overlay/battle.hpp"
#include "stage_overlay/documents.hpp"
#include "stage_overlay/draw/face.hpp"

namespace stage_overlay {

// The whole number of points, capped at 10^15, with "," between groups of
// three digits; "0" for a value that is not finite and above 0.
std::string format_score(double value);

}  // namespace stage_overlay

namespace stage_overlay::elements {

struct Drawable {
  std::string text;
  const draw::Face& face;
};

// The text cleaned for drawing: the face (or built-in face 0 when that misses
// strictly fewer characters) and only the characters it shows, words joined
// by single spaces.
Drawable drawable(std::string_view text, const draw::Face& face);

// The gift's name cut to 64 characters, or "a gift" when the element's face
// shows none of them.
std::string gift_name(const model::Element& element, const model::Gift& gift);

}  // namespace stage_overlay::elements
