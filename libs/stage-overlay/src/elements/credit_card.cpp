/*
 * Lays out and paints the sender's card: a pill-shaped panel with the avatar at the left, the name
 * on the upper line, and the gift with its diamonds on the lower. credit_layout turns the card's
 * size into positions, which credit_card then fills. The diamonds are drawn before the "sent" text
 * because the width they use decides how much room that text has left.
 */
#include <algorithm>

#include "stage_overlay/caption.hpp"
#include "stage_overlay/elements/names.hpp"
#include "stage_overlay/elements/pieces.hpp"

namespace stage_overlay::elements {

// For 800 x 200: margin 20, inner height 160, avatar centre (100, 100) with radius 64, text from
// 192.8 to 724.
CreditLayout credit_layout(float width, float height) {
  const float margin = 0.1f * height;
  const float inner = height - 2 * margin;
  const Circle face{margin + inner / 2, height / 2, 0.4f * inner};
  return {.margin = margin,
          .inner = inner,
          .avatar = face,
          .text_x = face.cx + face.r * 1.45f,
          .right = width - margin - 0.35f * inner};
}

void credit_card(draw::Surface& surface, const model::Element& element, const FrameInputs& inputs,
                 const model::Gift& gift, themes::Rgb colour, float width, float height) {
  const CreditLayout at = credit_layout(width, height);
  const float m = at.margin, ch = at.inner;
  surface.panel(m, m, width - 2 * m, ch, ch / 2);
  avatar(surface, inputs, gift.avatar, at.avatar, colour);
  const draw::Face& face = display_face(element);
  // With no name or handle the font can show, this line stays empty and the rest is still drawn.
  if (const auto name = shown(element, gift.user, gift.handle)) {
    draw::Type type{face, caption::laddered(element.size > 0 ? element.size : 0.34f * ch), 1, text_color(element)};
    type.size = fitted_size(type, *name, at.room());
    surface.text(type, type.clip(*name, at.room()), draw::Align::Left, at.text_x, m + 0.32f * ch);
  }
  const float worth = 0.27f * ch;
  const float used = diamonds(surface, surface.theme().accent, gift.diamonds, at.right, m + 0.72f * ch, worth);
  const draw::Type line{face, caption::laddered(0.24f * ch), 0.8f, surface.theme().ink};
  const std::string sent = "sent " + gift_name(element, gift);
  surface.text(line, line.clip(sent, std::max(at.room() - used - 0.5f * worth, 0.0f)), draw::Align::Left, at.text_x,
               m + 0.72f * ch);
}

}  // namespace stage_overlay::elements
