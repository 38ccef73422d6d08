// Building a gear model's parts from its glTF nodes.
#include "render/detail/gear/parts.hpp"

#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "core/splitmix.hpp"
#include "json/parse.hpp"
#include "render/detail/gear/accessors.hpp"
#include "render/detail/gear/manifest.hpp"
#include "render/detail/gear/mesh_build.hpp"

namespace render::gear {
namespace {

// Deeper than any real model; a deeper chain is a malformed file.
constexpr std::size_t kMaxDepth = 256;

// Turns empty text into nullopt, so that absent extras are told apart from extras with content.
std::optional<std::string> extras_of(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// A number of a raw extension object (unsigned, signed or floating JSON
// numbers alike); `absent` when the extension or the key is missing or the
// value is not a number.
float extension_number(const tinygltf::ExtensionMap& extensions, const char* extension, const char* key,
                       float absent = 0.0f) {
  const auto it = extensions.find(extension);
  if (it == extensions.end() || !it->second.Has(key)) return absent;
  const tinygltf::Value& v = it->second.Get(key);
  return v.IsNumber() ? static_cast<float>(v.GetNumberAsDouble()) : absent;
}

// The first three elements of an array of a raw extension object; an
// element that is missing or not a number reads 0.
Vec3 extension_color(const tinygltf::ExtensionMap& extensions, const char* extension, const char* key) {
  const auto it = extensions.find(extension);
  if (it == extensions.end() || !it->second.Has(key)) return {};
  const tinygltf::Value& v = it->second.Get(key);
  Vec3 out{};
  if (v.IsArray())
    for (int i = 0; i < 3 && static_cast<std::size_t>(i) < v.ArrayLen(); ++i)
      if (v.Get(i).IsNumber()) out[static_cast<std::size_t>(i)] = static_cast<float>(v.Get(i).GetNumberAsDouble());
  return out;
}

// NaN is replaced first, because clamp would let it through: its comparisons with both bounds are
// false.
float lane(float v) { return std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f); }

// Element (r, c) sits at c * 4 + r. The product applies b first and then a, which is why walk
// passes the parent's transform as a.
Mat4 multiply(const Mat4& a, const Mat4& b) {
  Mat4 out{};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) out[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
  return out;
}

Mat4 local_transform(const tinygltf::Node& node) {
  // A full 16-element matrix takes precedence over translation, rotation and scale. It is copied
  // as it stands, since glTF stores matrices column by column, as Mat4 does.
  if (node.matrix.size() == 16) {
    Mat4 m;
    std::ranges::copy(node.matrix, m.begin());
    return m;
  }
  const auto at = [](const std::vector<double>& v, std::size_t i, double fallback) {
    return i < v.size() ? v[i] : fallback;
  };
  // Missing components fall back to the identity rotation, and further down to scale 1 and
  // translation 0. The quaternion is used as given, so it must have unit length.
  const double x = at(node.rotation, 0, 0), y = at(node.rotation, 1, 0), z = at(node.rotation, 2, 0),
               w = node.rotation.size() == 4 ? node.rotation[3] : 1.0;
  const double sx = at(node.scale, 0, 1), sy = at(node.scale, 1, 1), sz = at(node.scale, 2, 1);
  // Each of the first three columns is a rotated axis times its scale, which means scale applies
  // first, then rotation, then translation.
  return Mat4{(1 - 2 * (y * y + z * z)) * sx, 2 * (x * y + z * w) * sx,       2 * (x * z - y * w) * sx,       0,
              2 * (x * y - z * w) * sy,       (1 - 2 * (x * x + z * z)) * sy, 2 * (y * z + x * w) * sy,       0,
              2 * (x * z + y * w) * sz,       2 * (y * z - x * w) * sz,       (1 - 2 * (x * x + y * y)) * sz, 0,
              at(node.translation, 0, 0),     at(node.translation, 1, 0),     at(node.translation, 2, 0),     1};
}

Vec3 transform_point(const Mat4& m, const Vec3& p) {
  Vec3 out{};
  for (int r = 0; r < 3; ++r) out[r] = static_cast<float>(m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r]);
  return out;
}

// Leaves out the translation, which must not bend a direction, and brings the result back to unit
// length. A result of length zero is returned as it is, without a division.
Vec3 transform_direction(const Mat4& m, const Vec3& d) {
  Vec3 out{};
  for (int r = 0; r < 3; ++r) out[r] = static_cast<float>(m[r] * d[0] + m[4 + r] * d[1] + m[8 + r] * d[2]);
  const float length = std::hypot(out[0], out[1], out[2]);
  return length > 0.0f ? Vec3{out[0] / length, out[1] / length, out[2] / length} : out;
}

// Maps a point in model units to the normalised space of the mesh. With origin (0, 1, 0) and scale
// 2, the point (4, 3, 0) becomes (2, 1, 0). Offsets and amplitudes are divided by the scale alone,
// without the origin.
Vec3 normalised_point(const Vec3& p, const Normalisation& n) {
  return {(p[0] - n.origin[0]) / n.scale, (p[1] - n.origin[1]) / n.scale, (p[2] - n.origin[2]) / n.scale};
}

Vec3 scaled(const Vec3& v, float by) { return {v[0] * by, v[1] * by, v[2] * by}; }

// Derives the axis from the node index alone, so a node gets the same one on every load.
Vec3 random_axis(std::size_t node_index) {
  const std::uint64_t z = core::keyed_hash(0x6ea5, node_index);
  // Takes 20 bits and maps 0 to -0.5 and 1048575 to 0.5. The shifts 0, 21 and 42 keep the three
  // draws on separate bits of the hash.
  const auto draw = [z](int shift) { return static_cast<double>((z >> shift) & 0xFFFFF) / 1048575.0 - 0.5; };
  const double x = draw(0), y = draw(21), w = draw(42);
  const double length = std::hypot(x, y, w);
  if (!std::isfinite(length) || length == 0.0) return {0, 1, 0};
  return {static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(w / length)};
}

// Fractions are cut off: 2.7 gives group 2, anything below zero gives -1, meaning no group, and 3
// is the highest.
std::int32_t emissive_group_of(float v) {
  if (v < 0.0f) return -1;
  if (v >= 3.0f) return 3;  // also saturates what lies beyond 32 bits
  return static_cast<std::int32_t>(v);
}

// Converting a float outside the 64-bit range is undefined in C++, so both ends are caught first.
// The upper bound is 2^63, itself one past the largest value, hence the >= comparison.
std::int64_t saturating_int64(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2233720368547758e18f) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2233720368547758e18f) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

