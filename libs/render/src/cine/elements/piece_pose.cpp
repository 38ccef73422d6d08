// The piece pose of a live element part's sub-mesh.
#include "render/detail/cine/elements/piece_pose.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "base/numeric.hpp"
#include "render/detail/cine/elements/gear_rows.hpp"
#include "render/detail/cine/elements/math.hpp"
#include "render/detail/cine/elements/runs.hpp"
#include "render/detail/gear/surface.hpp"

namespace render::cine::elements {
namespace {

using math::Mat4;
using math::Vec3;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr std::uint64_t kActSalt = 3118731;
constexpr std::uint64_t kActionSalt = 3685773;
constexpr std::uint64_t kBlinkKey = 20292003;
constexpr std::uint64_t kSpinSideSalt = 0x900000;
constexpr std::uint64_t kSpinRateSalt = 0xA00000;

// The order matters: action_of casts the numbers 1 to 4 to this type, and None must stay 0.
enum class Action { None, Turn, Push, Swell, Tumble };

float largest(Vec3 v) { return std::max({v.x, v.y, v.z}); }

float stepped_draw(std::uint64_t i, std::uint64_t salt, std::uint64_t step, std::uint64_t seed) {
  // The rotation lifts small step numbers into higher bits: step 3 enters the draw as 3145728.
  return keyed_draw(i, salt, std::rotl(step, 20), seed);
}

// What the part does in bar `bar` of its run: nothing in the run's first and
// last bars and for attached parts.
Action action_of(const ElementsRig& rig, std::size_t part, const Run& run, std::uint64_t bar) {
  const auto b = static_cast<double>(bar);
  // A run from bar 8 to 16 can act in bars 9 to 14.
  if (rig.parts[part].kind == Kind::Attached || !(run.start < b && b < static_cast<double>(run.end) - 1.0))
    return Action::None;
  if (!(stepped_draw(run.index, kActSalt, bar, rig.seed) < rig.settings.morph)) return Action::None;
  const float u = stepped_draw(run.index, kActionSalt, bar, rig.seed);
  // Splits the draw into four equal parts: 0.6 gives 2, hence 3, which is Swell. The min covers a
  // draw of exactly 1.
  return static_cast<Action>(1 + std::min(static_cast<int>(std::floor(4.0f * u)), 3));
}

// How far the piece is in: later assembly steps arrive later and leave earlier.
float share_of(const core::gear::Gear& gear, const gear::PartMeta& meta, std::uint32_t steps, const Run& run,
               float bar) {
  // Times here are in beats: a is the length of the whole assembly, b the flight of one piece,
  // which can't exceed it.
  const float a = std::fmax(gear.assemble_beats, 0.05f);
  const float b = std::fmin(std::fmax(gear.flight, 0.02f), a);
  // The beat at which the piece has arrived. Order 1 of 4 steps over 4 beats gives 2.
  float d = static_cast<float>(static_cast<double>(meta.assemble_order + 1) * a / std::max<std::uint32_t>(steps, 1));
  // Rounds the arrival up to the snap grid: 2 on a grid of 1.5 becomes 3. The small subtraction
  // keeps a value already on the grid from jumping a step through rounding.
  if (gear.snap > 0.0f) d = std::ceil(d / gear.snap - 0.0001f) * gear.snap;
  d = std::min(std::max(d, b), a);
  const float g = d - b;
  // With arrival 3 and flight 1, the piece moves in between beats 2 and 3 of the run. The line
  // below mirrors this from the run's end: it starts leaving 3 beats before the end and is gone 2
  // beats before.
  const float in = std::clamp(((bar - run.start) * 4.0f - g) / b, 0.0f, 1.0f);
  const float out = std::clamp(((run.end - bar) * 4.0f - g) / b, 0.0f, 1.0f);
  return std::fmin(in, out);  // a NaN side gives the other
}

// The blink of the group holding the sub-mesh: 1, or down to 0.12 in a blink.
float blink_of(const ElementsRig& rig, std::size_t part, std::size_t sub_mesh, float beat) {
  // Sub-meshes outside any group share this key and so blink together. The search below needs each
  // group's list sorted.
  std::uint64_t key = kBlinkKey;
  for (const Group& group : rig.groups[part])
    if (std::ranges::binary_search(group.sub_meshes, static_cast<std::uint32_t>(sub_mesh))) {
      key = group.id * 40503u + kBlinkKey;
      break;
    }
  const auto b = base::saturate_cast<std::uint64_t>(std::floor(beat));
  // One draw per beat and group decides whether that beat has a blink, so the members of a group
  // close in step.
  const float u = keyed_draw(0, key, std::rotl(b, 20), rig.seed);
  const float x = (beat - static_cast<float>(b)) / 0.3f;
  // The blink fills the first 0.3 of the beat and is deepest halfway through, at 1 - 0.88 = 0.12.
  return u < rig.settings.blink * 0.25f && x < 1.0f ? 1.0f + 0.88f * std::sin(-kPi * x) : 1.0f;
}

// Every action scales with swell and becomes the identity at zero, so a change of action at a bar
// line causes no jump.
Mat4 action_matrix(Action action, const gear::PartMeta& meta, Vec3 centre, Vec3 out, float swell, float envelope) {
  const Vec3 tumble = math::vec3(meta.random_axis);
  switch (action) {
    case Action::None:
      return math::kIdentity;
    case Action::Turn: {
      // Even and odd assembly orders turn in opposite directions.
      const float sign = meta.assemble_order % 2 == 0 ? 1.0f : -1.0f;
      return turn_about(centre, meta.fold_axis ? math::vec3(*meta.fold_axis) : tumble, sign * 1.2f * swell);
    }
    case Action::Push:
      return translation(out * (0.18f * swell));
    case Action::Swell: {
      // At full swell the scale runs from 1.25 without an envelope to 1.6 with a full one.
      const float k = 1.0f + swell * (0.25f + 0.35f * std::clamp(envelope, 0.0f, 1.0f));
      return about(centre, scaling({k, k, k}));
    }
    case Action::Tumble:
      // Reaches half a turn at full swell, then unwinds as the swell falls.
      return translation(centre + out * (0.45f * swell)) * turn_about({}, tumble, kPi * swell) * translation(-centre);
  }
  return math::kIdentity;
}

// The hinge's opening level by its drive: with the blinks, with the flight, or with the beat.
float hinge_level(gear::HingeKind drive, float blink, float share, float beat) {
  switch (drive) {
    case gear::HingeKind::Blink:
      // Maps the blink's range of 1 down to 0.12 onto a level of 0 up to 1; the divisor must match
      // the depth used in blink_of.
      return (1.0f - blink) / 0.88f;
    case gear::HingeKind::Fold:
      // Fully open while the piece is away and closed once it has arrived.
      return 1.0f - smoothstep(share);
    case gear::HingeKind::Flap:
      break;
  }
  return 0.5f + 0.5f * std::sin(2.0f * kPi * beat);
}

}  // namespace

// The pointer refers into the part's shared metadata. Null covers both a part without metadata and
// an index past its list.
const gear::PartMeta* part_meta_of(const RigPart& part, std::size_t sub_mesh) {
  return part.meta && sub_mesh < part.meta->parts.size() ? &part.meta->parts[sub_mesh] : nullptr;
}

materials::PartLookRow element_look(const ElementsRig& rig, std::size_t part, std::size_t sub_mesh, float row, float flag) {
  const RigPart& p = rig.parts[part];
  const gear::PartLook look = sub_mesh < p.looks.size() ? p.looks[sub_mesh] : gear::PartLook{};
  return materials::part_look(rig.gear, look, part_meta_of(p, sub_mesh), row, flag);
}

materials::PartLookRow world_look(const ElementsRig& rig, std::size_t part, std::size_t sub_mesh, float row) {
  const float glass = rig.settings.glass.prm_w(rig.parts[part].name);
  // The flag takes glass up to 3, and the next unit adds to the first parameter instead: 3.6 gives
  // a flag of 3 and adds 0.3.
  materials::PartLookRow look = element_look(rig, part, sub_mesh, row, std::fmin(glass, 3.0f));
  look.prm[0] += 0.5f * std::clamp(glass - 3.0f, 0.0f, 1.0f);
  return look;
}

// Drops the last component of each matrix column, which assumes an affine matrix, and uses the
// slots for the glow and the normal value.
world::GInst pose_row(const Mat4& matrix, Vec3 emissive, float normal) {
  const auto& c = matrix.c;
  world::GInst row{};
  row.m0 = {c[0][0], c[0][1], c[0][2], emissive.x};
  row.m1 = {c[1][0], c[1][1], c[1][2], emissive.y};
  row.m2 = {c[2][0], c[2][1], c[2][2], emissive.z};
  row.m3 = {c[3][0], c[3][1], c[3][2], std::fmax(normal, 0.0f)};
  return row;
}

float element_envelope(const core::features::MusicFrame& music) {
  const float beat = 4.0f * music.bar;
  const float phase = beat - std::floor(beat);
  // The smoothstep starts each beat at zero and softens the attack; the exponential then fades it.
  // The last kick strength scales the result, so without a kick the envelope is flat.
  return std::exp(-2.0f * phase) * smoothstep(phase / 0.15f) * std::clamp(music.kick_strength[3], 0.0f, 1.0f);
}

std::int32_t glow_group(const gear::PartMeta& meta, const core::gear::Gear& look) {
  return gear::resolve_part_settings(meta, look).group.value_or(meta.emissive_group);
}

Vec3 prism_tint(Vec3 emissive, materials::Palette palette, std::uint64_t index, float prism) {
  const float m = largest(emissive);
  // The palette test also guards the modulo below against zero; a black glow has no brightness to
  // pass on.
  if (palette.empty() || !(m > 0.0f) || !(prism > 0.0f)) return emissive;
  const Vec3 p = math::vec3(palette[index % palette.size()]);
  const float w = std::fmin(0.7f * prism, 1.0f);
  // The palette colour is scaled to the glow's largest channel, so the hue shifts without raising
  // the peak. Prism 1 mixes in 70 percent, and from about 1.43 the colour replaces the glow
  // entirely.
  return p * (w * m / std::fmax(largest(p), 0.0001f)) + emissive * (1.0f - w);
}

// Gives no pose when the sub-mesh has no metadata or the flight yields none. The part index must
// be valid for the rig's parts, groups and centres alike.
std::optional<PiecePose> element_piece_pose(const ElementsRig& rig, std::size_t part, std::size_t sub_mesh,
                                            const Run& run, const core::features::MusicFrame& music, float envelope,
                                            const materials::PaletteRows& rows, materials::Palette palette) {
  const RigPart& rig_part = rig.parts[part];
  const gear::PartMeta* found = part_meta_of(rig_part, sub_mesh);
  if (!found) return std::nullopt;
  const gear::PartMeta& meta = *found;
  const float beat = 4.0f * music.bar;
  const auto bar = base::saturate_cast<std::uint64_t>(std::floor(music.bar));
  const Action action = action_of(rig, part, run, bar);
  const float share = share_of(rig.gear, meta, rig_part.meta->steps, run, music.bar);
  const auto flight = piece_flight_pose(rig.gear, meta, share, beat, music.bass, rig.hover);
  if (!flight) return std::nullopt;
  const float blink = blink_of(rig, part, sub_mesh, beat);
  // Zero at both bar lines and one in mid-bar.
  const float swell = smoothstep(std::sin(kPi * std::clamp(music.bar - std::floor(music.bar), 0.0f, 1.0f)));
  const Vec3 centre = math::vec3(meta.position);
  const Vec3 away = centre - math::vec3(rig.centres[part]);
  const float inverse = 1.0f / math::length(away);
  // A piece sitting on its part's centre has length 0 and an infinite inverse, which fails the
  // test, so its random axis serves as the outward direction.
  const Vec3 out = std::isnormal(inverse) && inverse > 0.0f ? away * inverse : math::vec3(meta.random_axis);

  Mat4 spin = math::kIdentity;
  if (meta.spin_axis) {
    // Drawn from the node index and seed alone, so a piece keeps its direction and rate in every
    // run. The rate lies between 0.08 and 0.18 turns per beat.
    const auto id = static_cast<std::uint64_t>(meta.node_index);
    const float side = salted_draw(id, kSpinSideSalt, rig.seed) >= 0.5f ? 1.0f : -1.0f;
    const float rate = 0.08f + 0.1f * salted_draw(id, kSpinRateSalt, rig.seed);
    spin = turn_about(centre, math::vec3(*meta.spin_axis), side * 2.0f * kPi * rate * beat);
  }
  Mat4 hinge = math::kIdentity;
  if (meta.hinge) {
    const float level = std::clamp(hinge_level(meta.hinge->kind, blink, std::clamp(share, 0.0f, 1.0f), beat), 0.0f, 1.0f);
    hinge = turn_about(math::vec3(meta.hinge->point), math::vec3(meta.hinge->axis),
                       meta.hinge->amount * level * math::kRadiansPerDegree);
  }
  const Mat4 pump = meta.pump_offset ? translation(math::vec3(*meta.pump_offset) * envelope) : math::kIdentity;
  // Applied right to left: pump and hinge act in the piece's rest space, where their offsets and
  // pivot are given, then come flight, spin and action. Reordering would move the hinge off its
  // pivot.
  const Mat4 matrix = action_matrix(action, meta, centre, out, swell, envelope) * spin * *flight * hinge * pump;

  const Vec3 glow = materials::part_emissive(rig.gear, meta, rows, palette, music);
  const auto step = base::saturate_cast<std::uint64_t>(std::floor(std::fmax(music.bar, 0.0f)));
  // A negative group counts as 0, since the cast would otherwise turn it into a huge index.
  const auto group = static_cast<std::uint64_t>(std::max(glow_group(meta, rig.gear), 0));
  // The colour advances one palette entry per bar: sub-mesh 2, group 1 and bar 5 make 8, which is
  // entry 2 of a palette of three.
  return PiecePose{matrix, prism_tint(glow, palette, sub_mesh + group + step, rig.settings.prism), share};
}

}  // namespace render::cine::elements
