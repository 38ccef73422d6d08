/*
 * Turns sightings into a crop in source pixels. Each step of the tracker first remembers or
 * expires the sighting, then computes the ideal crop for its framing, ignores a small change of
 * it, and moves a spring towards the result. Aims are kept as centre and height; the width follows
 * from the output's shape. The final crop is clamped to the frame, while the spring keeps its own
 * unclamped state for the next step.
 */
#include "showcams/framing.hpp"

#include <algorithm>
#include <cmath>

namespace showcams::framing {
namespace {

// Where a face sits on the output: the box it is scaled into, in output pixels.
struct Anchor {
  // The centre lies at y = 360 + 640 / 2 = 680, above the middle of an output 1920 high.
  double x = 0, y = 360, width = vcam_core::kOutputSize.width, height = 640;
};
constexpr Anchor kAnchor{};

// The face is scaled so that its height is this share of the anchor's.
constexpr double kFaceShare = 0.6;
// The hands' spread is shown this many times over.
constexpr double kHandsMargin = 1.8;
// Zoomed framings need a crop this many times half the output height.
constexpr double kZoomRoom = 1.1;

double aspect(double width, double height) { return width / height; }

// The tallest crop of the output's shape that fits the frame, in source pixels.
double tallest_crop(double width, double height, double out_aspect) {
  // A 1920 × 1080 frame is wider than a 1080 × 1920 output, so its height limits the crop to 1080.
  // A frame narrower than the output is limited by its width instead.
  return aspect(width, height) > out_aspect ? height : width / out_aspect;
}

// std::clamp without its precondition: an empty range gives the low end.
double clamp_to(double value, double low, double high) { return std::max(low, std::min(value, high)); }

}  // namespace

std::vector<Framing> offered(std::uint32_t width, std::uint32_t height, std::uint32_t out_width,
                             std::uint32_t out_height) {
  const double crop = tallest_crop(width, height, aspect(out_width, out_height));
  // For an output 1920 high the limit is 0.5 × 1920 × 1.1 = 1056: a crop of 1080 can zoom, one of
  // 720 cannot.
  if (0.5 * out_height * kZoomRoom <= crop) return {Framing::Wide, Framing::Face, Framing::Hands};
  return {Framing::Wide};
}

Tracker::Tracker(Framing framing, Size frame, Size out) : frame_(frame), out_(out), framing_(framing) {}

void Tracker::observe(const std::optional<Sighting>& seen, std::uint64_t now) {
  // An empty sighting does not replace the last useful one, so the framing holds through short
  // gaps in detection.
  if (seen && (seen->has_box || !seen->points.empty())) seen_ = Seen{*seen, now};
  // The first comparison keeps the unsigned subtraction from wrapping when the clock goes back.
  if (seen_ && now > seen_->at && now - seen_->at >= kSightingLife) seen_.reset();
}

Tracker::Aim Tracker::target() const {
  const double fw = frame_.width, fh = frame_.height;
  const double a = aspect(out_.width, out_.height);
  const double hc = tallest_crop(fw, fh, a);
  const double wc = a * hc;
  // Capped at `hc` so that the range is not inverted on small frames: with `hc` 720 the low end is
  // 720, not 960.
  const double h_min = std::min(out_.height / 2.0, hc);
  // The same limit as in offered, so a tracker given a zoomed framing on a small frame stays on
  // the full centred crop.
  const bool zoom = hc >= kZoomRoom * (out_.height / 2.0);
  const Sighting* seen = seen_ ? &seen_->sighting : nullptr;
  const bool has_box = seen && seen->has_box;
  const bool has_points = seen && !seen->points.empty();

  double h = hc, x = (fw - wc) / 2, y = (fh - hc) / 2;  // centred
  switch (framing_) {
    case Framing::Wide:
      if (has_box) {
        x = seen->box.cx - wc / 2;
        y = seen->box.cy - hc / 2;
      }
      break;
    case Framing::Face:
      if (zoom && has_box) {
        // A box 200 high on an output 1920 high gives 1920 × 200 / (0.6 × 640) = 1000.
        h = clamp_to(out_.height * seen->box.h / (kFaceShare * kAnchor.height), h_min, hc);
        const double w = a * h;
        x = seen->box.cx - (kAnchor.x + kAnchor.width / 2) / out_.width * w;
        // Puts the box centre at the anchor's centre, 680 / 1920 of the way down the crop: with a
        // centre at 400 and a crop of 1000, y is about 45.8.
        y = seen->box.cy - (kAnchor.y + kAnchor.height / 2) / out_.height * h;
      }
      break;
    case Framing::Hands:
      if (zoom && has_points) {
        const auto [min_x, max_x] = std::ranges::minmax(seen->points, {}, &Point::x);
        const auto [min_y, max_y] = std::ranges::minmax(seen->points, {}, &Point::y);
        // The sideways spread is divided by the aspect to become a height. Points 600 apart across
        // need 600 × 1.8 / 0.5625 = 1920, which the clamp below cuts to `hc`.
        const double spread =
            std::max((max_x.x - min_x.x) * kHandsMargin / a, (max_y.y - min_y.y) * kHandsMargin);
        h = clamp_to(spread, h_min, hc);
        const double w = a * h;
        x = (min_x.x + max_x.x) / 2 - w / 2;
        y = (min_y.y + max_y.y) / 2 - h / 2;
      }
      break;
    case Framing::Stage: break;
  }
  const double w = a * h;
  // Near an edge the crop stops at the frame and the subject moves off its place. If rounding
  // leaves `fw - w` just under zero, clamp_to gives 0.
  x = clamp_to(x, 0, fw - w);
  y = clamp_to(y, 0, fh - h);
  return {x + w / 2, y + h / 2, h};
}

void Tracker::smooth_towards(const Aim& target, double dt) {
  if (!smooth_) {
    smooth_ = target;
    vel_ = {};
    return;
  }
  const double e = std::exp(-kRate * dt);
  const auto spring = [&](double& value, double goal, double& velocity) {
    const double d = value - goal;
    // The exact solution of a critically damped spring for a fixed goal, so large steps stay
    // stable. With `dt` 0 the distance is unchanged.
    double x = (d + (velocity + kRate * d) * dt) * e;
    // Ends the motion exactly on the goal once less than 0.001 remains or the goal would be
    // crossed; the exponential alone only creeps closer.
    if (x == 0 || std::abs(x) < 0.001 || (x > 0 && d < 0) || (x < 0 && d > 0)) {
      x = 0;
      velocity = 0;
    } else {
      // Needs the velocity from before the step, as does the line for `x`, so it is updated last.
      velocity = (velocity - kRate * (velocity + kRate * d) * dt) * e;
    }
    value = goal + x;
  };
  spring(smooth_->cx, target.cx, vel_.cx);
  spring(smooth_->cy, target.cy, vel_.cy);
  spring(smooth_->size, target.size, vel_.size);
}

Crop Tracker::step(const std::optional<Sighting>& seen, std::uint64_t now) {
  observe(seen, now);

  Aim aim = target();
  if (prev_) {
    const double zone = kDeadZone * prev_->size;
    // Compared with the last accepted aim, not the smoothed crop, so a slow drift adds up until it
    // leaves the zone. One value outside is enough to accept the whole new aim.
    if (std::abs(aim.cx - prev_->cx) < zone && std::abs(aim.cy - prev_->cy) < zone &&
        std::abs(aim.size - prev_->size) < zone)
      aim = *prev_;
  }
  prev_ = aim;

  double dt = 0;
  // A clock that goes back counts as no time passed, and a long pause as 0.25 seconds, so the crop
  // does not leap after a stall.
  if (last_at_) dt = std::min(now > *last_at_ ? static_cast<double>(now - *last_at_) / 1'000'000.0 : 0.0, kMaxStep);
  last_at_ = now;
  smooth_towards(aim, dt);

  const double a = aspect(out_.width, out_.height);
  const double hc = tallest_crop(frame_.width, frame_.height, a);
  // Centre and height move on separate springs, so the combined crop is fitted to the frame once
  // more.
  const double h = clamp_to(smooth_->size, std::min(out_.height / 2.0, hc), hc);
  const double w = a * h;
  return {clamp_to(smooth_->cx - w / 2, 0, frame_.width - w), clamp_to(smooth_->cy - h / 2, 0, frame_.height - h), w, h};
}

}  // namespace showcams::framing
