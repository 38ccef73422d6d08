#pragma once
// The draw plan of a classic scene: built once when a scene is set into a
// slot, read by every frame. Fields keep fixed random samples drawn from the
// scene seed, so the same scene looks the same every time it is set.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "core/color.hpp"
#include "core/scene.hpp"

namespace render::frame {

// One field copy's fixed randomness.
struct FieldSample {
  float phase = 0.0f;                 // radians, 0 to 2π
  std::array<float, 3> axis{};        // unit vector
  std::array<float, 3> point{};       // inside the unit ball
  friend bool operator==(const FieldSample&, const FieldSample&) = default;
};

// One drawable element of the plan; `element` indexes the scene's element
// list and `model_slot` the renderer's model table.
namespace prep {
struct Model {
  std::size_t element = 0;
  std::size_t model_slot = 0;
};
struct Field {
  std::vector<FieldSample> samples;
  std::size_t element = 0;
  std::size_t model_slot = 0;
  // cos and sin of half of each sample's phase: a copy's tumble turns it by
  // its phase plus a per-frame angle, so the per-frame work adds two angles
  // instead of taking a sine per copy.
  std::vector<std::array<float, 2>> half_phase;
};
struct Tunnel {
  std::size_t element = 0;
};
struct Particles {
  std::size_t element = 0;
  std::uint32_t count = 0;
  std::uint32_t seed = 0;
};
}  // namespace prep
using Prep = std::variant<prep::Model, prep::Field, prep::Tunnel, prep::Particles>;

struct PreparedScene {
  core::scene::Scene scene;                   // the scene as it was set
  std::vector<core::scene::LinearRgb> colors;        // its palette in linear light
  std::vector<Prep> preps;                         // one per drawable element, in element order
  std::uint64_t instance_total = 0;                // mesh instances one frame produces
  std::uint64_t particle_systems = 0;              // particle blocks one frame produces
  float fog = 0.0f;                                // fog distance; the far plane follows from it
  bool any = false;                                // something to draw
};

// The seed of the element at `index` under the scene's `seed`.
std::uint64_t element_seed(std::uint64_t scene_seed, std::size_t index);

// `count` samples drawn from the stream in `seed_state`, seven draws each.
std::vector<FieldSample> collect_element_parts(std::uint64_t& seed_state, std::size_t count);

// The tunnel's side count and ring count for its `sides` and `spacing`.
std::uint32_t tunnel_sides(std::uint32_t sides);
std::uint32_t tunnel_rings(float spacing);

// The plan of `scene`. `model_slots` holds the loaded mesh of each element by
// element index (missing entries read as slot 0); `density` scales the
// element counts.
PreparedScene prepare_scene_elements(const core::scene::Scene& scene, std::span<const std::size_t> model_slots,
                                     float density);

}  // namespace render::frame
