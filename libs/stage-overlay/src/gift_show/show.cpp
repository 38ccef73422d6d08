// One frame of a gift show: every live gift's card, sized to fit, placed
// and timed by its show, painted straight on the surface when it is fully
// shown and upright, else through a pixmap of its own.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "stage_overlay/gift_show_parts.hpp"

namespace stage_overlay::elements::gift_show {
namespace {

// Fades or turns the card: painted into its own pixmap, then drawn with the
// opacity, rotated about its centre by `tilt` degrees.
void paint_through_pixmap(const FrameCtx& ctx, const FrameInputs& inputs, const Card& card, const Placed& laid,
                          draw::Point corner, float opacity, float tilt) {
  // Rounded up so that no edge is cut off, and at least 1 so that the pixmap is never empty.
  const auto w = static_cast<std::uint32_t>(std::max(std::ceil(laid.w), 1.0f));
  const auto h = static_cast<std::uint32_t>(std::max(std::ceil(laid.h), 1.0f));
  if (w > draw::kMaxImageSide || h > draw::kMaxImageSide) return;
  std::vector<std::uint8_t> pixels(std::size_t{w} * h * 4);
  {
    draw::Surface own(pixels, w, h, ctx.theme, 0, ctx.target.unit());
    // The pixmap holds just this card, so the card's corner is at (0, 0).
    paint(own, inputs, card, laid, 0, 0);
  }
  const auto picture = draw::Image::from_premultiplied(w, h, std::move(pixels));
  if (!picture) return;
  const double turn = tilt * std::numbers::pi / 180, c = std::cos(turn), s = std::sin(turn);
  // Moves the card's centre to the origin, turns it there, then moves it to its place on the
  // surface. Turning without the first step would swing the card around its corner.
  const draw::Affine place = draw::Affine::translate(-laid.w / 2.0, -laid.h / 2.0)
                                 .then({c, s, -s, c, 0, 0})
                                 .then(draw::Affine::translate(corner.x + laid.w / 2.0, corner.y + laid.h / 2.0));
  ctx.target.picture(*picture, place, draw::Filter::Bilinear, std::min(opacity, 1.0f));
}

}  // namespace

void draw(const FrameCtx& ctx, const model::Element& element, const FrameInputs& inputs, const Opts& options) {
  std::vector<LiveGift> shown = live(inputs.battle, inputs.now_ms, inputs.big_gift_visible, options);
  // Larger tiers are sorted to the end and so painted over smaller ones; gifts of equal scale keep
  // their order.
  if (options.show == Show::Battles)
    std::ranges::stable_sort(shown, {}, [](const LiveGift& g) { return tier_of(g.gift.diamonds).scale; });
  const std::uint32_t W = ctx.width, H = ctx.height;
  const bool landscape = W > H;
  const Grid cells = grid(shown.size(), W, H);
  // Only the Center show confines a card to its grid cell; the others fit it to the whole surface.
  const float box_w = options.show == Show::Center ? cells.cell_w : static_cast<float>(W);
  const float box_h = options.show == Show::Center ? cells.cell_h : static_cast<float>(H);

  for (std::size_t i = 0; i < shown.size(); ++i) {
    const model::Gift& gift = shown[i].gift;
    const double age = shown[i].age_ms;
    const Tier tier = tier_of(gift.diamonds);
    const themes::Rgb side = side_colour(element, gift);
    // The rocket is drawn before the opacity test below, because the card is still invisible while
    // it climbs. The burst point needs no card size, and comes from the same random numbers as the
    // card's centre, so the sparks open around the card unless the edge clamp moves it.
    if (options.show == Show::Fireworks) {
      const Placement burst{Show::Fireworks, i, age, tier.scale, 1, 0, 0};
      fireworks(ctx.target, gift, age, centre(burst, gift, cells, W, H), side, W, H);
    }
    // Swings between 1 and 1.08 every two seconds, with the peak at 1000 ms.
    const float pulse = 1 + 0.04f * static_cast<float>(1 - std::cos(2 * std::numbers::pi * age / 2000));
    const Look shows = look(options.show, age, tier.lifetime_ms, tier.scale, landscape);
    const Card card{element, options, gift, ctx.theme, W, H, pulse, side};
    const Placed natural = placed(card, tier.scale);
    // The 1.3 is the largest scale look() returns, so even the peak of a bounce stays within about
    // 0.9 of the box. With a card and a box both 1000 wide, fit is 900 / 1300 = 0.69, and 1.3
    // times that brings the card to 900.
    const float fit = std::min({0.9f * box_w / (1.3f * natural.w), 0.9f * box_h / (1.3f * natural.h), 1.0f});
    // Laid out afresh at the final scale, since text sizes pass through caption::laddered and the
    // clipping depends on them.
    const Placed laid = placed(card, fit * tier.scale * shows.scale);
    const draw::Point at =
        centre({options.show, i, age, tier.scale, shows.scale, laid.w, laid.h}, gift, cells, W, H);
    // Sways by up to 3 degrees either way, one full swing in about 3.8 seconds.
    const float tilt = options.depth ? 3 * static_cast<float>(std::sin(age / 600)) : 0;
    const draw::Point corner = clamped_corner(at, laid.w, laid.h, W, H);
    // Written as a negation so that a NaN opacity is skipped as well.
    if (!(shows.opacity > 0)) continue;
    if (shows.opacity >= 1 && tilt == 0)
      paint(ctx.target, inputs, card, laid, corner.x, corner.y);
    else
      paint_through_pixmap(ctx, inputs, card, laid, corner, shows.opacity, tilt);
  }
}

}  // namespace stage_overlay::elements::gift_show
