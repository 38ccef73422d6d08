#pragma once
// The run-time form of the scene being drawn: one part per drawable item, in
// item order, each placed and with its picture source open. The compose loop
// keeps one for the scene on the camera output; `update` follows moves,
// turns, hiding and reordering in place, and a rebuild takes open inputs
// over by key so that nothing is opened twice.
//
// Thread rules: a show belongs to the thread that made it. Inputs may be
// shared with another thread's show and are used only under their own lock;
// the draws hold the feed around the walk (the feed first, then an input's lock).
#include <cstdint>
#include <expected>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "gpu_compositor/transform.hpp"
#include "base/clock.hpp"
#include "player/compose/scene.hpp"
#include "player/frame/camera_layer.hpp"
#include "player/look/look.hpp"
#include "player/scene/items.hpp"
#include "player/scene/place.hpp"
#include "player/scene/widget.hpp"
#include "scene_src/input.hpp"
#include "scenes/scene.hpp"
#include "vcam_core/frame.hpp"

namespace player::scene {

// An open input, shared by the shows that draw it; closed with its last handle.
struct SharedInput {
  std::mutex mutex;
  std::unique_ptr<scene_src::SceneInput> input;
};
using InputHandle = std::shared_ptr<SharedInput>;

struct InputSrc {
  std::string key;
  InputHandle input;
};

struct CameraSrc {
  std::optional<std::string> source;  // none: the live (host) camera
  bool follow = false;
  // Fade state, kept across frames.
  std::optional<Instant> last_tick;
  std::optional<Instant> changed_at;
  std::uint64_t last_version = 0;
  float opacity = 1.0f;
};

using Src = std::variant<InputSrc, CameraSrc, Widget>;

struct Part {
  std::string key;
  std::string kind;
  Src src;
  Box rect{};
  double rot = 0;
  std::uint32_t content_w = 0, content_h = 0;  // 0 until the first picture
  bool fit = false;
  gpu_compositor::Transform place;
  std::uint64_t gpu_seq = 0;
  std::uint64_t cpu_seq = std::numeric_limits<std::uint64_t>::max();
  bool alpha = false;
  bool hidden = false;
  bool green = false;
  bool host = false;
  bool back = false;
};

// Opens the input behind an item; the studio's is scene_src::open_input.
using OpenInput = std::function<std::expected<std::unique_ptr<scene_src::SceneInput>, std::string>(
    std::string_view kind, const json::Value& props)>;

struct ShowOptions {
  std::shared_ptr<base::Clock> clock = base::system_clock();
  OpenInput open;  // empty: scene_src::open_input
  // The live-event tally the widgets show.
  std::shared_ptr<LockedFeed> feed = std::make_shared<LockedFeed>();
};

// A camera picture the editor hands its preview.
struct CameraView {
  std::optional<std::string> source;
  std::optional<vcam_core::DecodedFrame> frame;
};
// Pixels of a GPU surface the editor read back.
struct SurfaceReadBack {
  std::uint32_t number = 0;
  vcam_core::DecodedFrame frame;
};
struct ScreenMarker {
  std::uint64_t seq = 0;
  std::uint32_t number = 0, w = 0, h = 0;
  bool operator==(const ScreenMarker&) const = default;
};

// The green key of keyed camera items.
inline constexpr look::KeyParams kSceneKey{0.015f, 0.05f, 0.04f, 0.075f, 0.0f, 0.85f, 0.2f, 0.3f, 0.1f, 1.0f};

void split_backs(std::vector<Part>& parts);

class SceneShow final : public compose::SceneShow {
 public:
  // Takes the previous show's inputs, output size and gift pictures (leaving
  // it empty of them) and shares the donor's inputs by key. Never fails:
  // what cannot be shown is left out.
  static std::unique_ptr<SceneShow> make(const scenes::Scene& scene, SceneShow* previous, const SceneShow* donor,
                                         ShowOptions options = {});

  // True when the show now matches the scene; false (show unchanged) when it
  // must be made again.
  bool update(const scenes::Scene& scene);

  // The canvas the processor path draws; the output's unless set.
  PixelSize size() const { return size_; }
  void set_size(PixelSize size) {
    size_ = size;
    dirty_ = true;
  }

  // The distinct named sources of the visible camera parts, in order.
  std::vector<std::string> camera_sources() const;
  // Whether a visible part has content the processor path has not drawn yet.
  bool changed(Instant now);
  std::vector<ScreenMarker> screen_markers(Instant now);

  std::expected<void, std::string> draw_gpu_by(compose::GpuCompositor& gpu, const vcam_core::DecodedFrame* host,
                                               std::span<const compose::NamedCamera> cameras,
                                               std::optional<look::Window> follow_crop);
  // The editor's single canvas; camera pictures and surfaces come from it.
  std::span<const std::uint8_t> draw_cpu_by(std::span<const CameraView> views,
                                            std::span<const SurfaceReadBack> read_backs);

  // compose::SceneShow
  compose::HostBackground host_background() const override;
  std::optional<std::string> stage_key() const override { return stage_key_; }
  std::optional<Follow> host_follow() const override { return follow_; }
  bool camera_from_processor(std::span<const compose::NamedCamera> cameras) const override;
  std::expected<void, std::string> draw_gpu(compose::GpuCompositor& gpu, const vcam_core::DecodedFrame* camera,
                                            std::span<const compose::NamedCamera> cameras,
                                            std::optional<look::Window> follow_crop) override {
    return draw_gpu_by(gpu, camera, cameras, follow_crop);
  }
  compose::CpuScene draw_cpu(const vcam_core::DecodedFrame* camera,
                             std::span<const compose::NamedCamera> cameras) override;

  const std::vector<Part>& parts() const { return parts_; }
  bool dirty() const { return dirty_; }
  std::optional<BgMode> host_bg() const { return host_bg_; }
  std::uint64_t host_version() const { return host_version_; }

 private:
  explicit SceneShow(ShowOptions options) : options_(std::move(options)) {}
  struct GpuCameras;
  struct CpuCameras;
  std::expected<void, std::string> draw_gpu_part(compose::GpuCompositor& gpu, std::size_t i, const GpuCameras& cameras,
                                                 Instant now);
  std::expected<void, std::string> draw_camera_layer(compose::GpuCompositor& gpu, std::size_t i,
                                                     const GpuCameras& cameras, Instant now);
  void draw_cpu_parts(const CpuCameras& cameras, bool split, Instant now);

  ShowOptions options_;
  frame::CameraLayer layer_;
  std::vector<Part> parts_;
  std::vector<std::uint8_t> back_canvas_, front_canvas_;
  PixelSize size_{vcam_core::kOutputSize.width, vcam_core::kOutputSize.height};
  std::vector<std::uint8_t> scratch_;
  GiftPictures images_;
  std::uint64_t host_version_ = 0;
  std::uint64_t host_pts_ = 0;
  PixelSize host_size_;
  std::optional<Follow> follow_;
  bool dirty_ = true;
  std::optional<BgMode> host_bg_;
  std::optional<std::string> stage_key_;
};

}  // namespace player::scene
