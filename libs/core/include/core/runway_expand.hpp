#pragma once
// A scene's runway pieces as plain model elements, so the renderer loads and
// places them like any other model.
#include "core/scene.hpp"

namespace core::runway {

// A copy of `scene` with one model element per piece of its first runway
// inserted right after that runway, in piece order ("#pieces" appended to
// the file of a deconstructed piece). Every element, runways included, is
// kept; later runways get no models. Expanding the result again inserts the
// pieces a second time, so a scene is expanded once, when it is set.
scene::Scene expand(const scene::Scene& scene);

}  // namespace core::runway
