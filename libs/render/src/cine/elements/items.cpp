// The items of model, field and flyers elements. Cage primitives go to the
// wire list as each face is built; laser roots and bursts wait for the end
// of the walk, so that every kind runs in one stretch of the list.
#include "render/detail/cine/elements/items.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <variant>

#include <fmt/format.h>

#include "base/numeric.hpp"
#include "core/splitmix.hpp"
#include "render/detail/cine/elements/math.hpp"
#include "render/detail/cine/prep/model_instances.hpp"
#include "render/detail/frame/prep.hpp"
#include "render/detail/gear/place.hpp"
#include "render/detail/stays_inside.hpp"
#include "render/detail/wire/mesh.hpp"

namespace render::cine::elements {
namespace {

namespace fs = std::filesystem;
namespace sc = core::scene;
using prep::CineScene;
using wire::WireInst;
using wire::WireKind;
using Failure = std::unexpected<std::string>;

// The salts keep the random streams of gear, flyers and flyer phases apart, although all of them
// start from the scene seed.
constexpr std::uint64_t kGearSalt = 0x6EA56EA5;
constexpr std::uint64_t kFlyersSalt = 0xF1F1E125;
constexpr std::uint64_t kPhaseSalt = 0x0074538100000000;
constexpr float kSmallestRadius = 1.0f;
constexpr float kLargestRadius = 64.0f;
constexpr std::uint32_t kMostSegments = 16;
constexpr float kGearLaserMark = 5.0f;  // tells a gear's laser root from a face's in s.z

// The seed step of the build: `a` with its halves swapped, xor `b`, one splitmix64 step.
std::uint64_t mix(std::uint64_t a, std::uint64_t b) { return core::keyed_hash(b, a); }

// The kind is stored as a float because it rides in the fourth component of a vector.
float kind_code(WireKind kind) { return static_cast<float>(kind); }

std::string missing_file(const fs::path& path) {
  return fmt::format("{}: {}", path.string(), std::make_error_code(std::errc::no_such_file_or_directory).message());
}

// `name` joined to the assets folder, or none when it leads out of it.
std::optional<fs::path> inside(const fs::path& assets, const std::string& name) {
  // Joining an absolute name replaces the assets folder altogether, so the check has to look at
  // the joined path and not at the name.
  fs::path path = assets / name;
  if (!stays_inside(assets, path)) return std::nullopt;
  return path;
}

// A map whose name leads out of the assets folder is simply left off, whereas for a cage or its
// skin the same case is an error.
prep::SkinMaps skin_maps(const fs::path& assets, const sc::Model& model) {
  prep::SkinMaps maps;
  if (!model.skin) return maps;
  if (model.skin->normal) maps.normal = inside(assets, *model.skin->normal);
  if (model.skin->ao) maps.ao = inside(assets, *model.skin->ao);
  return maps;
}

prep::LoadedMesh loaded_mesh(const CineModelEntry& entry) {
  return {entry.parts, entry.model_slot, {}, entry.part_records};
}

// The lower bound lets callers divide by the size, and fmax also passes over a NaN scale.
float model_size(const CineModelEntry& entry) { return std::fmax(entry.placement[3], kSmallestSize); }

// The copies the scene's newest item draws of each of its parts.
std::uint32_t newest_item_copies(const CineScene& scene) {
  const std::uint64_t item = scene.model_items.size() - 1;
  // The last draw may belong to an earlier item when the newest one added none, so its item number
  // is checked before its count is used.
  if (scene.model_draws.empty() || scene.model_draws.back().item != item) return 0;
  return scene.model_draws.back().count;
}

// The newest item's own piece words: one per copy when its parts move as pieces.
void push_item_words(CineScene& scene) {
  // Call this right after the item is added: it reads the last item and the last draw.
  const prep::ModelItem& item = scene.model_items.back();
  if (!item.gear) return;
  const auto owner = static_cast<std::int64_t>(scene.model_items.size() - 1);
  const std::uint32_t copies = newest_item_copies(scene);
  for (std::uint32_t copy = 0; copy < copies; ++copy) push_piece_word(scene, item.mesh, copy, owner, 1);
}

std::uint64_t field_count(std::uint32_t count, float scale) {
  if (count == 0) return 0;
  // Halves round away from zero and any non-zero count keeps at least one copy: 10 at scale 0.25
  // gives 3, and 1 at scale 0.1 gives 1. A count of zero stays zero.
  const double scaled = std::round(static_cast<double>(count) * static_cast<double>(scale));
  return std::max<std::uint64_t>(base::saturate_cast<std::uint64_t>(scaled), 1);
}

void add_field(CineScene& scene, const sc::Field& field, std::size_t index, const CineModelEntry& entry,
               float scale) {
  const std::uint64_t count = field_count(field.count, scale);
  // The state comes from the element's index and the scene seed, so two fields in one scene are
  // scattered differently and the same scene scatters them the same way each time.
  std::uint64_t state = mix(index, scene.scene_seed);
  prep::FieldSource source{field, base::saturate_cast<std::uint32_t>(count),
                           frame::collect_element_parts(state, count)};
  prep::prep_model_instances(scene, std::move(source), loaded_mesh(entry), 0, index);
  scene.model_items.back().element = index;
  // skin_maps runs in step with model_items, so a field adds an empty entry; without it the maps
  // of later models would shift by one.
  scene.skin_maps.emplace_back();
  push_item_words(scene);
}

// Eight laser roots, four event slots of a root and its mirror twin; the
// frame picks where they stand.
void push_laser_slots(std::vector<WireInst>& roots, float row) {
  for (std::uint32_t slot = 0; slot < kLaserSlots; ++slot) {
    for (const float side : {0.0f, 1.0f}) {
      WireInst root;
      root.a = {0, 0, 0, row};
      root.b = {0, 0, 0, kind_code(WireKind::Laser)};
      // The mirror side goes into y and the event slot into w, while z stays 0, which tells these
      // roots from a gear's.
      root.s = {0, side, 0, static_cast<float>(slot)};
      roots.push_back(root);
    }
  }
}

void push_gear_lasers(std::vector<WireInst>& roots, const gear::GearRig& rig, float row) {
  // Each source takes the next value of a 16-bit sequence, and all its slots share it. Divided by
  // 65536 it lies in [0, 1).
  std::uint32_t pair = kGearLaserSeed;
  for (const gear::LaserSource& source : gear::collect_gear_lasers(rig)) {
    const auto [x, y, z] = source.origin;
    // A source on the centre line counts as the right-hand side.
    const float side = x >= 0.0f ? 1.0f : -1.0f;
    for (std::uint32_t slot = 0; slot < kLaserSlots; ++slot) {
      WireInst root;
      root.a = {x, y, z, row};
      root.b = {x, y, z, kind_code(WireKind::Laser)};
      root.na = {source.dir[0], source.dir[1], source.dir[2], 0};
      root.nb = {static_cast<float>(source.piece), 0, 0, 0};
      root.s = {static_cast<float>(pair) / 65536.0f, side, kGearLaserMark, static_cast<float>(slot)};
      roots.push_back(root);
    }
    pair = (pair + kGearLaserStep) % 65536;
  }
}

void add_element_rig(CineScene& scene, const core::elements::Elements& settings, const CineModelEntry& entry,
                     std::size_t row) {
  const elements::ModelFrame frame{{entry.placement[0], entry.placement[1], entry.placement[2]}, entry.placement[3]};
  elements::ElementsRig rig =
      elements::build_elements_rig(row, settings, rig_parts(entry.pieces), scene.scene_seed, frame);
  // At least one link is wanted, so a chain's repeat does not drop to zero.
  const std::uint64_t wanted = std::max<std::uint64_t>(settings.chains.links, 1);
  for (std::size_t p = 0; p < rig.parts.size(); ++p) {
    const elements::RigPart& part = rig.parts[p];
    const std::uint64_t links = rig.links[p];
    // The number of times a chain's modelled links must be laid end to end, rounded up: 10 wanted
    // links with 4 in the mesh need 3 repeats. Other kinds need one.
    const auto repeat = part.kind == elements::Kind::Chain
                            ? base::saturate_cast<std::uint32_t>((wanted + links - 1) / links)
                            : std::uint32_t{1};
    for (std::uint64_t copy = 0; copy < part.copies; ++copy) push_piece_word(scene, part.anchor, copy, -1, repeat);
  }
  scene.element_rigs.push_back(std::move(rig));
}

void add_flyers(CineScene& scene, const core::flyers::Flyers& flyers, std::size_t index,
                const CineModelEntry& entry) {
  // Without loaded pieces no rig is added, so the frame code does not meet a flyers rig that came
  // from here empty of parts.
  if (entry.pieces.empty()) return;
  elements::flyers::FlyersRig added;
  added.element = index;
  added.flyers = flyers;
  // Flyers belong to no model item, hence the empty owner and the neutral frame at the origin with
  // scale 1. The element index goes into the seed so that two flyers elements do not move alike.
  added.rig = elements::build_elements_rig(std::nullopt, flyers.elements, rig_parts(entry.pieces),
                                           scene.scene_seed ^ index ^ kFlyersSalt, {{0, 0, 0}, 1.0f});
  added.phase = core::unit_float(core::splitmix64(added.rig.seed ^ kPhaseSalt));
  scene.flyers_rigs.push_back(std::move(added));
}

// The face the frame tracks is the first face whose head rig is on: its row
// is the one the sparks and the swap morph follow, and its normalisation
// (centre, then one over its scale) brings their head points into its
// posed model.
void track_face(CineScene& scene) {
  const auto face = std::ranges::find_if(scene.model_items,
                                         [](const prep::ModelItem& item) { return item.wire_pivot.has_value(); });
  scene.sparks_face = face != scene.model_items.end();
  // The last component is one over the scale, bounded from below so that it stays finite. Without
  // a tracked face the vector is all zeros.
  scene.sparks_vector = scene.sparks_face ? std::array{face->centre[0], face->centre[1], face->centre[2],
                                                       1.0f / std::fmax(face->scale, kSmallestSize)}
                                          : std::array<float, 4>{};
}

}  // namespace

// Words must be appended through here, because each serial is the running total of the repeats
// before it. Repeats of 3, 1 and 2 give the serials 0, 3 and 4.
void push_piece_word(CineScene& scene, std::uint64_t anchor, std::uint64_t copy, std::int64_t owner,
                     std::uint32_t repeat) {
  std::uint32_t serial = 0;
  if (!scene.piece_words.empty()) {
    const elements::pose::PieceWord& last = scene.piece_words.back();
    serial = last.serial + last.repeat;
  }
  scene.piece_words.push_back({anchor, copy, owner, serial, repeat});
}

std::vector<elements::RigPart> rig_parts(const ElementPieces& pieces) {
  std::vector<elements::RigPart> parts;
  for (const auto& [piece, info] : pieces) {
    // A piece without part data still becomes a rig part, only with no sub-meshes, so the parts
    // keep the order and number of the pieces.
    elements::RigPart& part = parts.emplace_back();
    part.pivot = info.pivot;
    part.kind = info.kind;
    part.anchor = piece.slot;
    part.name = piece.name;
    part.meta = piece.pieces;
    part.looks = piece.part_looks;
    if (!piece.pieces) continue;
    for (const gear::PartMeta& meta : piece.pieces->parts) {
      // A hinged part turns about its hinge, so it cannot move off alone.
      part.sub_meshes.push_back({meta.node_name.empty() ? meta.mesh_name : meta.node_name, meta.position,
                                 meta.spin_axis, !meta.hinge.has_value()});
    }
  }
  return parts;
}

ElementItems::ElementItems(fs::path assets, wire::ModelReader read_model)
    : assets_(std::move(assets)), read_model_(std::move(read_model)) {}

std::expected<void, std::string> ElementItems::add(CineScene& scene, const sc::Element& element, std::size_t index,
                                                   const CineModelEntry& entry,
                                                   std::optional<std::uint32_t> runway_slot, float scale) {
  // Only a model can fail here. A field or flyers element always succeeds, and any other kind adds
  // nothing.
  if (const auto* model = std::get_if<sc::Model>(&element)) return add_model(scene, *model, index, entry, runway_slot);
  if (const auto* field = std::get_if<sc::Field>(&element)) add_field(scene, *field, index, entry, scale);
  if (const auto* flyers = std::get_if<core::flyers::Flyers>(&element)) add_flyers(scene, *flyers, index, entry);
  return {};
}

// Expects a model with a face and a wire name, which add_model checks first. The scene and the
// pending lists are touched only once the mesh is built, so a failure leaves them as they were.
std::expected<void, std::string> ElementItems::add_cage(CineScene& scene, const sc::Model& model,
                                                        const CineModelEntry& entry, std::size_t row) {
  const sc::FaceLook& face = *model.face;
  const auto cage = inside(assets_, *face.wire);
  if (!cage) return Failure(missing_file(assets_ / *face.wire));
  const auto skin = inside(assets_, model.src);
  if (!skin) return Failure(missing_file(assets_ / model.src));
  wire::WireMeshRequest request;
  request.cage = *cage;
  request.fit = {{entry.placement[0], entry.placement[1], entry.placement[2]}, entry.placement[3]};
  // Zero segments would leave an edge without any primitive, so at least one is used.
  request.segments = std::clamp<std::uint32_t>(face.wire_segments, 1, kMostSegments);
  request.skin = *skin;
  request.row = static_cast<float>(row);
  // A negative or NaN snap counts as no snap.
  request.snap = std::fmax(face.wire_snap, 0.0f);
  auto mesh = wire::build_wire_mesh(request, read_model_);
  if (!mesh) return Failure(mesh.error());
  const prep::laser_auto::Anchor anchor{{mesh->nose[0], mesh->nose[1], mesh->nose[2]}, mesh->height};
  if (face.lasers > 0.0f) {
    // These roots are held back until finish(); only the cage primitives join the wire list now.
    push_laser_slots(laser_roots_, request.row);
    scene.laser_roots.push_back({row, prep::laser_auto::laser_candidates(mesh->instances, anchor), anchor, 1.0f});
  }
  if (face.bursts > 0.0f) {
    // The burst count is capped before the inputs are drawn from this face's cage, so one face
    // cannot flood the list.
    auto bursts = wire::wire_inputs(mesh->instances, {mesh->nose[0], mesh->nose[1], mesh->nose[2], mesh->height},
                                    std::min(face.burst_count, kMostBursts));
    bursts_.insert(bursts_.end(), bursts.begin(), bursts.end());
  }
  scene.wire_list.insert(scene.wire_list.end(), mesh->instances.begin(), mesh->instances.end());
  scene.wire_heads.push_back({row, mesh->nose, mesh->height});
  if (face.inner_light > 0.0f && !std::isnan(face.inner_radius))
    scene.inner_radius = std::fmax(scene.inner_radius, std::clamp(face.inner_radius, kSmallestRadius, kLargestRadius));
  // One face without wire depth turns it off for the whole scene, and nothing here turns it back
  // on.
  if (!face.wire_depth) scene.wire_depth = false;
  return {};
}

void ElementItems::add_gear(CineScene& scene, const sc::FaceLook& face, std::size_t index,
                            const CineModelEntry& entry, std::size_t row) {
  if (face.gear && !entry.face_gear.empty()) {
    gear::GearRig rig;
    rig.gear = *face.gear;
    rig.pieces = entry.face_gear;
    for (const LoadedGearPiece& piece : entry.face_gear) rig.names.push_back(piece.name);
    // The hover is turned into the model's own units: 0.1 on a model of scale 2 becomes 0.05. The
    // gear rows use it for parts that have no hover amplitude of their own.
    rig.hover_scale = face.gear->hover / model_size(entry);
    rig.element = index;
    rig.seed = mix(face.gear->seed, scene.scene_seed ^ kGearSalt);
    // A rig without an enabled director keeps its default plan and plan seeds.
    if (face.fx_director.enabled) {
      rig.plan = face.fx_director.channels;
      rig.plan_seed_a = face.fx_director.seed;
      rig.plan_seed_b = scene.scene_seed;
    }
    // One word for each piece, in the order of rig.pieces, with -1 because no model item owns
    // them.
    for (const LoadedGearPiece& piece : entry.face_gear) push_piece_word(scene, piece.slot, 0, -1, 1);
    scene.gear_rigs.push_back(std::move(rig));
  }
  if (face.wire && !scene.gear_rigs.empty()) push_gear_lasers(laser_roots_, scene.gear_rigs.back(), static_cast<float>(row));
}

std::expected<void, std::string> ElementItems::add_model(CineScene& scene, const sc::Model& model, std::size_t index,
                                                         const CineModelEntry& entry,
                                                         std::optional<std::uint32_t> runway_slot) {
  // The index the item is about to get. The cage, the eyes, the gear lasers and the element rig
  // all refer to the item by it, so no other item may be added before this one.
  const std::size_t row = scene.model_items.size();
  const sc::FaceLook* face = model.face ? &*model.face : nullptr;
  if (face && face->wire) {
    // The cage comes first because it is the step that can fail, and a failure must not leave an
    // item without its wires.
    if (auto built = add_cage(scene, model, entry, row); !built) return built;
  }
  if (face && face->eyes && face->eyes->enabled) scene.eye_faces.push_back(row);
  scene.skin_maps.push_back(skin_maps(assets_, model));
  // A runway piece is keyed by its slot on the runway and other models by their element index; the
  // source kind tells the two number ranges apart.
  const std::uint64_t source_kind = runway_slot ? prep::kRunwaySource : 0;
  prep::prep_model_instances(scene, model, loaded_mesh(entry), source_kind, runway_slot.value_or(index));
  // The reference holds only until the next item is appended, as that may move the vector's
  // storage.
  prep::ModelItem& item = scene.model_items.back();
  item.element = index;
  item.centre = {entry.placement[0], entry.placement[1], entry.placement[2]};
  item.scale = entry.placement[3];
  item.skin = model.skin;
  item.body = model.body;
  if (face) {
    item.eyes = face->eyes;
    item.element_mesh = prep::prep_element_mesh(*face);
    item.wire_pivot = face->neck;  // the head rig's pivot; none leaves the rig off
  }
  // The item's own words go in before those of its gear and its element rig. The serials are
  // running totals, so changing this order renumbers them.
  push_item_words(scene);
  if (!face) return {};
  add_gear(scene, *face, index, entry, row);
  if (face->elements && !entry.pieces.empty()) add_element_rig(scene, *face->elements, entry, row);
  return {};
}

// Call this once, after the last add(). The wire list is not emptied here, so a second call would
// shift the cage rows again.
void ElementItems::finish(CineScene& scene) {
  // Recorded before the flyers add theirs, so the count marks where the words of the models end.
  scene.model_piece_words = scene.piece_words.size();
  track_face(scene);
  for (const elements::flyers::FlyersRig& rig : scene.flyers_rigs)
    for (const elements::RigPart& part : rig.rig.parts)
      for (std::uint64_t copy = 0; copy < part.copies; ++copy) push_piece_word(scene, part.anchor, copy, -1, 1);
  auto& list = scene.wire_list;
  const auto cages = base::saturate_cast<std::uint32_t>(list.size());
  list.insert(list.end(), laser_roots_.begin(), laser_roots_.end());
  const auto roots = base::saturate_cast<std::uint32_t>(list.size());
  list.insert(list.end(), bursts_.begin(), bursts_.end());
  // The two ends split the list into cages, laser roots and bursts. With 100 cage primitives and 8
  // roots the ranges are {100, 108}, and the bursts run from 108 to the end.
  scene.wire_ranges = {cages, roots};
  const auto worlds = static_cast<float>(scene.worlds.size());
  // Until now a[3] held the index of the model item. Adding the number of worlds moves it past
  // their rows, so scene.worlds has to be complete by this point.
  for (WireInst& inst : list) inst.a[3] += worlds;
  // The pending lists are emptied so that the next scene built with this object does not inherit
  // these roots and bursts.
  laser_roots_.clear();
  bursts_.clear();
}

}  // namespace render::cine::elements
