/*
 * Accepts an element and reports success without reading its arguments or adding anything to the
 * scene.
 */
#include "render/elements/element_items.hpp"

namespace render::visuals {

std::expected<void, std::string> build_element_items(prep::CineScene&, const core::scene::Element&, std::size_t,
                                                     const CineModelEntry&, std::optional<std::uint32_t>, float) {
  return {};
}

}  // namespace render::visuals
