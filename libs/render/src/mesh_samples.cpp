// Surface sampling without caches: each point picks a triangle by area with a
// binary search over the running sums, then a point inside it.
#include "render/elements/mesh_samples.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/splitmix.hpp"
#include "render/frame/math.hpp"
#include "render/model_meshes.hpp"

namespace render::visuals::world {
namespace {

using frame::math::Vec3;

// Combined with the seed before the first mix, so changing this value changes the points obtained
// from a given seed.
constexpr std::uint64_t kSampleSalt = 0x4641434500000000ull;  // "FACE"

struct Triangle {
  std::array<Vec3, 3> position, normal;
};

// Flattens the parts into separate triangles with their own corner data, so the sampler needs no
// index lookups. A triangle with a corner out of range is dropped whole.
std::vector<Triangle> triangles_of(const meshes::MeshData& mesh) {
  std::vector<Triangle> out;
  for (const meshes::Part& part : mesh.parts) {
    // Rounds down to whole triangles: 8 indices give 6.
    const std::uint32_t whole = part.index_count / 3 * 3;
    for (std::uint32_t i = 0; i < whole; i += 3) {
      Triangle t;
      bool inside = true;
      for (int k = 0; k < 3; ++k) {
        const std::size_t at = std::size_t{part.first_index} + i + static_cast<std::uint32_t>(k);
        // The sum is made in 64 bits so that it does not wrap, and -1 stands for a position past
        // the index buffer. Both cases are then caught by the one range check below.
        const std::int64_t v = at < mesh.indices.size() ? std::int64_t{mesh.indices[at]} + part.base_vertex : -1;
        if (v < 0 || static_cast<std::uint64_t>(v) >= mesh.vertices.size()) {
          inside = false;
          break;
        }
        t.position[k] = frame::math::vec3(mesh.vertices[static_cast<std::size_t>(v)].position);
        t.normal[k] = frame::math::vec3(mesh.vertices[static_cast<std::size_t>(v)].normal);
      }
      if (inside) out.push_back(t);
    }
  }
  return out;
}

// Draw k of the point whose state is `x`.
float draw(std::uint64_t x, std::uint64_t k) { return core::unit_float(core::splitmix64(x + (k - 1) * core::kSplitMixStep)); }

}  // namespace

// Writes three vectors per point, in the order position, normal and a random value in the third
// component. The draws depend only on the seed, so the same mesh, count and seed give the same
// points.
std::expected<std::shared_ptr<const Sampled>, std::string> face_rig_from_model(const std::filesystem::path& path,
                                                                              std::uint32_t count,
                                                                              std::uint64_t seed) {
  auto mesh = models::load_model_meshes(path);
  if (!mesh) return std::unexpected(mesh.error());
  const std::vector<Triangle> triangles = triangles_of(*mesh);
  if (triangles.empty()) return std::unexpected(fmt::format("{}: no triangles", path.string()));
  std::vector<float> sums;
  sums.reserve(triangles.size());
  float total = 0.0f;
  for (const Triangle& t : triangles) {
    // Half the cross product's length is the triangle's area, and since areas are not negative the
    // sums are sorted, as the binary search requires. Areas 1 and 3 give sums 1 and 4; a pick of
    // 2.5 finds the second triangle, which is chosen three times as often.
    total += 0.5f * frame::math::length(frame::math::cross(t.position[1] - t.position[0], t.position[2] - t.position[0]));
    sums.push_back(total);
  }
  auto sampled = std::make_shared<Sampled>();
  sampled->points.reserve(std::size_t{count} * kVectorsPerSample);
  std::uint64_t x = core::splitmix64(seed ^ kSampleSalt);
  for (std::uint32_t i = 0; i < count; ++i) {
    const float pick = draw(x, 1) * total;
    const auto found = std::ranges::lower_bound(sums, pick);
    // The limit keeps the index valid should the search run past the last sum.
    const Triangle& t = triangles[std::min<std::size_t>(static_cast<std::size_t>(found - sums.begin()), triangles.size() - 1)];
    float u = draw(x, 2), v = draw(x, 3);
    // Pairs beyond the diagonal are folded back into the triangle, which keeps the spread even and
    // uses a fixed number of draws. For example, 0.75 and 0.5 become 0.25 and 0.5.
    if (u + v > 1.0f) u = 1.0f - u, v = 1.0f - v;
    const Vec3 p = t.position[0] + u * (t.position[1] - t.position[0]) + v * (t.position[2] - t.position[0]);
    // The corner normals are blended with the weights that gave the position; if they cancel out,
    // the point gets the upward direction.
    const Vec3 n = frame::math::normalize_or((1.0f - u - v) * t.normal[0] + u * t.normal[1] + v * t.normal[2],
                                             {0.0f, 1.0f, 0.0f});
    // Four steps pass the three draws above, so points do not reuse each other's values. This must
    // come before the last vector, which mixes the advanced state directly and so, with the usual
    // splitmix64, takes the fourth draw.
    x += 4 * core::kSplitMixStep;
    sampled->points.push_back({p.x, p.y, p.z, 0.0f});
    sampled->points.push_back({n.x, n.y, n.z, 0.0f});
    sampled->points.push_back({0.0f, 0.0f, core::unit_float(core::splitmix_mix(x)), 0.0f});
  }
  return sampled;
}

}  // namespace render::visuals::world
