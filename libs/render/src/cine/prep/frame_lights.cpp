// The light slots of the frame uniform and the one shadow map's matrix.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/rig.hpp"
#include "render/detail/cine/prep/camera_pose.hpp"
#include "render/detail/cine/prep/frame_parts.hpp"
#include "render/detail/cine/prep/helpers.hpp"
#include "render/detail/cine/prep/motion.hpp"
#include "render/detail/frame/react.hpp"

namespace render::cine::prep {
namespace {

using core::scene::Target;
using core::visuals::LightKind;
using frame::math::normalize_or;

// Turns the scene's ordered lights into the frame's light slots: position, aim, colour and cone,
// plus one shadow matrix. A swept spot may take colour and aim from the rig glow; otherwise its
// own colour, reactions and audio envelope decide. The shadow goes to the first shadow-casting
// light that gets a slot and is fitted around one model's bounding sphere where possible.
// Envelopes live in the scene and advance as lights are written, so music time links one call to
// the next.
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kShadowResolution = 2048.0f;
constexpr float kEnvelopeRestart = 0.25f;  // an older envelope snaps to the new level
constexpr float kSunBoxHalf = 40.0f;
constexpr float kPointShadowFov = 2.2f;

// The x and z extents of the swept spot lights, which place the rig glow.
struct SweepExtents {
  float min_x = 0.0f, max_x = 0.0f, min_z = 0.0f, max_z = 0.0f;
};

bool swept_spot(const core::visuals::Light& light) { return light.kind == LightKind::Spot && light.sweep != 0.0f; }

SweepExtents sweep_extents(const std::vector<core::visuals::Light>& lights) {
  SweepExtents e;
  bool first = true;
  for (const core::visuals::Light& l : lights) {
    if (!swept_spot(l)) continue;
    const float x = l.position[0];
    const float z = l.position[2];
    // The first light replaces the zeros instead of merging with them; otherwise the origin would
    // count as a light and stretch the extents.
    e = first ? SweepExtents{x, x, z, z}
              : SweepExtents{std::min(e.min_x, x), std::max(e.max_x, x), std::min(e.min_z, z), std::max(e.max_z, z)};
    first = false;
  }
  return e;
}

struct Glow {
  Vec3 colour;
  std::optional<Vec3> direction;
};

// None means the light keeps its own colour and aim: there is no rig glow, the light is no swept
// spot, or the glow has no cell at its place.
std::optional<Glow> rig_glow_of(const CineScene& scene, const core::visuals::Light& light, float time) {
  if (!scene.rig_glow || !swept_spot(light)) return std::nullopt;
  const SweepExtents e = sweep_extents(scene.lights);
  const float x_extent = e.max_x - e.min_x;
  const float z_extent = e.max_z - e.min_z;
  // Swept spots at x = -6, 0 and 6 get pans -1, 0 and 1. Level runs from 0 at the largest z to 1
  // at the smallest. When the lights share one x or z, the extent is near zero and the value falls
  // back to 0 instead of dividing by it.
  const float pan = x_extent > 0.001f ? 2.0f * (light.position[0] - e.min_x) / x_extent - 1.0f : 0.0f;
  const float level = z_extent > 0.001f ? (e.max_z - light.position[2]) / z_extent : 0.0f;
  const classic::RigGlowEntry* cell = scene.rig_glow->at(pan, level);
  if (cell == nullptr) return std::nullopt;
  const float cycle = cell->blink_hz * time;
  // On for the first half of each blink cycle: at 2 Hz, 1.2 s gives cycle 2.4 and light, 1.3 s
  // gives 2.6 and dark. A rate of zero or less is steady light.
  const float strobe = cell->blink_hz <= 0.0f || cycle - std::floor(cycle) < 0.5f ? 1.0f : 0.0f;
  Glow glow{frame::math::vec3(cell->color) * (cell->strength * strobe), std::nullopt};
  const Vec3 d = frame::math::vec3(cell->direction);
  // A short vector counts as no direction, and the light then follows its ordinary sweep.
  if (frame::math::length(d) > 0.3f) glow.direction = normalize_or(d, {0.0f, -1.0f, 0.0f});
  return glow;
}

// The audio level of a light, followed by its envelope with attack and release.
float enveloped(CineScene& scene, std::size_t index, const core::visuals::LightAudio& audio,
                const core::features::MusicFrame& music) {
  const float level = audio.band_level(music);
  // A light without an envelope entry uses the raw level, unsmoothed.
  if (index >= scene.light_envelopes.size()) return level;
  LightEnvelope& entry = scene.light_envelopes[index];
  const float dt = music.time_s - entry.time;
  float s = level;
  // A rewind, a non-finite step or a gap of 0.25 s or more skips the smoothing, so the level jumps
  // straight to the current one.
  if (std::isfinite(dt) && dt >= 0.0f && dt < kEnvelopeRestart) {
    const float rate = level > entry.level ? std::max(audio.attack, 0.04f) : std::max(audio.release, 0.15f);
    // Exponential approach, so the result depends on elapsed time and not on the number of frames:
    // from 0 towards 1 with an attack of 0.04 s, a 0.04 s step reaches about 0.63.
    s = entry.level + (level - entry.level) * (1.0f - std::exp(-dt / rate));
  }
  entry = {s, music.time_s};
  return s;
}

// The model whose sphere the shadow map is fitted around: the first face
// model, else the first model item that is no mesh field.
std::optional<CasterSphere> caster_sphere(const CineScene& scene, const core::features::MusicFrame& music) {
  const ModelItem* caster = nullptr;
  for (const ModelItem& item : scene.model_items)
    if (item.face() != nullptr) {
      caster = &item;
      break;
    }
  if (caster == nullptr)
    for (const ModelItem& item : scene.model_items)
      if (item.model() != nullptr) {
        caster = &item;
        break;
      }
  if (caster == nullptr) return std::nullopt;
  Mat4 m = element_motion_at(*caster->model(), music);
  if (scene.runway && scene.runway->hero && caster->face() != nullptr)
    m.c[3][2] += rig_camera_pose(scene, music.time_s, music.beat, 0.0f).eye.z;
  float radius = 0.0f;
  // The longest axis column of the matrix is the radius, so under uneven scaling the sphere still
  // spans the widest axis.
  for (int i = 0; i < 3; ++i) radius = std::max(radius, frame::math::length({m.c[i][0], m.c[i][1], m.c[i][2]}));
  // The negated test rejects NaN along with tiny radii; without a sphere, shadow_matrix uses its
  // unfitted views.
  if (!(radius > 0.0001f) || !std::isfinite(radius)) return std::nullopt;
  return CasterSphere{{m.c[3][0], m.c[3][1], m.c[3][2]}, radius};
}

Mat4 perspective_from(Vec3 position, Vec3 dir, float fov) {
  const Vec3 d = normalize_or(dir, {0.0f, -1.0f, 0.0f});
  return frame::math::perspective(fov, 1.0f, 0.1f, 300.0f) * frame::math::look_to(position, d, up_for(d));
}

Mat4 shadow_matrix(const core::visuals::Light& light, Vec3 pos, Vec3 dir, float half,
                   const std::optional<CasterSphere>& sphere, const FrameCamera& camera) {
  switch (light.kind) {
    case LightKind::Sun:
      return sphere ? sun_shadow_matrix(dir, *sphere, kShadowResolution) : sun_box(dir, camera.target, kSunBoxHalf);
    case LightKind::Point:
      // The fit can fail and return none, in which case the wide view towards the camera target
      // below is used.
      if (sphere)
        if (const std::optional<Mat4> m = spot_shadow_matrix(pos, *sphere, kShadowResolution)) return *m;
      return perspective_from(pos, camera.target - pos, kPointShadowFov);
    case LightKind::Spot:
      if (sphere) {
        const float r = 1.3f * sphere->radius;
        const Vec3 to = sphere->centre - pos;
        const float d = frame::math::length(to);
        const float off_axis = std::acos(std::clamp(frame::math::dot(dir, normalize_or(to, dir)), -1.0f, 1.0f));
        // The fitted view is used if the light is inside the enlarged sphere or its cone touches
        // it. With r = 1.3 and d = 2.6 the sphere spans 30 degrees either side, so a half angle of
        // 20 accepts up to 50 degrees off axis.
        if (r >= d || std::asin(std::min(r / d, 1.0f)) + half >= off_axis)
          if (const std::optional<Mat4> m = spot_shadow_matrix(pos, *sphere, kShadowResolution)) return *m;
      }
      // The full cone is 2 * half; 2.4 leaves a fifth of margin, and 2.8 radians caps it below a
      // half turn.
      return perspective_from(pos, dir, std::min(2.4f * half, 2.8f));
  }
  return {};
}

}  // namespace

void write_lights(FrameU& frame, CineScene& scene, const core::features::MusicFrame& music, const FrameCamera& camera) {
  const frame::SignalValues signals = frame::signal_values(music);
  const float time = music.time_s;
  const float beat = music.beat;
  const std::optional<core::rig::ShotPose> shot = running_shot(scene, beat);
  const std::uint32_t look = shot ? shot->look : 0;
  const bool any_shadow = std::ranges::any_of(
      scene.light_order, [&](std::size_t i) { return i < scene.lights.size() && scene.lights[i].shadow; });
  // The sphere does not depend on the light, so it is computed once, and not at all when no
  // ordered light casts a shadow.
  const std::optional<CasterSphere> sphere = any_shadow ? caster_sphere(scene, music) : std::nullopt;
  const float travel_z = rig_camera_pose(scene, time, beat, 0.0f).eye.z;
  bool shadow_taken = false;
  std::size_t slot = 0;
  for (const std::size_t index : scene.light_order) {
    // Indices past the light list are skipped without using up a slot, while a full slot array
    // ends the loop.
    if (slot >= kCineLights) break;
    if (index >= scene.lights.size()) continue;
    const core::visuals::Light& light = scene.lights[index];
    const Vec3 lift{0.0f, 0.0f, light.follow ? travel_z : 0.0f};
    const Vec3 pos = frame::math::vec3(light.position) + lift;
    Vec3 aim = frame::math::vec3(light.target) + lift;
    const float dist = std::max(frame::math::length(aim - pos), 0.1f);
    const std::optional<Glow> glow = rig_glow_of(scene, light, time);
    if (glow && glow->direction) {
      aim = pos + *glow->direction * dist;
    } else if (light.sweep != 0.0f) {
      // `sweep` is in turns per beat: 0.25 at beat 2 is half a turn, moving the aim by 0.35 * dist
      // towards negative x.
      const float phi = 2.0f * kPi * beat * light.sweep;
      aim = aim + Vec3{std::cos(phi), 0.0f, std::sin(phi)} * (0.35f * dist);
    }
    const Vec3 dir = normalize_or(aim - pos, {0.0f, -1.0f, 0.0f});
    const float half = 0.5f * std::clamp(light.angle, 1.0f, 170.0f) * (kPi / 180.0f);

    Vec3 col;
    // A glow bypasses the reactions and the audio, so the light's envelope is not advanced during
    // such frames.
    if (glow) {
      col = glow->colour * light.intensity;
    } else {
      const frame::ReactSums sums(light.react, signals);
      col = frame::hue_shift(resolve_colour(scene, light.color), sums[Target::Hue]) *
            (light.intensity * std::max(1.0f + sums[Target::Glow], 0.0f));
      if (light.audio) {
        const float s = enveloped(scene, index, *light.audio, music);
        col = col * std::max(s * light.audio->gain + light.audio->floor, 0.0f);
      }
    }
    // The shot's look wraps around the list: look 4 of 3 entries reads entry 1. With no running
    // shot, look 0 applies.
    const float g = light.looks.empty() ? 1.0f : std::max(light.looks[look % light.looks.size()], 0.0f);
    col = col * (scene.light_level * g);

    // Later shadow lights still shine but are marked unshadowed, because there is a single shadow
    // matrix.
    const bool owner = light.shadow && !shadow_taken;
    if (owner) {
      shadow_taken = true;
      frame.shadow_vp = shadow_matrix(light, pos, dir, half, sphere, camera);
    }
    Light& out = frame.lights[slot++];
    out.pos = {pos.x, pos.y, pos.z, static_cast<float>(light.kind)};
    out.dir = {dir.x, dir.y, dir.z, std::cos(half)};
    out.col = {col.x, col.y, col.z, std::cos(0.7f * half)};
    out.ex = {owner ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f};
  }
  // The count tells how many leading slots were filled here; the slots after it are not written.
  frame.cnt[0] = static_cast<float>(slot);
}

}  // namespace render::cine::prep
