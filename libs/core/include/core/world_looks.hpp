#pragma once
// The look and effect names each world element offers: a world's "look" is
// a position in its look list, and its effect schedule picks from its effect
// list. The world director counts a world's looks; the renderer's world
// passes use the same names.
#include <span>
#include <string_view>

namespace core::march {
struct MarchWorld;
}
namespace core::prism {
struct PrismField;
}
namespace core::tunnel {
struct FractalTunnel;
}

namespace core::worlds {

// A held tunnel has no star look: it offers "hex", "octa", "disc" only.
std::span<const std::string_view> looks(const tunnel::FractalTunnel& tunnel);
std::span<const std::string_view> effects(const tunnel::FractalTunnel& tunnel);

std::span<const std::string_view> looks(const prism::PrismField& field);
std::span<const std::string_view> effects(const prism::PrismField& field);

// One look ("cube") and no effects.
std::span<const std::string_view> looks(const march::MarchWorld& world);
std::span<const std::string_view> effects(const march::MarchWorld& world);

}  // namespace core::worlds