// The manifest keys a part takes beyond the node-wide values.
void read_piece_keys(const json::Object& m, const Normalisation& norm, std::size_t node_index, PartMeta& part) {
  // Parts without an explicit order assemble in the order of their node indices; a value of true
  // counts as 1.
  if (const auto order = manifest::number_or_flag(m, "assemble_order"))
    part.assemble_order = saturating_int64(*order);
  else
    part.assemble_order = static_cast<std::int64_t>(node_index);
  part.hover = manifest::flag(m, "hover").value_or(false);
  // The shorter key is read only when laser_emitter is absent or unusable, so an explicit false
  // there wins over a true laser.
  part.laser = manifest::flag(m, "laser_emitter").or_else([&] { return manifest::flag(m, "laser"); }).value_or(false);
  part.spin_axis = manifest::axis(m, "spin_axis");
  part.fold_axis = manifest::axis(m, "fold_axis");
  part.look_axis = manifest::axis(m, "look_axis");
  if (manifest::flag(m, "aperture").value_or(false))
    part.aperture = Aperture{manifest::axis(m, "aperture_axis").value_or(Vec3{0, 0, 1}),
                             manifest::number_or_flag(m, "aperture_min").value_or(0.25f),
                             manifest::number_or_flag(m, "aperture_max").value_or(1.15f)};
  // Without a pivot there is no hinge, whatever axes the manifest names. The point is read in
  // world coordinates and normalised like the vertices, without the node's transform.
  if (const auto pivot = manifest::vector(m, "hinge_point")) {
    constexpr std::array<std::tuple<std::string_view, std::string_view, HingeKind>, 4> kHinges{{
        {"blink_axis", "blink_deg", HingeKind::Blink},
        {"fold_axis", "fold_rotate_deg", HingeKind::Fold},
        {"bloom_axis", "bloom_closed_deg", HingeKind::Fold},
        {"flap_axis", "flap_deg", HingeKind::Flap},
    }};
    // The first row with both a usable axis and an amount wins, so blink comes before flap. A row
    // with only one of the two, or with a zero axis, is passed over.
    for (const auto& [axis_key, amount_key, kind] : kHinges) {
      const auto axis = manifest::axis(m, axis_key);
      const auto amount = manifest::number_or_flag(m, amount_key);
      if (axis && amount) {
        part.hinge = Hinge{normalised_point(*pivot, norm), kind, *axis, *amount};
        break;
      }
    }
  }
  // The amplitude is in model units and becomes a normalised offset along the axis: the default
  // 0.01 at scale 2 moves the part by 0.005.
  if (manifest::flag(m, "kick_pump").value_or(false))
    part.pump_offset = scaled(manifest::axis(m, "pump_axis").value_or(Vec3{0, 0, 1}),
                              manifest::number_or_flag(m, "pump_amp").value_or(0.01f) / norm.scale);
  if (manifest::flag(m, "shutter_blade").value_or(false))
    part.shutter = Shutter{manifest::axis(m, "rotate_axis").value_or(Vec3{0, 0, 1}),
                           manifest::number_or_flag(m, "close_rotate_deg").value_or(26.0f)};
}

