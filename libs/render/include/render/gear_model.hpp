#pragma once
// Loading a gear model file (glTF or GLB) into its parts.
#include <expected>
#include <filesystem>
#include <string>

#include "render/gear_parts.hpp"

namespace show_render::visuals::gear {

// Loads `path` and reads the pieces of every root node of its default scene
// (or its first). Buffers and images load only from data: URIs or from files
// that stay inside the model's folder once resolved: no "..", and no
// symbolic link leading out. Errors read "{path}: {reason}"; a model that
// yields no part fails with "{path}: no triangle meshes". A scale of 1e-6 or
// less counts as 1e-6.
std::expected<GearMesh, std::string> load_gear_model(const std::filesystem::path& path, Normalisation norm);

}  // namespace show_render::visuals::gear
