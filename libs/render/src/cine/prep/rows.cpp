// World, plain model, tunnel ring, floor and flyers rows.
#include "render/detail/cine/prep/rows.hpp"

#include <algorithm>
#include <span>
#include <variant>

#include "render/detail/cine/prep/helpers.hpp"
#include "render/detail/cine/prep/kinds.hpp"
#include "render/detail/frame/react.hpp"

namespace render::cine::prep {
namespace {

using core::scene::Target;
namespace math = frame::math;

using frame::math::kWhite;

// Fills the element rows of worlds, plain models, tunnel rings, the floor and the flyers. The
// world, model and tunnel writers first sum the item's reactions to the music, then add the sums
// to the authored values and clamp the results. Only the world row carries a placement in its
// matrix; the others write the identity. A writer sets just the fields it needs, so whatever the
// caller left in the rest of the row stays.
math::Mat4 identity() { return math::placement({}, {}, 1.0f); }

using math::with_w;

// The element colour, glow, reactions and window a model item's row reads
// from the record it was made from.
struct ItemLook {
  std::size_t colour = 1;
  float glow = 0.0f;
  std::span<const core::scene::React> react;
  const core::visuals::Window* window = nullptr;
};

// The result borrows the reactions and the window from the source, so it must not outlive the
// item.
ItemLook look_of(const ItemSource& source) {
  if (const auto* field = std::get_if<FieldSource>(&source))
    return {field->field.color, field->field.glow, field->field.react, nullptr};
  const auto& model = std::get<core::scene::Model>(source);
  // The fallback colour does not reach the row, because a model without a colour has
  // DrawKind::Model and is written white.
  return {model.color.value_or(1), model.glow, model.react, model.window ? &*model.window : nullptr};
}

// How far the director shows the item's element: a backdrop set's member
// fades with its set, everything else shows in full.
float element_show(const CineScene& scene, const ModelItem& item) {
  // An item without an element, or with one past the show values, counts as fully shown.
  if (!item.element || *item.element >= scene.show_values.size()) return 1.0f;
  return std::clamp(scene.show_values[*item.element], 0.0f, 1.0f);
}

}  // namespace

// build_at is in seconds and wins over build_from, which is in bars. With build_at 10, build_bars
// 8 and 120 bpm, second 14 is 2 bars in and gives 0.25.
float build_progress(const core::visuals::World& world, const core::features::MusicFrame& music) {
  // Four beats to the bar, so 120 bpm is 0.5 bars per second, which is also the fallback when
  // there is no tempo.
  const float bars_per_second = music.tempo_bpm > 0.0f ? music.tempo_bpm / 240.0f : 0.5f;
  const float bars =
      world.build_at ? (music.time_s - *world.build_at) * bars_per_second : music.bar - world.build_from;
  // A build of no length is complete at once, which also avoids the division.
  return world.build_bars > 0.0f ? std::clamp(bars / world.build_bars, 0.0f, 1.0f) : 1.0f;
}

void write_world_row(ElemU& row, const CineScene& scene, const core::visuals::World& world,
                     const core::features::MusicFrame& music) {
  const frame::ReactSums sums(world.react, frame::signal_values(music));
  const float hue = sums[Target::Hue];
  // The spin turns about the world's vertical, after the world's own rotation.
  const math::Quat rotation =
      math::axis_angle({0.0f, 1.0f, 0.0f}, sums[Target::Spin]) * math::from_degrees(world.transform.rotation);
  // The floor keeps the scale from reaching zero or changing sign under a strong negative
  // reaction.
  const float scale = world.transform.scale * std::max(1.0f + sums[Target::Scale], 0.05f);
  row.m = math::placement(math::vec3(world.transform.position), rotation, scale);
  row.a = {world_kind_code(world.kind), world_seed(scene.scene_seed, world.seed),
           world.size * std::max(1.0f + sums[Target::Spread], 0.1f), world.height};
  row.b = {world.detail, world.flow * music.time_s + sums[Target::Push], sums[Target::Lift], sums[Target::Twist]};
  const auto& surface = world.surface;
  // The same hue shift goes to colour and accent, so the two keep their relation.
  row.c = with_w(frame::hue_shift(resolve_colour(scene, surface.color), hue),
               std::max(surface.glow + sums[Target::Glow], 0.0f));
  row.d =
      with_w(frame::hue_shift(resolve_colour(scene, surface.accent), hue), std::clamp(surface.metallic, 0.0f, 1.0f));
  row.e = {std::clamp(surface.roughness, 0.02f, 1.0f), build_progress(world, music), 0.0f, 0.0f};
}

void write_plain_model_row(ElemU& row, const CineScene& scene, const ModelItem& item,
                           const core::features::MusicFrame& music) {
  const ItemLook look = look_of(item.source);
  const frame::ReactSums sums(look.react, frame::signal_values(music));
  // Mesh fields count as tinted as well as models with a colour of their own.
  const bool tinted = item.draw_kind != DrawKind::Model;
  float shown = look.window ? look.window->factor(music.time_s) : 1.0f;
  if (item.face()) shown *= 1.0f - scene.face_dim;
  // The window, the face dimming and the director's fade multiply, so any of them at 0 hides the
  // item.
  shown *= element_show(scene, item);
  // Plain items carry their placement in their instances.
  row.m = identity();
  row.a = {K_MODEL, 0.0f, 0.0f, 0.0f};
  row.c = with_w(tinted ? frame::hue_shift(resolve_colour(scene, look.colour), sums[Target::Hue]) : kWhite,
               std::max(look.glow + sums[Target::Glow], 0.0f));
  row.d = {0.0f, 0.0f, 0.0f, 1.0f};
  row.e = {1.0f, 1.0f, shown, tinted ? 1.0f : 0.0f};
  // The rest pose of the face effects a face-less model never shows.
  row.dh = {1.0f, 0.3f, 0.18f, 0.6f};
  row.dk = {0.0f, 22.0f, 0.0f, 0.0f};
  row.dt = {0.4f, 0.35f, 0.0f, 0.0f};
  row.dx = {-1.0f, 1.0f, 0.0f, 0.1f};
}

void write_tunnel_row(ElemU& row, const CineScene& scene, std::size_t index, const core::features::MusicFrame& music) {
  // The index is not checked here and must be within tunnel_items; it also serves as the seed,
  // which tells the tunnels apart.
  const TunnelItem& tunnel = scene.tunnel_items[index];
  const frame::ReactSums sums(tunnel.react, frame::signal_values(music));
  const Vec3 colour = frame::hue_shift(resolve_colour(scene, tunnel.colour), sums[Target::Hue]);
  // The rings are placed by their own instances.
  row.m = identity();
  row.a = {K_RINGS, world_seed(scene.scene_seed, index), 0.0f, tunnel.wobble};
  row.c = with_w(colour, std::max(tunnel.glow + sums[Target::Glow], 0.0f));
  row.d = with_w(colour, 0.2f);
  row.e = {0.35f, 1.0f, 0.0f, 0.0f};
}

void write_floor_row(ElemU& row) {
  row.m = identity();
  row.a = {K_FLOOR, 0.0f, 400.0f, 0.0f};
  row.c = {1.0f, 1.0f, 1.0f, 0.0f};
  row.e = {0.5f, 1.0f, 0.0f, 0.0f};
}

// Leaves a untouched, unlike the other writers.
void write_flyers_row(ElemU& row) {
  row.m = identity();
  row.c = {1.0f, 1.0f, 1.0f, 0.0f};
  row.e = {1.0f, 0.0f, 1.0f, 0.0f};
}

}  // namespace render::cine::prep
