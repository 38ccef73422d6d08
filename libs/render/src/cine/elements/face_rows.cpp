// The facial elements' rows: attached parts in the head's space, floating
// parts and eyes orbiting the face, and chains of links wound round it.
#include "render/detail/cine/elements/face_rows.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <optional>

#include "base/numeric.hpp"
#include "render/detail/cine/elements/gear_rows.hpp"
#include "render/detail/cine/elements/math.hpp"
#include "render/detail/cine/elements/piece_pose.hpp"
#include "render/detail/cine/elements/runs.hpp"
#include "render/detail/cine/prep/cine_prep.hpp"
#include "render/detail/cine/prep/motion.hpp"

namespace render::cine::elements {
namespace {

namespace el = elements;
namespace math = frame::math;
using core::features::MusicFrame;
using math::Mat4;
using math::Quat;
using math::Vec3;
using Poses = std::vector<std::optional<el::PiecePose>>;

using math::kTwoPi;
// Each of these salts goes into one kind of draw, so that draws sharing an id, a step and a seed
// can still come out different from one another.
constexpr std::uint64_t kGlanceSalt = 0xf735f0;
constexpr std::uint64_t kGlanceTurnSalt = 0xb96874;
constexpr std::uint64_t kSquashSalt = 0x135036c;
constexpr std::uint64_t kLidSalt = 0x135a1a3;
constexpr std::uint64_t kBarSalt = 0x26968a1;
constexpr std::uint64_t kSideSalt = 0x2000000;
constexpr std::uint64_t kPlaneSalt = 0x1f00000;
constexpr std::uint64_t kStartSalt = 0x1e00000;

// Flooring holds the key for a whole step, so a draw made from it stays put until the next whole
// number: 2.0 and 2.7 both give 2 << 20 = 2097152.
std::uint64_t key_of(float x) { return std::rotl(base::saturate_cast<std::uint64_t>(std::floor(x)), 20); }

// The beat values every face of the frame shares.
struct FaceBeat {
  float beat = 0.0f, phase = 0.0f, envelope = 0.0f;
  float glance_blend = 0.0f;  // from the last glance step to this one
  // Two glance steps are kept so that the blend can rebuild both ends from their keys, with
  // nothing stored between frames.
  std::uint64_t last_step = 0, step = 0, beat_key = 0, bar_key = 0;
  bool first_beat = false;
  float blink = 1.0f;  // the squash of a blinking eye
};

// Glance steps last 0.75 beats and are out of time with the beat on purpose of the division below;
// the blend takes the first fifth of a step, 0.15 beats, and then holds at 1. At beat 1.575 there
// are 2.1 steps, so k is 2 and 0.1 / 0.2 = 0.5 goes into the smoothstep.
FaceBeat face_beat(const MusicFrame& music) {
  FaceBeat f;
  f.beat = 4.0f * music.bar;
  f.phase = f.beat - std::floor(f.beat);
  f.envelope = el::element_envelope(music);
  const float steps = f.beat / 0.75f;
  const float k = std::floor(steps);
  f.glance_blend = el::smoothstep(std::fmin((steps - k) / 0.2f, 1.0f));
  f.last_step = key_of(k - 1.0f);
  f.step = key_of(k);
  f.beat_key = key_of(f.beat);
  f.bar_key = std::rotl(key_of(music.bar) ^ kBarSalt, 32);
  // Counted from the start of the bar: at bar 2.2 the beat is 8.8, and 8.8 - 8 = 0.8 is still in
  // the first beat.
  f.first_beat = f.beat - 4.0f * std::floor(music.bar) < 1.0f;
  // The dip fills the first 0.3 of a beat and is deepest at phase 0.15, where the squash is 1 -
  // 0.88 = 0.12. It starts and ends at 1, so a blink joins the open eye without a jump.
  if (f.phase / 0.3f < 1.0f) f.blink = 1.0f - 0.88f * std::sin(std::numbers::pi_v<float> * f.phase / 0.3f);
  return f;
}

// One face as its elements see it from the camera.
struct FaceView {
  el::FaceAnchor anchor;
  Vec3 eye;
  Quat head;
  // The largest of the head's three axis scales, kept above zero.
  float head_scale = 1.0f;
  float chain_scale = 1.0f;
  // Held at 0.001 or more, because the view axis and the link fade both divide by it.
  float distance = 0.001f;
  Vec3 axis;  // from the camera to the nose
  // Depth along the view axis of a plane one face size behind the face's centre; links beyond it
  // are not faded.
  float face_depth = 0.0f;
  float breath = 1.0f;
  // When set, the eyes look straight along their line to the camera and skip the glance.
  bool stare = false;
  float row = 0.0f;
  materials::PaletteRows rows;
};

// `item` must be a valid index into the scene's model items, which the caller checks. An item that
// holds no model gets an identity head motion.
FaceView face_view(const el::ElementsRig& rig, const prep::CineScene& scene, std::size_t item,
                   const MusicFrame& music, std::span<const ElemU> elems, Vec3 eye, const FaceBeat& f) {
  const core::elements::Elements& s = rig.settings;
  FaceView v;
  v.anchor = el::face_anchor(elems);
  v.eye = eye;
  const core::scene::Model* model = scene.model_items[item].model();
  const math::Decomposed head = math::decompose(model ? prep::element_motion_at(*model, music) : math::kIdentity);
  v.head = head.rotation;
  v.head_scale = std::max({head.scale.x, head.scale.y, head.scale.z, 1e-6f});
  v.chain_scale = std::fmax(s.chains.size, 0.0f) * v.head_scale;
  const Vec3 to_nose = v.anchor.nose - eye;
  v.distance = std::fmax(math::length(to_nose), 0.001f);
  v.axis = to_nose * (1.0f / v.distance);
  v.face_depth = math::dot(v.anchor.centre - eye, v.axis) + v.anchor.size;
  // Swings between 1 and 0 once per `wrap_bars`: with 4 bars it is 1 at bar 0, 0 at bar 2 and 1
  // again at bar 4. The floor of a quarter bar keeps the division from reaching zero.
  v.breath = 0.5f + 0.5f * std::cos(kTwoPi * music.bar / std::fmax(s.chains.wrap_bars, 0.25f));
  // The draw uses the rig's seed and the bar but no group id, so the eyes of a rig stare together,
  // for the first beat of a bar. A saccade of zero or less leaves them staring throughout.
  v.stare = !(s.saccade > 0.0f) ||
            (f.first_beat && el::unit_draw(rig.seed ^ f.bar_key) < s.group_stare);
  v.row = static_cast<float>(prep::model_row_index(scene, item));
  v.rows = palette_rows_at_bar(rig.gear, music, scene.palette);
  return v;
}

// The piece's `scale` entry, when the map has its name.
std::optional<float> scale_of(const core::elements::Elements& settings, const std::string& name) {
  // A missing name and a zero differ: callers read a missing entry as 1, while a zero or negative
  // entry shrinks the piece to nothing.
  const auto entry = settings.scale.find(name);
  if (entry == settings.scale.end()) return std::nullopt;
  return std::fmax(entry->second, 0.0f);
}

// `look` turned by the group's small seeded glance, blended between steps.
Vec3 glance(Vec3 look, std::uint64_t id, const FaceBeat& f, float saccade, std::uint64_t seed) {
  // The two draws are a length and a direction, so the offset is a point in a disc rather than in
  // a square.
  const auto offset = [&](std::uint64_t key) {
    const float reach = el::keyed_draw(id, kGlanceSalt, key, seed);
    const float angle = kTwoPi * el::keyed_draw(id, kGlanceTurnSalt, key, seed);
    return std::array<float, 2>{reach * std::cos(angle), reach * std::sin(angle)};
  };
  const auto last = offset(f.last_step), now = offset(f.step);
  // The saccade in degrees becomes a sideways step on a unit look vector, close to the true angle
  // while small: 6 degrees at full reach is a step of 0.105, which turns the look by about 5.98
  // degrees.
  const float angle = saccade * math::kRadiansPerDegree;
  const float ax = angle * ((1.0f - f.glance_blend) * last[0] + f.glance_blend * now[0]);
  const float ay = angle * ((1.0f - f.glance_blend) * last[1] + f.glance_blend * now[1]);
  // A look along the z axis has no cross product with it, so the y axis takes over as the side.
  const Vec3 side = math::normalize_or(math::cross(look, {0.0f, 0.0f, 1.0f}), {0.0f, 1.0f, 0.0f});
  return math::normalize_or(look + side * ax + math::cross(side, look) * ay, look);
}

// An eye's lid at openness `open` (0 shut, 1 open), about the meta's centre.
Mat4 lid(const gear::PartMeta* meta, float open) {
  if (!meta) return math::kIdentity;
  const Vec3 centre = math::vec3(meta->position);
  // An aperture wins over a shutter when the meta has both. The matrix keeps lengths along the
  // axis and scales those across it by k: with min 0.2, max 1 and openness 0.5, k is 0.6. A zero
  // axis leaves a plain uniform scale by k.
  if (meta->aperture) {
    const Vec3 a = math::normalize_or(math::vec3(meta->aperture->axis), {});
    const float k = meta->aperture->min + (meta->aperture->max - meta->aperture->min) * open;
    const std::array<float, 3> axis{a.x, a.y, a.z};
    Mat4 squash = math::kIdentity;
    for (int col = 0; col < 3; ++col)
      for (int row = 0; row < 3; ++row) squash.c[col][row] = (1.0f - k) * axis[row] * axis[col] + (col == row ? k : 0.0f);
    return el::about(centre, squash);
  }
  // Full openness gives no turn, and the angle grows as the lid shuts: with `close_deg` 80 and
  // openness 0.25 the turn is 60 degrees.
  if (meta->shutter)
    return el::turn_about(centre, math::vec3(meta->shutter->axis),
                          (1.0f - open) * meta->shutter->close_deg * math::kRadiansPerDegree);
  return math::kIdentity;
}

// Moves every valid pose of part `p` to its group's place round the face.
void place_floating(const el::ElementsRig& rig, std::size_t p, const FaceBeat& f, const FaceView& v,
                    const MusicFrame& music, Poses& poses) {
  const core::elements::Elements& s = rig.settings;
  const el::RigPart& part = rig.parts[p];
  const float size = std::fmax(s.size, 0.0f) * scale_of(s, part.name).value_or(1.0f);
  const bool eye = part.kind == el::Kind::Eye;
  for (const el::Group& group : rig.groups[p]) {
    const float z = size * s.pulse.at(rig.seed, group.id, music);
    // Half the face's size times the group's pulsing scale, passed to the orbit as the group's own
    // extent.
    const float a = 0.5f * v.anchor.size * z;
    const Vec3 at = el::element_orbit_pos(rig, rig.seed, group.id, v.anchor, v.eye, f.beat, a);
    Quat turn;
    float squash = 1.0f, open = 1.0f;
    if (eye) {
      // The gaze is aimed from where the eye was `look_lag` beats ago, so it trails the orbit;
      // with no lag this is the same point as `at`.
      const Vec3 lagged =
          el::element_orbit_pos(rig, rig.seed, group.id, v.anchor, v.eye, f.beat - std::fmax(s.look_lag, 0.0f), a);
      Vec3 look = math::normalize_or(v.eye - lagged, {});
      if (!v.stare) look = glance(look, group.id, f, s.saccade, rig.seed);
      // The head's rotation is applied first, then the shortest turn that brings the group's axis,
      // as the head has turned it, onto the look. Dropping either use of the head would aim the
      // eye wrongly.
      turn = math::from_to(math::rotate(v.head, math::vec3(group.axis)), look) * v.head;
      // The chance is per beat, as the beat key holds both draws for the whole beat: a `blink` of
      // 0.4 gives 0.1. Squash and lid draw apart, so an eye may do one, both or neither.
      const float chance = s.blink * 0.25f;
      if (el::keyed_draw(group.id, kSquashSalt, f.beat_key, rig.seed) < chance) squash = f.blink;
      const float lid_blink = el::keyed_draw(group.id, kLidSalt, f.beat_key, rig.seed) < chance ? f.blink : 1.0f;
      // The lid follows the music even without a blink, from 0.35 open at envelope 0 to fully open
      // at 1.
      open = std::clamp(lid_blink * (0.35f + 0.65f * f.envelope), 0.0f, 1.0f);
    } else {
      // Even and odd groups turn opposite ways, one full turn in 32 beats.
      const float sign = group.id % 2 == 0 ? 1.0f : -1.0f;
      turn = math::axis_angle({0.0f, 1.0f, 0.0f}, sign * kTwoPi * f.beat / 32.0f) * v.head;
    }
    // Read from right to left: the group's centre moves to the origin, is scaled there with the
    // squash along its own y, is turned, and goes to its orbit place. Scaling before centring
    // would shift the group off its orbit.
    const float k = v.head_scale * z;
    const Mat4 placed = el::translation(at) * el::rotation(turn) * el::scaling({k, k * squash, k}) *
                        el::translation(-math::vec3(group.centre));
    // The poses are changed in place, so a sub mesh listed in two groups would be placed twice.
    // The lid acts after the piece's own pose but before the group's placing, since its centre is
    // in the part's space.
    for (const std::uint32_t c : group.sub_meshes)
      if (c < poses.size() && poses[c])
        poses[c]->matrix = placed * lid(el::part_meta_of(part, c), open) * poses[c]->matrix;
  }
}

// Attached parts ride the head in its model space; floating ones are placed
// in world space, a glass part in the crystal look.
void pose_rows(const el::ElementsRig& rig, std::size_t p, const Poses& poses, float row, bool attached,
               std::vector<world::GInst>& out) {
  // A sub mesh without a pose still gets a row, blank but for its look, so the number of rows does
  // not depend on what is live.
  for (std::size_t c = 0; c < poses.size(); ++c) {
    world::GInst r = poses[c] ? el::pose_row(poses[c]->matrix, poses[c]->emissive, rig.settings.normal) : world::GInst{};
    const materials::PartLookRow look = attached ? el::element_look(rig, p, c, row, 1.0f) : el::world_look(rig, p, c, row);
    r.col = look.col;
    r.prm = look.prm;
    out.push_back(r);
  }
}

// Pushes `p` ahead of the camera and out of the head.
Vec3 kept_out(Vec3 p, const FaceView& v, float link) {
  // Both limits grow with the link. With distance 10, face size 1 and link 1, a point must be 6.5
  // ahead of the camera and 2.05 from the face's centre.
  const float ahead = 0.6f * v.distance + 0.5f * link;
  const float head = 1.3f * v.anchor.size + 0.75f * link;
  // Either push can undo the other, so they take turns three times. The head's comes last and
  // therefore holds exactly at the end. A point right on the centre has no direction to go in and
  // leaves along z.
  for (int pass = 0; pass < 3; ++pass) {
    const float d = math::dot(p - v.eye, v.axis);
    if (d < ahead) p = p + v.axis * (ahead - d);
    const Vec3 q = p - v.anchor.centre;
    const float r = math::length(q);
    if (r < head) p = v.anchor.centre + (r > 0.0f ? q * (head / r) : Vec3{0.0f, 0.0f, head});
  }
  return p;
}

// How much of a link at `p` shows: links in front of the face fade out near the view axis.
float link_weight(Vec3 p, const FaceView& v, float clear, float link) {
  const float d = math::dot(p - v.eye, v.axis);
  if (d <= 0.0f) return 1.0f;
  const float r = math::length(p - (v.eye + v.axis * d));
  // The clear zone widens in proportion to depth, so it covers the same part of the view at each
  // distance, plus a margin for the link's own size.
  const float cone = clear * v.anchor.size * d / v.distance + 0.75f * link;
  // `front` is full up to the depth of the face's centre and fades to nothing one face size behind
  // it. `outside` grows from 0.6 of the cone to its edge: with a cone of 2 and r at 1.6 it is
  // halfway, so a link in front shows at 0.5.
  const float front = el::smoothstep((v.face_depth - d) / v.anchor.size);
  const float outside = el::smoothstep((r - 0.6f * cone) / (0.4f * cone));
  return 1.0f - front * (1.0f - outside);
}

// The frames of the first `count` links of chain part `p`, wound in a tilted plane round the face.
std::vector<el::PathFrame> chain_path(const el::ElementsRig& rig, std::size_t p, std::size_t count, float side,
                                      float link, const FaceBeat& f, const FaceView& v) {
  const core::elements::Chains& ch = rig.settings.chains;
  const std::uint64_t base = static_cast<std::uint64_t>(p) * 64u * 40503u;
  const float d1 = el::unit_draw(std::rotl(base ^ kPlaneSalt, 32) ^ rig.seed);
  const float d2 = el::unit_draw(std::rotl(base ^ kStartSalt, 32) ^ rig.seed);
  // The plane sways through its tilt in 64 beats while its heading turns once in 128. At zero tilt
  // the normal is the y axis and the chain lies level.
  const float tilt = ch.tilt * math::kRadiansPerDegree * std::sin(kTwoPi * (f.beat / 64.0f + d1));
  const float heading = kTwoPi * (f.beat / 128.0f + d1);
  const Vec3 normal{std::cos(heading) * std::sin(tilt), std::cos(tilt), std::sin(heading) * std::sin(tilt)};
  const Vec3 e1 = math::normalize_or(math::cross(normal, {0.0f, 0.0f, 1.0f}), {1.0f, 0.0f, 0.0f});
  const Vec3 e2 = math::cross(normal, e1);
  const float s = v.anchor.size;
  const Vec3 c = v.anchor.centre;
  const Vec3 centre{c.x, c.y + ch.drop * s, c.z};
  // Each beat's motion is eased out, with most of it early: at phase 0.5 the chain has already
  // covered 1 - 0.125 = 0.875 of the beat's way. It reaches the next whole beat exactly as the
  // phase wraps, so nothing jumps.
  const float eased_beat = std::floor(f.beat) + 1.0f - std::pow(1.0f - f.phase, 3.0f);
  // A speed of 1 makes one turn in four beats, in the direction given by `side`.
  float theta = kTwoPi * (0.25f * ch.speed * side * eased_beat + d2);
  // Counts below 3 use 1, which also keeps count - 1 from wrapping at zero and from dividing by
  // zero at one.
  const float span = count < 3 ? 1.0f : static_cast<float>(count - 1);
  std::vector<Vec3> points;
  std::vector<float> weights;
  points.reserve(count);
  weights.reserve(count);
  for (std::size_t j = 0; j < count; ++j) {
    const float u = static_cast<float>(j) / span;
    // The radius grows with the square of the place along the chain: with `spiral` 0.5 and full
    // breath, the last link is 1.5 times as far out as the first.
    const float radius = (ch.spiral * v.breath * u * u + 1.0f) * ch.radius * s;
    const Vec3 on_plane = centre + (e1 * std::cos(theta) + e2 * std::sin(theta)) * radius +
                          normal * (0.35f * s * v.breath * std::sin(kTwoPi * (u + f.beat / 8.0f)));
    // Stepping back by link / radius keeps neighbours about one link apart along the arc, however
    // wide the spiral is: a link of 0.5 at radius 2 steps 0.25 radians.
    theta -= side * link / std::fmax(radius, 0.000001f);
    Vec3 point = kept_out(on_plane, v, link);
    // The weight is taken before the height limit below, so raising a low point does not alter its
    // fade.
    weights.push_back(link_weight(point, v, rig.settings.clear, link));
    point.y = std::fmax(point.y, c.y - 1.2f * s);
    points.push_back(point);
  }
  return el::path_frames(points, count, v.eye, weights);
}

void chain_rows(const el::ElementsRig& rig, std::size_t p, const FaceBeat& f, const FaceView& v,
                const MusicFrame& music, const prep::CineScene& scene, const Poses& poses,
                std::vector<world::GInst>& out) {
  const core::elements::Elements& s = rig.settings;
  const el::RigPart& part = rig.parts[p];
  // At least one link per piece, as in `chain_copies`; both must agree or the link indices below
  // would not match the copies.
  const std::uint64_t links = std::max<std::uint32_t>(rig.links[p], 1);
  const std::uint64_t copies = chain_copies(rig, p);
  const std::uint64_t total = copies * links;
  const std::uint64_t base = static_cast<std::uint64_t>(p) * 64u * 40503u;
  const float side = el::unit_draw(std::rotl(base ^ kSideSalt, 32) ^ rig.seed) < 0.5f ? 1.0f : -1.0f;
  const float scale = scale_of(s, part.name).value_or(1.0f) * v.chain_scale;
  const float link = rig.part_sizes[p] * scale;
  std::vector<el::PathFrame> frames;
  // The first sub mesh's pose stands for the whole chain: without it there are no frames and each
  // row stays blank.
  if (!poses.empty() && poses[0]) {
    // The share uncovers the chain link by link, rounded up: 24 links at 0.3 give 7.2, so 8 are
    // wound.
    const auto drawn = base::saturate_cast<std::uint64_t>(std::ceil(static_cast<double>(total) * poses[0]->share));
    frames = chain_path(rig, p, std::min(total, drawn), side, link, f, v);
  }
  const auto bar = base::saturate_cast<std::uint64_t>(std::floor(std::fmax(music.bar, 0.0f)));
  const std::vector<std::uint32_t>& numbers = rig.link_numbers[p];
  for (std::size_t c = 0; c < part.sub_meshes.size(); ++c) {
    const std::uint64_t number = c < numbers.size() ? numbers[c] : 0;
    const gear::PartMeta* meta = el::part_meta_of(part, c);
    const gear::PartLook look = c < part.looks.size() ? part.looks[c] : gear::PartLook{};
    for (std::uint64_t k = 0; k < copies; ++k) {
      // The link's place on the whole chain: number 3 in copy 2 of an 8-link piece is link 19.
      const std::uint64_t j = number + k * links;
      world::GInst row{};
      // Links past the uncovered length or faded to zero keep a blank row, so the row count stays
      // sub meshes times copies.
      if (meta && j < frames.size() && frames[j].value > 0.0f) {
        const el::PathFrame& at = frames[j];
        // The link's own centre goes to the path point, its axes follow the tangent and normal,
        // and the frame's value shrinks it as it fades.
        const Mat4 placed = el::basis(at.tangent, at.normal, math::cross(at.tangent, at.normal), at.position) *
                            el::scaling(Vec3{1.0f, 1.0f, 1.0f} * (at.value * scale)) *
                            el::translation(-math::vec3(meta->position));
        // Negative groups become 0 before the cast, which would otherwise wrap them to huge
        // numbers.
        const auto group = static_cast<std::uint64_t>(std::max(el::glow_group(*meta, rig.gear), 0));
        // The index adds the link's place and the bar, so the tints shift one link per bar: link
        // 19 at bar 5 has the index that link 20 had at bar 4.
        const Vec3 glow = el::prism_tint(materials::part_emissive(rig.gear, *meta, v.rows, scene.palette, music), scene.palette,
                                         number + bar + k * links + group, s.prism);
        row = el::pose_row(placed, glow, s.normal);
      }
      row.col = look.base_color;
      row.prm = {v.row, look.metallic, look.roughness, 2.0f};
      out.push_back(row);
    }
  }
}

}  // namespace

// Whole copies of the piece needed to reach the wanted links, rounded up: 20 links from an 8-link
// piece take (20 + 7) / 8 = 3 copies, 24 links in all.
std::uint64_t chain_copies(const elements::ElementsRig& rig, std::size_t part) {
  const std::uint64_t links = std::max<std::uint32_t>(rig.links[part], 1);
  return (std::max<std::uint64_t>(rig.settings.chains.links, 1) + links - 1) / links;
}

// Rows go out in part order, then by sub mesh, and for chains by copy. A part with no run keeps
// empty poses and still sends its blank rows, so positions in `out` hold as parts come and go. A
// rig without parts or a valid owner adds none.
void append_face_element_rows(const elements::ElementsRig& rig, const prep::CineScene& scene,
                              const MusicFrame& music, std::span<const ElemU> elems, Vec3 eye,
                              std::vector<world::GInst>& out) {
  if (rig.parts.empty() || !rig.owner || *rig.owner >= scene.model_items.size()) return;
  const FaceBeat f = face_beat(music);
  const FaceView v = face_view(rig, scene, *rig.owner, music, elems, eye, f);
  const std::vector<el::Run> runs = el::active_runs(rig, music.bar);
  for (std::size_t p = 0; p < rig.parts.size(); ++p) {
    const el::RigPart& part = rig.parts[p];
    const auto run = std::ranges::find(runs, p, &el::Run::index);
    Poses poses(part.sub_meshes.size());
    if (run != runs.end())
      for (std::size_t c = 0; c < poses.size(); ++c)
        poses[c] = el::element_piece_pose(rig, p, c, *run, music, f.envelope, v.rows, scene.palette);
    switch (part.kind) {
      case el::Kind::Attached:
        pose_rows(rig, p, poses, v.row, true, out);
        break;
      case el::Kind::Chain:
        chain_rows(rig, p, f, v, music, scene, poses, out);
        break;
      default:
        // Placing has to come first, because it rewrites the poses that the rows are then built
        // from.
        place_floating(rig, p, f, v, music, poses);
        pose_rows(rig, p, poses, v.row, false, out);
    }
  }
}

}  // namespace render::cine::elements