// The node-wide values: read once, the same for every primitive.
struct NodeValues {
  Vec3 assemble_from{}, laser_origin{}, laser_dir{0, 0, 1}, position{}, random_axis{};
  float hover_amp = 0.0f;
};

// Gathers what depends only on the node, and brings lengths and points into normalised space. Keys
// missing from the manifest are replaced by values derived from the node's world position or by
// fixed defaults.
NodeValues node_values(const json::Object& m, const Vec3& world, const Normalisation& norm, std::size_t node_index) {
  NodeValues v;
  const float horizontal = std::hypot(world[0], world[2]);
  // By default a part comes in from 0.25 units away, straight out from the vertical axis. A node
  // at (3, 1, 4) has horizontal distance 5 and gets (0.15, 0, 0.2); one on the axis has no such
  // direction and uses +z.
  const Vec3 outward =
      horizontal > 0.0f ? Vec3{0.25f * world[0] / horizontal, 0.0f, 0.25f * world[2] / horizontal} : Vec3{0, 0, 0.25f};
  v.assemble_from = scaled(manifest::vector(m, "assemble_from").value_or(outward), 1.0f / norm.scale);
  v.random_axis = random_axis(node_index);
  // A given laser origin is read in world coordinates; otherwise the beam starts at the node
  // itself.
  v.laser_origin = normalised_point(manifest::vector(m, "laser_origin").value_or(world), norm);
  v.laser_dir = manifest::axis(m, "laser_dir").value_or(Vec3{0, 0, 1});
  // Negative amplitudes become 0 before the division by the scale.
  v.hover_amp = std::max(0.0f, manifest::number_or_flag(m, "hover_amp").value_or(0.0f)) / norm.scale;
  v.position = normalised_point(world, norm);
  return v;
}

