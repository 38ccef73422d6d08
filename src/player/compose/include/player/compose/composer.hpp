#pragma once
// The Composer turns what is current at one tick of the compose loop into one
// 1080 x 1920 output frame: on the GPU compositor while one exists, on the
// processor otherwise. A GPU failure falls back to the processor in the same
// call, so a frame is still made. Owned by the compose thread, never shared;
// what it reads from other threads it reads under their locks.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "base/sequence_check.hpp"
#include "player/compose/camera_effects.hpp"
#include "player/compose/fx_gpu.hpp"
#include "player/compose/gpu.hpp"
#include "player/compose/overlay_slot.hpp"
#include "player/compose/probes.hpp"
#include "player/compose/scene.hpp"
#include "player/compose/source.hpp"
#include "player/compose/screen_feed.hpp"
#include "player/compose/stinger.hpp"
#include "player/compose/tiles.hpp"
#include "vision/follow/tile_follow.hpp"
#include "player/frame/camera_layer.hpp"
#include "player/frame/compose_clip.hpp"
#include "player/frame/output.hpp"
#include "player/transition/transition.hpp"
#include "scene_src/gap_stats.hpp"
#include "vcam_core/frame.hpp"
#include "vcam_core/sink.hpp"

namespace player::compose {

// How the studio's own sources are set up.
struct StudioSources {
  std::shared_ptr<OverlaySlot> overlay = std::make_shared<OverlaySlot>();
  // Starts a display capture; empty: a feed that never delivers a frame.
  StartScreenFeed start_screen;
  // The vision workers of the camera stages, and the show cameras' framing.
  VisionSetUp vision;
  ShowFraming show;
  BodyLink body;
  // The phone lanes' GPU pictures; none: no lane holds one.
  std::shared_ptr<PhoneLanes> phones;
  // Opens the videos of a room-effect pack.
  PackOpener pack_opener = platform_pack_opener();
};

struct ComposerOptions {
  // Makes the GPU compositor; empty when this build has none.
  MakeGpuCompositor make_gpu;
  // The player's clock, which times the frames and the transitions.
  std::shared_ptr<base::Clock> clock = base::system_clock();
  StudioSources sources;
};

// How the compose loop takes the frames.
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

// One frame's call: what the loop hands the sources and how it takes the frame.
struct FrameRequest {
  // The newest camera frame (no bytes: a phone picture held only as a GPU texture).
  const vcam_core::DecodedFrame* camera = nullptr;
  // The current clip frame (BGRA), drawn with opacity clip_alpha / 255.
  const vcam_core::DecodedFrame* clip = nullptr;
  std::uint8_t clip_alpha = 255;
  bool want_bgra = false;
  bool want_preview = false;
  ClipShares clip_shares;
  // The cameras the scene names; their frames stay locked by the caller
  // until the frame is made.
  std::span<const NamedCamera> named_cameras;
  LoopFlags flags;
  // Asked for a surface when the frame is made on the processor and may go
  // straight into one: a BGRA output with nothing covering the frame and no
  // transition running. Empty: the frame goes into the Composer's own buffer.
  PixelLender lender;
};

struct Timings {
  double scene_ms = 0;    // scene drawing of the latest frame
  double effects_ms = 0;  // room effects of the latest GPU frame
};

class Composer {
 public:
  explicit Composer(ComposerOptions options = {});
  ~Composer();
  Composer(const Composer&) = delete;
  Composer& operator=(const Composer&) = delete;

  // One frame. True when a frame was made, false when there was nothing to
  // show (no buffer touched), or the error the loop reports.
  std::expected<bool, std::string> compose(const FrameRequest& request);

  // The sources every frame is made of, in the order they are ticked and
  // drawn: the scene, the camera, the room effects, the clip, the phone
  // lanes, the overlay and the stinger, then any added.
  std::span<const std::shared_ptr<Source>> sources() const { return sources_; }
  // Puts `source` at `index` of the list (at most its length).
  void insert_source(std::size_t index, std::shared_ptr<Source> source);

  // Makes the GPU compositor when there is none and it is still wanted.
  // True when one exists afterwards.
  bool ensure_gpu();
  // Frees the GPU compositor while the output is idle; `ensure_gpu` makes a new one.
  void release_gpu();
  GpuCompositor* gpu() { return gpu_.get(); }

  // Advances a running transition over the NV12 buffer (after a GPU read-back).
  void blend_fade();
  void set_transition(std::optional<transition::Running> running) { transition_ = std::move(running); }
  bool transition_running() const { return transition_.has_value(); }
  const std::shared_ptr<base::Clock>& clock() const { return clock_; }

