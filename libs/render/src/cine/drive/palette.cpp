// The face scene's palette table and its red-limited world colours.
#include "render/detail/cine/drive/palette.hpp"

#include <algorithm>

#include "core/face_worlds.hpp"

namespace render::cine::drive {
namespace {

using frame::math::kWhite;
// Share of its own red by which red may exceed the larger of green and blue when the matching
// scene colour adds no allowance.
constexpr float kBaseRedLimit = 0.12f;

Vec3 scene_colour(std::span<const core::scene::LinearRgb> colours, std::size_t i) {
  return i < colours.size() ? frame::math::vec3(colours[i]) : kWhite;
}

// The colour moved toward its luma until its red excess is `limit` of its red.
Vec3 limit_red(Vec3 c, float limit) {
  const float excess = c.x - std::max(c.y, c.z);
  // Both tests are negated so that a NaN, like black or a colour within the limit, returns
  // unchanged.
  if (!(c.x > 0.0f) || !(excess > limit * c.x)) return c;
  const float luma = 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z;
  // Mixing toward luma by s scales the excess by 1 - s and moves red to red + s * (luma - red);
  // setting the new excess to limit * new red gives this divisor. Pure red with limit 0.12 has
  // luma 0.2126, so s is about 0.972 and the result about (0.235, 0.207, 0.207).
  const float u = limit * (luma - c.x) + excess;
  const float s = std::clamp((excess - limit * c.x) / std::max(u, 0.00001f), 0.0f, 1.0f);
  const auto toward = [&](float v) { return v * (1.0f - s) + s * luma; };
  return {toward(c.x), toward(c.y), toward(c.z)};
}

}  // namespace

Vec3 palette_colour(std::span<const core::scene::LinearRgb> colours, const prep::WorldPaletteState& world,
                    std::size_t ref) {
  if (!core::face_worlds::is_world_slot(ref)) return scene_colour(colours, ref);
  // With the world palette off, its slots fall back to the scene's first colours, so slot 65 reads
  // scene colour 1.
  return world.on ? world.colours[ref - 64] : scene_colour(colours, ref - 64);
}

Vec3 palette_colour(const prep::CineScene& scene, std::size_t ref) {
  return palette_colour(scene.palette, scene.world_palette, ref);
}

float red_limit(std::span<const core::scene::LinearRgb> colours, std::size_t k) {
  if (k >= colours.size() || !(colours[k][0] > 0.0f)) return kBaseRedLimit;
  const auto& [r, g, b] = colours[k];
  // A scene colour that is itself red loosens the limit: (1, 0.5, 0.5) gives 0.62, while pure red
  // gives 1.12, which leaves a world colour without negative channels unchanged.
  return kBaseRedLimit + std::clamp((r - std::max(g, b)) / r, 0.0f, 1.0f);
}

prep::WorldPaletteState limited_world_colours(const std::optional<std::array<Vec3, 4>>& block,
                                              std::span<const core::scene::LinearRgb> colours) {
  if (!block) return {};
  prep::WorldPaletteState out{.on = true};
  for (std::size_t k = 0; k < 4; ++k) out.colours[k] = limit_red((*block)[k], red_limit(colours, k));
  return out;
}

PaletteTable palette_table(std::span<const core::scene::LinearRgb> colours, const prep::WorldPaletteState& world) {
  PaletteTable table;
  const Vec3 pad = colours.empty() ? kWhite : frame::math::vec3(colours.back());
  // Slots past the scene's colours repeat the last one, unlike a direct lookup, which gives white
  // there.
  for (std::size_t i = 0; i < 64; ++i) table[i] = i < colours.size() ? frame::math::vec3(colours[i]) : pad;
  for (std::size_t k = 0; k < 4; ++k) table[64 + k] = palette_colour(colours, world, 64 + k);
  return table;
}

}  // namespace render::cine::drive
