/*
 * Keeps the window layout in step with the windows: start loads it and puts windows back, and
 * on_event records moves and closes. Moves are written by a delayed saver; closes, pop-outs opened
 * and stage changes are written at once. Everything shares one Windows state registered with the
 * app. Its mutex guards the layout, and calls that place, show or close windows are made without
 * it. Once quitting is set, closing pop-outs stay listed, so the next start reopens them.
 */
#include "windows/windows.hpp"

#include <algorithm>
#include <condition_variable>
#include <memory>

#include <fmt/format.h>

#include "base/files.hpp"
#include "base/log.hpp"
#include "base/thread.hpp"
#include "help_app/windows.hpp"
#include "json/write.hpp"
#include "pipelines/pipelines.hpp"
#include "rim/native.hpp"
#include "rim/rim.hpp"
#include "stage/stage.hpp"
#include "windows/display_list.hpp"
#include "windows/placement.hpp"

namespace windows {
namespace {

const char* const kNotStarted = "the window layout is not loaded yet";

// Reads the layout file: a missing file gives the empty layout quietly; an
// unreadable one is moved aside first, so the next write does not lose it.
Layout load(const std::filesystem::path& path) {
  const auto text = base::read_file(path);
  if (!text) return {};
  if (auto layout = Layout::parse(*text)) return std::move(*layout);
  const auto aside = base::move_aside(path);
  base::log_error(fmt::format("window layout unreadable, starting empty{}",
                              aside ? fmt::format(" (kept as {})", aside->string()) : std::string()));
  return {};
}

void show_and_focus(const shell::Window& window) {
  (void)window.unminimize();
  (void)window.show();
  (void)window.focus();
}

}  // namespace

// The caller holds the state's mutex throughout, so the layout cannot change under the write and
// two writes cannot cross.
void Inner::write() const {
  if (!path) return;
  if (auto written = base::write_file_atomic(*path, layout.to_text()); !written)
    base::log_error("window layout not saved: " + written.error());
}

bool Windows::wait_save_delay(std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // Nothing notifies wake and the predicate is never true, so only the timeout or a stop request
  // ends the wait. The local mutex guards nothing; the wait just needs one.
  wake.wait_for(lock, stop, kSaveDelay, [] { return false; });
  return !stop.stop_requested();
}

void schedule_save(Windows& state) {
  {
    std::lock_guard lock(state.mutex);
    // The pending save writes the layout as it stands when its delay ends, so this change is
    // included.
    if (state.inner.save_pending) return;
    state.inner.save_pending = true;
  }
  // The previous save has cleared its mark, so joining it waits at most for
  // its write.
  auto saver = base::spawn_stoppable_thread("windows save", [&state](std::stop_token stop) {
    // The delay runs without the lock, so moves can be recorded meanwhile. Clearing the mark and
    // writing then share one lock: a later change finds the mark clear and starts a new save.
    const bool waited = state.delay(stop);
    std::lock_guard lock(state.mutex);
    state.inner.save_pending = false;
    if (waited) state.inner.write();
  });
  if (saver) {
    // The assignment joins the old thread, which may still need the mutex, so holding it here
    // would deadlock.
    state.saver = std::move(*saver);
    return;
  }
  // No thread to wait on: the layout is saved at once rather than never.
  std::lock_guard lock(state.mutex);
  // Left set, the mark would make each later call return without saving.
  state.inner.save_pending = false;
  state.inner.write();
}

void start(shell::App& app) {
  auto state = std::make_shared<Windows>();
  if (auto dir = app.app_data_dir()) {
    state->inner.path = *dir / "windows.json";
    base::remove_stale_temporaries(*state->inner.path);  // left by saves that were killed
    state->inner.layout = load(*state->inner.path);
  }
  // Copied out because state is moved into the app below, after which the layout belongs under the
  // lock.
  const std::vector<std::string> popped = state->inner.layout.popped;
  const bool monitor = state->inner.layout.monitor;
  app.manage(std::move(state));

  // This must follow manage: restore and open look the state up in the app.
  if (auto main = app.window("main")) restore(app, *main);
  // A section that fails to open stays in the layout, so the next start tries it again.
  for (const std::string& section : popped)
    if (auto opened = open(app, section); !opened)
      base::log_error(fmt::format("pop-out {} not reopened: {}", section, opened.error()));

  // A display id saved by earlier versions becomes the id of the display it meant.
  if (const auto stage = app.try_state<stage::Stage>()) {
    std::vector<stage_overlay::display::Connected> connected;
    for (const display_record::Display& display : display_list(app)) connected.push_back({display.name, display.primary});
    stage->migrate_display(connected);
  }

  // The saved display counts as missing when no connected display has its
  // name (with no displays at all, too); an unset one never does.
  if (monitor) {
    const auto stage = app.try_state<stage::Stage>();
    // Read after the migration above, so the comparison uses the display as it is now stored.
    const auto display = stage ? stage->snapshot().display : std::nullopt;
    const auto shown = display_list(app);
    const bool missing =
        display && std::ranges::none_of(shown, [&](const display_record::Display& d) { return d.name == *display; });
    stage::restore_output(app, missing);
  }
}

std::expected<void, std::string> open(shell::App& app, std::string_view name) {
  const Section* section = find_section(name);
  if (!section) return std::unexpected(std::string("unknown section"));
  const auto state = app.try_state<Windows>();
  if (!state) return std::unexpected(std::string(kNotStarted));
  const std::string label = popout_label(name);
  if (auto existing = app.window(label)) {
    show_and_focus(*existing);
    return {};
  }
  // Created hidden, so that it can be put in its saved place before it is seen.
  auto window = app.create_window({.label = label,
                                   .page = "index.html",
                                   .title = fmt::format("{} - {}", section->title, app.config().product_name),
                                   .width = section->width,
                                   .height = section->height,
                                   .min_width = section->min_width,
                                   .min_height = section->min_height,
                                   .visible = false});
  if (!window) return std::unexpected(window.error());
  restore(app, *window);
  // Listed before it is shown: a window closed the moment it appears is then
  // forgotten again, rather than listed after its close and reopened at the
  // next start.
  {
    std::lock_guard lock(state->mutex);
    // A section reopened by start is already listed and must not be added twice.
    if (std::ranges::find(state->inner.layout.popped, name) == state->inner.layout.popped.end())
      state->inner.layout.popped.emplace_back(name);
    state->inner.write();
  }
  (void)window->show();
  return {};
}

void restore(shell::App& app, const shell::Window& window) {
  const auto state = app.try_state<Windows>();
  if (!state) return;
  // Copied out so that the lock is free during the window calls below; on_event takes the same
  // mutex when a window moves or changes size.
  std::optional<Geometry> saved;
  {
    std::lock_guard lock(state->mutex);
    if (auto found = state->inner.layout.windows.find(window.label()); found != state->inner.layout.windows.end())
      saved = found->second;
  }
  // Without a usable geometry the window keeps the place and size it was created with.
  if (!saved || !usable(*saved, app.monitors())) return;
  (void)window.resize({static_cast<int>(saved->width), static_cast<int>(saved->height)});
  (void)window.move({saved->x, saved->y});
  if (saved->maximized) (void)window.maximize();
}

void track(const shell::Window& window, Windows& state) {
  const WindowReading reading = read_window(window);
  std::lock_guard lock(state.mutex);
  auto& windows = state.inner.layout.windows;
  const auto found = windows.find(window.label());
  std::optional<Geometry> earlier;
  if (found != windows.end()) earlier = found->second;
  // When tracked gives none, the earlier entry stays, so a minimised window keeps its last
  // recorded place.
  if (auto geometry = tracked(reading, earlier)) windows.insert_or_assign(window.label(), *geometry);
}

void on_event(shell::App& app, shell::Window& window, const shell::WindowEvent& event) {
  const std::string& label = window.label();
  if (std::holds_alternative<shell::window_event::Destroyed>(event) &&
      (label == help_app::kApproveWindow || label == help_app::kBarWindow)) {
    help_app::on_destroyed(app, label);
    return;
  }
  const bool main = label == "main";
  const auto section = popout_section(label);
  if (!main && !section) return;
  const auto state = app.try_state<Windows>();
  if (!state) return;

  if (std::holds_alternative<shell::window_event::Moved>(event) ||
      std::holds_alternative<shell::window_event::Resized>(event)) {
    track(window, *state);
    schedule_save(*state);
  } else if (std::holds_alternative<shell::window_event::CloseRequested>(event)) {
    // Last reading while the window still exists; the Destroyed branch does not read it.
    track(window, *state);
    {
      std::lock_guard lock(state->mutex);
      // Set before close_popouts runs, so that the pop-outs it closes are not forgotten: with
      // "chat" open at exit, "chat" stays listed.
      if (main) state->inner.quitting = true;
      state->inner.write();
    }
    // A pop-out leaves the list only once it is destroyed, not on the request.
    if (!main) return;
    base::log_info("close-requested window=main");
    pipelines::stop(app);
    close_popouts(app);
    help_app::close_for_exit(app);
  } else if (std::holds_alternative<shell::window_event::Destroyed>(event)) {
    if (main) {
      base::log_info("destroyed window=main");
      {
        std::lock_guard lock(state->mutex);
        // Covers a main window that goes without a close request; after one, the flag is already
        // set.
        state->inner.quitting = true;
      }
      close_popouts(app);
      help_app::close_for_exit(app);
      return;
    }
    if (!forget_popout(*state, *section)) return;
    std::string payload;
    // The payload is JSON text, so the name is sent with its quotes.
    json::append_quoted(payload, *section);
    app.emit_to("main", "popout://closed", payload);
  }
}

void monitor_wanted(shell::App& app, bool on) {
  if (const auto state = app.try_state<Windows>()) record_monitor(*state, on);
}

void record_monitor(Windows& state, bool on) {
  std::lock_guard lock(state.mutex);
  // A stage output that goes off during exit does not clear the flag, so the next start restores
  // it. An unchanged value costs no write.
  if (state.inner.quitting || state.inner.layout.monitor == on) return;
  state.inner.layout.monitor = on;
  state.inner.write();
}

bool forget_popout(Windows& state, std::string_view section) {
  std::lock_guard lock(state.mutex);
  // False also keeps the closing event from being sent to a main window that is going.
  if (state.inner.quitting) return false;
  std::erase(state.inner.layout.popped, section);
  state.inner.write();
  return true;
}

std::expected<std::vector<std::string>, std::string> popout_list(shell::App& app) {
  const auto state = app.try_state<Windows>();
  if (!state) return std::unexpected(std::string(kNotStarted));
  std::lock_guard lock(state->mutex);
  return state->inner.layout.popped;
}

std::expected<void, std::string> open_cameras_window(shell::App& app) {
  // The label "cameras" is neither "main" nor a pop-out's, so on_event ignores this window and its
  // place is not recorded.
  if (auto existing = app.window("cameras")) {
    show_and_focus(*existing);
    return {};
  }
  auto made = app.create_window({.label = "cameras",
                                 .page = "cameras.html",
                                 .title = fmt::format("Cameras - {}", app.config().product_name),
                                 .width = 720,
                                 .height = 480,
                                 .min_width = 160,
                                 .min_height = 160});
  if (!made) return std::unexpected(made.error());
  return {};
}

void close_popouts(shell::App& app) {
  // The rim light first stops drawing, so that no sync brings its windows back.
  if (const auto rim = app.try_state<rim::Rim>()) rim->close();
  rim::mac::close();
  if (auto cameras = app.window("cameras")) (void)cameras->close();
  // Goes through the section table instead of the popped list, so it needs no lock, and a close
  // that fails does not stop the rest.
  for (const Section& section : kSections)
    if (auto popout = app.window(popout_label(section.name))) (void)popout->close();
}

}  // namespace windows
