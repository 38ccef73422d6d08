// Colour references, seeds and class filters of the prepared scene.
#include "render/detail/cine/prep/helpers.hpp"

#include "render/detail/cine/drive/palette.hpp"
#include "render/detail/frame/prep.hpp"
#include "render/detail/frame/react.hpp"

namespace render::cine::prep {
namespace {

// Resolves palette references to colours, folds seeds into small floats, and splits draws into
// front and back by their class, where a draw past the class list counts as not front.
bool front_class(const CineScene& scene, std::size_t draw) {
  if (draw >= scene.draw_classes.size()) return false;
  const std::uint8_t c = scene.draw_classes[draw];
  return c == 1 || c == 2;
}

}  // namespace

Vec3 resolve_colour(const CineScene& scene, std::size_t ref) { return drive::palette_colour(scene, ref); }

// The remainder stays below 997, so the conversion to float is exact.
float world_seed(std::uint64_t scene_seed, std::uint64_t value) {
  return static_cast<float>(frame::element_seed(scene_seed, value) % 997);
}

bool front_class_filter(const CineScene& scene, std::size_t draw) { return front_class(scene, draw); }

// With a split the two filters are complements; without one, back passes every draw.
bool back_class_filter(const CineScene& scene, bool split, std::size_t draw) {
  return !split || !front_class(scene, draw);
}

}  // namespace render::cine::prep
