#pragma once
// Stand-ins for the 3-D renderer and the video files, so that tests see what
// the stage engine asks of them and can make each step fail.
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gate.hpp"
#include "render/renderer.hpp"
#include "renderer/video/video_opener.hpp"
#include "video/video_source.hpp"

namespace renderer::testing {

// What the fake renderer was asked, in order, and what it refuses.
struct RendererLog {
  // "prewarm {scene}", "set_scene {scene}", "pipes", "text {word}" or "text none", "wait", "clear"
  std::vector<std::string> calls;
  std::map<std::string, std::string> prewarm_errors;    // by scene name
  std::map<std::string, std::string> set_scene_errors;  // by scene name
  int renders = 0;
  std::optional<std::filesystem::path> assets_folder;  // the last one the engine handed over

  std::vector<std::string> take() { return std::exchange(calls, {}); }
};

class FakeRenderer final : public render::Renderer {
 public:
  explicit FakeRenderer(std::shared_ptr<RendererLog> log) : log_(std::move(log)) {}

  std::expected<void, std::string> resize(const gpu::Gpu&, std::uint32_t, std::uint32_t) override { return {}; }
  std::expected<void, std::string> render(const gpu::Gpu&, const core::features::MusicFrame&,
                                          const gpu::TextureView&) override {
    ++log_->renders;
    return {};
  }
  std::expected<void, std::string> set_cine_timing(const gpu::Gpu&, bool) override { return {}; }
  render::CineTiming* cine_timing() override { return nullptr; }

  void set_assets_folder(const std::filesystem::path& folder) override { log_->assets_folder = folder; }
  std::expected<void, std::string> prewarm(const gpu::Gpu&, const core::scene::Scene& scene,
                                           const std::filesystem::path&) override {
    return answer("prewarm", scene.name, log_->prewarm_errors);
  }
  std::expected<void, std::string> set_scene(const gpu::Gpu&, const core::scene::Scene& scene,
                                             const std::filesystem::path&) override {
    return answer("set_scene", scene.name, log_->set_scene_errors);
  }
  std::expected<void, std::string> prewarm_pipes(const gpu::Gpu&, gpu::TextureFormat) override {
    log_->calls.push_back("pipes");
    return {};
  }
  void set_text(const gpu::Gpu&, std::optional<render::TextCue> cue) override {
    log_->calls.push_back(cue ? "text " + cue->text.text : "text none");
  }
  void wait_text(const gpu::Gpu&) override { log_->calls.push_back("wait"); }
  void clear_scenes() override { log_->calls.push_back("clear"); }

 private:
  std::expected<void, std::string> answer(const std::string& call, const std::string& scene,
                                          const std::map<std::string, std::string>& errors) {
    log_->calls.push_back(call + " " + scene);
    if (auto error = errors.find(scene); error != errors.end()) return std::unexpected(error->second);
    return {};
  }

  std::shared_ptr<RendererLog> log_;
};

// One fake video file, by its file name: grey pictures at 10 fps.
struct FakeClip {
  std::uint32_t width = 64;
  std::uint32_t height = 36;
  std::int64_t duration_100ns = 100'000'000;  // 0: a single picture
  std::string open_error;   // the opener answers with it
  std::string frame_error;  // every picture after the first fails with it
  bool held = false;        // the opener waits for the gate
  bool vanishes = false;    // the opener ends without an answer
};

// The fake files and what the engine asked of them. Each opened file is a
// real video source over a decoder that plays the clip.
class FakeVideos {
 public:
  std::map<std::string, FakeClip> clips;
  Gate gate;

  video::VideoOpener opener() {
    return [this](const std::filesystem::path& path,
                  base::ThreadKeeper& decode_threads) -> std::expected<video::OpenedVideo, std::string> {
      const std::string name = path.filename().string();
      FakeClip clip;
      {
        std::lock_guard lock(mutex_);
        opened_.push_back(name);
        clip = clips.at(name);
      }
      if (clip.held) gate.pass();
      if (clip.vanishes) throw std::runtime_error("the opener ended");
      if (!clip.open_error.empty()) return std::unexpected(clip.open_error);
      auto source = ::video::VideoSource::open(
          path, [this, clip](const std::filesystem::path&)
                    -> std::expected<std::unique_ptr<::video::backend::Backend>, ::video::Error> {
            return std::make_unique<Decoder>(*this, clip);
          },
          decode_threads);
      if (!source) return std::unexpected(source.error().display());
      return std::move(*source);
    };
  }

  // The files opened so far, in order.
  std::vector<std::string> opened() {
    std::lock_guard lock(mutex_);
    return opened_;
  }
  // Decoders opened so far, and those not yet closed.
  int made_sources() const { return made_sources_; }
  int open_sources() const { return open_sources_; }
  // The times the decoders were asked to seek to, 100 ns units.
  std::vector<std::int64_t> seeks() {
    std::lock_guard lock(mutex_);
    return seeks_;
  }

 private:
  class Decoder final : public ::video::backend::Backend {
   public:
    Decoder(FakeVideos& videos, FakeClip clip) : videos_(videos), clip_(std::move(clip)) {
      ++videos_.made_sources_;
      ++videos_.open_sources_;
    }
    ~Decoder() override { --videos_.open_sources_; }

    ::video::VideoInfo info() const override {
      ::video::VideoInfo info;
      info.decoder = "fake";
      info.duration = clip_.duration_100ns;
      info.width = clip_.width;
      info.height = clip_.height;
      info.fps_num = 10;
      return info;
    }
    std::expected<void, ::video::Error> seek(std::int64_t time) override {
      {
        std::lock_guard lock(videos_.mutex_);
        videos_.seeks_.push_back(time);
      }
      next_ = std::max<std::int64_t>(time, 0) / kPeriod;
      return {};
    }
    std::expected<std::optional<::video::backend::Picture>, ::video::Error> next(
        std::vector<std::uint8_t>& frame) override {
      if (next_ > 0 && !clip_.frame_error.empty()) return std::unexpected(::video::Error::decode(clip_.frame_error));
      if (next_ > 0 && next_ * kPeriod >= clip_.duration_100ns) return std::nullopt;
      std::fill(frame.begin(), frame.end(), 128);
      return ::video::backend::Picture{kPeriod * next_++, kPeriod};
    }

   private:
    static constexpr std::int64_t kPeriod = 1'000'000;
    FakeVideos& videos_;
    FakeClip clip_;
    std::int64_t next_ = 0;
  };

  std::mutex mutex_;
  std::atomic<int> made_sources_ = 0;
  std::atomic<int> open_sources_ = 0;
  std::vector<std::string> opened_;
  std::vector<std::int64_t> seeks_;
};

}  // namespace renderer::testing
