#pragma once
// The face-scene drive: the show state that moves on before each cinematic
// frame is prepared. How quiet the music is and how far the face rests,
// which face moment runs and whether it opens an inner-light burst, the
// world director's frame and the world passes' cut, the palette table and
// the world colours, the stage pose, and the operator's command files.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "core/face_moments.hpp"
#include "core/fx_states.hpp"
#include "core/inner.hpp"
#include "core/music_frame.hpp"
#include "core/quiet_gate.hpp"
#include "render/detail/cine/drive/command_files.hpp"
#include "render/detail/cine/drive/palette.hpp"
#include "render/detail/cine/drive/world_frame.hpp"
#include "render/detail/cine/drive/world_override.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"

namespace render::cine::drive {

// The face moment last seen starting and ending, by its end beat.
struct MomentRecord {
  std::optional<float> started;  // end beat of the started moment
  std::optional<float> ended;    // end beat of the ended moment
  std::uint64_t ended_count = 0;
};

// The inner-light burst the drive last asked for.
struct BurstRecord {
  std::optional<std::uint64_t> event;  // the channel-11 run that holds it on
  float target = 0.0f;
  float ramp_s = 0.0f;
};

// The light levels the effects read: the first face's colour, the gains of
// the aura, orbit and particles channels and of the flare, with the flare's
// mode weight and the scene palette's share, all faded by the eyes and the
// resting face.
struct VfxLight {
  std::optional<Vec3> first_world_slot;  // none without a face model
  float aura = 0.0f;
  float orbit = 0.0f;
  float particles = 0.0f;
  float flare = 0.0f;
  float flare_mode = 1.0f;
  float palette_value = 0.0f;
  friend bool operator==(const VfxLight&, const VfxLight&) = default;
};

// The operator's three files, made when a scene is set; absent: not used.
struct CommandFiles {
  std::optional<WatchedFile> director;
  std::optional<WatchedFile> triggers;
  std::optional<WatchedFile> burst;
};
// The three watches for the scene folder `folder`.
CommandFiles command_files(const std::filesystem::path& folder);

// The inner light's share of the drive: its burst ramp and the file's
// default ramp time.
struct InnerDrive {
  core::inner::BurstRamp* ramp = nullptr;  // null without an inner light
  float strength = 0.0f;
  float default_ramp_s = 0.9f;
};

// What the drive keeps for a view from frame to frame.
struct DriveState {
  std::uint8_t quiet_mode = 2;  // 0 never quiet, 1 always, 2 automatic
  float quiet = 0.0f;           // smoothed
  float previous_time = 0.0f;
  core::face_quiet::QuietGate gate;
  float awake = 1.0f;        // the gate's effect mask
  float quiet_light = 1.0f;  // the gate's light level
  MomentRecord moment;
  BurstRecord burst;
  float hidden = 0.0f;  // how far the face palette hides the worlds; read on the next frame
  float palette_value = 0.0f;  // the scene palette's prism share of the frame
  float eyes_level = 0.0f;
  float eyes_share = 0.0f;  // how far the eyes take the stage over
  std::optional<core::fx_channels::ChannelState> eyes;  // the frame's eyes channel, which the swarm follows
  VfxLight vfx_light;
  float inner_leak = 1.0f;  // the inner light's leak and dust levels
  float inner_dust = 1.0f;
  float glitch = 0.0f;  // the space-glitch level handed to the frame
  PaletteTable palette{};
  std::vector<core::fx_channels::FiredMoment> fired;  // the director's fired moments as last seen
  std::vector<std::string> director_queue;
  CommandFiles files;
  // Of the scene set, replaced with the next one.
  DirectorFrame director;
  std::vector<WorldState> worlds;
  BgGridState grid;
};

// Makes the scene's share of the drive state when a scene is set: its
// director frame (with the element lists of the director's backdrop sets and
// the scene element of each world, in world order) and world states; the
// model-off channel is forced on the first frame.
void set_drive_scene(DriveState& state, const prep::CineScene& scene, std::size_t element_count,
                     std::vector<std::vector<std::size_t>> set_members = {},
                     std::vector<std::size_t> world_elements = {});

// One frame's inputs besides the scene.
struct DriveFrame {
  const core::features::MusicFrame& music;
  float dt = 0.0f;  // the wall-clock step of the frame, seconds
  hotreload::Watch::Clock::time_point now;
  const prep::PoseBlock& pose;
  std::span<CutPass* const> passes;
  const std::vector<std::string>* colours = nullptr;  // the renderer's colour strings, when it gives them
  InnerDrive inner;
  std::vector<std::string>* triggers = nullptr;  // the effects' trigger list; null: no effects to fire
  std::ostream& err;
};

// Seconds of `beats` at `tempo` (0.5 s a beat at a tempo of 1 or lower),
// never below 0.
float beats_to_seconds(float beats, float tempo);

// The moment of the frame's leading face effects (start and end beat), or
// none: a moment seen starting opens a burst over its length (at least a
// quarter beat) once; when no moment runs any more the burst closes over a
// beat.
void note_moment(DriveState& state, const std::optional<std::array<float, 2>>& moment, float beat, float tempo,
                 const InnerDrive& inner);

// The inner-burst channel of the frame's effects, or null: each run of it
// opens a burst at its strength over two beats once, and closes it when it
// ends.
void note_burst_channel(DriveState& state, const core::fx_channels::ChannelState* channel, float tempo,
                        const InnerDrive& inner);

// The eyes channel of the frame: the effects' own eyes channel, else the
// first face's eye swarm's schedule keyed by its seed and the scene's.
std::optional<core::fx_channels::ChannelState> eyes_channel(const prep::CineScene& scene,
                                                            const std::optional<core::face_fx::FxActive>& active,
                                                            float beat);

// How many of `now`'s fired moments are new since `before`: the list only
// grows at its end and drops its oldest entries.
std::size_t new_fired(const std::vector<core::fx_channels::FiredMoment>& before,
                      const std::vector<core::fx_channels::FiredMoment>& now);

// Runs the drive's steps for the frame, in order.
void drive_face_scene(DriveState& state, prep::CineScene& scene, const DriveFrame& frame);

}  // namespace render::cine::drive
