#pragma once
// The items of the model, field and flyers elements that have a loaded
// model: model items with their face gear, mesh fields, flyers rigs and the
// piece words of their pieces.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "core/element.hpp"
#include "render/prep/cine_scene.hpp"
#include "render/scene_services.hpp"

namespace render::visuals {

// Appends what element `index` with its loaded `entry` adds to `scene`, or
// the error that stops the build. Not built yet: every element adds
// nothing, as one without a loaded model does.
std::expected<void, std::string> build_element_items(prep::CineScene& scene, const core::scene::Element& element,
                                                     std::size_t index, const CineModelEntry& entry,
                                                     std::optional<std::uint32_t> runway_slot, float scale);

}  // namespace render::visuals
