#pragma once
// The gift popup's strip: a pill with the sender's avatar (the base, which
// stays still and is kept in a cached layer), and the parts that move in as
// a gift arrives: the worth chip sliding in from the right, the gift's icon
// in a coloured bubble, and the sender's name with " sent " and the gift's
// name fading in.
#include <string_view>

#include "stage_overlay/battle.hpp"
#include "stage_overlay/documents.hpp"
#include "stage_overlay/draw/geometry.hpp"
#include "stage_overlay/draw/surface.hpp"
#include "stage_overlay/elements/pieces.hpp"
#include "stage_overlay/frame.hpp"

namespace stage_overlay::elements {

// How far in from the box's side a theme's panel shape leaves room, for a
// panel with corner radius `radius`.
float shape_inset(const draw::Surface& surface, float w, float h, float radius);

// Where the strip's parts are for a gift `age` ms old.
struct StripLayout {
  Circle avatar;
  float text_alpha = 0;  // the texts' fade-in
  draw::Rect chip;       // the worth chip
  float number_size = 0;
  Circle bubble;  // the icon's bubble
  float text_x = 0;
  float room = 0;  // for the name and " sent " line
};
StripLayout strip_layout(const draw::Surface& surface, const model::Element& element, draw::Rect box,
                         const model::Gift& gift, double age);

// The panel and the sender's avatar.
void gift_strip_base(draw::Surface& surface, const model::Element& element, draw::Rect box,
                     const FrameInputs& inputs, const model::Gift& gift);
// The chip, the icon bubble and the texts for the sender's shown `name`.
void gift_strip_parts(draw::Surface& surface, const model::Element& element, draw::Rect box,
                      const FrameInputs& inputs, const model::Gift& gift, std::string_view name, double age);

}  // namespace stage_overlay::elements
