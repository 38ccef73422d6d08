#pragma once
// A flyers element's running state as the prepared scene keeps it: the
// element it draws and what the flyers pass carries from frame to frame.
// Only what scene preparation reads of it is declared so far.
#include <cstddef>

namespace render::visuals::flyers {

struct FlyersRig {
  std::size_t element = 0;  // index in the scene's element list
  double clock = 0.0;       // the driven clock
  float last_beat = 0.0f;
  float level = 0.0f;       // smoothed
};

}  // namespace render::visuals::flyers