void read_primitive(const tinygltf::Model& model, std::size_t node_index, const tinygltf::Primitive& primitive,
                    const Mat4& world, const Normalisation& norm, const json::Object& m, const NodeValues& node_wide,
                    GearMesh& out, const OnceLog& once_log) {
  const tinygltf::Node& node = model.nodes[node_index];
  const tinygltf::Mesh& mesh = model.meshes[node.mesh];
  auto triangles = accessors::triangles(model, primitive);
  // A primitive that is not a readable triangle list is skipped without failing the rest of the
  // model.
  if (!triangles) return;
  std::vector<Vec3>& positions = triangles->positions;
  const std::vector<std::uint32_t>& indices = triangles->indices;
  // Bakes the node's transform into the vertices. This must come before the normals are computed
  // below, because they are taken from the positions as they stand.
  for (Vec3& p : positions) p = normalised_point(transform_point(world, p), norm);
  std::vector<Vec3> normals;
  const auto normal_at = primitive.attributes.find("NORMAL");
  if (auto read =
          normal_at == primitive.attributes.end() ? std::nullopt : accessors::floats<3>(model, normal_at->second)) {
    for (const Vec3& n : *read) normals.push_back(transform_direction(world, n));
  } else {
    // These come from positions already transformed, so unlike the stored normals they need no
    // turn by the world matrix.
    normals = vertex_normals(positions, indices);
  }
  const auto uv_at = primitive.attributes.find("TEXCOORD_0");
  auto uvs = uv_at == primitive.attributes.end() ? std::nullopt : accessors::floats<2>(model, uv_at->second);
  // One zero coordinate per position keeps the lengths equal; append_vertices stops at the shorter
  // list and would otherwise add no vertices.
  if (!uvs) uvs.emplace(positions.size(), std::array<float, 2>{});

  const MaterialValues material = read_material_values(model, primitive);
  const auto group = manifest::number_or_flag(m, "emissive_group");
  PartMeta part = build_mesh_part(node, node_index, mesh, material,
                                  group ? std::optional<std::int32_t>(emissive_group_of(*group)) : std::nullopt,
                                  once_log);
  // Must follow build_mesh_part, which returns a fresh PartMeta and would wipe out these fields.
  read_piece_keys(m, norm, node_index, part);
  part.assemble_from = node_wide.assemble_from;
  part.laser_origin = node_wide.laser_origin;
  part.laser_dir = node_wide.laser_dir;
  part.hover_amp = node_wide.hover_amp;
  part.position = node_wide.position;
  part.random_axis = node_wide.random_axis;

  // Needs the resolved surface and the emissive fields of part, as they decide whether it splits.
  const auto islands = split_islands(part, positions, indices, once_log);
  const std::uint64_t node_seed = core::keyed_hash(0xd15c, node_index);
  // Read before the vertices are appended, so it marks where this primitive starts. The indices
  // stay relative to that vertex, and all islands share it.
  const auto first_vertex = static_cast<std::uint32_t>(out.vertices.size());
  for (std::size_t i = 0; i < islands.size(); ++i) {
    PartMeta island = part;
    // A part in one piece keeps its default seed. Several islands get seeds from node and island
    // number, so they differ from each other but repeat on the next load.
    if (islands.size() > 1) island.island_seed = core::keyed_hash(node_seed, i);
    // One meta and one part are pushed per island, so entry i of metas describes entry i of parts.
    // If 30 indices are already stored, islands of 6 and 3 indices start at 30 and 36.
    out.metas.push_back(std::move(island));
    out.parts.push_back({material, first_vertex, static_cast<std::uint32_t>(out.indices.size()),
                         static_cast<std::uint32_t>(islands[i].size())});
    out.indices.insert(out.indices.end(), islands[i].begin(), islands[i].end());
  }
  append_vertices(out.vertices, positions, normals, *uvs);
}

// Visits the tree depth first, a node before its children. The visited set ends cycles and keeps a
// node reached twice from being read twice, while the depth limit bounds the recursion.
void walk(const tinygltf::Model& model, std::size_t node_index, const Mat4& parent, const Normalisation& norm,
          GearMesh& out, std::unordered_set<std::size_t>& visited, std::size_t depth, const OnceLog& once_log) {
  if (node_index >= model.nodes.size() || depth > kMaxDepth || !visited.insert(node_index).second) return;
  const tinygltf::Node& node = model.nodes[node_index];
  const Mat4 world = multiply(parent, local_transform(node));
  if (node.mesh >= 0 && static_cast<std::size_t>(node.mesh) < model.meshes.size()) {
    // Missing extras, or extras that are not an object, are an empty manifest.
    const auto parsed = json::parse(node.extras_json_string.empty() ? "{}" : node.extras_json_string);
    // m refers either to this object or into parsed, so both must live until the loop over the
    // primitives is done.
    static const json::Object kEmpty;
    const json::Object& m = parsed && parsed->if_object() != nullptr ? *parsed->if_object() : kEmpty;
    const Vec3 position = transform_point(world, {0, 0, 0});
    const NodeValues node_wide = node_values(m, position, norm, node_index);
    for (const tinygltf::Primitive& primitive : model.meshes[node.mesh].primitives)
      read_primitive(model, node_index, primitive, world, norm, m, node_wide, out, once_log);
  }
  // Negative children are dropped before the cast, which would turn them into huge indices; those
  // past the end are refused at the start of walk.
  for (const int child : node.children)
    if (child >= 0) walk(model, static_cast<std::size_t>(child), world, norm, out, visited, depth + 1, once_log);
}

}  // namespace

