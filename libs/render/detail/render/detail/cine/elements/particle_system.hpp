#pragma once
// One particle system of the prepared scene as element building leaves it:
// an emitter, a particle cloud, or a sampled mesh or character, with its
// share of the particle budget and its range of the shared point pool.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/character.hpp"
#include "core/mesh_particles.hpp"
#include "core/react.hpp"
#include "render/detail/cine/elements/mesh_samples.hpp"

namespace render::cine::elements {

// All systems of a scene together draw at most this many particles.
inline constexpr std::uint32_t kParticleBudget = 4'194'304;

enum class Source : std::uint8_t { Emitter = 0, Cloud = 1, Mesh = 2 };

struct Particles {
  Source kind = Source::Emitter;
  std::vector<core::scene::React> react;  // emitters and clouds
  std::size_t colour = 1, colour2 = 2;    // palette references
  float radius = 1.0f;                    // an emitter's radius, a cloud's spread
  std::array<float, 3> position{};        // a mesh's: its jaw pivot
  float speed = 1.0f, life = 4.0f, curl = 0.35f, turbulence = 0.5f;
  float size = 0.02f, trail = 0.0f, brightness = 1.0f;
  std::uint8_t attractor = 0, shape = 0, mode = 0;
  // Meshes: their settings (a character's own, as a mesh without face, build,
  // morph or window), the character's record, and the face rig they sampled.
  core::visuals::MeshParticles mesh;
  std::optional<core::visuals::Character> character;
  std::optional<FaceRigValues> rig;
  std::uint32_t count = 0, first = 0;             // budgeted particles from the running first index
  std::uint32_t pool_offset = 0, pool_length = 0;  // in pool vectors, and in points
  std::uint32_t seed = 0;
  bool morph = false;   // a second point set follows the first in the pool
  bool follow = false;  // a cloud that travels with the camera rig
};

}  // namespace render::cine::elements
