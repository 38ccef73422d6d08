#pragma once
// What the Composer asks of the shown scene: its host (camera) item and its
// drawing on either path. Scenes themselves live with the scene inputs.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "player/compose/gpu.hpp"
#include "player/frame/camera_layer.hpp"
#include "vision/follow/settings.hpp"
#include "vcam_core/frame.hpp"

namespace player::compose {

enum class HostBackground : std::int8_t {
  NoHost = -1,  // the scene shows no camera layer
  Room = 0,
  Cutout = 1,
  Green = 2,
};

// The processor drawing of a scene.
struct CpuScene {
  std::span<const std::uint8_t> back;   // opaque BGRA: the parts behind the camera
  std::span<const std::uint8_t> front;  // premultiplied BGRA over the camera; empty when nothing is in front
  frame::CameraLayer* layer = nullptr;  // the camera layer to compose the camera with
};

// A camera a scene item names, with its newest frame (none: the camera has
// no frame or no capture serves it) and how many frames it has had.
struct NamedCamera {
  std::string source;
  const vcam_core::DecodedFrame* frame = nullptr;
  std::uint64_t version = 0;
};

class SceneShow {
 public:
  virtual ~SceneShow() = default;

  virtual HostBackground host_background() const = 0;
  // The host item's own follow settings; nothing when it has none or leaves
  // following to the camera's settings.
  virtual std::optional<vision::follow::Follow> host_follow() const { return std::nullopt; }
  // The stage picture the scene shows behind its camera, if any.
  virtual std::optional<std::string> stage_key() const = 0;
  // Whether a camera item other than the host shows the live camera's frame
  // on the GPU path, which then needs that frame's pixels.
  virtual bool camera_from_processor(std::span<const NamedCamera> cameras) const = 0;

  // `camera` is the live camera's frame (none for a picture held only on
  // the GPU); `follow_crop` the window auto-follow frames it with, if any.
  // Frames are borrowed for the call; their owners keep them locked.
  virtual std::expected<void, std::string> draw_gpu(GpuCompositor& gpu, const vcam_core::DecodedFrame* camera,
                                                    std::span<const NamedCamera> cameras,
                                                    std::optional<look::Window> follow_crop) = 0;
  // The same on the processor; a camera item naming one of `cameras` shows
  // that camera's frame, as on the GPU. The canvases stay valid until the next draw.
  virtual CpuScene draw_cpu(const vcam_core::DecodedFrame* camera, std::span<const NamedCamera> cameras) = 0;
};

}  // namespace player::compose
