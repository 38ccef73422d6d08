#pragma once
// One kind of picture in the output frame, as the Composer sees it. The
// Composer keeps an ordered list of sources and makes each frame the same way
// whatever they are: it ticks every source, then has each draw its layers
// into the target of the path the frame is made on (the GPU compositor or the
// processor), then finishes the frame. It never asks what kind a source is.
//
// Each source adds its layers to its target's ordered list, and the list
// order is the order sources are ticked and drawn in: a source's layers lie
// over those of the sources before it, and it may read what they settled in
// this frame. A layer says which picture it is, where it goes (its place or a
// cover fit), its opacity and key. On the GPU the compositor also keeps
// layers of its own (backdrop, scene pictures, room effects, overlay,
// stinger) that the sources set on it, in the frame plan's stages; room
// effects are drawn on the GPU only. The processor's frame layers draw the
// studio's sources in the same order, which keeps the two paths' pictures
// alike.
// All calls come from the compose thread that owns the Composer.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/clock.hpp"
#include "player/compose/clip_shares.hpp"
#include "player/compose/gpu.hpp"
#include "player/compose/scene.hpp"
#include "player/compose/settings.hpp"
#include "player/compose/tiles.hpp"
#include "player/frame/camera_layer.hpp"
#include "player/frame/compose_clip.hpp"
#include "player/roomfx/pack.hpp"
#include "vcam_core/frame.hpp"
#include "vcam_core/sink.hpp"

namespace vision::person {
struct Mask;
}
namespace vision::pose {
struct Pose;
}

namespace player::compose {

// How the compose loop takes the frame.
struct LoopFlags {
  bool sink_takes_surfaces = false;
  bool jpeg_preview_due = false;
  // A processor frame makes its NV12 form only when that frame needs it: an
  // NV12 output, the JPEG preview or a running transition; `ensure_nv12`
  // makes it later for whoever asks.
  bool nv12_on_demand = false;
};

// A camera sink's surface for the next processor frame to be drawn into;
// none: the frame goes into the Composer's own BGRA buffer.
using PixelLender = std::function<std::optional<vcam_core::SurfacePixels>()>;

// What the sources settled in this frame for the sources after them, each
// part written by one source in its tick.
struct Settled {
  // By the scene source: the shown scene; none without one.
  const SceneShow* scene = nullptr;
  // By the phone source on the processor path: the copy of the picture of a
  // camera frame held only in its phone lane; none without one.
  const vcam_core::DecodedFrame* lane_copy = nullptr;
  // By the camera source: the camera frame after the stages (the blurred
  // copy with blur on, a phone picture read back); none without one.
  const vcam_core::DecodedFrame* camera = nullptr;
  bool camera_shown = true;  // false: the scene shows no camera layer
  // The scene's camera window: while following, the follow window.
  std::optional<look::Window> scene_window;
  const look::Look* look = nullptr;  // the camera layer's
  const vision::person::Mask* mask = nullptr;  // this frame's person mask
  const vision::pose::Pose* pose = nullptr;    // while body tracking is on or at work
};

// One frame's record, borrowed for the frame: what the compose loop makes it
// of and how it takes it, the frame's time and path set by the Composer, and
// what the sources settled for each other, in list order.
struct Frame {
  // The newest camera frame (no bytes: a phone picture held only as a GPU texture).
  const vcam_core::DecodedFrame* camera = nullptr;
  // The current clip frame (BGRA), drawn with opacity clip_alpha / 255.
  const vcam_core::DecodedFrame* clip = nullptr;
  std::uint8_t clip_alpha = 255;
  bool want_bgra = false;
  bool want_preview = false;
  ClipShares clip_shares;
  // The cameras the scene names, their frames locked by the caller until the frame is made.
  std::span<const NamedCamera> named_cameras;
  LoopFlags flags;
  // Asked for a surface when the frame is made on the processor and may go
  // straight into one: a BGRA output with nothing covering the frame and no
  // transition running. Empty: the frame goes into the Composer's own buffer.
  PixelLender lender;

  // Set by the Composer.
  base::Clock::Instant now{};
  GpuCompositor* gpu = nullptr;  // none: the frame is made on the processor

  Settled settled;
};

// A picture held in a phone lane, drawn on the GPU straight from the lane's surface.
struct LanePicture {
  PhoneLanes* lanes = nullptr;
  std::uint32_t lane = 0;
};

// One layer of a GPU frame: its picture, where it goes, its opacity and key.
struct GpuLayer {
  std::variant<BgraView, LanePicture> picture;
  // Placed by its transform; none: cover-fitted over the frame.
  std::optional<gpu_compositor::Transform> place;
  float opacity = 1.0f;  // 0..1
  // A cover's key; the frame's first picture is keyed by the frame's camera key.
  frame::ClipKey key = frame::ClipKey::None;
};

// The GPU path's target: the compositor's own layers (backdrop, scene, room
// effects, overlay, stinger) are set on `gpu`; the layers the sources add,
// bottom to top, and the frame's settings are handed to it when the frame is
// composed, after every source drew (see gpu_frame.hpp for the lists its
// frame plan draws).
struct GpuLayers {
  const Frame& frame;
  GpuCompositor& gpu;
  std::vector<GpuLayer>& layers;  // the Composer's, empty at the frame's start
  GpuFrameSettings settings;
  // A drawing failure that sends the frame to the processor once every
  // source has drawn.
  std::optional<std::string> failed;

  void add(const GpuLayer& layer) { layers.push_back(layer); }
  // The frame's first layer when it is placed: the camera's place, which
  // the sources after the camera may move.
  GpuLayer* base() { return !layers.empty() && layers.front().place ? &layers.front() : nullptr; }
};

// The processor path's target: the layers of one frame, added by the sources
// in list order and drawn bottom to top in one pass.
struct CpuLayers {
  const Frame& frame;
  std::vector<frame::Layer>& layers;  // the Composer's, empty at the frame's start
  // What the camera is composed with: a scene's own layer, set before the camera draws.
  frame::CameraLayer* camera_layer = nullptr;
  void add(const frame::Layer& layer) { layers.push_back(layer); }
};

class Source {
 public:
  virtual ~Source() = default;

  // A settings record: a source takes the records of its own kinds (see
  // settings.hpp) and passes over the rest.
  virtual void update(const Settings& settings) { (void)settings; }
  // Whether there is something to show with neither a camera nor a clip frame.
  virtual bool shows_alone() const { return false; }
  // Once every frame before anything is drawn: moves on to the frame's time
  // and takes what the frame needs (held until `end_frame`). An error ends
  // the frame. What it settles for the sources after it goes into
  // `frame.settled`.
  virtual std::expected<void, std::string> tick(Frame& frame) = 0;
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
