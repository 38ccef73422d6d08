#pragma once
// A stage engine on lavapipe with a fake renderer, fake video files and a
// temporary assets folder.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "asset_folder.hpp"
#include "fake_stage_parts.hpp"
#include "renderer/stage_engine.hpp"
#include "stage_gpu.hpp"
#include "video/video_source.hpp"

namespace renderer::testing {

class EngineFixture : public StageGpuTest {
 protected:
  // Videos are placed in the assets folder as empty files; the fake opener
  // plays them by name.
  void add_clip(const std::string& folder, const std::string& id, FakeClip clip = {}) {
    assets.write(std::filesystem::path(folder) / (id + ".mp4"), "");
    videos.clips[id + ".mp4"] = clip;
  }

  StageEngine& make_engine(bool blocking = true) {
    auto made = StageEngine::create(gpu(), 32, 32, gpu::TextureFormat::Rgba8Unorm, blocking,
                                    std::make_unique<FakeRenderer>(log), videos.opener());
    EXPECT_TRUE(made) << made.error();
    engine.emplace(std::move(*made));
    return *engine;
  }

  void TearDown() override {
    videos.gate.open();  // held openers finish, so that the engine can join them
    // The decoders of let-go sources close on their own threads; the engine
    // joins them as it goes, before the fake videos they count are.
    engine.reset();
    StageGpuTest::TearDown();
  }

  bool apply(const Monitor& monitor, float t = 0.0f) {
    return engine->apply_settings(gpu(), monitor, assets.root(), t);
  }

  void frame(float t) {
    const gpu::Texture out = target(32, 32);
    auto drawn = engine->frame(gpu(), *out.create_view(), t);
    ASSERT_TRUE(drawn) << drawn.error();
  }

  // Settings with this background and a nickname of `text` (shown when not empty).
  static Monitor settings(BackgroundKind kind, const std::string& id, const std::string& text = "",
                          NicknameStyle style = NicknameStyle::Flat) {
    Monitor monitor;
    monitor.background = {kind, id};
    monitor.nickname.show = !text.empty();
    monitor.nickname.text = text;
    monitor.nickname.style = style;
    monitor.layout.v = 1;
    monitor.layout.canvas = {64, 64, {}};
    return monitor;
  }

  // FakeVideos first: the engine's opener threads use it until they are joined.
  FakeVideos videos;
  AssetFolder assets;
  std::shared_ptr<RendererLog> log = std::make_shared<RendererLog>();
  std::optional<StageEngine> engine;
};

}  // namespace renderer::testing
