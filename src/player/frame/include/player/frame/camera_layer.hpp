#pragma once
// The look of the camera on air, owned by the compose thread, with the
// transform and processor tables made from it.
#include <optional>

#include "player/frame/layer_cache.hpp"
#include "player/look/look.hpp"

namespace player::frame {

class CameraLayer {
 public:
  // Stores the sanitized look, clears the follow window and the cached transform.
  void set(const look::Look& look);
  void set_follow_window(std::optional<look::Window> window);

  const look::Look& look() const { return look_; }
  const std::optional<look::Window>& follow_window() const { return follow_; }
  // The follow window when set, else the look's crop window.
  look::Window window() const;
  // Cached until the look or the follow window changes.
  const gpu_compositor::Transform& transform();

  LayerCache cpu;  // the processor path's tables, owned with the layer

 private:
  look::Look look_;
  std::optional<look::Window> follow_;
  std::optional<gpu_compositor::Transform> transform_;
};

}  // namespace player::frame
