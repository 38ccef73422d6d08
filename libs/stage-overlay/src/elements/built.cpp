// The big gift's pictures built once into single-entry caches.
#include <cmath>
#include <functional>

#include <fmt/format.h>

#include "base/numeric.hpp"
#include "json/write_record.hpp"
#include "stage_overlay/elements/banded.hpp"
#include "stage_overlay/elements/built.hpp"
#include "stage_overlay/elements/pieces.hpp"

namespace stage_overlay::elements {

// Each thread has its own four entries, so no locking is needed, and a builder must run on the
// same thread as the stamp that uses its result. A new key replaces the old picture.
thread_local std::optional<BuiltPicture> AURA;
thread_local std::optional<BuiltPicture> PICTURE;
thread_local std::optional<BuiltPicture> MASK;
thread_local std::optional<BuiltPicture> CREDIT;

namespace {

std::uint32_t pixels(float length) { return base::saturate_cast<std::uint32_t>(std::round(length)); }

// The identity of a picture for a key: a new picture for the same link gives a new key.
std::string identity(const std::optional<draw::Image>& picture) {
  return picture ? std::to_string(picture->id()) : "none";
}

// Builds `key`'s picture into `cache` unless the cache holds it already.
bool build(std::optional<BuiltPicture>& cache, std::string key, std::uint32_t width, std::uint32_t height,
           const themes::Theme& theme, const BandPainter& painter) {
  // False means the picture was already there; true means this call spent its time on a build,
  // even one that left the cache empty. The warm-up relies on this to stop after one build.
  if (cache && cache->key == key) return false;
  // Emptied first, so that a size out of range or a failed conversion leaves nothing to stamp
  // instead of the previous gift's picture.
  cache.reset();
  if (width == 0 || height == 0 || width > draw::kMaxImageSide || height > draw::kMaxImageSide) return true;
  // Four bytes a pixel, zeroed, so the surface starts out transparent. The size_t comes first so
  // that the product is not worked out in 32 bits.
  std::vector<std::uint8_t> bytes(std::size_t{width} * height * 4);
  {
    // The surface draws into `bytes`, so it has to be gone before they are moved into the image.
    draw::Surface surface(bytes, width, height, theme);
    banded(surface, theme, painter);
  }
  if (auto picture = draw::Image::from_premultiplied(width, height, std::move(bytes)))
    cache = BuiltPicture{std::move(key), std::move(*picture)};
  return true;
}

}  // namespace

// Two glows share one centre: the team colour over the full radius and a smaller white one as a
// bright core. The square's side is twice the radius, so the glow fits exactly.
bool aura_built(const themes::Theme& theme, themes::Rgb colour, float size) {
  const std::uint32_t side = pixels(2 * size);
  const float c = static_cast<float>(side) / 2;
  return build(AURA, fmt::format("[{}, {}, {}] {}", colour.r, colour.g, colour.b, size), side, side, theme,
               [=](draw::Surface& s) {
                 s.glow(colour, c, c, size, 0.55f);
                 s.glow({255, 255, 255}, c, c, 0.56f * size, 0.2f);
               });
}

bool picture_built(const themes::Theme& theme, const PictureLookup& lookup, const model::Gift& gift, float size) {
  std::optional<draw::Image> icon;
  if (!gift.icon.empty() && lookup) icon = lookup(gift.icon);
  const std::uint32_t side = pixels(size);
  const float u = static_cast<float>(side);
  // The key holds the looked-up picture's identity as well as its link. While the lookup has
  // nothing, a gem is built under "none"; once the icon arrives the key changes and the gem is
  // replaced. Both fill the middle 80% of the square.
  return build(PICTURE, fmt::format("{} {} {}", gift.icon, size, identity(icon)), side, side, theme,
               [&](draw::Surface& s) {
                 if (icon)
                   s.image_fit(*icon, 0.1f * u, 0.1f * u, 0.8f * u, 0.8f * u);
                 else
                   gem(s, u / 2, u / 2, 0.8f * u);
               });
}

// Needs PICTURE to be current and takes over its key, so a new picture makes the old mask stale.
bool mask_built() {
  if (!PICTURE) return false;
  if (MASK && MASK->key == PICTURE->key) return false;
  MASK.reset();
  const draw::Image& picture = PICTURE->picture;
  std::vector<std::uint8_t> bytes(picture.pixels().begin(), picture.pixels().end());
  // Copying alpha into the colour bytes gives premultiplied white in the picture's outline: a
  // pixel with alpha 128 becomes 128, 128, 128, 128.
  for (std::size_t i = 0; i < bytes.size(); i += 4) bytes[i] = bytes[i + 1] = bytes[i + 2] = bytes[i + 3];
  if (auto mask = draw::Image::from_premultiplied(picture.width(), picture.height(), std::move(bytes)))
    MASK = BuiltPicture{PICTURE->key, std::move(*mask)};
  return true;
}

// The key takes in the whole element and gift as text, the card's size, the avatar's identity and
// the theme, so a change to any of them rebuilds the card.
bool credit_built(const themes::Theme& theme, const model::Element& element, const FrameInputs& inputs,
                  const model::Gift& gift, themes::Rgb colour, float width, float height) {
  std::optional<draw::Image> face;
  if (!gift.avatar.empty() && inputs.pictures) face = inputs.pictures(gift.avatar);
  // The card draws the avatar already looked up, so the key and the picture agree.
  FrameInputs fixed = inputs;
  fixed.pictures = [face](std::string_view) { return face; };
  const std::string key = fmt::format("{} {} {} {} {} {}", model::element_text(element), json::write(gift), width,
                                      height, identity(face), theme.id);
  return build(CREDIT, key, pixels(width), pixels(height), theme,
               [&](draw::Surface& s) { credit_card(s, element, fixed, gift, colour, width, height); });
}

// Centres the cached picture on (cx, cy) at its built size and leaves the scaling to `layer`. An
// empty cache draws nothing.
void stamp(const std::optional<BuiltPicture>& cache, draw::Surface& target, float cx, float cy, float opacity,
           float scale) {
  if (!cache) return;
  const float w = static_cast<float>(cache->picture.width()), h = static_cast<float>(cache->picture.height());
  target.layer(cache->picture, {cx - w / 2, cy - h / 2, w, h}, opacity, scale);
}

}  // namespace stage_overlay::elements
