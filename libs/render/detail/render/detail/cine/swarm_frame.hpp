#pragma once
// The eyes swarm of one frame: up to 64 floating copies of a face's eye
// region that build in plate by plate, look around, blink, and now and then
// look into the camera together. Every value is a function of the clock,
// the seeds and the records, so any frame renders alone.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/fx_states.hpp"
#include "render/detail/cine/prep/face_view.hpp"
#include "render/detail/cine/records.hpp"
#include "render/detail/models/meshes.hpp"

namespace render::cine::swarm {

// What the frame's swarm appended to the element table; the driver draws
// the crop mesh once per copy row and the eye rows with the eye program.
struct SwarmRows {
  bool active = false;
  std::uint64_t model = 0;  // the model item whose crop mesh is drawn
  std::uint32_t pairs = 0;
  std::uint32_t first_eye_row = 0;
  std::uint32_t instance_base = 0;  // the driver's first instance of the crop draw
  std::uint32_t first_copy_row = 0;
  friend bool operator==(const SwarmRows&, const SwarmRows&) = default;
};

// The triangles around the eyes that the model load cuts out of the face
// mesh, as mesh parts.
struct SwarmCrop {
  std::vector<models::Part> parts;
};

// The renderer's swarm state: the crop mesh of the face with the swarm (none
// until one is made) and the rows of the latest frame.
struct SwarmState {
  std::optional<SwarmCrop> crop;
  SwarmRows rows;
};

// The face view the swarm copies and the camera it floats in front of.
using SwarmContext = prep::FaceView;

// The eyes channel of the frame: `hash` is the run's seed, `level` its
// strength, `start` and `end` its first and end bar.
using EyesMoment = core::fx_channels::ChannelState;

struct SwarmClock {
  float time = 0.0f;   // seconds
  float tempo = 0.0f;  // beats per minute
  float beat = 0.0f;
};

inline constexpr std::uint32_t kMostPairs = 64;
inline constexpr std::uint32_t kMostPlates = 32;

// Appends the copy rows and then the eye rows of the frame's pairs and fills
// `state.rows`; appends nothing and leaves it inactive when an input is
// missing. `cues` are the beats of the director's look cues.
void swarm_frame(SwarmState& state, const std::optional<SwarmContext>& context,
                 const std::optional<EyesMoment>& moment, std::span<const float> cues, const SwarmClock& clock,
                 std::vector<ElemU>& rows);

// The look into the camera shared by every pair: the strongest envelope of
// the run's chance looks and of the cues in it.
float swarm_look_weight(const core::eyes::EyeSwarm& swarm, const EyesMoment& moment, std::span<const float> cues,
                        float beat, float seconds_per_beat);

}  // namespace render::cine::swarm
