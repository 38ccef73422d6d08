#pragma once
// The drawing side of the stage window as the window's event handling uses
// it: `StageEngine` in the program, a recording fake in tests.
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gpu/gpu.hpp"
#include "renderer/settings_records.hpp"
#include "renderer/window/window_system.hpp"
#include "stage_overlay/battle.hpp"

namespace renderer {

class Stage {
 public:
  virtual ~Stage() = default;
  virtual void prewarm_nickname(const gpu::Gpu& gpu) = 0;
  // False: refused as a whole, its errors queued.
  virtual bool apply_settings(const gpu::Gpu& gpu, const Monitor& monitor, const std::filesystem::path& assets_dir,
                              float t) = 0;
  virtual void set_battle(stage_overlay::model::BattleState battle) = 0;
  virtual void set_now_playing(std::optional<stage_overlay::model::NowPlaying> now_playing) = 0;
  // Shows the full-screen hint for five seconds from stage time `t`; false
  // when there is none to show.
  virtual bool show_hint(const gpu::Gpu& gpu, float t) = 0;
  virtual void hide_hint() = 0;
  virtual void resize(const gpu::Gpu& gpu, window::Size size) = 0;
  // Draws and submits one frame into `target`.
  virtual void frame(const gpu::Gpu& gpu, const gpu::TextureView& target, float t) = 0;
  // The queued error texts, oldest first; the queue is left empty.
  virtual std::vector<std::string> take_errors() = 0;
};

// Makes the stage for a target of `size` in `format`; the error text on failure.
using StageFactory = std::function<std::expected<std::unique_ptr<Stage>, std::string>(
    const gpu::Gpu& gpu, window::Size size, gpu::TextureFormat format)>;

// `StageEngine`, drawing as frames come (never blocking).
StageFactory engine_stage();

}  // namespace renderer
