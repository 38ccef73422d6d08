/*
 * Runs the stage window from the event loop: messages and window events come in, frames and JSON
 * replies go out. Window, GPU and engine are built together at the first settings message; a
 * battle or now-playing message that comes earlier is held until then. Each presented frame
 * requests the next redraw, so drawing keeps itself going. Errors queue up in the engine and are
 * sent as replies after settings and after each presented frame.
 */
#include "renderer/stage_app.hpp"

#include <thread>

#include "renderer/replies.hpp"
#include "renderer/stage_pipelines.hpp"

namespace renderer {

using window::ActiveEventLoop;

// What exists only while a window is open; `stage_` is set once `open_window` has succeeded in
// full. Members are destroyed in reverse order, so the engine goes before the GPU, and the window
// goes last. Keep that in mind when moving a field.
struct StageApp::StageWindow {
  std::shared_ptr<window::Window> window;
  std::unique_ptr<window::StageSurface> surface;
  gpu::Gpu gpu;
  std::optional<gpu::PipelineCache> pipelines;
  gpu::SurfaceConfiguration surface_config;
  gpu::TextureFormat view_format = gpu::TextureFormat::Undefined;
  std::unique_ptr<Stage> engine;
  window::PlacedWindow placed;
};

StageAppServices program_services() {
  return {engine_stage(), window::system_log(), [](const json::Value& reply) { write_reply(reply); },
          [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }};
}

StageApp::StageApp(StageAppServices services)
    : services_(std::move(services)), started_(std::chrono::steady_clock::now()) {}

StageApp::~StageApp() = default;

// Whole seconds and the rest in nanoseconds are converted separately, then added: 2.5 s gives 2 +
// 500,000,000 / 1,000,000,000 = 2.5.
float StageApp::stage_time() const {
  const auto elapsed = std::chrono::steady_clock::now() - started_;
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - whole);
  return static_cast<float>(whole.count()) + static_cast<float>(nanos.count()) / 1'000'000'000.0f;
}

void StageApp::reply_error(std::string_view text) { services_.reply(error_reply(text)); }

// Reads `stage_` without a check, so call it only once a window is open.
void StageApp::reply_pending_errors() {
  for (const std::string& text : stage_->engine->take_errors()) reply_error(text);
}

void StageApp::user_event(ActiveEventLoop& loop, StageEvent event) {
  render_thread_.check();
  std::visit(
      [&](auto&& e) {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, ErrorEvent>) {
          reply_error(e.text);
        } else if constexpr (std::is_same_v<T, QuitMessage> || std::is_same_v<T, InputClosed>) {
          loop.exit();
        } else if constexpr (std::is_same_v<T, BattleMessage>) {
          // With no engine yet, only the latest battle is held: a newer one overwrites it.
          if (stage_) stage_->engine->set_battle(std::move(e.battle));
          else pending_battle_ = std::move(e.battle);
        } else if constexpr (std::is_same_v<T, NowPlayingMessage>) {
          if (stage_) stage_->engine->set_now_playing(std::move(e.now_playing));
          else pending_now_playing_ = std::move(e.now_playing);
        } else {
          apply_settings(loop, std::move(e));
        }
      },
      std::move(event));
}

// If the window cannot be opened, `stage_` and the held messages stay as they were, so the next
// settings message tries again from the start.
void StageApp::apply_settings(ActiveEventLoop& loop, SettingsMessage settings) {
  const Monitor& monitor = settings.monitor;
  bool opened_now = false;
  if (!stage_) {
    auto opened = open_window(loop, monitor);
    if (!opened) {
      reply_error("window: " + opened.error());
      return;
    }
    stage_ = std::move(*opened);
    opened_now = true;
  }
  Stage& engine = *stage_->engine;
  // The holders are emptied as they are handed over; otherwise a later settings message would put
  // an old battle back over a newer one.
  if (pending_battle_) engine.set_battle(*std::exchange(pending_battle_, std::nullopt));
  if (pending_now_playing_) engine.set_now_playing(*std::exchange(pending_now_playing_, std::nullopt));
  const float t = stage_time();
  const bool accepted = engine.apply_settings(stage_->gpu, monitor, settings.assets_dir, t);
  // A scene set may have built pipelines: kept for the next start.
  if (accepted) save_stage_pipelines(stage_->pipelines);
  // Does not depend on `accepted`: the window was already opened with this monitor's placement,
  // even if the engine then refused the settings.
  bool show_hint = opened_now && monitor.fullscreen;
  // A refused message never moves the window.
  if (accepted && window::placement_changed(stage_->placed, monitor)) {
    stage_->placed = window::place_again(loop, *stage_->window, monitor, services_.log);
    if (!monitor.fullscreen) engine.hide_hint();
    show_hint = monitor.fullscreen;
  }
  if (show_hint) engine.show_hint(stage_->gpu, t);
  reply_pending_errors();
  stage_->window->request_redraw();
}

