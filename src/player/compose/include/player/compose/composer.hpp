#pragma once
// The Composer turns what is current at one tick of the compose loop into one
// 1080 x 1920 output frame, made of the sources in its list (the studio's own
// are put there by `Studio`): on the GPU compositor while one exists, on the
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
#include "player/compose/gpu.hpp"
#include "player/compose/gpu_frame.hpp"
#include "player/compose/scene.hpp"
#include "player/compose/source.hpp"
#include "player/frame/camera_layer.hpp"
#include "player/frame/compose_clip.hpp"
#include "player/frame/output.hpp"
#include "player/transition/transition.hpp"
#include "scene_src/gap_stats.hpp"
#include "vcam_core/frame.hpp"
#include "vcam_core/sink.hpp"

namespace player::compose {

struct ComposerOptions {
  // Makes the GPU compositor; empty when this build has none.
  MakeGpuCompositor make_gpu;
  // The player's clock, which times the frames and the transitions.
  std::shared_ptr<base::Clock> clock = base::system_clock();
};

class Composer {
 public:
  explicit Composer(ComposerOptions options = {});
  ~Composer();
  Composer(const Composer&) = delete;
  Composer& operator=(const Composer&) = delete;

  // One frame. True when a frame was made, false when there was nothing to
  // show (no buffer touched), or the error the loop reports.
  std::expected<bool, std::string> compose(Frame frame);

  // The sources every frame is made of, in the order they are ticked and drawn.
  std::span<const std::shared_ptr<Source>> sources() const { return sources_; }
  // Puts `source` at `index` of the list (at most its length).
  void insert_source(std::size_t index, std::shared_ptr<Source> source);
  // The one door of the sources' settings: hands `settings` to every source
  // in list order.
  void update(const Settings& settings);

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

  // The surface the latest frame was drawn into; nullptr when it is in the
  // Composer's own buffers.
  vcam_core::SurfaceHandle lent_surface() const { return lent_ ? lent_->surface : nullptr; }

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

 private:
  // Nothing when the GPU failed and the frame goes on on the processor.
  std::optional<std::expected<bool, std::string>> compose_gpu(const Frame& frame);
  std::expected<bool, std::string> compose_cpu(const Frame& frame);
  // Where the processor frame is drawn: a lent surface when one may be
  // used, else the BGRA buffer.
  frame::OutRows processor_target(const Frame& frame, bool covered);
  void gpu_failed(std::string_view what, const std::string& error);
  void gpu_changed();
  void end_frame();
  void advance_transition(bool with_bgra);

  template <typename Layer>
  static std::vector<Layer> reserved() {
    std::vector<Layer> layers;
    layers.reserve(16);
    return layers;
  }

  base::SequenceCheck compose_thread_;  // frames are composed on the compose loop's thread only
  MakeGpuCompositor make_gpu_;
  std::shared_ptr<base::Clock> clock_;
  std::vector<std::shared_ptr<Source>> sources_;
  scene_src::GapStats gap_stats_{"compose"};  // gaps between composed frames

  std::unique_ptr<GpuCompositor> gpu_;
  // The layers of the latest GPU frame, reserved as the processor's.
  std::vector<GpuLayer> gpu_layers_ = reserved<GpuLayer>();
  GpuFrame gpu_frame_;
  bool unplanned_logged_ = false;  // a frame's layers did not fit the GPU frame plan
  bool gpu_wanted_ = true;
  bool gpu_frame_drawn_ = false;

  std::optional<transition::Running> transition_;
  // Share the rows of a blended frame; started with the composer, joined with it.
  transition::RowWorkers row_workers_;

  // The layers of the latest processor frame, reserved for a frame of many,
  // so that a frame adds its layers without asking for memory.
  std::vector<frame::Layer> cpu_layers_ = reserved<frame::Layer>();
  frame::FrameLayers frame_layers_;
  std::vector<std::span<const std::uint8_t>> covers_;  // of the latest processor frame
  // The surface holding the latest frame instead of bgra_.
  std::optional<vcam_core::SurfacePixels> lent_;
  bool nv12_stale_ = false;  // the latest frame's NV12 form is made when asked for
  std::vector<std::uint8_t> nv12_;
  std::vector<std::uint8_t> bgra_;
  std::vector<std::uint8_t> preview_;
};

}  // namespace player::compose
