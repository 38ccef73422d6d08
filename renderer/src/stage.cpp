/*
 * Puts the stage engine behind the `Stage` interface and supplies the factory that builds it. Most
 * calls pass straight through. Failures returned by `resize` and `frame` have no way out through
 * the interface's void methods, so they are kept as text until `take_errors` collects them.
 */
#include "renderer/stage.hpp"

#include "renderer/stage_engine.hpp"

namespace renderer {
namespace {

// The engine's own failures of the GPU layer join its queued errors.
class EngineStage final : public Stage {
 public:
  explicit EngineStage(StageEngine engine) : engine_(std::move(engine)) {}

  void prewarm_nickname(const gpu::Gpu& gpu) override { engine_.prewarm_nickname(gpu); }
  bool apply_settings(const gpu::Gpu& gpu, const Monitor& monitor, const std::filesystem::path& assets_dir,
                      float t) override {
    return engine_.apply_settings(gpu, monitor, assets_dir, t);
  }
  void set_battle(stage_overlay::model::BattleState battle) override { engine_.set_battle(std::move(battle)); }
  void set_now_playing(std::optional<stage_overlay::model::NowPlaying> now_playing) override {
    engine_.set_now_playing(std::move(now_playing));
  }
  // The engine only builds the picture; whether it shows, and since when, is set here after
  // success. A failed build leaves the earlier hint state as it was.
  bool show_hint(const gpu::Gpu& gpu, float t) override {
    if (!engine_.show_hint(gpu)) return false;
    engine_.hint_shown = true;
    engine_.hint_since = t;
    return true;
  }
  void hide_hint() override { engine_.hint_shown = false; }
  void resize(const gpu::Gpu& gpu, window::Size size) override {
    keep(engine_.resize(gpu, size.width, size.height));
  }
  void frame(const gpu::Gpu& gpu, const gpu::TextureView& target, float t) override {
    keep(engine_.frame(gpu, target, t));
  }
  std::vector<std::string> take_errors() override {
    std::vector<std::string> errors = engine_.take_errors();
    // Engine errors come first, then the ones kept here, so the order across both lists need not
    // be the order in which they happened.
    errors.insert(errors.end(), own_errors_.begin(), own_errors_.end());
    own_errors_.clear();
    return errors;
  }

 private:
  void keep(const std::expected<void, std::string>& result) {
    if (!result) own_errors_.push_back(result.error());
  }

  StageEngine engine_;
  std::vector<std::string> own_errors_;
};

}  // namespace

StageFactory engine_stage() {
  return [](const gpu::Gpu& gpu, window::Size size, gpu::TextureFormat format)
             -> std::expected<std::unique_ptr<Stage>, std::string> {
    // The last argument is `blocking`: a stage in a window never waits for its layers.
    auto engine = StageEngine::create(gpu, size.width, size.height, format, false);
    if (!engine) return std::unexpected(engine.error());
    return std::make_unique<EngineStage>(std::move(*engine));
  };
}

}  // namespace renderer
