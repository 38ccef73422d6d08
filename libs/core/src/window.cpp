// The visibility of a timed element.
#include "core/window.hpp"

#include <algorithm>
#include <cmath>

namespace core::visuals {

float Window::factor(float t) const {
  // Without a positive fade the cut is hard, and the end itself is already outside.
  if (!(fade > 0.0f)) return start <= t && t < end ? 1.0f : 0.0f;
  const float f = std::max(fade, 0.001f);
  const float rise = std::clamp((t - start + f) / f, 0.0f, 1.0f);
  const float fall = std::clamp((end + f - t) / f, 0.0f, 1.0f);
  return std::min(scene::eased(ease, rise), scene::eased(ease, fall));
}

}  // namespace core::visuals
