#pragma once
// The three world kinds among a scene's elements (a fractal tunnel, a prism
// field, a march world), reached through one dispatch so that every caller
// that asks a world for its logic sees the same three kinds.
#include <cstddef>
#include <optional>
#include <variant>

#include "core/element.hpp"

namespace core::worlds {

// A world record inside a scene element; valid while the element lives.
using WorldRef = std::variant<const tunnel::FractalTunnel*, const prism::PrismField*, const march::MarchWorld*>;

// The element's world record, or nothing for every other kind of element.
std::optional<WorldRef> world_of(const scene::Element& element);

// How many looks the world's logic offers (core/world_looks.hpp).
std::size_t look_count(const WorldRef& world);

}  // namespace core::worlds
