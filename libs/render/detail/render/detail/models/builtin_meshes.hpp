#pragma once
// The five meshes every scene can name without a model file. They are built
// once on the CPU when the renderer is created and take the first five slots
// of its mesh table, in the order of `builtin_meshes`.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/detail/models/meshes.hpp"

namespace render::models {

using Point = std::array<float, 3>;
using Triangle = std::array<std::uint32_t, 3>;

struct PointMesh {
  std::vector<Point> points;  // unit length
  std::vector<Triangle> triangles;
};

// "cube", "sphere", "ico", "torus", "tetra", each centred in a unit box.
std::vector<std::pair<std::string, MeshData>> builtin_meshes();

// The mesh-table slot of a built-in mesh name (exact case), when it is one.
std::optional<std::size_t> builtin_mesh(std::string_view name);

// A mesh with one default-material part over the whole index list.
MeshData mesh_from_parts(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices);

// Three vertices per triangle sharing the face normal of the scaled points.
MeshData flat_mesh(std::span<const Point> points, std::span<const Triangle> triangles, float scale);

// The icosahedron subdivided `subdivisions` times, every point on the unit sphere.
PointMesh icosphere(std::uint32_t subdivisions);

}  // namespace render::models
