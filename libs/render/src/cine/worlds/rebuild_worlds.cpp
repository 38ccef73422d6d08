/*
 * Rebuilds the list of world passes from a scene, with one entry for each element that is a
 * tunnel, a prism field or a march world. rebuild_worlds visits the elements in order with
 * MakePass, which creates the pass under a seed mixed from the scene's seed. Tunnels and prisms
 * run on a changed copy of their record. Each entry keeps the index of its element, by which
 * overrides are later found, while rows share the index of the list.
 */
#include "render/detail/cine/worlds/rebuild_worlds.hpp"

#include <cmath>

#include "core/splitmix.hpp"
#include "render/detail/cine/worlds/march.hpp"
#include "render/detail/cine/worlds/prism.hpp"
#include "render/detail/cine/worlds/tunnel.hpp"

namespace render::cine::worlds {

namespace {

// Keeps the world seeds apart from every other stream of the scene seed.
constexpr std::uint64_t kWorldSalt = 0x5EEDF00D00000000ull;

// `record` as its run holds it.
template <typename Record>
Record run_copy(const Record& record, std::uint64_t scene_seed) {
  // The changes go into a copy, so the scene's own record stays as it was.
  Record copy = record;
  copy.seed = world_run_seed(record.seed, scene_seed);
  copy.fx.first = world_run_first_bar(record.fx.first);
  return copy;
}

struct MakePass {
  std::uint64_t scene_seed;

  std::optional<worlds::WorldEntry> operator()(const core::tunnel::FractalTunnel& tunnel) const {
    return worlds::WorldEntry{worlds::WorldKind::Tunnel,
                              std::make_unique<worlds::world_tunnel::TunnelPass>(run_copy(tunnel, scene_seed)), 0};
  }
  std::optional<worlds::WorldEntry> operator()(const core::prism::PrismField& field) const {
    return worlds::WorldEntry{worlds::WorldKind::Prism,
                              std::make_unique<worlds::world_prism::PrismPass>(run_copy(field, scene_seed)), 0};
  }
  // Takes the settings unchanged and passes 0 as its own seed, so the result depends on the scene
  // seed alone.
  std::optional<worlds::WorldEntry> operator()(const core::march::MarchWorld& world) const {
    return worlds::WorldEntry{worlds::WorldKind::March,
                              std::make_unique<worlds::world_march::MarchPass>(world, world_run_seed(0, scene_seed)), 0};
  }
  // Catches the remaining element kinds; the exact overloads above win for the three worlds.
  std::optional<worlds::WorldEntry> operator()(const auto&) const { return std::nullopt; }
};

}  // namespace

std::uint64_t world_run_seed(std::uint64_t own, std::uint64_t scene_seed) {
  return core::keyed_hash(scene_seed, core::splitmix64(own ^ kWorldSalt));
}

// Rounds up to a multiple of four: 5 becomes 8, 4 stays 4, and negative or NaN input becomes 0.
float world_run_first_bar(float first) { return std::ceil(std::fmax(first, 0.0f) / 4.0f) * 4.0f; }

void rebuild_worlds(worlds::Worlds& worlds, const core::scene::Scene& scene) {
  worlds.list.clear();
  for (std::size_t index = 0; index < scene.elements.size(); ++index) {
    std::optional<worlds::WorldEntry> entry = std::visit(MakePass{scene.seed}, scene.elements[index]);
    if (!entry) continue;
    // MakePass cannot know the position and leaves 0, so it is filled in here.
    entry->element = index;
    worlds.list.push_back(std::move(*entry));
  }
  // Keeps one row per pass. Existing rows keep their content and only added ones start from the
  // default.
  worlds.rows.resize(worlds.list.size(), worlds::WorldRow{});
}

}  // namespace render::cine::worlds
