#pragma once
// Plain point clouds for the particle morphs and intro effects: a model's
// surface sampled by area, a binary float file, or a JSON points file. Pure
// functions without state, callable from any thread.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "render/detail/frame/math.hpp"

namespace render::intro {

using Point = frame::math::Vec3;
using PointList = std::vector<Point>;

// The points of the file at `path`, by its extension (ASCII case-insensitive):
// "gltf" and "glb" are models whose surface gives 2 × `count` samples (seed 3),
// "bin" holds six-float records of which the first three are a point, and any
// other file is JSON text. Errors read "{path}: {reason}", or the model
// loader's own text.
std::expected<PointList, std::string> points_of(const std::filesystem::path& path, std::size_t count);

// `count` points on the triangles (index triples) of `positions`, one in each
// of `count` equal slices of the total area, from `seed` alone; a copy of all
// positions when the mesh has no area. A triangle naming a position that is
// not there is left out.
PointList surface_points(std::span<const Point> positions, std::span<const std::uint32_t> indices, std::size_t count,
                         std::uint64_t seed);

}  // namespace render::intro
