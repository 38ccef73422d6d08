#pragma once
// The face pass's deformation amounts for one subject and frame: the
// deformers' own settings shaped by the music, an automatic sweep now and
// then, and the face moments running at the frame's beat.
#include <cstdint>
#include <optional>

#include "core/face_fx.hpp"
#include "core/face_moments.hpp"
#include "core/music_frame.hpp"

namespace core::face_fx {

struct FaceDeform {
  float explode = 0.0f;  // outward push of the pieces
  float extrude = 0.0f;  // at least 0
  float shatter = 0.0f;  // 0..1
  float breathe = 0.0f;
  float ripple = 0.0f;  // at least 0
  float twist = 0.0f;   // signed
  float sweep_phase = -1.0f;  // 0..1 across the face; -1 while no sweep runs
  float sweep_dir = 1.0f;     // +1 or -1
  float sweep = 0.0f;         // strength
  float high_moment = 0.0f;   // the strongest moment weighted by the high band
  float transition_envelope = 0.0f;
  float transition_amount = 0.0f;
  float model_off = 0.0f;  // 0..1
  float model_off_dir = 1.0f;
  std::optional<FxActive> active;  // what `active_with` gave for the frame
  friend bool operator==(const FaceDeform&, const FaceDeform&) = default;
};

// The amounts at `music`'s beat. The automatic sweep hangs on the scene seed
// alone; the moments on the director's seed too (see `active_with`).
FaceDeform deform_with(const Deform& deform, const FxDirector& director, std::uint64_t scene_seed,
                       const features::MusicFrame& music, const fx_channels::Forced& forced, float min_gap_beats,
                       float damping);

}  // namespace core::face_fx
