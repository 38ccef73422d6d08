#pragma once
// The small drawing pieces the overlay's elements share: a person's round
// avatar with its team-coloured ring, the big gift's sender credit card, a
// worth written with a gem in front of it, and the gem itself.
#include <string_view>

#include "stage_overlay/battle.hpp"
#include "stage_overlay/documents.hpp"
#include "stage_overlay/draw/surface.hpp"
#include "stage_overlay/frame.hpp"

namespace stage_overlay::elements {

struct Circle {
  float cx = 0, cy = 0, r = 0;
  friend bool operator==(const Circle&, const Circle&) = default;
};

// The picture for `link` in a ring of `colour`; a placeholder person when the
// link is empty or the lookup has no picture for it.
void avatar(draw::Surface& surface, const FrameInputs& inputs, std::string_view link, Circle circle,
            themes::Rgb colour);

// Where the parts of a credit card of width × height pixels go.
struct CreditLayout {
  float margin = 0;
  float inner = 0;  // the pill's height
  Circle avatar;
  float text_x = 0;
  float right = 0;  // where the worth block ends
  float room() const { return right - text_x; }
};
CreditLayout credit_layout(float width, float height);

// The sender's card of a big gift over the whole surface (its origin is the
// card's top-left corner): avatar, name, worth and "sent" with the gift's name.
void credit_card(draw::Surface& surface, const model::Element& element, const FrameInputs& inputs,
                 const model::Gift& gift, themes::Rgb colour, float width, float height);

// `value` diamonds written right-aligned at `right`, centred on `mid`, with a
// gem in front; returns the width of the whole block.
float diamonds(draw::Surface& surface, themes::Rgb colour, double value, float right, float mid, float size);

// The gem glyph centred on (cx, cy).
void gem(draw::Surface& surface, float cx, float cy, float size);
// The gem with a light over its crown.
void lit_gem(draw::Surface& surface, float cx, float cy, float size);

}  // namespace stage_overlay::elements
