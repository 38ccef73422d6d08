/*
 * Keeps a sanitized look and an optional window that takes the place of the look's own crop, and
 * caches the transform made from both: either setter drops the cache and transform() rebuilds it
 * at the next call.
 */
#include "player/frame/camera_layer.hpp"

namespace player::frame {

void CameraLayer::set(const look::Look& look) {
  look_ = look.sanitized();
  // A new look also drops the follow window, so a caller that wants both sets the window after the
  // look.
  follow_.reset();
  transform_.reset();
}

void CameraLayer::set_follow_window(std::optional<look::Window> window) {
  follow_ = window;
  transform_.reset();
}

look::Window CameraLayer::window() const { return follow_ ? *follow_ : look_.crop.window(); }

const gpu_compositor::Transform& CameraLayer::transform() {
  if (!transform_) {
    const look::Window w = window();
    gpu_compositor::Transform t = look_.transform();
    t.crop = {static_cast<float>(w.x), static_cast<float>(w.y), static_cast<float>(w.w), static_cast<float>(w.h)};
    transform_ = t;
  }
  return *transform_;
}

}  // namespace player::frame
