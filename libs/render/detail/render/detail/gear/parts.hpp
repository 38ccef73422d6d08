#pragma once
// A gear model's parts: the vertices, indices and mesh parts built from the
// triangle primitives of its glTF nodes, and for each drawable island the
// description of the piece (`PartMeta`) its node's manifest and its surface
// keys give.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/detail/gear/surface.hpp"

namespace tinygltf {
class Model;
class Node;
struct Mesh;
struct Primitive;
}  // namespace tinygltf

namespace render::gear {

using Vec3 = std::array<float, 3>;
using Mat4 = std::array<double, 16>;  // column-major, as glTF writes it

inline constexpr Mat4 kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The model's normalisation: a file point p becomes (p - origin) / scale.
struct Normalisation {
  Vec3 origin{};
  float scale = 1.0f;
};

// What a part takes from its primitive's material; absent values read 0.
struct MaterialValues {
  std::optional<std::size_t> index;  // in the document's materials; none: the default material
  std::optional<std::string> name;
  std::optional<std::string> extras;  // raw JSON text
  Vec3 emissive{};                    // colour times strength
  std::string alpha_mode = "OPAQUE";
  float alpha_cutoff = 0.0f;
  float transmission = 0.0f;
  float ior = 1.5f;
  float clearcoat = 0.0f;
  float clearcoat_roughness = 0.0f;
  Vec3 sheen{};
};

struct Aperture {
  Vec3 axis{0, 0, 1};
  float min = 0.25f;
  float max = 1.15f;
};

enum class HingeKind : std::uint8_t { Blink, Fold, Flap };

struct Hinge {
  Vec3 point{};  // model units
  HingeKind kind = HingeKind::Blink;
  Vec3 axis{};
  float amount = 0.0f;  // as written
};

struct Shutter {
  Vec3 axis{0, 0, 1};
  float close_deg = 26.0f;
};

// One island of a primitive.
struct PartMeta {
  std::string node_name, mesh_name, material_name;
  std::size_t node_index = 0;
  Surface surface;
  SurfaceReading reading;            // the merged raw reading, for later per-part entries
  std::int32_t emissive_group = -1;  // -1: none
  Vec3 emissive{};
  std::string alpha_mode = "OPAQUE";
  float alpha_cutoff = 0.0f;
  float transmission = 0.0f, clearcoat = 0.0f, sheen = 0.0f, clearcoat_roughness = 0.0f;  // each 0..1
  // The node's manifest.
  Vec3 assemble_from{};  // offset the pieces fly in from, model units
  Vec3 laser_origin{};   // model units
  Vec3 laser_dir{0, 0, 1};
  float hover_amp = 0.0f;
  std::int64_t assemble_order = 0;
  std::uint32_t assemble_step = 0;  // rank of (assemble_order, node_index) among the piece's pairs
  bool hover = false;
  bool laser = false;
  std::optional<Vec3> spin_axis, fold_axis, look_axis;
  std::optional<Aperture> aperture;
  std::optional<Hinge> hinge;
  std::optional<Vec3> pump_offset;  // kick pump: axis times amplitude, model units
  std::optional<Shutter> shutter;
  Vec3 position{};                           // the node's, model units
  Vec3 random_axis{};                        // a unit axis seeded by the node index
  std::optional<std::uint64_t> island_seed;  // only when the primitive has two or more islands
  // Where a scene model's piece sits and which way it faces (zero for gear models).
  Vec3 anchor_center{};
  Vec3 anchor_facing{};
};

struct GearVertex {
  Vec3 position{};
  Vec3 normal{};
  std::array<float, 2> uv{};
};

struct MeshPart {
  MaterialValues material;
  std::uint32_t first_vertex = 0;
  std::uint32_t first_index = 0;
  std::uint32_t index_count = 0;
};

struct GearMesh {
  std::vector<GearVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<MeshPart> parts;
  std::vector<PartMeta> metas;
};

MaterialValues read_material_values(const tinygltf::Model& model, const tinygltf::Primitive& primitive);

// The part of one primitive, without the node's manifest: names, resolved
// surface (material, then mesh, then node; refusals warned of in `once_log`),
// emissive group and material lanes.
PartMeta build_mesh_part(const tinygltf::Node& node, std::size_t node_index, const tinygltf::Mesh& mesh,
                         const MaterialValues& material, std::optional<std::int32_t> emissive_group,
                         const OnceLog& once_log);

// Walks node `node_index` and its children, appending the parts of their
// triangle primitives to `out`. A primitive that is not a triangle list, lacks
// positions, reads outside its buffers or holds an index out of range is
// skipped; a node met again (a looping graph) or nested too deep is skipped.
// Refused surface values and capped islands are warned of in `once_log`.
void read_gear_piece_extras(const tinygltf::Model& model, std::size_t node_index, const Mat4& parent,
                            const Normalisation& norm, GearMesh& out, const OnceLog& once_log);

}  // namespace render::gear
