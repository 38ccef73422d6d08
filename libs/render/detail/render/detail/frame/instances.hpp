#pragma once
// What the classic scene pass draws in one frame: mesh instances, one draw
// per model, field and tunnel, and one particle block per particle system.
// Everything moves as a pure function of song time and the music levels.
#include <cstdint>
#include <vector>

#include "core/music_frame.hpp"
#include "render/detail/frame/camera.hpp"
#include "render/detail/frame/prep.hpp"
#include "render/detail/records.hpp"

namespace render::frame {

// One instanced draw: instances `first` to `first + count` of the mesh in
// `model_slot`.
struct Draw {
  std::uint64_t model_slot = 0;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  friend bool operator==(const Draw&, const Draw&) = default;
};

// Clears the three lists, keeping their capacity, and fills them in plan
// order. An element's instances are contiguous and its draw covers exactly
// them.
void build_frame_instances(const PreparedScene& plan, const core::features::MusicFrame& music,
                           const CameraState& camera, std::vector<Instance>& instances, std::vector<Draw>& draws,
                           std::vector<ParticleU>& particles);

}  // namespace render::frame
