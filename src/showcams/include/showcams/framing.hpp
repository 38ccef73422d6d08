#pragma once
// The crop that follows the picture of the camera on air: which framings a
// camera of a given size can offer, and the tracker that turns each sighting of
// a face or of hands into a smoothed crop of the output's shape.
#include <cstdint>
#include <optional>
#include <vector>

#include "showdirector/types.hpp"
#include "vcam_core/frame.hpp"

namespace showcams {

using showdirector::types::Framing;

using Size = vcam_core::FrameSize;

namespace framing {

struct Point {
  double x = 0;
  double y = 0;
};

// A face box by its centre and size.
struct Box {
  double cx = 0;
  double cy = 0;
  double w = 0;
  double h = 0;
};

// One observation of the camera picture, in source pixels.
struct Sighting {
  bool has_box = false;
  Box box;
  std::vector<Point> points;
};

// A crop of the source picture with the output's width : height.
struct Crop {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};

// Wide alone, or wide, face and hands when the tallest crop of the output's
// shape that fits the frame is at least 1.1 × half the output height.
std::vector<Framing> offered(std::uint32_t width, std::uint32_t height, std::uint32_t out_width,
                             std::uint32_t out_height);

// The crop of one camera on air. Starts without memory: its first step jumps
// straight to the target, later steps follow it on a critically damped spring.
class Tracker {
 public:
  static constexpr std::uint64_t kSightingLife = 1'500'000;  // microseconds
  static constexpr double kMaxStep = 0.25;                   // seconds of spring per step
  static constexpr double kDeadZone = 0.04;                  // of the crop height
  static constexpr double kRate = 6.0;                       // spring rate per second

  Tracker(Framing framing, Size frame, Size out = vcam_core::kOutputSize);

  // `now` in microseconds of a monotonic clock.
  Crop step(const std::optional<Sighting>& seen, std::uint64_t now);

  Framing framing() const { return framing_; }
  Size frame() const { return frame_; }

 private:
  // A crop centre and height.
  struct Aim {
    double cx = 0;
    double cy = 0;
    double size = 0;
  };
  struct Seen {
    Sighting sighting;
    std::uint64_t at = 0;
  };

  void observe(const std::optional<Sighting>& seen, std::uint64_t now);
  Aim target() const;
  void smooth_towards(const Aim& target, double dt);

  std::optional<Aim> prev_;
  std::optional<Aim> smooth_;
  std::optional<std::uint64_t> last_at_;
  std::optional<Seen> seen_;
  Size frame_;
  Size out_;
  Aim vel_;
  Framing framing_;
};

}  // namespace framing
}  // namespace showcams
