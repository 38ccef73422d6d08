// The gear rig rows, the flight of a part and the palette rows of a bar.
#include "render/detail/cine/elements/gear_rows.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/numeric.hpp"
#include "render/detail/gear/place.hpp"

namespace render::cine::elements {
namespace {

namespace math = frame::math;
using math::Mat4;
using math::Vec3;

using math::smooth;

using math::translation;

}  // namespace

materials::PaletteRows palette_rows_at_bar(const core::gear::Gear& look, const core::features::MusicFrame& music,
                                materials::Palette palette) {
  // The bar's fraction drives the cross-fade from the last bar's colour; 4 * f reaches 1 a quarter
  // of the way into the bar.
  const float f = music.bar - std::floor(music.bar);
  const float e = smooth(4.0f * f);
  const auto bar = base::saturate_cast<std::uint64_t>(std::floor(std::max(music.bar, 0.0f)));
  const std::array<float, 4> levels{music.bass, music.mid, music.high, music.kick};
  const float gain = std::max(look.emissive, 0.0f);
  materials::PaletteRows rows;
  const std::uint64_t n = palette.size();
  for (std::uint64_t k = 0; k < 4; ++k) {
    const float level = std::max(levels[k], 0.0f);
    // A silent band still glows at 0.55 and a full one at 1; a level of 0.5 gives 0.775.
    const float w = level > 1.0f ? 1.0f : 0.55f + 0.45f * level;
    Vec3 rgb{1.0f, 1.0f, 1.0f};
    if (n > 0) {
      // Reducing the bar first keeps the sum small, and adding n before the 1 is taken off keeps
      // the unsigned value from wrapping. With n = 3, bar 4 and k = 2, now is 0 and the colour
      // before it is 2. An empty palette leaves white.
      const std::uint64_t now = (bar % n + k) % n;
      rgb = math::vec3(palette[(now + n - 1) % n]) * (1.0f - e) + math::vec3(palette[now]) * e;
    }
    rows[k] = {rgb, w * gain};
  }
  return rows;
}

std::optional<Mat4> piece_flight_pose(const core::gear::Gear& look, const gear::PartMeta& meta, float placement,
                                      float beat, float bass, float default_hover) {
  const float p = placement;
  // Written so that NaN, like zero, gives no pose.
  if (!(p > 0.0f)) return std::nullopt;
  const float o = std::max(look.overshoot, 0.0f) / 0.1f * 1.70158f;
  const float x = p - 1.0f;
  // A back ease of the distance still to go: 1 at p = 0 and 0 at p = 1. With overshoot above zero
  // it dips below 0 on the way, which carries the part past its seat before it settles.
  const float s = -(o * x * x + (o + 1.0f) * x * x * x);
  const Vec3 from = math::vec3(meta.assemble_from);
  Vec3 d = from * s;
  const float h = meta.hover_amp > 0.0f ? look.hover * meta.hover_amp / 0.025f : default_hover;
  if (h > 0.0f && meta.hover) {
    // Builds axes around the approach direction for the hover orbit. An approach along the
    // vertical makes the cross product zero, and the x axis steps in.
    const Vec3 n = math::normalize_or(from, {0.0f, 0.0f, 1.0f});
    const Vec3 u = math::normalize_or(math::cross(n, {0.0f, 1.0f, 0.0f}), {1.0f, 0.0f, 0.0f});
    const Vec3 v = math::cross(n, u);
    // The part's own random value shifts the angle, so parts do not hover in step.
    const float theta = 2.0f * std::numbers::pi_v<float> * (beat * look.hover_rate + meta.random_axis[0]);
    const float c = 0.5f + 0.5f * std::clamp(bass, 0.0f, 1.0f);
    d = d + ((v * std::sin(theta) + u * std::cos(theta)) * 0.6f + n * c) * (h * smooth(std::min(p, 1.0f)));
  }
  const math::Quat q = math::axis_angle(math::vec3(meta.random_axis), s * look.spin * math::kRadiansPerDegree);
  const float k = 0.3f + 0.7f * smooth(std::min(p / 0.3f, 1.0f));
  const Vec3 centre = math::vec3(meta.position);
  // Turn and scale act about the part's centre, and at p = 1 without hover the pose is the
  // identity.
  return math::placement(centre + d, q, k) * translation(-centre);
}

void gear_rig_rows(const gear::GearRig& rig, const core::features::MusicFrame& music, materials::Palette palette,
                   std::vector<world::GInst>& rows, float row) {
  // Flight times are counted in beats, at four beats to the bar.
  const float t = 4.0f * music.bar;
  const gear::GearSlot slot = gear::gear_frame(rig, t);
  const materials::PaletteRows palette_rows = palette_rows_at_bar(rig.gear, music, palette);
  for (std::size_t i = 0; i < rig.pieces.size(); ++i) {
    const gear::LoadedGearPiece& piece = rig.pieces[i];
    for (std::size_t j = 0; j < piece.part_looks.size(); ++j) {
      const gear::PartMeta* meta =
          piece.pieces && j < piece.pieces->parts.size() ? &piece.pieces->parts[j] : nullptr;
      // A part that is not in flight keeps this zero matrix. Its row is pushed all the same, so
      // row positions do not depend on the music.
      world::GInst out{};
      if (slot.on && slot.piece == i && meta) {
        const float p = gear::part_placement(rig, i, j, t, slot.start, slot.end);
        if (const auto pose = piece_flight_pose(rig.gear, *meta, p, t, music.bass, rig.hover_scale)) {
          const Vec3 e = part_emissive(rig.gear, *meta, palette_rows, palette, music);
          const auto& c = pose->c;
          out.m0 = {c[0][0], c[0][1], c[0][2], e.x};
          out.m1 = {c[1][0], c[1][1], c[1][2], e.y};
          out.m2 = {c[2][0], c[2][1], c[2][2], e.z};
          out.m3 = {c[3][0], c[3][1], c[3][2], rig.gear.normal};
        }
      }
      const materials::PartLookRow look = materials::part_look(rig.gear, piece.part_looks[j], meta, row, 1.0f);
      out.col = look.col;
      out.prm = look.prm;
      rows.push_back(out);
    }
  }
}

}  // namespace render::cine::elements
