#include "help_app/windows.hpp"

#include <cmath>
#include <limits>

#include "help_app/help_app.hpp"
#include "help_app/link.hpp"
#include "shell/app.hpp"

namespace help_app {
namespace {

namespace hs = help_session;

std::size_t counter_of(std::string_view label) { return label == kBarWindow ? 1 : 0; }

std::int32_t to_int32(double value) {
  if (std::isnan(value)) return 0;
  constexpr double low = std::numeric_limits<std::int32_t>::min();
  constexpr double high = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(std::trunc(value), low, high));
}

std::int32_t clamp_int32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

shell::WindowConfig config_of(std::string_view label) {
  const bool bar = label == kBarWindow;
  shell::WindowConfig config;
  config.label = std::string(label);
  config.page = "help.html";
  config.title = "Zarnell Zovuzo support";
  config.width = bar ? 460 : 520;
  config.height = bar ? 64 : 220;
  config.decorations = !bar;
  config.resizable = false;
  config.minimizable = false;
  config.maximizable = false;
  config.always_on_top = true;
  config.centered = true;
  config.focus = true;
  return config;
}

class StudioWindows final : public WindowLayer {
 public:
  explicit StudioWindows(shell::App& app) : app_(app) {}

  bool exists(std::string_view label) override { return app_.window(label).has_value(); }
  std::expected<void, std::string> create(const shell::WindowConfig& config) override {
    auto made = app_.create_window(config);
    if (!made) return std::unexpected(std::move(made.error()));
    return {};
  }
  // The monitor that holds the window's top-left corner.
  std::optional<shell::Monitor> monitor_of(std::string_view label) override {
    const auto window = app_.window(label);
    if (!window) return std::nullopt;
    const auto at = window->outer_position();
    if (!at) return std::nullopt;
    for (const auto& monitor : app_.monitors()) {
      if (at->x >= monitor.x && at->x < monitor.x + monitor.width && at->y >= monitor.y &&
          at->y < monitor.y + monitor.height)
        return monitor;
    }
    return std::nullopt;
  }
  std::expected<void, std::string> move(std::string_view label, shell::Point position) override {
    const auto window = app_.window(label);
    if (!window) return std::unexpected(std::string("no such window"));
    return window->move(position);
  }
  void close(std::string_view label) override {
    if (const auto window = app_.window(label)) (void)window->close();
  }

 private:
  shell::App& app_;
};

}  // namespace

json::Value to_json(const std::optional<Prompt>& prompt) {
  if (!prompt) return {};
  json::Object object;
  object.set("role", prompt->role);
  object.set("text", prompt->text);
  object.set("yes", prompt->yes);
  object.set("no", prompt->no);
  return object;
}

std::optional<Prompt> prompt_for(std::string_view label, const hs::Phase& phase) {
  const auto* live = std::get_if<hs::Live>(&phase);
  if (label == kApproveWindow) {
    if (std::holds_alternative<hs::Asking>(phase))
      return Prompt{"ask", "Support wants to see your screen and app activity.", "Show my screen", "No"};
    if (live && std::holds_alternative<hs::ctl::Asked>(live->ctl))
      return Prompt{"ask", "Let support use your mouse and keyboard?", "Allow", "No"};
    return std::nullopt;
  }
  if (label == kBarWindow) {
    if (live && std::holds_alternative<hs::ctl::On>(live->ctl))
      return Prompt{"bar", "Support is controlling your PC", "Stop", ""};
    return Prompt{"bar", "Support can see your screen", "Stop", ""};
  }
  return std::nullopt;
}

shell::Point bar_position(const shell::Monitor& monitor) {
  const std::int64_t width = to_int32(460.0 * monitor.scale);
  return {clamp_int32(monitor.x + (static_cast<std::int64_t>(monitor.width) - width) / 2),
          clamp_int32(static_cast<std::int64_t>(monitor.y) + 12)};
}

std::shared_ptr<WindowLayer> studio_windows(shell::App& app) { return std::make_shared<StudioWindows>(app); }

std::expected<void, std::string> open(shell::App& app, std::string_view label) {
  Link& l = link(app);
  // The studio is ending: nothing is shown, and the exit ends the session.
  if (l.windows_closed) return {};
  WindowLayer& windows = *l.parts().windows;
  WindowGenerations& made_here = l.generations[counter_of(label)];
  const auto generation = made_here.begin_open([&] { return windows.exists(label); });
  if (!generation) return {};
  if (auto made = windows.create(config_of(label)); !made) {
    made_here.failed(*generation);
    return made;
  }
  // The main window went while this one was being made.
  if (l.windows_closed) {
    close(app, label);
    return {};
  }
  if (label == kBarWindow) {
    if (const auto monitor = windows.monitor_of(label)) (void)windows.move(label, bar_position(*monitor));
  }
  return {};
}

void close(shell::App& app, std::string_view label) {
  Link& l = link(app);
  // Marked before it is asked, so that its destroy is never taken for the user's.
  l.generations[counter_of(label)].closing();
  l.parts().windows->close(label);
}

void close_for_exit(shell::App& app) {
  link(app).windows_closed = true;
  close(app, kApproveWindow);
  close(app, kBarWindow);
}

void on_destroyed(shell::App& app, std::string_view label) {
  if (label != kApproveWindow && label != kBarWindow) return;
  Link& l = link(app);
  const auto gone = l.generations[counter_of(label)].destroyed();
  if (!gone) return;
  if (gone->reopen) {
    run(app, {label == kBarWindow ? hs::Action(hs::Bar{}) : hs::Action(hs::Ask{})});
    return;
  }
  if (!gone->by_user) return;
  run(app, l.with_driver([&](Driver& d) {
    if (label == kBarWindow) return d.core.finish("ended", "bar");
    return d.core.refuse(hs::Clock::now(), "no", true);
  }));
}

}  // namespace help_app
