#pragma once
// One run of the eyes effect channel, and the order the channel's runs are
// kept in before overlapping ones are dropped.
#include <cstdint>
#include <vector>

namespace core::fx_channels {

struct EyesRun {
  std::uint64_t hash = 0;
  float start = 0.0f;  // beats
  float end = 0.0f;    // beats
  float ready = 0.0f;  // beats: the next eyes run may start from here
  std::uint32_t index = 0;  // the plan run's index, or 1000 + the cue's position
  float intensity = 0.0f;
  float size = 1.0f;
  float speed = 1.0f;
  bool cued = false;  // made from an eye look cue, not taken from the channel plan
  friend bool operator==(const EyesRun &, const EyesRun &) = default;
};

// Ascending by start under the IEEE total order of floats (-NaN first, -0
// before +0, +NaN last); at equal starts planned runs come before added ones,
// so a planned run wins the place. Stable: runs equal in both keep their order.
void order_eye_runs(std::vector<EyesRun> &runs);

}  // namespace core::fx_channels
