#pragma once
// Stand-ins for the 3-D renderer and the video files, so that tests see what
// the stage engine asks of them and can make each step fail.
#include <fmt/format.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "gate.hpp"
#include "render/renderer.hpp"
#include "video/video_source.hpp"

namespace scenewright::testing {

// What the fake renderer was asked, in order, and what it refuses.
struct RendererLog {
  // "prewarm {scene}", "set_scene {scene}", "pipes", "text {word}" or "text none", "wait", "clear"
  std::vector<std::string> calls;
  std::map<std::string, std::string> prewarm_errors;    // by scene name
  std::map<std::string, std::string> set_scene_errors;  // by scene name
  int renders = 0;

  std::vector<std::string> take() { return std::exchange(calls, {}); }
};

class FakeRenderer final : public show_render::Renderer {
 public:
  explicit FakeRenderer(std::shared_ptr<RendererLog> log) : log_(std::move(log)) {}

  std::expected<void, std::string> resize(const gpu::Gpu&, std::uint32_t, std::uint32_t) override { return {}; }
  std::expected<void, std::string> render(const gpu::Gpu&, const show_core::features::MusicFrame&,
                                          const gpu::TextureView&) override {
    ++log_->renders;
    return {};
  }
  std::expected<void, std::string> set_cine_timing(const gpu::Gpu&, bool) override { return {}; }
  show_render::CineTiming* cine_timing() override { return nullptr; }

  std::expected<void, std::string> prewarm(const gpu::Gpu&, const show_core::scene::Scene& scene,
                                           const std::filesystem::path&) override {
    return answer("prewarm", scene.name, log_->prewarm_errors);
  }
  std::expected<void, std::string> set_scene(const gpu::Gpu&, const show_core::scene::Scene& scene,
                                             const std::filesystem::path&) override {
    return answer("set_scene", scene.name, log_->set_scene_errors);
  }
  std::expected<void, std::string> prewarm_pipes(const gpu::Gpu&, gpu::TextureFormat) override {
    log_->calls.push_back("pipes");
    return {};
  }
  void set_text(const gpu::Gpu&, std::optional<show_render::TextCue> cue) override {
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

// One fake video file, by its file name.
struct FakeClip {
  video::VideoInfo info{64, 36, 100'000'000, false, false};
  std::string open_error;   // the opener answers with it
  std::string frame_error;  // every frame fails with it
  std::uint32_t frame_width = 0;  // frames of another width than the file says (0: the same)
  bool held = false;              // the opener waits for the gate
  bool vanishes = false;          // the opener ends without an answer
};

// The fake files and what the engine asked of them.
class FakeVideos {
 public:
  std::map<std::string, FakeClip> clips;
  Gate gate;

  video::VideoOpener opener() {
    return [this](const std::filesystem::path& path) -> std::expected<video::OpenedVideo, std::string> {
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
      return video::OpenedVideo{std::make_unique<Source>(*this, clip), clip.info};
    };
  }

  // The files opened so far, in order.
  std::vector<std::string> opened() {
    std::lock_guard lock(mutex_);
    return opened_;
  }
  // Sources opened so far, and those not yet closed.
  int made_sources() const { return made_sources_; }
  int open_sources() const { return open_sources_; }
  // The positions frames were asked for, in seconds.
  std::vector<double> positions() {
    std::lock_guard lock(mutex_);
    return positions_;
  }

 private:
  class Source final : public video::VideoSource {
   public:
    Source(FakeVideos& videos, FakeClip clip) : videos_(videos), clip_(std::move(clip)) {
      ++videos_.made_sources_;
      ++videos_.open_sources_;
    }
    ~Source() override { --videos_.open_sources_; }
    std::expected<video::SharedFrame, std::string> frame_at(double seconds) override {
      {
        std::lock_guard lock(videos_.mutex_);
        videos_.positions_.push_back(seconds);
      }
      if (!clip_.frame_error.empty()) return std::unexpected(clip_.frame_error);
      auto frame = std::make_shared<video::VideoFrame>();
      frame->width = clip_.frame_width ? clip_.frame_width : clip_.info.width;
      frame->height = clip_.info.height;
      frame->time_100ns = static_cast<std::uint64_t>(seconds * 1e7);
      frame->nv12.assign(std::size_t{frame->width} * frame->height +
                             std::size_t{frame->chroma_width()} * frame->chroma_height() * 2,
                         128);
      return frame;
    }
    std::expected<video::SharedFrame, std::string> try_frame_at(double seconds) override { return frame_at(seconds); }

   private:
    FakeVideos& videos_;
    FakeClip clip_;
  };

  std::mutex mutex_;
  std::atomic<int> made_sources_ = 0;
  std::atomic<int> open_sources_ = 0;
  std::vector<std::string> opened_;
  std::vector<double> positions_;
};

}  // namespace scenewright::testing
