// Character motion and skinning of a cinematic frame.
#include "render/detail/anim/skin_motion.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "core/dance_pick.hpp"

namespace render::anim {
namespace {

// Number of vertices one workgroup covers in skin_workgroups.
constexpr std::uint32_t kSkinWorkgroup = 64;

float smoothstep01(float x) {
  const float t = std::clamp(x, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace

// Keeps the slots that can be drawn with skinning: a model is named, an element is set and the
// mesh index lies inside `meshes`, where the entry holds both a skin and its buffers. The items
// point into `meshes` and at the slots' elements, so both must stay in place while the items are
// used.
std::vector<SkinItem> skinned_draws(std::span<const SkinSlot> slots,
                                    std::span<const std::optional<models::MeshGpu>> meshes) {
  std::vector<SkinItem> items;
  for (const SkinSlot& slot : slots) {
    if (slot.kind == kEmptySlotKind || !slot.names_model || slot.element == nullptr || slot.mesh >= meshes.size()) {
      continue;
    }
    const std::optional<models::MeshGpu>& mesh = meshes[slot.mesh];
    if (!mesh || !mesh->skin || !mesh->skin_buffers) continue;
    items.push_back({&*mesh, mesh->skin.get(), slot.element, slot.kind, slot.item});
  }
  return items;
}

// `posing` and `instances` follow the count exactly, but `motion` only grows: when fewer items are
// drawn, the entries past the count keep their state.
void resize_skin_items(SkinStates& states, std::size_t count) {
  states.posing.resize(count);
  states.instances.resize(count);
  if (states.motion.size() < count) states.motion.resize(count);
}

float skin_clip_speed(float tempo, float length, bool locked, std::uint32_t beats, float own) {
  if (tempo > 0.0f && length > 0.0f && locked && beats != 0) {
    // Makes the clip last exactly `beats` beats: at 120 bpm a 2 s clip over 4 beats gives 120 * 2
    // / (60 * 4) = 1, and a 1 s clip gives 0.5.
    return tempo * length / (60.0f * static_cast<float>(beats));
  }
  return own;
}

float skin_fade_weight(float beats_gone, float blend_beats) {
  const float share = beats_gone / blend_beats;
  // A zero blend length makes the share infinite or NaN, and the negated comparison also catches a
  // NaN length; the weight is then 0, as after a finished fade.
  if (!(blend_beats > 0.0f) || !std::isfinite(share)) return 0.0f;
  return 1.0f - smoothstep01(share);
}

// Rounds up, so 65 vertices take 2 workgroups and 0 take none.
std::uint32_t skin_workgroups(std::uint32_t vertices) { return (vertices + kSkinWorkgroup - 1) / kSkinWorkgroup; }

std::string move_clip(std::size_t move) { return fmt::format("motion-move{}", move); }

SkinClipChoice skin_clip_choice(const core::scene::Model& element, const core::features::MusicFrame& music) {
  SkinClipChoice c;
  if (element.motion) {
    c.name = "motion";
  } else {
    c.name = element.clip;
  }
  c.locked = element.clip_beats.has_value();
  c.beats = element.clip_beats.value_or(0);
  // A dance move, when there is one, overrides the name, lock and beat count chosen above.
  if (element.moves && !element.moves->clips.empty()) {
    const core::dance_pick::MoveChoice m = core::dance_pick::move_on(*element.moves, music.beat, music.bar);
    c.move = m.clip;
    c.from_move = m.from;
    c.beats_since = m.beat;
    c.name = move_clip(m.clip);
    c.locked = true;
    c.beats = element.moves->clips[m.clip].beats;
  }
  return c;
}

}  // namespace render::anim
