#pragma once
// The inner-light, travel-sparks, background-grid and dancers fills of a
// cinematic frame. Until they are built there is no inner light, no sparks
// and no grid row.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/music_frame.hpp"
#include "render/cine_records.hpp"
#include "render/cine_state.hpp"
#include "render/prep/cine_scene.hpp"

namespace render::visuals {

// The inner light's values for the frame: the uniform's colour, dust count
// and dust gain; none when the scene has no inner light this frame.
struct InnerLightFrame {
  std::array<float, 3> colour{};
  float intensity = 0.0f;
  std::uint32_t dust = 0;
  float dust_gain = 0.0f;
};
std::optional<InnerLightFrame> inner_light_frame(CineState& state, const prep::CineScene& scene,
                                                 const core::features::MusicFrame& music);

// The background grid's element row appended to `rows`, when the grid draws.
struct GridFrame {
  std::optional<std::uint32_t> row;
};
GridFrame bg_grid_row(const prep::CineScene& scene, const core::features::MusicFrame& music, std::vector<ElemU>& rows);

// Whether the travel sparks were filled and uploaded this frame.
bool fill_travel_sparks(CineState& state, const prep::CineScene& scene, const core::features::MusicFrame& music);

}  // namespace render::visuals
