#pragma once
// `StageApp`: the window mode's application, driven by the event loop on the
// main thread. The first settings message opens the stage window, its GPU
// surface and device and the stage; later ones change the stage and, when the
// display or the full-screen flag changes, move the window. Each redraw
// draws, presents and asks for the next, so the stage is drawn at the pace of
// the display.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "base/sequence_check.hpp"
#include "json/value.hpp"
#include "renderer/stage.hpp"
#include "renderer/window/placement.hpp"
#include "renderer/window/system_log.hpp"
#include "renderer/window/window_system.hpp"

namespace renderer {

// What the application writes, logs and waits with; tests replace them.
struct StageAppServices {
  StageFactory make_stage;
  window::LogSink log;
  std::function<void(const json::Value&)> reply;
  std::function<void(std::chrono::milliseconds)> pause;
};

// The program's own: the engine, the system log, standard output, sleeping.
StageAppServices program_services();

// The pause after a surface answered Timeout or Occluded.
inline constexpr std::chrono::milliseconds kSurfaceRetryPause{50};

class StageApp final : public window::ApplicationHandler {
 public:
  explicit StageApp(StageAppServices services);
  ~StageApp() override;

  void user_event(window::ActiveEventLoop& loop, StageEvent event) override;
  void window_event(window::ActiveEventLoop& loop, window::WindowEvent event) override;

 private:
  struct StageWindow;

  void apply_settings(window::ActiveEventLoop& loop, SettingsMessage settings);
  std::expected<std::unique_ptr<StageWindow>, std::string> open_window(window::ActiveEventLoop& loop,
                                                                        const Monitor& monitor);
  void draw_frame(window::ActiveEventLoop& loop);
  void reply_pending_errors();
  void reply_error(std::string_view text);
  float stage_time() const;

  StageAppServices services_;
  std::unique_ptr<StageWindow> stage_;
  std::optional<stage_overlay::model::BattleState> pending_battle_;
  std::optional<std::optional<stage_overlay::model::NowPlaying>> pending_now_playing_;
  std::chrono::steady_clock::time_point started_;
  bool ready_sent_ = false;
  // Events and frames come on the event loop's thread only, where the renderer draws.
  base::SequenceCheck render_thread_;
};

}  // namespace renderer
