#pragma once
// Loading a gear model file (glTF or GLB) into its parts.
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "render/detail/gear/parts.hpp"

namespace render::gear {

inline constexpr float kScaleFloor = 0.000001f;

// The document's root nodes: those of its default scene, else of its first;
// with no scene at all, every node in document order.
std::vector<std::size_t> root_nodes(const tinygltf::Model& model);

// The parts of every root node, read with `norm` (its scale at least the
// floor); their warnings go to `once_log`.
GearMesh read_gear_document(const tinygltf::Model& model, Normalisation norm, const OnceLog& once_log);

// Loads `path` and reads the pieces of its root nodes. Buffers and images load only from data: URIs or from files
// that stay inside the model's folder once resolved: no "..", and no
// symbolic link leading out. Errors read "{path}: {reason}"; a model that
// yields no part fails with "{path}: no triangle meshes". A scale of 1e-6 or
// less counts as 1e-6.
std::expected<GearMesh, std::string> load_gear_model(const std::filesystem::path& path, Normalisation norm,
                                                     const OnceLog& once_log);

}  // namespace render::gear
