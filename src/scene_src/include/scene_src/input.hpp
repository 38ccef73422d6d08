#pragma once
// What every scene input offers the scene drawing: its newest picture at
// frame time without waiting, its size, whether its source has ended, and the
// GPU surface holding its picture (none on this system).
#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "scene_src/mailbox.hpp"

namespace scene_src {

using Instant = std::chrono::steady_clock::time_point;

// Thread rules: one thread at a time; owners keep each input behind their
// own lock. Dropping an input stops whatever thread or decoder it owns.
class SceneInput {
 public:
  virtual ~SceneInput() = default;

  // Nothing until the first picture; afterwards a view of the current
  // picture, whose seq changes exactly when the picture does. `now` is the
  // monotonic time of the frame being drawn; only time-driven inputs use it.
  virtual std::optional<PicView> latest(Instant now) = 0;
  // (w, h): for the inputs here, the size found when opening.
  virtual std::pair<std::uint32_t, std::uint32_t> size() const = 0;
  // True once the source has ended for good.
  virtual bool gone() const { return false; }
  // The number of the GPU surface holding the picture; 0: none.
  virtual std::uint32_t vram() const { return 0; }
};

}  // namespace scene_src
