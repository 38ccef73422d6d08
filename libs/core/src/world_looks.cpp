/*
 * Gives each of three world types its fixed lists of look names and effect names, chosen by
 * overload on the world's type. The spans view constexpr arrays with static storage, so they stay
 * valid for the whole run. The tunnel's looks are the one answer that depends on the object's
 * state.
 */
#include "core/world_looks.hpp"

#include <array>

#include "core/march.hpp"
#include "core/prism.hpp"
#include "core/tunnel.hpp"

namespace core::worlds {
namespace {

// The star look comes last so that a held tunnel's looks are the first three.
constexpr std::array<std::string_view, 4> kTunnelLooks{"hex", "octa", "disc", "star"};
constexpr std::array<std::string_view, 7> kTunnelEffects{"fold", "twist",   "scale",     "kaleid",
                                                         "zoom", "reverse", "depth_flip"};
constexpr std::array<std::string_view, 4> kPrismLooks{"needles", "crystals", "lenses", "spires"};
constexpr std::array<std::string_view, 6> kPrismEffects{"shatter", "wave", "lens", "steps", "mirror", "depth_flip"};
constexpr std::array<std::string_view, 1> kMarchLooks{"cube"};

}  // namespace

std::span<const std::string_view> looks(const tunnel::FractalTunnel& tunnel) {
  const std::span<const std::string_view> all(kTunnelLooks);
  // Dropping the last entry keeps look numbers 0 to 2 the same whether or not the tunnel is held.
  return tunnel.held ? all.first(3) : all;
}

std::span<const std::string_view> effects(const tunnel::FractalTunnel&) { return kTunnelEffects; }

std::span<const std::string_view> looks(const prism::PrismField&) { return kPrismLooks; }

std::span<const std::string_view> effects(const prism::PrismField&) { return kPrismEffects; }

std::span<const std::string_view> looks(const march::MarchWorld&) { return kMarchLooks; }

// The span has size 0 here, so it must not be indexed or used as a modulus.
std::span<const std::string_view> effects(const march::MarchWorld&) { return {}; }

}  // namespace core::worlds
