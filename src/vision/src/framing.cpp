#include "vision/follow/framing.hpp"

#include <algorithm>
#include <cmath>

namespace vision::follow {
namespace {

constexpr double kMinZoom = 1.0, kMaxZoom = 2.5;
constexpr double kSnap = 0.0005;
constexpr double kLongestGlide = 0.25;  // seconds; a longer pause counts as this

// The centre `want`, kept where a window of `size` stays inside the picture
// that spans 1 / fraction of the box around its middle.
double keep_inside(double want, double size, double fraction) {
  const double lo = 0.5 - 0.5 / fraction + size / 2;
  const double hi = 0.5 + 0.5 / fraction - size / 2;
  if (lo > hi) return 0.5;
  return std::clamp(want, lo, hi);
}

}  // namespace

std::optional<player::look::Window> face_window(const face::Face& face, const player::look::Window& crop, Size box, Size upright,
                                        const vision::follow::Follow& follow) {
  const double a = box.width / crop.w, b = box.height / crop.h;
  const double s = std::max(a / upright.width, b / upright.height);
  const double fx = a / (s * upright.width), fy = b / (s * upright.height);
  if (!std::isfinite(fx) || !std::isfinite(fy) || fx <= 0 || fy <= 0) return std::nullopt;

  const double face_height = face.h / fy;  // in box units
  const double zoom = std::clamp((follow.zoom / 100.0) / (face_height / crop.h), kMinZoom, kMaxZoom);
  const double vw = crop.w / zoom, vh = crop.h / zoom;
  const double cx = keep_inside((face.x - 0.5) / fx + 0.5, vw, fx);
  const double face_top = (face.y - 0.5) / fy + 0.5 - face_height / 2;
  const double cy = keep_inside(face_top - (follow.headroom / 100.0) * vh + vh / 2, vh, fy);
  const player::look::Window window{cx - vw / 2, cy - vh / 2, vw, vh};
  if (!std::isfinite(window.x) || !std::isfinite(window.y) || !std::isfinite(window.w) || !std::isfinite(window.h))
    return std::nullopt;
  return window;
}

player::look::Window glide(const player::look::Window& from, const player::look::Window& target, const player::look::Window& crop, double seconds,
                   std::uint8_t speed) {
  const bool close = std::abs(target.x - from.x) < kSnap * crop.w && std::abs(target.y - from.y) < kSnap * crop.h &&
                     std::abs(target.w - from.w) < kSnap * crop.w && std::abs(target.h - from.h) < kSnap * crop.h;
  if (close) return target;
  const double tau = 1.2 - 1.08 * std::min<std::uint8_t>(speed, 100) / 100.0;
  const double share = 1 - std::exp(-std::clamp(seconds, 0.0, kLongestGlide) / tau);
  return {from.x + (target.x - from.x) * share, from.y + (target.y - from.y) * share,
          from.w + (target.w - from.w) * share, from.h + (target.h - from.h) * share};
}

}  // namespace vision::follow