// Every failing step returns early and its local objects are released, so the app never holds a
// half-opened stage.
std::expected<std::unique_ptr<StageApp::StageWindow>, std::string> StageApp::open_window(ActiveEventLoop& loop,
                                                                                          const Monitor& monitor) {
  const auto chosen = window::choose_display(loop, monitor, services_.log);
  auto window = loop.create_window(window::new_window_attributes(monitor, chosen));
  if (!window) return std::unexpected(window.error());
  window::finish_new_window(loop, **window, monitor, chosen, services_.log);

  auto drawing = loop.open_drawing(*window);
  if (!drawing) return std::unexpected(drawing.error());
  const window::Size inner = (*window)->inner_size();
  // An inner size of 0 is raised to 1, so 0 x 600 becomes 1 x 600. The engine is built at this
  // same size, since it needs both sides above 0.
  auto config = drawing->surface->default_config(
      drawing->gpu, {std::max(inner.width, 1u), std::max(inner.height, 1u)});
  if (!config) return std::unexpected("the display adapter cannot draw to this window");
  // The stage composites display-encoded values, so the surface must not encode again.
  if (const auto plain = gpu::without_srgb(config->format)) {
    config->format = *plain;
    config->view_formats = {*plain};
  }
  config->present_mode = gpu::PresentMode::AutoVsync;
  if (auto configured = drawing->surface->configure(drawing->gpu, *config); !configured)
    return std::unexpected(configured.error());

  auto engine = services_.make_stage(drawing->gpu, {config->width, config->height}, config->format);
  if (!engine) return std::unexpected(engine.error());
  (*engine)->prewarm_nickname(drawing->gpu);
  return std::make_unique<StageWindow>(StageWindow{std::move(*window), std::move(drawing->surface),
                                                   std::move(drawing->gpu), std::move(drawing->pipelines), *config,
                                                   config->format,
                                                   std::move(*engine), window::placement_of(monitor)});
}

void StageApp::window_event(ActiveEventLoop& loop, window::WindowEvent event) {
  render_thread_.check();
  if (std::holds_alternative<window::CloseRequested>(event)) {
    services_.reply(closed_by_user_reply());
    loop.exit();
    return;
  }
  // A close request is answered above even with no stage; the events below need its surface and
  // engine.
  if (!stage_) return;
  if (const auto* resized = std::get_if<window::Resized>(&event)) {
    const window::Size size = resized->size;
    // A size such as 1920 x 0 cannot be drawn to. It is skipped, and surface and engine keep their
    // last usable size until a real one arrives.
    if (size.width > 0 && size.height > 0) {
      stage_->surface_config.width = size.width;
      stage_->surface_config.height = size.height;
      if (auto configured = stage_->surface->configure(stage_->gpu, stage_->surface_config); !configured)
        reply_error(configured.error());
      stage_->engine->resize(stage_->gpu, size);
    }
    stage_->window->request_redraw();
  } else if (std::holds_alternative<window::EscapePressed>(event)) {
    window::leave_fullscreen(*stage_->window);
    // `placed` is not updated here: it records the placement that settings led to, not what Escape
    // made of it.
    stage_->engine->hide_hint();
  } else if (std::holds_alternative<window::RedrawRequested>(event)) {
    draw_frame(loop);
  }
}

void StageApp::draw_frame(ActiveEventLoop& loop) {
  StageWindow& stage = *stage_;
  if (stage.gpu.is_lost()) {
    reply_error("the display adapter was lost");
    loop.exit();
    return;
  }
  window::SurfaceFrame target = stage.surface->current_frame(stage.view_format);
  using Status = gpu::SurfaceTextureStatus;
  switch (target.status) {
    case Status::Success:
    case Status::Suboptimal: break;
    case Status::Timeout:
    case Status::Occluded:
      // No picture can be had right now. Without the pause, the redraw request below would make
      // the loop spin.
      services_.pause(kSurfaceRetryPause);
      stage.window->request_redraw();
      return;
    case Status::Outdated:
    case Status::Lost:
      // A surface that cannot be configured now answers again at the next redraw.
      (void)stage.surface->configure(stage.gpu, stage.surface_config);
      // This frame is skipped; the next redraw asks the surface for a new texture.
      stage.window->request_redraw();
      return;
    case Status::Validation:
      reply_error(std::string("surface: ") + gpu::status_name(target.status));
      loop.exit();
      return;
  }
  stage.engine->frame(stage.gpu, target.view, stage_time());
  stage.window->pre_present_notify();
  stage.surface->present();
  reply_pending_errors();
  // Sent once, after the first present rather than when the window opens. A frame error does not
  // hold it back, because the engine queues the error and returns normally; that error reply goes
  // out before this one.
  if (!ready_sent_) {
    ready_sent_ = true;
    services_.reply(ready_reply());
  }
  stage.window->request_redraw();
}

}  // namespace renderer
