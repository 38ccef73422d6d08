/*
 * Gathers points for the intro from a model, a binary file or a JSON file. points_of chooses the
 * reader by extension; model files go through model_points, which flattens the mesh into triangles
 * and has surface_points scatter samples over them in proportion to area. The samples depend only
 * on the input and a seed, so a repeated load gives the same cloud.
 */
#include "render/detail/intro/points.hpp"

#include <algorithm>
#include <bit>

#include <fmt/format.h>

#include "base/read_capped.hpp"
#include "render/detail/intro/morph.hpp"
#include "render/detail/models/model_meshes.hpp"

namespace render::intro {
namespace {

constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kIndexMix = 0xD1B54A32D192ED03ull;
constexpr std::size_t kBinaryRecord = 6 * sizeof(float);
// A points file is read whole: about 700,000 binary records, or a JSON list
// of a few hundred thousand points; the callers ask for some thousands.
constexpr std::uint64_t kPointsFileCap = 16ull << 20;

// A value in [0, 1) of 24 bits from the key `x`.
float sample_value(std::uint64_t x) {
  const std::uint64_t h = (x ^ (x >> 29)) * 0xBF58476D1CE4E5B9ull;
  return static_cast<float>(h >> 40) * 0x1p-24f;
}

// Ignores ASCII case in the file's extension; want must be lower case and without the dot, which
// the + 1 accounts for.
bool extension_is(const std::filesystem::path& path, std::string_view want) {
  const std::string ext = path.extension().string();
  return ext.size() == want.size() + 1 &&
         std::ranges::equal(std::string_view(ext).substr(1), want, [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

// Built up from the last byte to the first, so the result does not depend on the machine's byte
// order: 00 00 80 3F gives 0x3F800000, which is 1.0.
float little_endian_float(const char* at) {
  std::uint32_t word = 0;
  for (int k = 3; k >= 0; --k) word = (word << 8) | static_cast<unsigned char>(at[k]);
  return std::bit_cast<float>(word);
}

// Uses the first three floats of each 24-byte record and skips the other three. An incomplete
// record at the end is dropped: 50 bytes give two points.
PointList binary_points(std::string_view bytes) {
  PointList out;
  out.reserve(bytes.size() / kBinaryRecord);
  for (std::size_t at = 0; at + kBinaryRecord <= bytes.size(); at += kBinaryRecord) {
    out.push_back({little_endian_float(&bytes[at]), little_endian_float(&bytes[at + 4]),
                   little_endian_float(&bytes[at + 8])});
  }
  return out;
}

std::expected<PointList, std::string> model_points(const std::filesystem::path& path, std::size_t count) {
  // The vertices alone: no surface of this reading is drawn.
  auto mesh = models::load_model_meshes(path, OnceLog::quiet());
  if (!mesh) return std::unexpected(mesh.error());
  PointList positions;
  positions.reserve(mesh->vertices.size());
  for (const models::Vertex& v : mesh->vertices) positions.push_back({v.position[0], v.position[1], v.position[2]});
  std::vector<std::uint32_t> indices;
  indices.reserve(mesh->indices.size());
  for (const models::Part& part : mesh->parts) {
    // Leaves out a part whose range runs past the index list; subspan would be undefined there.
    if (std::size_t{part.first_index} + part.index_count > mesh->indices.size()) continue;
    const auto range = std::span(mesh->indices).subspan(part.first_index, part.index_count);
    // Part indices count from the part's base vertex, while surface_points needs them to count
    // from the start of the whole list.
    for (const std::uint32_t index : range) indices.push_back(index + static_cast<std::uint32_t>(part.base_vertex));
  }
  return surface_points(positions, indices, 2 * count, 3);
}

}  // namespace

// Only models are sampled by count, and they ask for twice as many points; the other two formats
// return however many points the file holds.
std::expected<PointList, std::string> points_of(const std::filesystem::path& path, std::size_t count) {
  if (extension_is(path, "gltf") || extension_is(path, "glb")) return model_points(path, count);
  auto bytes = base::read_capped(path, kPointsFileCap);
  if (!bytes) return std::unexpected(bytes.error().about(path));
  if (extension_is(path, "bin")) return binary_points(*bytes);
  auto points = morph::read_points(*bytes);
  if (!points) return std::unexpected(fmt::format("{}: {}", path.string(), points.error()));
  return points;
}

// Keeps a running sum of triangle areas and finds each sample's triangle by binary search. With
// areas 1 and 3 the sums are 1 and 4, so a target of 2.5 falls in the second.
PointList surface_points(std::span<const Point> positions, std::span<const std::uint32_t> indices, std::size_t count,
                         std::uint64_t seed) {
  struct Triangle {
    Point a, b, c;
  };
  std::vector<Triangle> triangles;
  std::vector<double> running;
  triangles.reserve(indices.size() / 3);
  running.reserve(indices.size() / 3);
  double total = 0.0;
  for (std::size_t t = 0; t + 3 <= indices.size(); t += 3) {
    // Skips a triangle that names a missing vertex; one or two indices left at the end are ignored
    // too.
    if (std::max({indices[t], indices[t + 1], indices[t + 2]}) >= positions.size()) continue;
    const Triangle tri{positions[indices[t]], positions[indices[t + 1]], positions[indices[t + 2]]};
    total += static_cast<double>(0.5f * frame::math::length(frame::math::cross(tri.b - tri.a, tri.c - tri.a)));
    triangles.push_back(tri);
    running.push_back(total);
  }
  // With no area to sample, the vertices themselves are returned, whatever their number.
  if (triangles.empty() || !(total > 0.0)) return PointList(positions.begin(), positions.end());
  PointList out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t spread = static_cast<std::uint64_t>(i) * kIndexMix;
    const float jitter = sample_value((seed * kGolden) ^ spread);
    // Each sample gets its own equal slice of the area, which spreads them more evenly than free
    // draws: with count 4 and total 8, sample 1 lands between 2 and 4.
    const double target = (static_cast<double>(jitter) + static_cast<double>(i)) / static_cast<double>(count) * total;
    const auto found = std::ranges::lower_bound(running, target);
    // The bound keeps the index valid should rounding push the target past the last sum.
    const Triangle& tri = triangles[std::min<std::size_t>(static_cast<std::size_t>(found - running.begin()),
                                                          triangles.size() - 1)];
    float u = sample_value(((seed ^ 1) * kGolden) ^ spread);
    float v = sample_value(((seed ^ 2) * kGolden) ^ spread);
    // Folds the far half of the parallelogram back onto the triangle: (0.8, 0.6) becomes (0.2,
    // 0.4). Without it samples would land outside.
    if (u + v > 1.0f) u = 1.0f - u, v = 1.0f - v;
    out.push_back(tri.a + (tri.b - tri.a) * u + (tri.c - tri.a) * v);
  }
  return out;
}

}  // namespace render::intro