  frame::CameraLayer& camera_layer();
  // Follow settings, power-focus blur and the cut-out's workers.
  CameraEffects& camera_effects();
  const FxGpu& room_effects() const;
  // The surface the latest frame was drawn into; nullptr when it is in the
  // Composer's own buffers.
  vcam_core::SurfaceHandle lent_surface() const { return lent_ ? lent_->surface : nullptr; }
  // A new clip: whether it is light on black is found out again on its first frames.
  void new_clip(bool needs_key);
  // The same on the compose loop, where only a gift power's clip may be light
  // on black; any other clip is decided as not.
  void new_clip(bool needs_key, bool power_clip);

  // The show's stinger player, stepped once per composed frame; empty: none.
  void set_stinger_step(StingerStep step);
  const CpuStinger& cpu_stinger() const;

  // Draws the tiles of several sources in one GPU pass (a phone lane without
  // a picture and a job without a frame are left out); an error without a
  // GPU compositor.
  std::expected<DrawnTiles, std::string> thumbnail_pass(gpu_compositor::ThumbSize size, std::span<const TileJob> jobs);
  void drop_thumbs(gpu_compositor::ThumbSize size);
  // The probes the caller still wants (`ids`), the scene editor's of the last
  // second, and with the cut-out or body tracking at work each id with
  // kStageProbeBit; every other probe goes.
  void keep_probes(std::span<const std::uint32_t> ids);
  // The scene editor's probe of `source` (its lane a phone lane or an id of
  // the editor's): the newest finished read-back into `out`, longer side
  // `size`; a new one is asked for a phone lane. False without a GPU
  // compositor or while none is ready.
  bool probe_editor(const vcam_core::DecodedFrame& source, std::uint32_t size, vcam_core::DecodedFrame& out);
  // The tiles' read-back of phone pictures for their auto-follow (probe id:
  // the lane); none without a GPU compositor.
  vision::follow::GpuProbe* tile_probe() { return gpu_ ? &tile_probe_ : nullptr; }
  // The on-air camera's transform while its auto-follow is on and its look
  // is `look` (sanitized); nothing otherwise.
  std::optional<gpu_compositor::Transform> on_air_framing(const look::Look& look);

  void set_scene(std::unique_ptr<SceneShow> scene);
  SceneShow* scene();
  const std::shared_ptr<OverlaySlot>& overlay() const;

  const std::vector<std::uint8_t>& nv12() const { return nv12_; }
  const std::vector<std::uint8_t>& bgra() const { return bgra_; }
  // Make `nv12()` and `bgra()` hold the latest frame when it was drawn into a
  // lent surface or its NV12 form was left for later. Called before the
  // surface is lent again.
  void ensure_nv12();
  void ensure_bgra();
  const std::vector<std::uint8_t>& preview() const { return preview_; }
  std::vector<std::uint8_t>& nv12_buffer() { return nv12_; }
  bool gpu_frame_drawn() const { return gpu_frame_drawn_; }
  Timings timings() const;

 private:
  struct Studio;  // the studio's own sources

  // Nothing when the GPU failed and the frame goes on on the processor.
  std::optional<std::expected<bool, std::string>> compose_gpu(const FrameRequest& request);
  std::expected<bool, std::string> compose_cpu(const FrameRequest& request);
  // Where the processor frame is drawn: a lent surface when one may be
  // used, else the BGRA buffer.
  frame::OutRows processor_target(const FrameRequest& request, bool covered);
  void gpu_failed(std::string_view what, const std::string& error);
  void gpu_changed();
  void end_frame();
  void advance_transition(bool with_bgra);

  base::SequenceCheck compose_thread_;  // frames are composed on the compose loop's thread only
  MakeGpuCompositor make_gpu_;
  std::shared_ptr<base::Clock> clock_;
  std::unique_ptr<Studio> studio_;
  std::vector<std::shared_ptr<Source>> sources_;
  scene_src::GapStats gap_stats_{"compose"};  // gaps between composed frames

  std::unique_ptr<GpuCompositor> gpu_;
  bool gpu_wanted_ = true;
  bool gpu_frame_drawn_ = false;

  std::vector<std::pair<std::uint32_t, base::Clock::Instant>> editor_probes_;  // (id, asked at)
  struct TileProbe final : vision::follow::GpuProbe {
    explicit TileProbe(Composer& c) : composer(c) {}
    bool probe_with(std::uint32_t lane, bool request, std::uint32_t size, vcam_core::DecodedFrame& out) override;
    Composer& composer;
  };
  TileProbe tile_probe_{*this};

  std::optional<transition::Running> transition_;
  // Share the rows of a blended frame; started with the composer, joined with it.
  transition::RowWorkers row_workers_;

  frame::FrameLayers frame_layers_;  // of the latest processor frame
  std::vector<std::span<const std::uint8_t>> covers_;  // of the latest processor frame
  // The surface holding the latest frame instead of bgra_.
  std::optional<vcam_core::SurfacePixels> lent_;
  bool nv12_stale_ = false;  // the latest frame's NV12 form is made when asked for
  std::vector<std::uint8_t> nv12_;
  std::vector<std::uint8_t> bgra_;
  std::vector<std::uint8_t> preview_;
};

}  // namespace player::compose
