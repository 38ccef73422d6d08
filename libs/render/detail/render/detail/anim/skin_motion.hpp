#pragma once
// The characters of the face slots, posed on the processor once per frame
// before the GPU skins them: which slot is posed with which clip at which
// speed and cross-fade, and the states kept for them between frames.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/model.hpp"
#include "core/music_frame.hpp"
#include "render/detail/anim/anim.hpp"
#include "render/detail/anim/bones.hpp"
#include "render/detail/anim/skin_slot.hpp"
#include "render/detail/frame/math.hpp"
#include "render/detail/models/upload.hpp"

namespace render::anim {

// One skinned character of the frame.
struct SkinItem {
  const models::MeshGpu* mesh = nullptr;
  const anim::SkinData* skin = nullptr;
  const core::scene::Model* element = nullptr;
  std::uint8_t kind = 0;
  std::size_t item = 0;  // the model item that draws it
};

// The slots that show a loaded, skinned mesh, in slot order.
std::vector<SkinItem> skinned_draws(std::span<const SkinSlot> slots,
                                    std::span<const std::optional<models::MeshGpu>> meshes);

// The posing state of one item, kept between frames.
struct SkinPosing {
  anim::Rig rig;
};

// A character's own buffers on the GPU: its joint matrices, its posed
// vertices (which its draws read in place of the mesh's) and their previous
// positions, over the mesh's shared rest vertices and weights. Two
// characters showing one mesh each keep their own pose this way.
struct SkinInstance {
  std::shared_ptr<const anim::SkinData> skin;     // the mesh's skin it was made for
  const models::SkinBuffers* buffers = nullptr;  // the mesh's rest and weights
  gpu::Buffer joints;    // "skin joints"
  gpu::Buffer vertices;  // "skin posed": the mesh's vertex layout
  gpu::Buffer prev;      // "skin prev"
  gpu::BindGroup group;  // "skin"
};

// A model item's posed vertices of this frame.
struct PosedVertices {
  std::size_t item = 0;
  const gpu::Buffer* vertices = nullptr;
};

// The per-item states in item order: the posing states and the GPU
// instances follow the item count, the motion states (the clip players)
// only ever grow.
struct SkinStates {
  std::vector<SkinPosing> posing;
  std::vector<std::optional<SkinInstance>> instances;
  std::vector<anim::Player> motion;
  anim::Pose joints;                     // the frame's joint scratch
  std::vector<frame::math::Mat4> matrices;
  frame::math::Vec3 camera{};            // the frame's eye position
};

void resize_skin_items(SkinStates& states, std::size_t count);

// The playback speed of a clip of `length` seconds: locked to span `beats`
// beats at `tempo` when it is beat-locked, else the element's own speed.
float skin_clip_speed(float tempo, float length, bool locked, std::uint32_t beats, float own);

// The weight of the clip faded from: 1 − smoothstep of the share of
// `blend_beats` gone by, 0 when that share is not a number or there is no blend.
float skin_fade_weight(float beats_gone, float blend_beats);

// Workgroups of 64 vertices each.
std::uint32_t skin_workgroups(std::uint32_t vertices);

// The clip an element plays this frame: "motion" with motion settings, else
// its named clip; with dance moves "motion-move" and the current move,
// beat-locked to that move's beats.
struct SkinClipChoice {
  std::optional<std::string> name;
  bool locked = false;
  std::uint32_t beats = 0;
  std::optional<std::size_t> move;       // the current dance move
  std::optional<std::size_t> from_move;  // the move faded from
  float beats_since = 0.0f;              // since the move changed
};

// The name of dance move `move`'s clip.
std::string move_clip(std::size_t move);

SkinClipChoice skin_clip_choice(const core::scene::Model& element, const core::features::MusicFrame& music);

}  // namespace render::anim
