#pragma once
// A flyers element's running state as the prepared scene keeps it: its
// record, the rig of its flyer pieces, its phase, and what the flyers pass
// carries from frame to frame.
#include <cstddef>
#include <limits>

#include "core/flyers.hpp"
#include "render/detail/cine/elements/rig.hpp"

namespace render::cine::elements::flyers {

struct FlyersRig {
  std::size_t element = 0;  // index in the scene's element list
  core::flyers::Flyers flyers;
  elements::ElementsRig rig;
  float phase = 0.0f;  // in [0, 1)
  double clock = 0.0;  // the driven clock
  float last_beat = std::numeric_limits<float>::quiet_NaN();
  float level = 0.0f;  // smoothed
};

}  // namespace render::cine::elements::flyers
