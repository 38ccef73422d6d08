#pragma once
// Reading the polygon cage of a face's wire, and the face model's own mesh
// that subdivided wire points snap onto: OBJ text by our own reader, glTF and
// GLB through the model loader. Pure apart from the file read.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "render/detail/frame/math.hpp"
#include "render/detail/models/meshes.hpp"

namespace render::wire {

struct Cage {
  std::vector<frame::math::Vec3> vertices;
  std::vector<std::vector<std::uint32_t>> polygons;  // at least two indices each, all in range
};

// Reads a glTF or GLB file into a mesh; its error text is passed on unchanged.
using ModelReader = std::function<std::expected<models::MeshData, std::string>(const std::filesystem::path&)>;

// The cage at `path`: "gltf" and "glb" (any case) through `read_model`,
// anything else as OBJ text. OBJ failures read "{path}: {message}".
std::expected<Cage, std::string> load_wire_cage(const std::filesystem::path& path, const ModelReader& read_model);

// OBJ text: "v" lines give vertices, "f" lines polygons; every other line is skipped.
std::expected<Cage, std::string> read_obj_cage(std::string_view text);

// A model's triangles as three-vertex polygons over its welded positions,
// the model's placement undone (p / scale - centre / scale); a triangle
// index outside the vertex list refuses the model (`remap_wire_indices`).
std::expected<Cage, std::string> cage_of_mesh(const models::MeshData& mesh);

}  // namespace render::wire
