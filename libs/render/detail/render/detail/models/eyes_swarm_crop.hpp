#pragma once
// The eyes swarm's crop: the triangles of the face model around its two
// eyes, read again at full detail from the model file, brought into the
// loaded face's normalised space, compacted into their own GPU buffers and
// kept until the file or the settings change. Render thread only.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/eyes.hpp"
#include "gpu/objects.hpp"
#include "render/detail/models/meshes.hpp"

namespace render::models::eyes_swarm {

// What a crop was cut from; a crop is current while its key is bitwise the same.
struct CropKey {
  std::filesystem::path path;
  std::optional<std::filesystem::file_time_type> modified;  // none: unknown
  // The three crop numbers, the face centre, the face radius, the eyeball
  // radius and the triangle budget.
  std::array<float, 3> crop{};
  std::array<float, 3> centre{};
  float face_radius = 0.0f;
  float eye_radius = 0.0f;
  std::uint32_t tris = 0;
};
// Same path, same stamp (or both unknown) and bitwise equal numbers.
bool same_key(const CropKey& a, const CropKey& b);

struct CropRange {
  std::uint32_t first_index = 0;
  std::uint32_t index_count = 0;
};

struct Crop {
  CropKey key;
  gpu::Buffer vertices;  // "eyes swarm crop vb": the crop's model vertices
  gpu::Buffer indices;   // "eyes swarm crop ib": 32-bit
  gpu::Buffer effects;   // "eyes swarm crop fx": 32 zero bytes a vertex
  std::uint32_t vertex_count = 0;
  std::uint32_t index_count = 0;
  std::vector<CropRange> ranges;  // one per crop part
};

// The swarm's state as far as the crop goes.
struct SwarmState {
  std::optional<Crop> crop;
};

// The face a crop is cut from: its model file, the face's swarm and eye
// settings, and the loaded face model's centre and radius.
struct CropSource {
  std::filesystem::path path;
  core::eyes::EyeSwarm swarm;
  core::eyes::EyesLook eyes;
  std::array<float, 3> centre{};
  float radius = 1.0f;
};

// The crop's triangle budget for a swarm's `tris`: 500 to 40,000.
std::uint32_t triangle_budget(std::uint32_t tris);

// The crop of `source` as a mesh, read from its file: every part's kept
// triangles in the face's normalised space, each part with base vertex 0.
// `parts` is the loaded face model's part count. Errors name no path.
std::expected<models::MeshData, std::string> crop_mesh(const CropSource& source, std::size_t parts);

// Keeps `state.crop` matching `source`: drops it when there is no source or
// the swarm is off, keeps it when the key is unchanged, else builds a new one
// from the file. `parts` is the loaded face model's part count. An error
// ("{path}: {reason}") leaves the previous crop in place.
std::expected<void, std::string> build_eyes_swarm(SwarmState& state, const gpu::Device& device,
                                                  const std::optional<CropSource>& source, std::size_t parts);

}  // namespace render::models::eyes_swarm
