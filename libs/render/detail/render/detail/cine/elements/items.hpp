#pragma once
// The items of the model, field and flyers elements that have a loaded
// model: model items with their wire cage, laser roots, bursts, gear and
// facial-element rigs, mesh fields with their seeded copies, flyers rigs,
// and the piece words of every piece they draw.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/element.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/scene_services.hpp"
#include "render/detail/wire/cage.hpp"

namespace render::cine::elements {

// At most this many bursts per face.
inline constexpr std::uint32_t kMostBursts = 8192;

// Event slots of a face's laser beams, each a root and its mirror twin.
inline constexpr std::uint32_t kLaserSlots = 4;

// The first pair seed of the gear laser roots and its step, both modulo 2^16.
inline constexpr std::uint32_t kGearLaserSeed = 40503;
inline constexpr std::uint32_t kGearLaserStep = 7919;

// Appends a piece word to `scene`, its serial counted from the words before it.
void push_piece_word(prep::CineScene& scene, std::uint64_t anchor, std::uint64_t copy, std::int64_t owner,
                     std::uint32_t repeat);

// The rig parts of loaded element pieces: a piece's parts are its sub-meshes,
// placed at their nodes; its mesh slot is its anchor.
std::vector<elements::RigPart> rig_parts(const ElementPieces& pieces);

// The walk's share of one scene build: `add` for each element with a
// loaded entry, in scene order, then `finish` once.
class ElementItems {
 public:
  // `read_model` reads the glTF cages; every file read lies inside `assets`.
  ElementItems(std::filesystem::path assets, wire::ModelReader read_model);

  // Appends what element `index` with its loaded `entry` adds to `scene`;
  // fails only when a face's wire cage cannot be built.
  std::expected<void, std::string> add(prep::CineScene& scene, const core::scene::Element& element, std::size_t index,
                                       const CineModelEntry& entry, std::optional<std::uint32_t> runway_slot,
                                       float scale);

  // The flyers' piece words after the models', then the wire list: cage
  // primitives, laser roots, bursts, with every row raised past the worlds.
  void finish(prep::CineScene& scene);

 private:
  std::expected<void, std::string> add_model(prep::CineScene& scene, const core::scene::Model& model,
                                             std::size_t index, const CineModelEntry& entry,
                                             std::optional<std::uint32_t> runway_slot);
  std::expected<void, std::string> add_cage(prep::CineScene& scene, const core::scene::Model& model,
                                            const CineModelEntry& entry, std::size_t row);
  void add_gear(prep::CineScene& scene, const core::scene::FaceLook& face, std::size_t index,
                const CineModelEntry& entry, std::size_t row);

  std::filesystem::path assets_;
  wire::ModelReader read_model_;
  std::vector<wire::WireInst> laser_roots_;
  std::vector<wire::WireInst> bursts_;
};

}  // namespace render::cine::elements
