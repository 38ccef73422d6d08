/*
 * Paints a round avatar in layers: an offset black disc, a coloured ring, then the looked-up
 * picture or, without one, a tinted gradient with a silhouette. The ring is just the rim of a full
 * disc that the smaller inner circle leaves uncovered, so the order of painting matters.
 */
#include <cmath>

#include "stage_overlay/elements/pieces.hpp"

namespace stage_overlay::elements {

void avatar(draw::Surface& surface, const FrameInputs& inputs, std::string_view link, Circle circle,
            themes::Rgb colour) {
  const auto [cx, cy, r] = circle;
  const themes::Theme& theme = surface.theme();
  // Reaches 1.12 r below the centre but 0.96 r above it, so the ring hides its upper edge.
  surface.paint(draw::circle(cx, cy + 0.08f * r, 1.04f * r), draw::Solid{draw::Color::of({0, 0, 0}, 71)});
  float inner = 0.86f;
  if (theme.frost > 0) {
    surface.glow(colour, cx, cy, 1.3f * r, 0.4f * theme.frost);
    surface.paint(draw::circle(cx, cy, r), draw::Solid{draw::Color::of(themes::toward(colour, kWhite, 0.5))});
    inner = 0.93f;
  } else {
    surface.paint(draw::circle(cx, cy, r), draw::side_grad(colour, cy - r, cy + r));
  }
  const float ri = inner * r;
  if (!link.empty() && inputs.pictures) {
    if (const auto picture = inputs.pictures(link)) {
      surface.image_circle(*picture, cx, cy, ri);
      return;
    }
  }
  surface.paint(draw::circle(cx, cy, ri),
                draw::vgrad(draw::Color::of(themes::toward(colour, theme.photo_bg, 0.62)),
                            draw::Color::of(theme.photo_bg), cy - ri, cy + ri));
  surface.silhouette(themes::toward(colour, kWhite, 0.3), cx, cy, ri);
}

}  // namespace stage_overlay::elements
