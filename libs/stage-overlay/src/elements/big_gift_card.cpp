// The big-gift element: the last big gift's picture popping up in the middle
// of the canvas with its aura, burst, floor shadow and light sweep, and the
// sender's credit card below it. Its costly pictures are built during the
// first 200 ms, at most one per frame, before anything shows.
#include <algorithm>
#include <bit>
#include <cmath>

#include "kind_painters.hpp"
#include "stage_overlay/big_gift.hpp"
#include "stage_overlay/elements/built.hpp"
#include "stage_overlay/elements/kinds.hpp"
#include "stage_overlay/elements/score.hpp"
#include "stage_overlay/gift_show.hpp"

namespace stage_overlay::elements {
namespace {

constexpr double kWarmUpMs = 200;
constexpr float kLargestBuilt = 1440;  // the picture is built at most this big and scaled up
// Caps the glow's radius, so the aura's picture is at most 2200 pixels on a side.
constexpr float kLargestAura = 1100;

// Radius of the glow for a picture size: 500 gives 400. Warm-up and drawing both go through this
// function, so they ask for the same cache key.
float aura_size(float picture) { return std::ceil(std::min(std::max(0.8f * picture, 1.0f), kLargestAura)); }

}  // namespace

// The picture is capped at the canvas's shorter side and is at least 1 pixel.
BigGiftSizes big_gift_sizes(const model::Element& element, const model::Gift& gift, std::uint32_t width,
                            std::uint32_t height) {
  const float w = static_cast<float>(width), m = static_cast<float>(std::min(width, height));
  BigGiftSizes sizes;
  const float picture = std::round(big_gift::big_gift_size(gift.diamonds) * m * option_scale(element, "picScale"));
  sizes.picture = std::max(std::min(picture, m), 1.0f);
  const float cw = std::round(std::min(0.68f * m, 0.92f * w)), ch = std::round(0.16f * m);
  // The text scale may widen the card to 92% of the canvas and no further. On 1080 x 1920 the card
  // starts at 734 x 173, so a scale of 3 is cut to about 1.35 and gives 994 x 234.
  const float k = std::min(option_scale(element, "textScale"), std::max(0.92f * w / cw, 1.0f));
  sizes.credit_w = std::round(cw * k);
  sizes.credit_h = std::round(ch * k);
  return sizes;
}

// Ignores its box and centres everything on the canvas. A gift show chosen in the options takes
// over completely; otherwise the last gift must be a big one.
void draw_big_gift(const FrameCtx& ctx, const model::Element& element, draw::Rect, const FrameInputs& inputs) {
  const auto options = gift_show::Opts::read(element);
  if (options.show != gift_show::Show::None) return gift_show::draw(ctx, element, inputs, options);
  if (!inputs.battle || !inputs.battle->last_gift || !is_big(*inputs.battle->last_gift)) return;
  const model::Gift& gift = *inputs.battle->last_gift;
  const BigGiftSizes sizes = big_gift_sizes(element, gift, ctx.width, ctx.height);
  const float pic = sizes.picture, built_size = std::min(pic, kLargestBuilt);
  const TeamColors colors = team_colors(element);
  const themes::Rgb colour = gift.side == model::Side::Right ? colors.right : colors.left;
  const double now = static_cast<double>(inputs.now_ms);
  const auto card = [&] {
    return credit_built(ctx.theme, element, inputs, gift, colour, sizes.credit_w, sizes.credit_h);
  };

  if (gift.at_ms && now - *gift.at_ms >= 0 && now - *gift.at_ms < kWarmUpMs) {
    // Each builder returns true when it had to work, and || stops at the first that did, which
    // spreads the builds over frames. The picture goes before the mask because the mask is made
    // from it. The card gets its turn on a frame where the other three had nothing to do, or at
    // once for a gift with a clip.
    const bool built = !gift.clip && (picture_built(ctx.theme, inputs.pictures, gift, built_size) || mask_built() ||
                                      aura_built(ctx.theme, colour, aura_size(pic)));
    if (!built) card();
    return;
  }
  const auto moment = big_gift::moment(gift.at_ms, now);
  if (!moment || !(moment->opacity > 0)) return;
  const float width = static_cast<float>(ctx.width), height = static_cast<float>(ctx.height);
  const float cx = 0.5f * width;
  // A gift with a clip gets just its credit card here.
  if (!gift.clip) {
    const float cy = 0.5f * height + moment->tilt * pic;
    floor_shadow(ctx.target, cx, 0.5f * height + 0.52f * pic, 0.4f * pic * moment->scale, 0.5f * moment->opacity);
    // Returns at once when warm-up has built it; otherwise, say after skipped frames or a changed
    // key, it is built now.
    aura_built(ctx.theme, colour, aura_size(pic));
    stamp(AURA, ctx.target, cx, cy, moment->opacity, 1);
    // The gift's time seeds the sparks, so they keep their paths from frame to frame.
    if (moment->grow < 1)
      burst(ctx.target, colour, *moment, gift.at_ms ? std::bit_cast<std::uint64_t>(*gift.at_ms) : 0, cx, cy, pic);
    picture_built(ctx.theme, inputs.pictures, gift, built_size);
    // Dividing by the built size undoes the cap: a 2000 pixel picture built at 1440 is stamped
    // about 1.39 times larger.
    stamp(PICTURE, ctx.target, cx, cy, moment->opacity, moment->scale * pic / built_size);
    if (moment->sweep_on) {
      mask_built();
      sweep(ctx.target, cx, cy, moment->scale * pic, moment->sweep, moment->opacity);
    }
  }
  if (moment->reveal > 0) {
    const float m = static_cast<float>(std::min(ctx.width, ctx.height)), ch = sizes.credit_h;
    // The card rises by half its height as it is revealed. The min keeps it on the canvas: at 1920
    // x 1080 with a card 173 high, a 600 pixel picture puts its centre at 804, while a 1080 pixel
    // one would give 1015 and is held at about 940.
    const float y = (1 - moment->reveal) * 0.5f * ch + std::min(0.5f * height + 0.44f * pic, height - 0.03f * m - 0.62f * ch);
    card();
    stamp(CREDIT, ctx.target, cx, y, moment->reveal, 1);
  }
}

}  // namespace stage_overlay::elements
