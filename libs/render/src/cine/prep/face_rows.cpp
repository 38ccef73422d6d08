// Face model rows, and the looks every model row carries.
#include "render/detail/cine/prep/face_rows.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/numeric.hpp"
#include "core/band.hpp"
#include "core/face_deform.hpp"
#include "core/rig.hpp"
#include "render/detail/cine/prep/camera_pose.hpp"
#include "render/detail/cine/prep/cine_prep.hpp"
#include "render/detail/cine/prep/face_effects.hpp"
#include "render/detail/cine/prep/face_lasers.hpp"
#include "render/detail/cine/prep/helpers.hpp"
#include "render/detail/cine/prep/motion.hpp"
#include "render/detail/frame/react.hpp"
#include "render/detail/wire/motion.hpp"

namespace render::cine::prep {
namespace {

using core::face_fx::MomentKind;
using core::scene::FaceLook;
using core::scene::Target;
using core::visuals::Band;
namespace math = frame::math;

using math::with_w;

float smoothstep01(float x) {
  const float t = std::clamp(x, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// The assigned effect channel of item `item` while an effect plan runs.
const ChannelAmounts* assigned_channel(const CineScene& scene, std::size_t item) {
  // Null stands for every case without a channel: no plan, an item beyond its list, an assignment
  // that is off, or a channel number out of range.
  if (!scene.effect_channels || item >= scene.effect_channels->items.size()) return nullptr;
  const ChannelAssignment& assigned = scene.effect_channels->items[item];
  if (!assigned.on || assigned.channel >= kEffectChannels) return nullptr;
  return &scene.effect_channels->channels[assigned.channel];
}

const WireHead* wire_head_of(const CineScene& scene, std::size_t item) {
  const auto it = std::ranges::find(scene.wire_heads, item, &WireHead::model);
  return it == scene.wire_heads.end() ? nullptr : &*it;
}

}  // namespace

void write_neck_rig(ElemU& row, const ModelItem& item, const FaceLook& face, const core::features::MusicFrame& music) {
  // Without a pivot the row keeps its values, and the flag in f[3] is not set here.
  if (!item.wire_pivot) return;
  const float s = item.scale;
  const auto& pivot = *item.wire_pivot;
  // Position relative to the item's centre in units of its scale, which must not be 0: a pivot at
  // 3 with centre 1 and scale 4 gives 0.5. The final 1 marks the rig as present.
  row.f = {(pivot[0] - item.centre[0]) / s, (pivot[1] - item.centre[1]) / s, (pivot[2] - item.centre[2]) / s, 1.0f};
  const wire::HeadPose head = wire::head_pose(face, music);
  const auto [low, high] = face.neck_band;
  const auto [side_in, side_out] = face.neck_side;
  // The upper edge stays at least 0.0001 above the lower one before scaling, so the band never has
  // zero width. The side limits below follow the same rule.
  row.g = {head.yaw, head.pitch, low / s, std::max(high, low + 0.0001f) / s};
  row.n[0] = head.roll;
  row.n[1] = head.push / s;
  row.i[0] = side_in / s;
  row.i[1] = std::max(side_out, side_in + 0.0001f) / s;
  row.i[2] = face.neck_tilt;
}

namespace {

// Holds references only, so it must not outlive the call that builds it. The hue has to be set
// before any colour is taken through it.
struct FaceContext {
  const CineScene& scene;
  const ModelItem& item;
  const FaceLook& face;
  const core::features::MusicFrame& music;
  float hue = 0.0f;
  float gain = 1.0f;  // the face fx gain
  float lit = 1.0f;   // 1 - glow dim share
};

Vec3 face_colour(const FaceContext& c, std::size_t ref) { return frame::hue_shift(resolve_colour(c.scene, ref), c.hue); }

// The wire cage's width, dots, lift, colour and glow.
void write_wire(ElemU& row, const FaceContext& c, const FaceFrame& frame) {
  const FaceLook& face = c.face;
  // Written even when the face has no wire; the rest of the wire values are skipped then.
  row.i[3] = std::max(face.wire_glow, 0.0f) * c.gain;
  if (!face.wire) return;
  const float level = frame.wire_level * c.lit;
  row.h = {1.0f, std::max(face.wire_width, 0.0f) * level, std::max(face.wire_dots, 0.0f) * level,
           face.wire_lift / c.item.scale};
  const Vec3 wire = face_colour(c, face.wire_color.value_or(face.color));
  // The fourth component is carried over, because it belongs to the eye row index and not to the
  // wire.
  row.l = {wire.x, wire.y, wire.z, row.l[3]};
}

// The beat effects: pulse and regions, accents and inner light, the free
// effect, rays, dissolve and growth, the wire head's halo, rings and sparks.
void write_beat_effects(ElemU& row, const FaceContext& c, std::size_t index,
                        const std::optional<core::face_fx::FxActive>& active) {
  const FaceLook& face = c.face;
  const float g = c.gain, s = c.item.scale;
  // Speed and width are lengths, so they are divided by the item's scale; the strengths take the
  // effect gain instead.
  row.o = {std::max(face.pulse, 0.0f) * g, face.pulse_speed / s, std::max(face.pulse_width, 0.0001f) / s,
           std::max(face.regions, 0.0f) * g};
  row.p = {std::max(face.region_beats, 0.25f), face.accent_region * g, face.accent_beats,
           std::max(face.inner_light, 0.0f) * c.lit * g};
  const core::face_fx::Ambient free = core::face_fx::ambient(face.fx_director, active, MomentKind::Grid);
  // The level scales the strength while the envelope divides the second value: 2 at an envelope of
  // 0.5 becomes 4. At an envelope of 0 it stays as set, which avoids a division by zero.
  row.q = {face.fx[0] * g * free.level, free.envelope > 0.0f ? face.fx[1] / free.envelope : face.fx[1], face.fx[2],
           face.fx[3]};
  row.r = {std::max(face.rays, 0.0f) * c.lit * g, face.ray_length / s, std::clamp(face.ray_share, 0.0f, 1.0f),
           core::visuals::level(face.ray_band, c.music)};
  row.s = {std::max(face.dissolve, 0.0f) * g, std::max(face.dissolve_bars, 0.25f), std::max(face.grow_bars, 0.0f),
           std::max(face.glitch, 0.0f) * g};
  // Items without a wire head leave t and u untouched.
  if (const WireHead* head = wire_head_of(c.scene, index)) {
    row.t = {std::max(face.halo, 0.0f) * g, std::max(face.eye_rings, 0.0f) * g, std::max(face.sparks, 0.0f) * g,
             head->height};
    row.u = {head->nose[0], head->nose[1], head->nose[2], 1.0f};
  }
  // Only the upper half is cleared; n[0] and n[1] carry the head's roll and push from
  // write_neck_rig.
  row.n[2] = row.n[3] = 0.0f;
}

// How far the face pieces jump: the face effects' glitch channel while it
// runs, 0 without it.
float effect_glitch(const core::face_fx::FaceDeform& fx) {
  const core::fx_channels::ChannelState* glitch =
      fx.active ? fx.active->channel(core::fx_channels::Channel::Glitch) : nullptr;
  return glitch ? std::clamp(glitch->level * glitch->intensity, 0.0f, 1.0f) : 0.0f;
}

// The deformers of the frame, the piece sides' colour and glow. A model's
// own effect channel raises its shatter and its glitch.
void write_deformers(ElemU& row, const FaceContext& c, std::size_t index, const core::face_fx::FaceDeform& fx) {
  const core::face_fx::Deform& deform = c.face.deform;
  float shatter = fx.shatter;
  float glitch = effect_glitch(fx);
  if (const ChannelAmounts* channel = assigned_channel(c.scene, index)) {
    // The larger value wins, so an assigned channel can add to the face's own effect but not
    // weaken it.
    shatter = std::max(shatter, channel->shatter);
    glitch = std::max(glitch, channel->glitch);
  }
  float model_off = fx.model_off;
  // The cap limits only how far the model goes off; the other deformers ignore it.
  if (c.scene.deform_cap) model_off = std::min(model_off, std::clamp(*c.scene.deform_cap, 0.0f, 1.0f));
  row.dv = {fx.explode * deform.distance, deform.spin, fx.extrude * std::max(deform.depth, 0.0f), fx.breathe};
  row.dw = {fx.twist, fx.ripple, shatter, glitch};
  row.dx = {fx.sweep_phase, fx.sweep_dir, fx.sweep, std::max(deform.sweep_width, 0.01f)};
  row.dz = {std::clamp(deform.sweep_break, 0.0f, 1.0f), deform.pieces ? 1.0f : 0.0f, model_off, fx.model_off_dir};
  row.dt = {std::clamp(deform.explode_xy, 0.0f, 1.0f), std::max(deform.distance, 0.001f), fx.transition_envelope,
            fx.transition_amount};
  const Vec3 sides = frame::hue_shift(side_colour_at(c.scene, c.music.beat), c.hue);
  // The glow runs from 0.5 of side_glow at a level of 0 to 1.3 times at a level of 1.
  row.dy = with_w(sides, deform.side_glow * (0.5f + 0.8f * core::visuals::level(deform.side_band, c.music)));
}

// Where the skin opens and what it keeps.
void write_holes(ElemU& row, const FaceContext& c, const std::optional<core::face_fx::FxActive>& active) {
  const FaceLook& face = c.face;
  const core::face_fx::Holes& holes = face.holes;
  const auto ambient = [&](MomentKind kind) { return core::face_fx::ambient(face.fx_director, active, kind); };
  // The glitch moment scales only the kick and high shares; the largest opening and the sweep stay
  // as set.
  const float shares = ambient(MomentKind::Glitch).level;
  row.dh = {std::clamp(holes.max_open, 0.0f, 1.0f), std::max(holes.kick, 0.0f) * shares,
            std::max(holes.high, 0.0f) * shares, std::max(holes.sweep, 0.0f)};
  unsigned zones = 0;
  // One bit per zone, so repeats do no harm: zones 0 and 3 give 1 + 8 = 9.
  for (core::face_fx::Zone zone : holes.keep_zones) zones |= 1u << static_cast<unsigned>(zone);
  // Without a director the skin setting counts in full.
  const float skin_follow = face.fx_director.enabled ? ambient(MomentKind::Skin).level : 1.0f;
  const core::face_fx::Ambient mode = ambient(MomentKind::Lasers);
  const core::fx_channels::ChannelState* off =
      active ? active->channel(core::fx_channels::Channel::ModelOff) : nullptr;
  // Nothing happens up to a level of 0.35, then it rises in a straight line to 1: a level of 0.675
  // gives 0.5.
  const float model_off = off ? std::clamp((std::clamp(off->level, 0.0f, 1.0f) - 0.35f) / 0.65f, 0.0f, 1.0f) : 0.0f;
  // The smallest limit decides and they do not multiply. A skin of 0.8 with the laser mode at
  // envelope 1 and size 1 gives min(0.8, 0.55) = 0.55 when nothing else dims the face.
  const float keep = std::min({1.0f - skin_follow * (1.0f - std::clamp(face.skin, 0.0f, 1.0f)),
                               1.0f - 0.45f * mode.envelope * mode.size, 1.0f - model_off, 1.0f - c.scene.face_dim});
  // 0 while no laser moment runs, 2 for one with a size above 0.9, and 1 for the rest.
  const float hole_mode = mode.envelope == 0.0f ? 0.0f : (mode.size > 0.9f ? 2.0f : 1.0f);
  row.dk = {static_cast<float>(zones), std::max(holes.block, 1.0f), keep, hole_mode};
}

}  // namespace

Vec3 side_colour_at(const CineScene& scene, float beat) {
  const std::size_t n = scene.palette.size();
  if (n == 0) return {1.0f, 1.0f, 1.0f};
  // Each palette colour has two beats, in which it eases into the next one. At beat 5 steps is
  // 2.5, halfway from colour 2 to colour 3.
  const float steps = beat / 2.0f;
  const float whole = std::floor(steps);
  const auto count = static_cast<std::int64_t>(n);
  // The remainder of a negative number is negative in C++, so count is added and the remainder
  // taken again: step -1 with three colours gives -1, then 2.
  const std::int64_t k = ((base::saturate_cast<std::int64_t>(whole) % count) + count) % count;
  const Vec3 from = frame::palette_color(scene.palette, static_cast<std::size_t>(k));
  const Vec3 to = frame::palette_color(scene.palette, static_cast<std::size_t>((k + 1) % count));
  const float t = smoothstep01(steps - whole);
  return from + (to - from) * t;
}

FaceFrame face_frame(const CineScene& scene, const core::features::MusicFrame& music) {
  FaceFrame frame;
  const std::optional<LeadingFace> lead = leading_face(scene, music.beat);
  // Without a leading face the wires take the full grid level, scaled only by the effect gain.
  frame.wire_level = (lead ? lead->active.grid.grid : 1.0f) * scene.face_fx_gain;
  // Only a runway with a hero moves its faces along with the camera's depth; otherwise hero_z
  // keeps its default.
  if (scene.runway && scene.runway->hero) frame.hero_z = rig_camera_pose(scene, music.time_s, music.beat, 0.0f).eye.z;
  return frame;
}

void write_face_model_row(ElemU& row, CineScene& scene, std::size_t index, const core::features::MusicFrame& music,
                          const FaceFrame& frame) {
  const ModelItem& item = scene.model_items[index];
  // The item must carry both a face and a model; neither pointer is checked.
  const FaceLook& face = *item.face();
  const core::scene::Model& model = *item.model();
  FaceContext c{scene, item, face, music};
  c.hue = frame::ReactSums(model.react, frame::signal_values(music))[Target::Hue];
  c.gain = scene.face_fx_gain;
  c.lit = 1.0f - scene.glow_dim;

  row.m = element_motion_at(model, music);
  // Added after the motion matrix is assigned, since the assignment replaces the whole matrix.
  row.m.c[3][2] += frame.hero_z;
  const Vec3 grid = face_colour(c, face.color);
  const Vec3 accent = face_colour(c, face.accent);
  // a[0] and d[3] are read back from the row, so the caller must have filled them in before this
  // call.
  row.a = {row.a[0], 1.0f, std::max(face.grid, 0.0f), std::max(face.cells, 1.0f)};
  row.b = with_w(grid, std::max(face.skin, 0.0f));
  row.d = {accent.x, accent.y, accent.z, row.d[3]};
  row.e[1] = face.center;
  write_neck_rig(row, item, face, music);
  write_wire(row, c, frame);

  // Worked out once, so the beat effects, holes, bursts and lasers all follow the same active
  // effects in a frame.
  const core::face_fx::FaceDeform fx =
      core::face_fx::deform_with(face.deform, face.fx_director, scene.scene_seed, music, scene.forced,
                                 face.holes.min_gap_beats, scene.face_fx_parameter);
  write_beat_effects(row, c, index, fx.active);
  write_deformers(row, c, index, fx);
  write_holes(row, c, fx.active);

  const core::eyes::EyesLook* eyes = eyes_look_of(item);
  if (eyes && eyes->enabled) {
    // Must come before the push_back: the list's size is then the index of the new pair. It also
    // relies on write_wire having kept l[3].
    row.l[3] = static_cast<float>(first_eye_row(scene, scene.eye_pairs.size()));
    scene.eye_pairs.push_back({index, model_row_index(scene, index)});
  }
  write_bursts_and_lasers(row, scene, index, fx.active, c.hue, music);
}

void write_item_looks(ElemU& row, const CineScene& scene, std::size_t index, const core::features::MusicFrame& music) {
  const ModelItem& item = scene.model_items[index];
  const bool field = item.draw_kind == DrawKind::MeshField;
  if (!field && item.body && !item.body->states.empty()) {
    const core::scene::BodyLook& body = *item.body;
    const std::optional<core::rig::ShotPose> shot = core::rig::shot(camera_rig_of(scene), music.beat);
    const std::size_t number = shot ? shot->index : 0;
    // States repeat over the shots: with three of them, shot 7 uses state 7 % 3 = 1. With no shot
    // at this beat the first state is used.
    const auto state = body.states[number % body.states.size()];
    row.bd = {1.0f, static_cast<float>(state), std::max(body.emit, 0.0f), std::max(body.dot_emit, 0.0f)};
    row.be = {std::max(body.dot_cells, 1.0f), std::clamp(body.dot_size, 0.01f, 0.5f),
              std::clamp(body.dot_keep, 0.0f, 1.0f), std::max(body.rim, 0.0f)};
  }
  if (!field && item.skin) {
    const core::scene::SkinLook& skin = *item.skin;
    row.j = {std::clamp(skin.roughness, 0.02f, 1.0f), std::max(skin.spec, 0.0f),
             std::clamp(skin.wet_roughness, 0.02f, 1.0f), std::max(skin.wet, 0.0f)};
    // A missing normal or occlusion map gives strength 0, whatever the setting. The last value
    // runs from 1 to 2, so a skin without any metal still differs from 0.
    row.k = {skin.normal ? std::max(skin.normal_strength, 0.0f) : 0.0f,
             skin.ao ? std::max(skin.ao_strength, 0.0f) : 0.0f, std::clamp(skin.wrap, 0.0f, 1.0f),
             1.0f + std::clamp(skin.metal, 0.0f, 1.0f)};
  }
  const ChannelAmounts* channel = assigned_channel(scene, index);
  // Written for mesh fields too. The second value differs from item to item: item 2 gets 2 * 31 +
  // 17 = 79.
  row.gx = {channel ? channel->glitch : 0.0f, static_cast<float>(index * 31 + 17), 0.0f, 0.0f};
}

}  // namespace render::cine::prep
