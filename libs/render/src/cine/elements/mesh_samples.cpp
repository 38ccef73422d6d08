// A model's surface sampled into a singing particle cloud: each point picks a
// triangle by area with a binary search over the running sums, then a point
// inside it, and takes its face weights from the rig beside the model.
#include "render/detail/cine/elements/mesh_samples.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <tuple>

#include <fmt/format.h>

#include "base/read_capped.hpp"
#include "core/splitmix.hpp"
#include "render/detail/file_bytes.hpp"
#include "render/detail/frame/math.hpp"
#include "render/detail/models/model_meshes.hpp"
#include "render/detail/stamped_lru.hpp"

namespace render::cine::elements {
namespace {

using frame::math::Vec3;

// Xored into the seed, so this cloud draws from a different stream than one started on the bare
// seed.
constexpr std::uint64_t kSampleSalt = 0x4641434500000000ull;  // "FACE"
constexpr std::size_t kTriangleBytes = 76;
// Cache cost of one point: three rows of four floats, 3 * 4 * 4 = 48.
constexpr std::size_t kPointBytes = 48;

// Resolves each part's indices to positions and normals. A triangle with an index outside the
// buffers is left out whole, so the sampling code never sees a partly filled one.
std::vector<Surface::Triangle> triangles_of(const models::MeshData& mesh) {
  std::vector<Surface::Triangle> out;
  for (const models::Part& part : mesh.parts) {
    // Leftover indices that don't complete a triangle are ignored: 8 indices give 6.
    const std::uint32_t whole = part.index_count / 3 * 3;
    for (std::uint32_t i = 0; i < whole; i += 3) {
      Surface::Triangle t;
      bool inside = true;
      for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t at = std::size_t{part.first_index} + i + k;
        // Signed 64-bit arithmetic keeps a negative base vertex from wrapping round to a
        // valid-looking index. An index position past the buffer becomes -1 and fails the same
        // test.
        const std::int64_t v = at < mesh.indices.size() ? std::int64_t{mesh.indices[at]} + part.base_vertex : -1;
        if (v < 0 || static_cast<std::uint64_t>(v) >= mesh.vertices.size()) {
          inside = false;
          break;
        }
        t.position[k] = mesh.vertices[static_cast<std::size_t>(v)].position;
        t.normal[k] = mesh.vertices[static_cast<std::size_t>(v)].normal;
      }
      if (inside) out.push_back(t);
    }
  }
  return out;
}

std::expected<std::shared_ptr<const Surface>, std::string> build_surface(const std::filesystem::path& path) {
  // Points on the triangles alone: no surface of this reading is drawn.
  auto mesh = models::load_model_meshes(path, OnceLog::quiet());
  if (!mesh) return std::unexpected(mesh.error());
  auto surface = std::make_shared<Surface>();
  surface->triangles = triangles_of(*mesh);
  // The sampler subtracts one from the triangle count, so an empty surface must not get past here.
  if (surface->triangles.empty()) return std::unexpected(fmt::format("{}: no triangles", path.string()));
  surface->running_area.reserve(surface->triangles.size());
  for (const Surface::Triangle& t : surface->triangles) {
    const Vec3 a = frame::math::vec3(t.position[0]);
    surface->total_area += 0.5f * frame::math::length(frame::math::cross(frame::math::vec3(t.position[1]) - a,
                                                                           frame::math::vec3(t.position[2]) - a));
    // Each entry is the area up to and including its triangle: areas 1, 3 and 2 give 1, 4 and 6.
    // The ascending order is what the binary search relies on.
    surface->running_area.push_back(surface->total_area);
  }
  // The suffix goes after the full file name, so head.glb looks for head.glb.face.json. If that
  // can't be read, the surface simply has no rig.
  if (const auto text = base::read_capped(path.string() + ".face.json", kManifestFileCap))
    surface->rig = read_face_rig(*text);
  return surface;
}

// Draw k of the point whose state is `x`.
float draw(std::uint64_t x, std::uint64_t k) { return core::unit_float(core::splitmix_mix(x + k * core::kSplitMixStep)); }

// The same surface, count and seed give the same cloud, and a larger count only appends points,
// because no point's draws depend on the count.
std::shared_ptr<const Sampled> sample_surface(const Surface& surface, std::uint32_t count, std::uint64_t seed) {
  auto sampled = std::make_shared<Sampled>();
  sampled->rig = surface.rig;
  sampled->points.reserve(std::size_t{count} * kVectorsPerSample);
  std::uint64_t x = core::splitmix64(seed ^ kSampleSalt);
  for (std::uint32_t i = 0; i < count; ++i) {
    const float pick = draw(x, 1) * surface.total_area;
    // Finds the first running sum not below the pick. With sums 1, 4 and 6 a pick of 2.5 takes the
    // second triangle, whose share of the range equals its area. The clamp keeps the index valid
    // if the search runs off the end.
    const auto found = std::ranges::lower_bound(surface.running_area, pick);
    const Surface::Triangle& t = surface.triangles[std::min<std::size_t>(
        static_cast<std::size_t>(found - surface.running_area.begin()), surface.triangles.size() - 1)];
    float u = draw(x, 2), v = draw(x, 3);
    // Folds the far half of the parallelogram back onto the triangle, which keeps the spread even:
    // 0.8 and 0.6 become 0.2 and 0.4.
    if (u + v > 1.0f) u = 1.0f - u, v = 1.0f - v;
    const Vec3 a = frame::math::vec3(t.position[0]);
    const Vec3 p = a + u * (frame::math::vec3(t.position[1]) - a) + v * (frame::math::vec3(t.position[2]) - a);
    // Blended with the same weights as the position; up is the fallback when the normals give no
    // direction.
    const Vec3 n = frame::math::normalize_or((1.0f - u - v) * frame::math::vec3(t.normal[0]) +
                                                 u * frame::math::vec3(t.normal[1]) + v * frame::math::vec3(t.normal[2]),
                                             {0.0f, 1.0f, 0.0f});
    const FaceWeights w = surface.rig ? face_weights(*surface.rig, {p.x, p.y, p.z}) : FaceWeights{};
    // Draws 1 to 3 looked ahead of the state. Advancing by four makes the fourth value this
    // point's spare random number, and the next point starts beyond it, so no draw is used twice.
    x += 4 * core::kSplitMixStep;
    sampled->points.push_back({p.x, p.y, p.z, w.jaw});
    sampled->points.push_back({n.x, n.y, n.z, w.lip});
    sampled->points.push_back({w.brow, w.lid, core::unit_float(core::splitmix_mix(x)), 0.0f});
  }
  return sampled;
}

using SamplingKey = std::tuple<std::filesystem::path, std::uint32_t, std::uint64_t>;

}  // namespace

