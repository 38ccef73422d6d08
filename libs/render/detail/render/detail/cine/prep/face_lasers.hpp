#pragma once
// The two face effects that remember across frames: bursts started by
// strong kicks, and laser beams shot from the face's roots (and from worn
// laser gear), written into the face model's row.
#include <cstddef>
#include <optional>

#include "core/face_look.hpp"
#include "core/face_moments.hpp"
#include "core/music_frame.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/records.hpp"

namespace render::cine::prep {

// Records a burst when the kick rises to 0.55 after falling below 0.3, at
// least 0.12 s after the last; starts over when time went back.
void detect_burst(BurstState& state, const core::scene::FaceLook& face, const core::features::MusicFrame& music);

// What the face's worn gear does to its lasers this frame.
struct GearLasers {
  bool covers_eyes = false;              // a worn piece covers "eyes" or "full"
  std::optional<float> gain;             // the gear's laser gain while it has laser sources
  float armed_piece = -1.0f;             // the worn piece that may fire, -1 for none
};
GearLasers gear_lasers(const CineScene& scene, std::size_t item, const core::features::MusicFrame& music);

// The burst rows (v, w[0..11]), the laser colours and gains (w[12..15]) and
// the laser slots (lc[0..29]) of face model `item`, for a face with bursts,
// lasers or laser gear; the burst and beam memories move on.
void write_bursts_and_lasers(ElemU& row, CineScene& scene, std::size_t item,
                             const std::optional<core::face_fx::FxActive>& active, float hue,
                             const core::features::MusicFrame& music);

// The laser slots alone, from the face's roots and the beam memory.
void write_laser_slots(ElemU& row, CineScene& scene, const LaserRoots& roots, const core::scene::FaceLook& face,
                       float multiplier, const core::features::MusicFrame& music);

}  // namespace render::cine::prep
