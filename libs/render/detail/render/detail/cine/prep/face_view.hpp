#pragma once
// What the visuals driver takes from the face models each frame: the face
// view the eye swarm draws from, and the grid colour of the first face.
#include <cstddef>
#include <optional>
#include <span>

#include "core/eyes.hpp"
#include "core/music_frame.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"

namespace render::cine::prep {

// The first face model with an enabled eyes look and eye swarm, as the
// camera of the frame sees it. Borrows from the scene for the frame.
struct FaceView {
  const core::eyes::EyeSwarm* swarm = nullptr;
  const core::eyes::EyesLook* eyes = nullptr;
  std::span<const models::Part> parts;
  std::size_t item = 0;
  std::size_t row = 0;  // the item's element row
  float scale = 1.0f;
  Vec3 eye;
  Vec3 target;
  float fov = 60.0f;
  float focus = 0.0f;
  float aspect = 1.0f;
  Vec3 colour;  // the swarm's edge colour
};

std::optional<FaceView> prep_face_view(const CineScene& scene, const core::features::MusicFrame& music, float aspect);

// The grid colour of the first face model.
std::optional<Vec3> first_face_colour(const CineScene& scene);

}  // namespace render::cine::prep
