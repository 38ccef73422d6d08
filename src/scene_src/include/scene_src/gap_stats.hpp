#pragma once
// Frame-gap statistics of one picture stream, for finding stutter: with the
// environment variable ZNQ_SCENE_STATS set to exactly "1" (read once per
// process), every 10 s of arrivals writes one line with the median and 99th
// percentile gap to standard error. Off, `frame` does nothing.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene_src/input.hpp"

namespace scene_src {

// Whether a value of ZNQ_SCENE_STATS turns the statistics on: only "1".
bool stats_switch(const char* value);

class GapStats {
 public:
  // Statistics by the process-wide switch, written to standard error.
  explicit GapStats(std::string name);
  // For tests: the switch and the writer given.
  GapStats(std::string name, bool on, std::function<void(std::string_view)> write);

  // Records one arrival at the monotonic time `now`. Thread rules: one thread.
  void frame(Instant now);

 private:
  std::string name_;
  std::optional<bool> on_;  // nothing: the process-wide switch
  std::function<void(std::string_view)> write_;
  std::vector<float> gaps_;  // milliseconds, at most 10,000 a window
  std::optional<Instant> last_;
  std::optional<Instant> window_start_;
};

}  // namespace scene_src
