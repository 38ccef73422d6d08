#pragma once
// A gear piece as the scene preparation leaves it loaded: what a gear rig,
// the facial elements and the flyers draw of it.
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "render/detail/gear/piece_mesh.hpp"

namespace render::gear {

// What the drawing reads of one part of a piece mesh, in part order.
struct PartLook {
  std::array<float, 4> base_color{1, 1, 1, 1};
  float metallic = 0.0f;
  float roughness = 0.5f;
  friend bool operator==(const PartLook&, const PartLook&) = default;
};

// One prepared piece: what a gear rig, the facial elements and the flyers draw.
struct LoadedGearPiece {
  std::string name;
  std::vector<std::string> covers;  // face gear only
  std::vector<PartLook> part_looks;
  std::shared_ptr<const PieceMeta> pieces;  // after the manifest's behaviour overrides
  std::size_t slot = 0;                     // in the renderer's mesh table
};

}  // namespace render::gear
