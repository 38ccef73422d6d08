#pragma once
// Fakes for the player's tests: a recording sink and a composer that makes a
// frame from whatever it is given. The camera set-up is the real control
// without a settings file; tests fill its snapshot directly.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "player_engine/loop/composer.hpp"
#include "player_engine/previews.hpp"
#include "vcam_core/sink.hpp"

namespace player_engine::testing {

// The clock's reading when a test starts, well after its epoch.
inline const base::Clock::Instant kT0 = base::Clock::Instant{} + std::chrono::seconds(100);
// One frame at 30 frames a second, in nanoseconds.
inline constexpr std::int64_t kStep = 33'333'333;

// What a fake sink saw; shared so a test can read it after the sink is gone.
struct SinkLog {
  std::mutex mutex;
  std::vector<std::uint64_t> pushes;  // time of each push, in ns of the clock it was given
  std::vector<vcam_core::PixelFormat> formats;
  std::vector<std::uint8_t> last_frame;  // the bytes of the latest push
  int idles = 0;
  int surface_pushes = 0;
  std::atomic<bool> dropped{false};

  std::size_t push_count() {
    std::lock_guard lock(mutex);
    return pushes.size();
  }
  int idle_count() {
    std::lock_guard lock(mutex);
    return idles;
  }
};

struct FakeSinkOptions {
  vcam_core::PixelFormat format = vcam_core::PixelFormat::Bgra;
  bool paced = true;
  bool takes_surfaces = false;
  bool lends_pixels = false;  // lends surfaces with padded rows that processor frames are drawn into
  std::string fail_push{};      // non-empty: every push fails with it
  std::string fail_surface{};   // non-empty: every push_surface fails with it
  std::function<void()> on_paced{};  // runs at each `paced` call (a test can block or stop the loop here)
  std::function<bool()> paced_now{};  // when set, answers `paced` instead (a sink that turns paced)
  std::function<void(std::size_t count)> on_push{};  // runs after each successful push
  // Each push is logged at its time on `clock` after `origin`, in nanoseconds;
  // without a clock, at 0.
  std::shared_ptr<base::Clock> clock{};
  base::Clock::Instant origin{};

  std::uint64_t pushed_at() const { return clock ? static_cast<std::uint64_t>((clock->now() - origin).count()) : 0; }
};

class FakeSink final : public vcam_core::VideoSink {
 public:
  FakeSink(std::shared_ptr<SinkLog> log, FakeSinkOptions options = {})
      : log_(std::move(log)), options_(std::move(options)) {}
  ~FakeSink() override { log_->dropped.store(true); }

  std::expected<void, std::string> push(const vcam_core::SinkFrame& frame) override {
    if (!options_.fail_push.empty()) return std::unexpected(options_.fail_push);
    std::size_t count = 0;
    {
      std::lock_guard lock(log_->mutex);
      log_->pushes.push_back(options_.pushed_at());
      log_->formats.push_back(frame.format);
      log_->last_frame.assign(frame.data.begin(), frame.data.end());
      count = log_->pushes.size();
    }
    if (options_.on_push) options_.on_push(count);
    return {};
  }
  std::expected<void, std::string> set_idle() override {
    std::lock_guard lock(log_->mutex);
    ++log_->idles;
    return {};
  }
  std::string name() const override { return "fake"; }
  vcam_core::PixelFormat format() const override { return options_.format; }
  bool paced() const override {
    if (options_.on_paced) options_.on_paced();
    return options_.paced_now ? options_.paced_now() : options_.paced;
  }
  bool takes_surfaces() const override { return options_.takes_surfaces; }
  vcam_core::SurfaceHandle acquire_surface() override { return options_.takes_surfaces ? &surface_ : nullptr; }
  std::optional<vcam_core::SurfacePixels> acquire_pixels() override {
    if (!options_.lends_pixels) return std::nullopt;
    pixels_.assign(kPixelStride * vcam_core::kOutputSize.height, 0);
    return vcam_core::SurfacePixels{&pixels_, pixels_, kPixelStride};
  }
  // A surface of lent pixels is logged as its frame, like a byte frame.
  std::expected<void, std::string> push_surface(vcam_core::SurfaceHandle surface) override {
    if (!options_.fail_surface.empty()) return std::unexpected(options_.fail_surface);
    std::size_t count = 0;
    {
      std::lock_guard lock(log_->mutex);
      ++log_->surface_pushes;
      if (surface != &pixels_) return {};
      log_->pushes.push_back(options_.pushed_at());
      log_->formats.push_back(vcam_core::PixelFormat::Bgra);
      log_->last_frame.clear();
      for (std::uint32_t y = 0; y < vcam_core::kOutputSize.height; ++y) {
        const auto row = pixels_.begin() + static_cast<std::ptrdiff_t>(y * kPixelStride);
        log_->last_frame.insert(log_->last_frame.end(), row, row + vcam_core::kOutputSize.width * 4);
      }
      count = log_->pushes.size();
    }
    if (options_.on_push) options_.on_push(count);
    return {};
  }

