/*
 * Gives each eye pair of the scene its first eye row and, where there is one, the first model draw
 * with the mesh of its item.
 */
#include "render/detail/cine/eye_draws.hpp"

#include <algorithm>

#include "base/numeric.hpp"
#include "render/detail/cine/prep/cine_prep.hpp"

namespace render::cine {

std::vector<EyeDraw> eye_draws(const prep::CineScene& scene) {
  std::vector<EyeDraw> draws;
  for (std::size_t k = 0; k < scene.eye_pairs.size(); ++k) {
    const std::size_t item = scene.eye_pairs[k].item;
    EyeDraw eye{std::nullopt, base::saturate_cast<std::uint32_t>(prep::first_eye_row(scene, k))};
    // A pair whose item is out of range still gets an entry, without a draw, so entry k belongs to
    // pair k.
    if (item < scene.model_items.size()) {
      const std::uint64_t mesh = scene.model_items[item].mesh;
      const auto first = std::ranges::find(scene.model_draws, mesh, &prep::ModelDraw::mesh);
      if (first != scene.model_draws.end())
        eye.draw = static_cast<std::size_t>(first - scene.model_draws.begin());
    }
    draws.push_back(eye);
  }
  return draws;
}

}  // namespace render::cine
