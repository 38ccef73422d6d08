#pragma once
// The eye draws of the geometry pass: each face with modelled eyes draws its
// two eye rows with the eye program, in the material of its face mesh.
#include <cstdint>
#include <optional>
#include <vector>

#include "render/detail/cine/prep/cine_scene.hpp"

namespace render::cine {

// Vertices of one eye: the eyeball's sphere, built from the vertex index.
inline constexpr std::uint32_t kEyeVertices = 18432;

// One face's eyes: the model draw whose material group it takes (none: the
// scene's own group) and its left eye's row; the right eye's follows.
struct EyeDraw {
  std::optional<std::size_t> draw;
  std::uint32_t first_row = 0;
  friend bool operator==(const EyeDraw&, const EyeDraw&) = default;
};

// The eye draws of the frame's eye pairs, in their order; the material is
// that of the first model draw of the face's mesh.
std::vector<EyeDraw> eye_draws(const prep::CineScene& scene);

}  // namespace render::cine
