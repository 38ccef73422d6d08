// The eyes swarm's crop, cut from the face model file around the two eyes.
#include "render/detail/models/eyes_swarm_crop.hpp"

#include <tiny_gltf.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>

#include <fmt/format.h>

#include "base/log.hpp"
#include "render/detail/creation.hpp"
#include "render/detail/gear/model.hpp"
#include "render/detail/models/gltf_open.hpp"
#include "render/detail/models/model_meshes.hpp"
#include "render/detail/models/simplify.hpp"

namespace render::models::eyes_swarm {

namespace {

using models::MeshData;
using models::Vertex;
using Point = std::array<float, 3>;

template <std::size_t N>
bool same_bits(const std::array<float, N>& a, const std::array<float, N>& b) {
  // Comparing bits lets a NaN equal itself, so a NaN setting does not force a rebuild on every
  // call; 0.0 and -0.0 count as different.
  return std::ranges::equal(
      a, b, [](float x, float y) { return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y); });
}

CropKey key_of(const CropSource& source) {
  CropKey key;
  key.path = source.path;
  std::error_code error;
  const auto modified = std::filesystem::last_write_time(source.path, error);
  // A failed lookup is no error here; the field just keeps its initial value.
  if (!error) key.modified = modified;
  key.crop = source.swarm.crop;
  key.centre = source.centre;
  key.face_radius = source.radius;
  key.eye_radius = source.eyes.radius;
  key.tris = source.swarm.tris;
  return key;
}

// One part of the face mesh: its own vertices and its indices into them.
struct FacePart {
  std::span<const Vertex> vertices;
  std::span<const std::uint32_t> indices;
};

// Each part takes the vertices from its base vertex up to the next larger
// base vertex, so the pieces of one split primitive all see the primitive's
// whole vertex range.
std::vector<FacePart> split_parts(const MeshData& mesh) {
  // With base vertices 0, 0 and 100 in a mesh of 150 vertices, the first two parts both see
  // vertices 0 to 99 and the third sees 100 to 149. The spans point into the mesh, which must
  // outlive them.
  std::vector<FacePart> parts;
  for (const models::Part& part : mesh.parts) {
    const auto base = static_cast<std::size_t>(part.base_vertex);
    std::size_t end = mesh.vertices.size();
    for (const models::Part& other : mesh.parts) {
      const auto other_base = static_cast<std::size_t>(other.base_vertex);
      if (other_base > base) end = std::min(end, other_base);
    }
    parts.push_back({std::span(mesh.vertices).subspan(base, end - base),
                     std::span(mesh.indices).subspan(part.first_index, part.index_count)});
  }
  return parts;
}

// The eye point of one fit: its iris centre moved back to the eyeball's
// front, in the face's model units.
Point eye_point(const core::eyes::EyesLook& eyes, const core::eyes::EyeFit& fit) {
  const float r = eyes.radius;
  const float t = std::clamp(eyes.cornea, 0.0f, 1.5f);
  // Keeping a below r, and b at least 1% above a, keeps both square roots below real for a
  // positive radius. A NaN iris radius falls back to 0.9 r, since fmin passes over NaN.
  const float a = std::fmin(0.9f * r, fit.iris_radius);
  const float b = std::fmax(0.65f * r, 1.01f * a);
  // The bracket with b - r is how far a sphere of radius b stands out in front of one of radius r
  // when they meet in a circle of radius a; t scales it. With r = 1, a = 0.5, b = 0.65, t = 1 and
  // proud = 0 it is about 0.10, so d is about 1.10. With t = 0, d is r less proud.
  const float d = t * ((std::sqrt(r * r - a * a) - std::sqrt(b * b - a * a)) + b - r) + r - eyes.proud;
  return {fit.iris[0], fit.iris[1], fit.iris[2] - d};
}

// An upright elliptical column around both eyes, in face units where the face radius is 1.
struct Window {
  Point centre;
  float rx, ry, depth;  // depth: the normalised eyeball radius r'
  bool holds(const Point& g) const {
    const float x = (g[0] - centre[0]) / rx;
    const float y = (g[1] - centre[1]) / ry;
    const float dz = g[2] - centre[2];
    // Reaches three times as far towards +z as behind. A NaN coordinate fails the test, and so
    // does every point when depth is 0.
    return x * x + y * y <= 1.0f && -2.0f * depth < dz && dz < 6.0f * depth;
  }
};

models::Material crop_material() {
  models::Material material;
  material.alpha_cutoff = 0.0f;
  return material;
}

// The kept triangles of every part, their vertices numbered in order of first use.
MeshData compact(std::span<const FacePart> parts, const Window& window) {
  // Each face part yields one crop part, even an empty one, so the two lists match by position.
  MeshData crop;
  for (const FacePart& part : parts) {
    const auto first = static_cast<std::uint32_t>(crop.indices.size());
    // Numbering starts afresh for each part because indices are local to the part: index 0 of two
    // parts can mean different vertices.
    std::unordered_map<std::uint32_t, std::uint32_t> numbers;
    for (std::size_t t = 0; t + 3 <= part.indices.size(); t += 3) {
      const std::span<const std::uint32_t> triple = part.indices.subspan(t, 3);
      // Must come before the centroid, which reads the vertices by these indices.
      if (std::ranges::any_of(triple, [&](std::uint32_t i) { return i >= part.vertices.size(); })) continue;
      Point g{};
      for (const std::uint32_t i : triple) {
        for (std::size_t k = 0; k < 3; ++k) g[k] += part.vertices[i].position[k] / 3.0f;
      }
      // The centroid alone decides, so triangles on the border are kept or dropped whole and the
      // crop's rim follows the mesh's edges.
      if (!window.holds(g)) continue;
      for (const std::uint32_t i : triple) {
        const auto [found, fresh] = numbers.try_emplace(i, static_cast<std::uint32_t>(crop.vertices.size()));
        if (fresh) crop.vertices.push_back(part.vertices[i]);
        crop.indices.push_back(found->second);
      }
    }
    // The base vertex is 0 because the new numbers already run over the whole crop.
    crop.parts.push_back({crop_material(), first, static_cast<std::uint32_t>(crop.indices.size()) - first, 0});
  }
  return crop;
}

std::expected<MeshData, std::string> read_face(const std::filesystem::path& path) {
  auto document = models::open_gltf(path);
  if (!document) return std::unexpected(document.error());
  const tinygltf::Model& model = **document;
  // Only rest positions are read here, so a face moved by a skeleton is refused.
  if (!model.skins.empty()) return std::unexpected(std::string("a skinned model has no eyes swarm"));
  MeshData mesh;
  std::vector<gear::PartMeta> metas;
  // The swarm takes the face's triangles alone; its draw load tells of its surface keys.
  for (const std::size_t root : gear::root_nodes(model)) {
    models::append_node_meshes(model, root, frame::math::kIdentity, mesh, metas, OnceLog::quiet());
  }
  return mesh;
}

}  // namespace

