/*
 * Recognizes the three element kinds that are worlds and hands them out as a WorldRef, a pointer
 * into the element that is valid only while the element stays in place.
 */
#include "core/world_kinds.hpp"

#include "core/world_logic.hpp"

namespace core::worlds {

std::optional<WorldRef> world_of(const scene::Element& element) {
  if (const auto* tunnel = std::get_if<tunnel::FractalTunnel>(&element)) return WorldRef{tunnel};
  if (const auto* field = std::get_if<prism::PrismField>(&element)) return WorldRef{field};
  if (const auto* world = std::get_if<march::MarchWorld>(&element)) return WorldRef{world};
  return std::nullopt;
}

// Counts through WorldLogic, so the number always matches the look names listed there.
std::size_t look_count(const WorldRef& world) {
  return WorldLogic(world).looks().size();
}

}  // namespace core::worlds
