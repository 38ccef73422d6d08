/*
 * Builds clip and fill layers from their JSON entries. Each builder reads the entry into its raw
 * record, turns words into enums, puts in defaults and checks ranges, and it returns at the first
 * problem, so a layer that comes back has passed every check. Video paths go through `inside`
 * before they are stored; neither builder takes a file reader.
 */
#include <fmt/format.h>

#include "base/debug_quoted.hpp"
#include "player/roomfx/layers.hpp"
#include "read_entry.hpp"

namespace player::roomfx {
namespace {

// Absent or the first name: 0; the second name: 1; anything else refused.
template <typename E>
std::expected<E, std::string> choice(const std::optional<std::string>& given, std::string_view zero,
                                     std::string_view one, std::string_view what) {
  // The casts tie the order of the enum's values to the order of the names passed in: reordering
  // `ClipZ`, for example, would swap "behind" and "front" without a compile error.
  if (!given || *given == zero) return static_cast<E>(0);
  if (*given == one) return static_cast<E>(1);
  return std::unexpected(fmt::format("{} {}", what, *given));
}

std::expected<Anchor, std::string> anchor(const raw::Anchor& r) {
  if (!within(r.x, 0, 1) || !within(r.y, 0, 1))
    return std::unexpected(fmt::format("clip anchor {} {} outside 0..1", r.x, r.y));
  Anchor a{r.x, r.y, Hand::Right, r.size.value_or(2)};
  if (r.hand && *r.hand == "l") a.hand = Hand::Left;
  else if (r.hand && *r.hand != "r")
    return std::unexpected(fmt::format("clip anchor hand {}: l or r", base::debug_quoted(*r.hand)));
  // The default size of 2 lies within the range, so only a written size can fail here.
  if (!within(a.size, 0.1f, 8)) return std::unexpected("clip anchor size out of range");
  return a;
}

}  // namespace

std::expected<ClipLayer, std::string> clip_layer(const json::Value& entry) {
  auto record = read_entry<raw::Clip>(entry);
  if (!record) return std::unexpected(std::move(record.error()));
  const raw::Clip& r = *record;
  ClipLayer layer;
  auto z = choice<ClipZ>(r.z, "behind", "front", "clip z");
  if (!z) return std::unexpected(std::move(z.error()));
  auto alpha = choice<ClipAlpha>(r.alpha, "key", "packed", "clip alpha");
  if (!alpha) return std::unexpected(std::move(alpha.error()));
  auto blend = choice<Blend>(r.blend, "normal", "screen", "clip blend");
  if (!blend) return std::unexpected(std::move(blend.error()));
  layer.z = *z;
  layer.alpha = *alpha;
  layer.blend = *blend;
  if (r.anchor) {
    auto a = anchor(*r.anchor);
    if (!a) return std::unexpected(std::move(a.error()));
    layer.anchor = *a;
  }
  auto src = inside(r.src);
  if (!src) return std::unexpected(std::move(src.error()));
  layer.src = std::move(*src);
  return layer;
}

std::expected<FillLayer, std::string> fill_layer(const json::Value& entry) {
  auto record = read_entry<raw::Fill>(entry);
  if (!record) return std::unexpected(std::move(record.error()));
  const raw::Fill& r = *record;
  FillLayer layer;
  if (r.src) {
    auto src = inside(*r.src);
    if (!src) return std::unexpected(std::move(src.error()));
    layer.src = std::move(*src);
  }
  layer.mix = r.mix.value_or(0.8f);
  // This is checked even when there is no `src`, so an aura-only fill with a mix of 1.5 is refused
  // too.
  if (!within(layer.mix, 0, 1)) return std::unexpected("fill mix out of range");
  if (!r.src && !r.aura) return std::unexpected("fill needs a src or an aura");
  if (r.aura) {
    Aura aura;
    auto color = hex(r.aura->color, "aura");
    if (!color) return std::unexpected(std::move(color.error()));
    // `hex` answers on two levels: the outer one says whether the colour was well formed, the
    // inner one whether any was written. With none written, the default colour of `Aura` stays.
    if (*color) aura.color = **color;
    aura.width = r.aura->width.value_or(0.02f);
    if (!within(aura.width, 0, 0.1f)) return std::unexpected("aura width out of range");
    layer.aura = aura;
  }
  return layer;
}

}  // namespace player::roomfx
