/*
 * Paints overlay elements into a plain RGBA buffer without a GPU, and builds the text elements and
 * picture lookups that such a painting needs. Callers upload the pixels or pass them on
 * themselves.
 */
#include "renderer/battle3d/flat_drawing.hpp"

#include "stage_overlay/render.hpp"

namespace renderer::battle3d {

std::vector<std::uint8_t> render_elements_rgba(std::uint32_t w, std::uint32_t h,
                                               std::vector<stage_overlay::model::Element> elements,
                                               const stage_overlay::PictureLookup& pictures) {
  stage_overlay::model::OverlayLayout layout;
  layout.v = 1;
  layout.canvas.w = w;
  layout.canvas.h = h;
  layout.elements = std::move(elements);
  // Four bytes a pixel, all zero to begin with. The cast comes first so that the product is not
  // worked out in 32 bits.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4, 0);
  // A layout the painter refuses leaves the canvas transparent.
  (void)stage_overlay::render_with(layout, std::nullopt, 0, pictures, pixels);
  return pixels;
}

// Box values go in unchanged, so they are in the layout's own units: {0, 0, 1, 1} is what a word
// filling its canvas uses.
stage_overlay::model::Element text_element(std::string id, std::string text, const Box& box, std::string colour,
                                           std::string align) {
  stage_overlay::model::Element element;
  element.id = std::move(id);
  element.kind = stage_overlay::model::Kind::Text;
  element.x = box.x;
  element.y = box.y;
  element.w = box.w;
  element.h = box.h;
  element.visible = true;
  element.color = std::move(colour);
  element.opts.set("text", std::move(text));
  element.opts.set("align", std::move(align));
  return element;
}

// The lookup owns both images, so it can outlive the caller's arguments. Names other than these
// two find no picture, as does a slot that was given none.
stage_overlay::PictureLookup slot_pictures(std::optional<stage_overlay::draw::Image> slot,
                                           std::optional<stage_overlay::draw::Image> photo) {
  return [slot = std::move(slot), photo = std::move(photo)](std::string_view name) {
    if (name == "slot") return slot;
    if (name == "photo-slot") return photo;
    return std::optional<stage_overlay::draw::Image>{};
  };
}

stage_overlay::PictureLookup no_pictures() {
  return [](std::string_view) { return std::optional<stage_overlay::draw::Image>{}; };
}

}  // namespace renderer::battle3d
