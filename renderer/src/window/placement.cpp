/*
 * Turns the wanted monitor settings into window calls, for a window about to be created and for
 * one already open. A new window takes new_window_attributes before creation and finish_new_window
 * after it, while an open one takes place_again. The PlacedWindow that place_again returns is the
 * form placement_changed compares with the settings.
 */
#include "renderer/window/placement.hpp"

namespace renderer::window {
namespace {

Position corner_of(const ChosenDisplay& chosen) { return {chosen.entry.x, chosen.entry.y}; }

std::optional<MonitorHandle> handle_of(const std::optional<ChosenDisplay>& chosen) {
  return chosen ? std::optional(chosen->handle) : std::nullopt;
}

}  // namespace

PlacedWindow placement_of(const Monitor& monitor) { return {monitor.display, monitor.fullscreen}; }

bool placement_changed(const PlacedWindow& placed, const Monitor& monitor) {
  return placed != placement_of(monitor);
}

WindowAttributes new_window_attributes(const Monitor& monitor, const std::optional<ChosenDisplay>& chosen) {
  WindowAttributes attributes{kStageTitle, kWindowedSize, std::nullopt, std::nullopt};
  if (monitor.fullscreen) {
    attributes.fullscreen = Fullscreen{handle_of(chosen)};
  } else if (chosen) {
    attributes.position = corner_of(*chosen);
  }
  return attributes;
}

void finish_new_window(ActiveEventLoop& loop, Window& window, const Monitor& monitor,
                       const std::optional<ChosenDisplay>& chosen, const LogSink& log) {
  // Creation took this corner for the client area; now that the window exists, its borders can be
  // counted in.
  if (!monitor.fullscreen && chosen) window.set_outer_position(corner_of(*chosen));
  log_window_result(loop, window, log);
  window.set_cursor_visible(!monitor.fullscreen);
}

PlacedWindow place_again(ActiveEventLoop& loop, Window& window, const Monitor& monitor, const LogSink& log) {
  const auto chosen = choose_display(loop, monitor, log);
  if (monitor.fullscreen) {
    window.set_fullscreen(Fullscreen{handle_of(chosen)});
  } else {
    // Full screen ends first, because the size and position belong to the windowed state.
    window.set_fullscreen(std::nullopt);
    window.request_inner_size(kWindowedSize);
    if (chosen) window.set_outer_position(corner_of(*chosen));
  }
  // The first call can lift the window above others, and the second leaves it unpinned.
  window.set_always_on_top(true);
  window.set_always_on_top(false);
  window.set_cursor_visible(!monitor.fullscreen);
  log_window_result(loop, window, log);
  return placement_of(monitor);
}

void leave_fullscreen(Window& window) {
  window.set_fullscreen(std::nullopt);
  window.set_cursor_visible(true);
}

}  // namespace renderer::window