struct SurfaceCaches::State {
  State(std::size_t surface_budget, std::size_t sampling_budget)
      : surfaces(surface_budget), samplings(sampling_budget) {}
  StampedLru<std::filesystem::path, Surface> surfaces;
  StampedLru<SamplingKey, Sampled> samplings;
  std::atomic<std::size_t> loads{0};
};

SurfaceCaches::SurfaceCaches(std::size_t surface_budget, std::size_t sampling_budget)
    : state_(std::make_unique<State>(surface_budget, sampling_budget)) {}
// Defined here because destroying the unique_ptr needs the complete State.
SurfaceCaches::~SurfaceCaches() = default;

// Tries the finished sampling, then the loaded surface, then the file, so a new count or seed for
// a cached model skips rebuilding its surface.
std::expected<std::shared_ptr<const Sampled>, std::string> SurfaceCaches::sample(const std::filesystem::path& path,
                                                                                std::uint32_t count,
                                                                                std::uint64_t seed) {
  // Taken before loading, so a file that changes meanwhile is stored under its older stamp, not
  // the newer one.
  const auto stamp = models::file_stamp(path);
  const SamplingKey key{path, count, seed};
  if (auto hit = state_->samplings.find(key, stamp)) return hit;
  std::shared_ptr<const Surface> surface = state_->surfaces.find(path, stamp);
  if (!surface) {
    auto built = build_surface(path);
    // A failure is not cached: the next call tries the file again, and the load count covers
    // successful builds only.
    if (!built) return std::unexpected(std::move(built.error()));
    ++state_->loads;
    surface = std::move(*built);
    state_->surfaces.insert(path, stamp, surface, kTriangleBytes * surface->triangles.size());
  }
  auto sampled = sample_surface(*surface, count, seed);
  state_->samplings.insert(key, stamp, sampled, kPointBytes * count);
  return sampled;
}

std::size_t SurfaceCaches::surface_loads() const { return state_->loads; }
std::size_t SurfaceCaches::surfaces_kept() const { return state_->surfaces.size(); }
std::size_t SurfaceCaches::samplings_kept() const { return state_->samplings.size(); }

}  // namespace render::cine::elements