 private:
  std::shared_ptr<SinkLog> log_;
  FakeSinkOptions options_;
  int surface_ = 0;
  static constexpr std::size_t kPixelStride = std::size_t{vcam_core::kOutputSize.width} * 4 + 64;
  std::vector<std::uint8_t> pixels_;
};

// Makes a frame whenever it has a camera, a clip or an overlay picture; counts calls.
class FakeComposer final : public LoopComposer {
 public:
  struct Log {
    std::atomic<int> composed{0};
    std::atomic<int> with_camera{0};
    std::atomic<int> gpu_releases{0};
    std::atomic<bool> scene{false};
    std::atomic<int> last_camera_byte{-1};  // first byte of the latest camera frame composed
    std::mutex clips_mutex;
    std::vector<std::pair<int, int>> clips;  // (first byte, alpha) of each clip frame composed
    std::vector<std::pair<bool, bool>> new_clips;  // (needs key, power clip) of each new clip
    std::vector<std::pair<int, int>> clip_copy() {
      std::lock_guard lock(clips_mutex);
      return clips;
    }
  };
  // `gpu`: frames count as drawn on the GPU; `surface_error` then fails their surface presentation.
  explicit FakeComposer(std::shared_ptr<Log> log, std::shared_ptr<OverlaySlot> overlay, bool gpu = false,
                        std::string surface_error = {})
      : log_(std::move(log)), overlay_(std::move(overlay)), gpu_(gpu), surface_error_(std::move(surface_error)) {
    bgra_.assign(16, 0);
    nv12_.assign(16, 0);
    preview_.assign(kPreviewBytes, 7);
    card_.assign(kPreviewBytes, 9);
  }

  std::expected<bool, std::string> compose(player::compose::Frame in) override {
    const bool painted = [&] {
      std::lock_guard lock(overlay_->mutex);
      return !overlay_->rgba.empty();
    }();
    if (!in.camera && !in.clip && !painted) return false;
    ++log_->composed;
    if (in.clip) {
      std::lock_guard lock(log_->clips_mutex);
      log_->clips.emplace_back(in.clip->data.empty() ? -1 : in.clip->data[0], in.clip_alpha);
    }
    if (in.camera) {
      ++log_->with_camera;
      log_->last_camera_byte = in.camera->data.empty() ? -1 : in.camera->data[0];
    }
    return true;
  }
  void update(const player::compose::Settings& settings) override {
    if (const auto* clip = settings.as<player::compose::NewClip>()) {
      std::lock_guard lock(log_->clips_mutex);
      log_->new_clips.emplace_back(clip->needs_key, clip->may_be_light);
    }
    if (const auto* shown = settings.as<ShowScene>()) log_->scene.store(shown->scene != nullptr);
  }
  bool scene_shown() const override { return log_->scene.load(); }
  bool gpu_frame_drawn() const override { return gpu_; }
  std::expected<void, std::string> present_surface(vcam_core::SurfaceHandle) override {
    if (!gpu_ || !surface_error_.empty()) return std::unexpected(surface_error_);
    return {};
  }
  std::expected<void, std::string> prepare_bytes(bool, vcam_core::PixelFormat) override { return {}; }
  void release_gpu() override { ++log_->gpu_releases; }
  std::span<const std::uint8_t> nv12() const override { return nv12_; }
  std::span<const std::uint8_t> bgra() const override { return bgra_; }
  std::span<const std::uint8_t> preview() const override { return preview_; }
  std::expected<std::string, std::string> preview_jpeg_base64() override { return std::string("jpeg"); }
  ShotResult shot(const vcam_core::DecodedFrame& camera) override {
    return std::vector<std::uint8_t>(camera.data.begin(), camera.data.end());
  }
  std::span<const std::uint8_t> standby_preview() override { return card_; }

 private:
  std::shared_ptr<Log> log_;
  std::shared_ptr<OverlaySlot> overlay_;
  bool gpu_;
  std::string surface_error_;
  std::vector<std::uint8_t> bgra_, nv12_, preview_, card_;
};

}  // namespace player_engine::testing
