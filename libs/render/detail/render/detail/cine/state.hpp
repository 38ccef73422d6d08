#pragma once
// `CineState`: what the cinematic frame driver keeps of one view between
// frames, held by the slot's `CineResources`: the targets and everything
// built over them, the clock and camera history, the history and shaft
// indices, the draw switches and quality, the face-FX state the renderer
// hands down, and the frame's tables kept for their capacity. Render thread
// only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/detail/anim/skin_motion.hpp"
#include "render/detail/cine/drive/face_scene.hpp"
#include "render/detail/cine/elements/frame_instances.hpp"
#include "render/detail/cine/frame_fills.hpp"
#include "render/detail/cine/frame_steps.hpp"
#include "render/detail/cine/passes.hpp"
#include "render/detail/cine/prep/pose_block.hpp"
#include "render/detail/cine/records.hpp"
#include "render/detail/cine/scene_visuals.hpp"
#include "render/detail/cine/swarm_frame.hpp"
#include "render/detail/cine/view_targets.hpp"
#include "render/detail/cine/worlds/rows.hpp"
#include "render/detail/subjects.hpp"

namespace render::cine {

struct CineState {
  CineViewTargets view;  // its previous camera is this view's camera history
  std::optional<float> previous_time;   // the music time of the last frame
  std::optional<Clock::time_point> previous_instant;
  float step_seconds = 0.0f;            // this frame's step
  std::uint32_t history = 0;            // the TAA target written next, 0 or 1
  std::uint32_t shaft = 0;              // the inner shaft target written next, 0 or 1
  float wire_glow = 0.0f;
  InternalSize last_size;
  float quality = 1.0f;                 // 0.25..1, written by the renderer each frame
  bool cut_front_off = true;            // draw switch 0
  DrawSwitches switches;                // draw switches 1 and 2
  std::uint8_t face_fx = 255;           // the face-FX state of the slot on screen
  std::optional<std::uint32_t> grid_row;  // the background grid's element row this frame
  std::string world_name;  // the scene's name, which decides the dancers' world
  drive::DriveState drive;  // the face-scene drive of the scene set
  prep::PoseBlock pose;     // the stage pose the renderer hands the frame (none set: nothing moved)
  worlds::Worlds worlds;    // the world passes of the scene set
  SceneVisuals visuals;     // what the scene set built that frames read
  std::optional<SecondSparks> second_sparks;  // the subject swap's morph particles, while a swap has them

  // The frame's tables, rebuilt every frame.
  std::vector<ElemU> elems;
  std::vector<EmitU> emits;
  std::vector<world::GInst> model_instances;

  anim::SkinStates skins;  // the characters' posing, in the order of their face slots
  std::vector<elements::ItemRows> model_item_rows;  // where each model item's part rows start
  std::vector<elements::PieceRows> piece_rows;      // where the worn and flying pieces' rows lie
  subjects::SlotSwap swap;  // the subject this view asks for
  swarm::SwarmRows swarm;  // the eyes swarm's rows of this frame
  std::vector<float> look_cues;  // beats of the director's look cues for the swarm (nothing fills it yet)
};

}  // namespace render::cine
