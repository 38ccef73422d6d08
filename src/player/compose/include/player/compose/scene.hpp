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
#include "player/setup/follow.hpp"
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

class SceneShow {
 public:
  virtual ~SceneShow() = default;

  virtual HostBackground host_background() const = 0;
  // The host item's own follow settings; nothing when it has none or leaves
  // following to the camera's settings.
  virtual std::optional<setup::follow::Follow> host_follow() const { return std::nullopt; }
  // The stage picture the scene shows behind its camera, if any.
  virtual std::optional<std::string> stage_key() const = 0;

  virtual std::expected<void, std::string> draw_gpu(GpuCompositor& gpu, const vcam_core::DecodedFrame* camera,
                                                    const look::KeyParams& camera_key,
                                                    std::optional<look::Window> window) = 0;
  // The canvases stay valid until the next draw.
  virtual CpuScene draw_cpu(const vcam_core::DecodedFrame* camera) = 0;
};

}  // namespace player::compose
