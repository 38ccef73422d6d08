/*
 * Builds the list of world passes from a scene's elements. rebuild_worlds visits each element with
 * MakePass, which makes a pass for tunnels, prism fields and march worlds and skips the rest.
 * Entries keep scene order, and each records the index of its element, since skipped elements make
 * the two positions differ.
 */
#include "render/prep/rebuild_worlds.hpp"

#include "render/worlds/march_pass.hpp"
#include "render/worlds/prism_pass.hpp"
#include "render/worlds/tunnel_pass.hpp"

namespace render::visuals::prep {

namespace {

struct MakePass {
  std::uint64_t scene_seed;

  std::optional<worlds::WorldEntry> operator()(const core::tunnel::FractalTunnel& tunnel) const {
    return worlds::WorldEntry{worlds::WorldKind::Tunnel, std::make_unique<world_tunnel::TunnelPass>(tunnel), 0};
  }
  std::optional<worlds::WorldEntry> operator()(const core::prism::PrismField& field) const {
    return worlds::WorldEntry{worlds::WorldKind::Prism, std::make_unique<world_prism::PrismPass>(field), 0};
  }
  std::optional<worlds::WorldEntry> operator()(const core::march::MarchWorld& world) const {
    return worlds::WorldEntry{worlds::WorldKind::March, std::make_unique<world_march::MarchPass>(world, scene_seed), 0};
  }
  // Catches the element kinds without an overload above, so a new kind of world is skipped
  // silently until it gets its own.
  std::optional<worlds::WorldEntry> operator()(const auto&) const { return std::nullopt; }
};

}  // namespace

void rebuild_worlds(worlds::Worlds& worlds, const core::scene::Scene& scene) {
  worlds.list.clear();
  for (std::size_t index = 0; index < scene.elements.size(); ++index) {
    std::optional<worlds::WorldEntry> entry = std::visit(MakePass{scene.seed}, scene.elements[index]);
    if (!entry) continue;
    // MakePass does not know the index and leaves 0 there. With a world at elements 1 and 4, the
    // two entries get 1 and 4.
    entry->element = index;
    worlds.list.push_back(std::move(*entry));
  }
  // Keeps one row per world. Rows already present keep their values, and just the added ones start
  // from the default.
  worlds.rows.resize(worlds.list.size(), worlds::WorldRow{});
}

}  // namespace render::visuals::prep
