#pragma once
// One kind of picture in the output frame, as the Composer sees it. The
// Composer keeps an ordered list of sources and makes each frame the same way
// whatever they are: it ticks every source, then has each draw its layers
// into the target of the path the frame is made on (the GPU compositor or the
// processor), then finishes the frame. It never asks what kind a source is.
//
// Where a layer lies in the picture is fixed by the target, not by the list:
// the GPU compositor's frame plan and the processor's frame layers stack the
// same places (backdrop, scene, camera, clip, overlay, and what covers the
// finished frame) in the same order, which keeps the two paths' pictures
// alike; room effects are drawn on the GPU only. The list order is the order
// sources are ticked and drawn in: a source may read what sources before it
// settled in this frame, and of two sources drawing one place the later wins.
// All calls come from the compose thread that owns the Composer.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "player/compose/gpu.hpp"
#include "player/compose/scene.hpp"
#include "player/compose/tiles.hpp"
#include "player/frame/camera_layer.hpp"
#include "player/frame/compose_clip.hpp"
#include "player/roomfx/pack.hpp"
#include "vcam_core/frame.hpp"

namespace player::compose {

// What the clip on air brings to the frame besides its picture: its
// room-effect pack with its play time, whether it cuts the person out, and
// how strongly it blurs the camera (power focus, 0 to 128).
struct ClipShares {
  std::shared_ptr<const roomfx::Pack> pack;
  std::uint64_t ms = 0;
  bool cut_out = false;
  std::uint8_t blur = 0;
};

// What a frame starts from, the one record every source reads its inputs of
// this frame from; borrowed for the frame.
struct FrameTick {
  base::Clock::Instant now{};
  const vcam_core::DecodedFrame* camera = nullptr;  // the newest camera frame
  const vcam_core::DecodedFrame* clip = nullptr;    // the current clip frame
  std::uint8_t clip_alpha = 255;
  ClipShares clip_shares;
  // The cameras the scene names, their frames locked by the loop until the frame is made.
  std::span<const NamedCamera> named_cameras;
  GpuCompositor* gpu = nullptr;  // none: the frame is made on the processor
};

// The GPU path's target: the compositor's own layers are set on `gpu`; the
// camera and clip layers and the frame's settings are handed to it when the
// frame is composed, after every source drew.
struct GpuLayers {
  GpuCompositor& gpu;
  BgraView camera;  // the camera layer's picture
  gpu_compositor::Transform place;
  // Set by a source that holds the camera layer's picture itself (a phone
  // lane's): composes the frame from that picture with the frame's place and
  // clip into the NV12 frame and, when given, the preview. Empty: the
  // compositor composes `camera`.
  using ComposeFrom = std::function<std::expected<void, std::string>(
      const gpu_compositor::Transform& place, const std::optional<GpuClip>& clip, std::vector<std::uint8_t>& nv12,
      std::vector<std::uint8_t>* preview)>;
  ComposeFrom compose_from;
  std::optional<GpuClip> clip;
  GpuFrameSettings settings;
  // A drawing failure that sends the frame to the processor once every
  // source has drawn.
  std::optional<std::string> failed;
};

// The processor path's target: the layers of one frame, drawn in one pass.
struct CpuLayers {
  frame::FrameInputs in;
  frame::CameraLayer* camera_layer = nullptr;  // what the camera is composed with
};

class Source {
 public:
  virtual ~Source() = default;

  // Whether there is something to show with neither a camera nor a clip frame.
  virtual bool shows_alone() const { return false; }
  // Once every frame before anything is drawn: moves on to the frame's time
  // and takes what the frame needs (held until `end_frame`). An error ends
  // the frame.
  virtual std::expected<void, std::string> tick(const FrameTick& frame) = 0;
  // This source's layers on the GPU path; an error ends the frame.
  virtual std::expected<void, std::string> draw_gpu(GpuLayers& target) = 0;
  // This source's layers on the processor path; an error ends the frame.
  virtual std::expected<void, std::string> draw_cpu(CpuLayers& target) = 0;
  // On the processor path, once the layers are ready: a premultiplied RGBA
  // picture of the output's size to cover the finished frame with, drawn in
  // list order; empty: none. On the GPU path that place is the compositor's
  // stinger slots.
  virtual std::span<const std::uint8_t> cover_cpu() { return {}; }
  // The frame is made or given up: what `tick` took for it is let go.
  virtual void end_frame() {}
  // The GPU compositor was made or dropped: what was uploaded to it is gone.
  virtual void gpu_changed() {}
};

}  // namespace player::compose
