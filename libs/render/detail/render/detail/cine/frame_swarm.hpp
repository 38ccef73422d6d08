#pragma once
// The eyes swarm in the cinematic frame: its copy and eye rows appended to
// the element table, the crop draw's instance rows appended to the frame's
// model instances, and the draws of the geometry pass that show them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/music_frame.hpp"
#include "render/detail/cine/passes.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/records.hpp"
#include "render/detail/cine/swarm_frame.hpp"
#include "render/detail/models/eyes_swarm_crop.hpp"

namespace render::cine {

// Runs the swarm of the frame over `rows` and leaves its rows in `out`;
// gives the face view it copied, none when no face has a swarm. The swarm
// appends rows only while the face has a crop mesh (`crop`) and the eyes
// moment is up.
std::optional<swarm::SwarmContext> frame_swarm(swarm::SwarmRows& out, bool crop, const prep::CineScene& scene,
                                               const std::optional<swarm::EyesMoment>& moment,
                                               std::span<const float> cues, const core::features::MusicFrame& music,
                                               float aspect, std::vector<ElemU>& rows);

// Appends the crop draw's instances when the swarm is active: for every part
// of the face, one row per pair, with the identity matrix, the part's
// colour, and the pair's copy row, the part's metallic and roughness. Sets
// the rows' instance base to the first.
void append_swarm_instances(swarm::SwarmRows& rows, std::span<const models::Part> parts,
                            std::vector<world::GInst>& out);

// One crop part's draw and the model draw whose material group it takes
// (none: the scene's own group).
struct SwarmPartDraw {
  std::optional<std::size_t> group;
  IndexedDraw draw;
  friend bool operator==(const SwarmPartDraw&, const SwarmPartDraw&) = default;
};

// The swarm's draws: each crop part with indices over its pairs' instances,
// then the eyes of every pair in the material of the face's first part.
struct SwarmDraws {
  std::vector<SwarmPartDraw> parts;
  std::optional<std::size_t> eyes_group;
  std::uint32_t first_eye_row = 0;
  std::uint32_t eye_instances = 0;
  friend bool operator==(const SwarmDraws&, const SwarmDraws&) = default;
};

// None while the swarm is inactive. Only parts that have instance rows
// (`parts` of the face) and indices are drawn.
std::optional<SwarmDraws> swarm_draws(const swarm::SwarmRows& rows, std::span<const models::eyes_swarm::CropRange> ranges,
                                      std::size_t parts, std::span<const prep::ModelDraw> draws);

}  // namespace render::cine
