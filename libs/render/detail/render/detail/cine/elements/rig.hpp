#pragma once
// The rig of a set of element pieces (a face's facial elements, or a flyers
// element's flyers), prepared once per scene build: every part's centre and
// extent, the groups it breaks into, the link numbers of chain parts and
// the gear record that drives the parts like gear pieces.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/elements.hpp"
#include "core/gear.hpp"
#include "render/detail/cine/elements/manifest.hpp"
#include "render/detail/cine/elements/run.hpp"
#include "render/detail/gear/loaded_piece.hpp"

namespace render::cine::elements {

using Point = std::array<float, 3>;

struct SubMesh {
  std::string name;
  Point position{};  // model units
  std::optional<Point> axis;
  bool movable = true;
};

// One entry of a loaded part list.
struct RigPart {
  std::vector<SubMesh> sub_meshes;
  std::optional<Point> pivot;  // model units
  std::optional<float> size;
  Kind kind = Kind::Attached;
  std::uint64_t copies = 1;
  std::uint64_t anchor = 0;  // handed on to the part's piece words
  std::string name;          // the piece's
  std::shared_ptr<const gear::PieceMeta> meta;  // one part meta per sub-mesh, when loaded
  std::vector<gear::PartLook> looks;            // per sub-mesh
};

// One unit of a part that moves on its own.
struct Group {
  std::vector<std::uint32_t> sub_meshes;  // ascending
  std::uint64_t id = 0;
  Point centre{};
  Point axis{0, 0, 1};
  friend bool operator==(const Group&, const Group&) = default;
};

// The model frame the rig measures in: a point p becomes (p - centre) / size.
struct ModelFrame {
  Point centre{};
  float size = 1.0f;
};

struct ElementsRig {
  core::elements::Elements settings;
  core::gear::Gear gear;
  std::vector<RigPart> parts;
  std::vector<std::vector<Group>> groups;               // per part
  std::vector<Point> centres;                           // per part, in the frame
  std::vector<std::vector<std::uint32_t>> link_numbers;  // per part; chain parts only
  std::vector<std::uint32_t> links;                     // per part, at least 1
  std::optional<std::size_t> owner;                     // the face model's row; none for flyers
  std::uint64_t seed = 0;
  float hover = 0.0f;
  std::vector<float> part_sizes;  // per part, in the frame; 0 without a size
  std::optional<std::vector<Run>> stored_runs;  // followed instead of the seeded schedule when set
};

// The digits right after the last "link_" of `name`; 0 without them or past 32 bits.
std::uint32_t parse_link_number(std::string_view name);

// The link number of every sub-mesh of a chain part; empty for any other part.
std::vector<std::uint32_t> link_numbers_of(const RigPart& part);

// Groups of part `index` with `centre` (in model units) and `extent`.
std::vector<Group> part_groups(const RigPart& part, std::size_t index, const Point& centre, float extent);

// The gear record of a rig: the defaults with the settings' motion fields, no lasers.
core::gear::Gear rig_gear(const core::elements::Elements& settings);

ElementsRig build_elements_rig(std::optional<std::size_t> owner, const core::elements::Elements& settings,
                               std::vector<RigPart> parts, std::uint64_t base_seed, const ModelFrame& frame);

}  // namespace render::cine::elements
