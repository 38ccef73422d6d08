#pragma once
// How the Composer hands a GPU frame's layers to the compositor. Its frame
// plan draws a list of one shape: first a placed picture in the camera's
// place (BGRA, or a phone lane's surface), then at most one cover-fitted BGRA
// picture in the clip's place, then placed BGRA pictures, which lie over the
// scene's front and under the overlay. A frame whose list has another shape
// is made on the processor.
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "player/compose/gpu.hpp"
#include "player/compose/source.hpp"

namespace player::compose {

class GpuFrame {
 public:
  GpuFrame() { pictures_.reserve(kReservedPictures); }

  // Whether the frame plan draws `layers`.
  static bool fits(std::span<const GpuLayer> layers);

  // Sets `settings` (with the clip's key) and the placed pictures on `gpu`,
  // then composes the frame into `nv12` and, when given, `preview`; `layers`
  // fit the frame plan. A phone
  // lane without a picture, or whose picture fails to draw, shows the
  // standby card (that failure is written once in its life).
  std::expected<void, std::string> compose(GpuCompositor& gpu, std::span<const GpuLayer> layers,
                                           GpuFrameSettings settings, std::vector<std::uint8_t>& nv12,
                                           std::vector<std::uint8_t>* preview);

 private:
  // The parts of a list of the frame plan's shape.
  struct Shape {
    const GpuLayer* base = nullptr;   // placed, in the camera's place; never null
    const GpuLayer* cover = nullptr;  // BGRA, in the clip's place
    std::span<const GpuLayer> pictures;
  };
  static std::optional<Shape> shape_of(std::span<const GpuLayer> layers);

  std::expected<void, std::string> compose_lane(GpuCompositor& gpu, const LanePicture& picture,
                                                const gpu_compositor::Transform& place,
                                                const std::optional<GpuClip>& clip, std::vector<std::uint8_t>& nv12,
                                                std::vector<std::uint8_t>* preview);

  static constexpr std::size_t kReservedPictures = 8;
  std::vector<PlacedPicture> pictures_;  // this frame's
  bool warned_ = false;  // a lane's picture failed to draw
};

}  // namespace player::compose
