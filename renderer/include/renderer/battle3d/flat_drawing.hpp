#pragma once
// Flat pictures the battle scene has the overlay painter draw for it: text
// elements on a transparent canvas, and the picture names its big-gift
// sheet uses.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "renderer/battle3d/battle_layout.hpp"
#include "stage_overlay/documents.hpp"
#include "stage_overlay/draw/image.hpp"
#include "stage_overlay/frame.hpp"

namespace renderer::battle3d {

// w x h x 4 bytes of premultiplied RGBA with `elements` painted on a
// transparent canvas; a painting error leaves what was drawn.
std::vector<std::uint8_t> render_elements_rgba(std::uint32_t w, std::uint32_t h,
                                               std::vector<stage_overlay::model::Element> elements,
                                               const stage_overlay::PictureLookup& pictures);

// A visible text element in the overlay's default font: `colour` "#rrggbb",
// `align` "left", "center" or "right".
stage_overlay::model::Element text_element(std::string id, std::string text, const Box& box, std::string colour,
                                           std::string align);

// "slot" answers `slot`, "photo-slot" `photo`; every other name nothing.
stage_overlay::PictureLookup slot_pictures(std::optional<stage_overlay::draw::Image> slot,
                                           std::optional<stage_overlay::draw::Image> photo);

// A lookup that answers nothing.
stage_overlay::PictureLookup no_pictures();

}  // namespace renderer::battle3d