// A setting of 100 gives 500, and 100000 gives 40000.
std::uint32_t triangle_budget(std::uint32_t tris) { return std::clamp<std::uint32_t>(tris, 500, 40'000); }

bool same_key(const CropKey& a, const CropKey& b) {
  return a.path == b.path && a.modified == b.modified && same_bits(a.crop, b.crop) && same_bits(a.centre, b.centre) &&
         same_bits(std::array{a.face_radius, a.eye_radius}, std::array{b.face_radius, b.eye_radius}) &&
         a.tris == b.tris;
}

// Everything past the loading happens in normalised face units: the vertices and both eye points
// go through the same shift and scale, so the window can be compared with them directly.
std::expected<MeshData, std::string> crop_mesh(const CropSource& source, std::size_t parts) {
  std::expected<MeshData, std::string> face = read_face(source.path);
  if (!face) return std::unexpected(face.error());
  // The floor prevents a division by zero, and a NaN radius ends up there too because the
  // comparison is false.
  const float s = source.radius > 1e-6f ? source.radius : 1e-6f;
  const auto normalise = [&](Point p) {
    for (std::size_t k = 0; k < 3; ++k) p[k] = (p[k] - source.centre[k]) / s;
    return p;
  };
  // Must run before the crop is cut, since the window is in normalised units.
  for (Vertex& vertex : face->vertices) vertex.position = normalise(vertex.position);
  const std::vector<FacePart> face_parts = split_parts(*face);
  // The caller's part count comes from the mesh already loaded; a different count would break the
  // pairing of crop ranges with its parts.
  if (face_parts.size() != parts) return std::unexpected(std::string("swarm crop does not match the loaded mesh"));

  const Point l = normalise(eye_point(source.eyes, source.eyes.left));
  const Point r = normalise(eye_point(source.eyes, source.eyes.right));
  const float depth = source.eyes.radius / s;
  // Centred midway between the eyes and widened by half their distance, so both fit. With depth
  // 0.1, a crop width of 2 and eyes at x = -0.3 and 0.3, rx is 0.2 + 0.3 = 0.5. The crop settings
  // count in eyeball radii, with 0.5 as the least.
  const Window window{{(l[0] + r[0]) / 2, (l[1] + r[1]) / 2, (l[2] + r[2]) / 2},
                      std::max(source.swarm.crop[0], 0.5f) * depth + std::abs(l[0] - r[0]) / 2,
                      std::max(source.swarm.crop[1], 0.5f) * depth,
                      depth};
  MeshData crop = compact(face_parts, window);
  const std::uint32_t budget = triangle_budget(source.swarm.tris);
  if (crop.indices.size() / 3 > budget) models::simplify_mesh(crop, budget, 0.01f);
  // Tested after simplifying, so it catches an empty window as well as a crop simplified to
  // nothing.
  if (crop.indices.empty()) return std::unexpected(std::string("swarm crop holds no triangles (check face.eyes fits)"));
  return crop;
}

// On any error the previous crop stays in the state, because the state is assigned only after
// everything has succeeded.
std::expected<void, std::string> build_eyes_swarm(SwarmState& state, const gpu::Device& device,
                                                  const std::optional<CropSource>& source, std::size_t parts) {
  // No source, or a swarm switched off, counts as success and drops the crop.
  if (!source || !source->swarm.enabled) {
    state.crop.reset();
    return {};
  }
  CropKey key = key_of(*source);
  // An unchanged key returns before the model file is opened and parsed again.
  if (state.crop && same_key(state.crop->key, key)) return {};
  std::expected<MeshData, std::string> crop = crop_mesh(*source, parts);
  if (!crop) return std::unexpected(fmt::format("{}: {}", source->path.string(), crop.error()));

  // The buffers gather in a local crop, so a failure halfway releases those already made and
  // leaves the state alone.
  auto built = detail::guarded([&] {
    Crop out;
    out.key = std::move(key);
    out.vertices = detail::buffer_with(device, "eyes swarm crop vb", gpu::BufferUsageBit::Vertex,
                                       std::as_bytes(std::span(crop->vertices)));
    out.indices = detail::buffer_with(device, "eyes swarm crop ib", gpu::BufferUsageBit::Index,
                                      std::as_bytes(std::span(crop->indices)));
    // Starts zeroed, 32 bytes for each crop vertex.
    const std::vector<std::byte> effects(crop->vertices.size() * 32);
    out.effects = detail::buffer_with(device, "eyes swarm crop fx", gpu::BufferUsageBit::Vertex, effects);
    out.vertex_count = static_cast<std::uint32_t>(crop->vertices.size());
    out.index_count = static_cast<std::uint32_t>(crop->indices.size());
    for (const models::Part& part : crop->parts) out.ranges.push_back({part.first_index, part.index_count});
    return out;
  });
  if (!built) return std::unexpected(built.error());
  // The program's log sink puts this on standard error.
  base::log_info(
      fmt::format("eyes swarm: crop {} triangles, {} vertices", built->index_count / 3, built->vertex_count));
  state.crop = std::move(*built);
  return {};
}

}  // namespace render::models::eyes_swarm
