#pragma once
// The world logic: what the scene logic asks of each of the three world
// elements without knowing its kind. Besides their look and effect names
// (core/world_looks.hpp), the palette rotation settings and the palette
// slots a world paints with and the check it passes before its scene is
// accepted.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/world_kinds.hpp"
#include "core/world_looks.hpp"

namespace core::fx_channels {
struct Palettes;
}
namespace core::scene {
struct Scene;
}

namespace core::worlds {

// The world's palette rotation settings (its `palettes`); a march world has
// none (null).
const fx_channels::Palettes* palette_settings(const tunnel::FractalTunnel& tunnel);
const fx_channels::Palettes* palette_settings(const prism::PrismField& field);
const fx_channels::Palettes* palette_settings(const march::MarchWorld& world);

// The palette indexes a world uses: the three `colors` of a tunnel or a
// prism field; the four `colors` then the four `colors_b` of a march world.
std::vector<std::size_t> slots(const tunnel::FractalTunnel& tunnel);
std::vector<std::size_t> slots(const prism::PrismField& field);
std::vector<std::size_t> slots(const march::MarchWorld& world);

// The first failing check of the world's record, as one message. A NaN
// fails every range it meets.
// Tunnel: the look, spacing and radius, then a held tunnel's look and start
// and quiet.
std::expected<void, std::string> validate(const tunnel::FractalTunnel& tunnel);
// Prism field: the look, the shard geometry, the glitch's amount, slices and
// band gains, then its other ranges.
std::expected<void, std::string> validate(const prism::PrismField& field);
// March world: the form, every parameter name (of the world, then of each
// preset), then each drive in order (its target, its clock, that it fires on
// something, its moves on the cube the "grid" parameter gives, its preset
// names), then the size.
std::expected<void, std::string> validate(const march::MarchWorld& world);

// One world record, whatever its kind, asked through the operations above.
// Valid while the record lives.
class WorldLogic {
 public:
  explicit WorldLogic(WorldRef world) : world_(world) {}

  // The logic of a world element; nothing for every other element.
  static std::optional<WorldLogic> of(const scene::Element& element);

  std::span<const std::string_view> looks() const;
  std::span<const std::string_view> effects() const;
  const fx_channels::Palettes* palette_settings() const;
  std::vector<std::size_t> slots() const;
  std::expected<void, std::string> validate() const;

 private:
  WorldRef world_;
};

// The palette rotation settings of the scene's first world element whose
// settings exist and are enabled, pointing into `scene`; null when none is.
const fx_channels::Palettes* palettes(const scene::Scene& scene);

// Those settings with the `seed` of the world element that holds them, which
// keys the rotation; none when `palettes` finds none.
struct ScenePalettes {
  const fx_channels::Palettes* settings = nullptr;
  std::uint64_t seed = 0;
};
std::optional<ScenePalettes> palettes_with_seed(const scene::Scene& scene);

}  // namespace core::worlds
