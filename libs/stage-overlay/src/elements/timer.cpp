// The battle timer: a pill with the time left, pulsing red in the last ten
// seconds.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "kind_painters.hpp"
#include "stage_overlay/render.hpp"

namespace stage_overlay::elements {
namespace {

constexpr themes::Rgb kWarning{255, 72, 100};
constexpr themes::Rgb kWarningDeep{170, 16, 44};

}  // namespace

void draw_timer(const FrameCtx& ctx, const model::Element& element, draw::Rect box, const FrameInputs& inputs) {
  if (!inputs.battle || !inputs.battle->active) return;
  const auto [x, y, w, h] = box;
  draw::Surface& s = ctx.target;
  // Goes negative once the end has passed, so the warning look stays on for as long as the battle
  // is active.
  const double remaining = inputs.battle->ends_at_ms - static_cast<double>(inputs.now_ms);
  const bool warning = remaining <= kTimerWarningMs;
  s.panel(x, y, w, h, 0.5f * h);
  // Bare themes get no red fill; their text turns red instead.
  if (warning && !ctx.theme.bare) {
    const double turn = static_cast<double>(inputs.now_ms % 1000) / 1000 * 2 * std::numbers::pi;
    // The absolute cosine peaks twice a second: full strength at 0 and 500 ms, 0.6 at 250 and 750
    // ms.
    const float pulse = static_cast<float>(std::abs(std::cos(turn)) * 0.4 + 0.6);
    const std::uint8_t alpha = draw::byte(std::min(pulse, 1.0f));
    s.paint(s.shape(x, y, w, h, 0.5f * h),
            draw::vgrad(draw::Color::of(kWarning, alpha), draw::Color::of(kWarningDeep, alpha), y, y + h));
  }
  const themes::Rgb colour = warning && ctx.theme.bare ? kWarning : text_color(element);
  const std::string text = timer_text(inputs.now_ms, inputs.battle->ends_at_ms);
  draw::Type type{display_face(element), text_size(element, 0.78f, h), 1, colour, true};
  // Fitting to 0.8 of the width leaves room for the pill's round ends.
  type.size = fitted_size(type, text, 0.8f * w);
  s.text(type, text, draw::Align::Center, x + 0.5f * w, y + 0.5f * h);
}

}  // namespace stage_overlay::elements
