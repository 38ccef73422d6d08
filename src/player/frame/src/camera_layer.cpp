#include "player/look/camera_layer.hpp"

namespace player::look {

void CameraLayer::set(const Look& look) {
  look_ = look.sanitized();
  follow_.reset();
  transform_.reset();
}

void CameraLayer::set_follow_window(std::optional<Window> window) {
  follow_ = window;
  transform_.reset();
}

Window CameraLayer::window() const { return follow_ ? *follow_ : look_.crop.window(); }

const gpu_compositor::Transform& CameraLayer::transform() {
  if (!transform_) {
    const Window w = window();
    gpu_compositor::Transform t = look_.transform();
    t.crop = {static_cast<float>(w.x), static_cast<float>(w.y), static_cast<float>(w.w), static_cast<float>(w.h)};
    transform_ = t;
  }
  return *transform_;
}

}  // namespace player::look