// Extracts the values a part needs from its material. A primitive without a valid material gets
// the defaults of MaterialValues.
MaterialValues read_material_values(const tinygltf::Model& model, const tinygltf::Primitive& primitive) {
  if (primitive.material < 0 || static_cast<std::size_t>(primitive.material) >= model.materials.size()) return {};
  const tinygltf::Material& m = model.materials[primitive.material];
  MaterialValues v;
  v.index = static_cast<std::size_t>(primitive.material);
  if (!m.name.empty()) v.name = m.name;
  v.extras = extras_of(m.extras_json_string);
  const float strength = m.extensions.contains("KHR_materials_emissive_strength")
                             ? extension_number(m.extensions, "KHR_materials_emissive_strength", "emissiveStrength")
                             : 1.0f;
  for (std::size_t i = 0; i < 3 && i < m.emissiveFactor.size(); ++i)
    v.emissive[i] = static_cast<float>(m.emissiveFactor[i]) * strength;
  v.alpha_mode = m.alphaMode;
  v.alpha_cutoff = static_cast<float>(m.alphaCutoff);
  v.transmission = extension_number(m.extensions, "KHR_materials_transmission", "transmissionFactor");
  // Without the extension the index of refraction is 1.5, the default of glTF, while the other
  // factors fall back to 0.
  v.ior = extension_number(m.extensions, "KHR_materials_ior", "ior", 1.5f);
  v.clearcoat = extension_number(m.extensions, "KHR_materials_clearcoat", "clearcoatFactor");
  v.clearcoat_roughness = extension_number(m.extensions, "KHR_materials_clearcoat", "clearcoatRoughnessFactor");
  v.sheen = extension_color(m.extensions, "KHR_materials_sheen", "sheenColorFactor");
  return v;
}

// Combines the readings of material, mesh and node into one surface. The merged reading is kept
// beside the resolved surface, because apply_scene_overrides merges from it again for each look.
PartMeta build_mesh_part(const tinygltf::Node& node, std::size_t node_index, const tinygltf::Mesh& mesh,
                         const MaterialValues& material, std::optional<std::int32_t> emissive_group,
                         const OnceLog& once_log) {
  PartMeta part;
  part.node_name = node.name;
  part.mesh_name = mesh.name;
  part.material_name = material.name.value_or("");
  part.node_index = node_index;
  const std::array<SurfaceReading, 3> readings{
      surface_from_extras(material.extras, "material " + part.material_name, once_log),
      surface_from_extras(extras_of(mesh.extras_json_string), "mesh " + part.mesh_name, once_log),
      surface_from_extras(extras_of(node.extras_json_string), "node " + part.node_name, once_log)};
  part.reading = merge_surfaces(readings);
  part.surface = resolve_surface(part.reading);
  // The surface's own group comes first, then the one from the manifest. Failing both, a material
  // with any emissive colour joins group 0 and a dark one gets -1.
  if (part.surface.group)
    part.emissive_group = *part.surface.group;
  else if (emissive_group)
    part.emissive_group = *emissive_group;
  else
    part.emissive_group = std::ranges::any_of(material.emissive, [](float c) { return c > 0.0f; }) ? 0 : -1;
  part.emissive = material.emissive;
  part.alpha_mode = material.alpha_mode;
  part.alpha_cutoff = material.alpha_cutoff;
  part.transmission = lane(material.transmission);
  part.clearcoat = lane(material.clearcoat);
  // Reduces the sheen colour to its strongest channel, so (0.2, 0.5, 0.1) gives 0.5.
  part.sheen = lane(std::max({0.0f, material.sheen[0], material.sheen[1], material.sheen[2]}));
  part.clearcoat_roughness = lane(material.clearcoat_roughness);
  return part;
}

// Starts each call with an empty visited set and depth 0, and appends to whatever out already
// holds.
void read_gear_piece_extras(const tinygltf::Model& model, std::size_t node_index, const Mat4& parent,
                            const Normalisation& norm, GearMesh& out, const OnceLog& once_log) {
  std::unordered_set<std::size_t> visited;
  walk(model, node_index, parent, norm, out, visited, 0, once_log);
}

}  // namespace render::gear
