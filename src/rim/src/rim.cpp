/*
 * Owns the rim light's settings and brings changes to the screen. Edits from the page or a panel
 * end in apply, which stores them, saves them if asked, emits an event and posts a sync to the
 * main thread. sync reads the displays, builds the plan and passes it to the draw hook. A polling
 * thread compares the display list at intervals and posts the same sync when it differs, so
 * drawing stays off that thread.
 */
#include "rim/rim.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/stop_wait.hpp"
#include "base/thread.hpp"
#include "json/write_record.hpp"
#include "rim/native.hpp"
#include "shell/app.hpp"

namespace rim {
namespace {

void log_not_saved(const std::string& error) { base::log_error(fmt::format("rim light settings not saved: {}", error)); }

std::vector<display_record::Display> fresh_displays(const Rim& rim) {
  return rim.hooks().displays ? rim.hooks().displays() : std::vector<display_record::Display>{};
}

void post_sync(Rim& rim) {
  if (!rim.hooks().run_on_main) return;
  (void)rim.hooks().run_on_main([weak = rim.weak_from_this()] {
    if (const auto alive = weak.lock()) sync(*alive);
  });
}

// Entries stored under a display's name move to its id, where the name is
// unique, differs from the id and the id has no entry yet. Gives whether any moved.
bool move_names_to_ids(Settings& settings, const std::vector<display_record::Display>& displays) {
  bool moved = false;
  for (const display_record::Display& d : displays) {
    // A name carried by two displays cannot tell which of them the entry was for.
    const bool name_shared = std::ranges::count(displays, d.name, &display_record::Display::name) > 1;
    if (name_shared || d.id == d.name || settings.screens.contains(d.id)) continue;
    if (auto entry = settings.screens.extract(d.name)) {
      entry.key() = d.id;
      settings.screens.insert(std::move(entry));
      moved = true;
    }
  }
  return moved;
}

}  // namespace

Rim::Rim(Hooks hooks, Inner inner) : hooks_(std::move(hooks)), inner_(std::move(inner)) {}

Rim::~Rim() {
  // The stop has to be requested before joining, or join would wait for a poll that goes on.
  close();
  join();
}

void Rim::close() { stop_.request_stop(); }

void Rim::join() {
  // The thread cannot join itself, and a thread never started or already joined is passed over.
  if (poll_thread_.joinable() && poll_thread_.get_id() != std::this_thread::get_id()) poll_thread_.join();
}

void Rim::start_poll(std::chrono::milliseconds period) {
  // The thread holds a bare `this`, which is why the destructor joins it.
  poll_thread_ = base::spawn_thread_or_panic("rim-displays", [this, period] { poll(period); });
}

void Rim::poll(std::chrono::milliseconds period) {
  const std::stop_token stop = stop_.get_token();
  while (base::wait_unless_stopped(stop, period)) {
    // The displays hook is called here on the polling thread and in sync on the main one, so it
    // has to work from both.
    const auto displays = fresh_displays(*this);
    if (with([&](const Inner& inner) { return inner.displays != displays; })) post_sync(*this);
  }
}

std::shared_ptr<Rim> start(Hooks hooks, std::optional<std::filesystem::path> path,
                           std::chrono::milliseconds poll_period) {
  Inner inner;
  inner.settings = path ? load(*path) : Settings{};
  inner.path = std::move(path);
  // It must live in a shared_ptr, since post_sync takes a weak pointer to it.
  auto rim = std::make_shared<Rim>(std::move(hooks), std::move(inner));
  // Draws at once on the calling thread, which must therefore be the one that owns the windows. It
  // also stores the display list that the first poll compares with.
  sync(*rim);
  rim->start_poll(poll_period);
  return rim;
}

void start(shell::App& app, DisplayList displays) {
  std::optional<std::filesystem::path> path;
  // Without a data directory the path stays empty: settings start at their defaults and are not
  // saved.
  if (auto dir = app.app_data_dir()) path = *dir / "rim.json";
  // The hooks hold the app by reference, so it has to outlive the Rim.
  Hooks hooks{.displays = std::move(displays),
              .emit = [&app](std::string_view event, std::string_view payload) { app.emit(event, payload); },
              .run_on_main = [&app](std::function<void()> fn) { return app.run_on_main(std::move(fn)); },
              .draw = [&app](const Plan& plan) { rim::mac::apply(app, plan); }};
  app.manage(start(std::move(hooks), std::move(path)));
}

void sync(Rim& rim) {
  if (rim.closed()) return;
  const auto displays = fresh_displays(rim);
  const Plan plan = rim.with([&](Inner& inner) {
    inner.displays = displays;
    if (move_names_to_ids(inner.settings, displays) && inner.path)
      if (auto saved = save(*inner.path, inner.settings); !saved) log_not_saved(saved.error());
    return make_plan(displays, inner.settings, inner.keep);
  });
  // Drawn after `with` has returned, so the hook does not run inside the access to the shared
  // state.
  if (rim.hooks().draw) rim.hooks().draw(plan);
}

// `keep` names the screens switched off from their own panel, whose panels stay open. Switching
// the light or the panels off empties it.
void update_keep(std::set<std::string>& keep, const Settings& old_settings, const Settings& new_settings,
                 bool from_panel) {
  if (!new_settings.on || !new_settings.hud) {
    keep.clear();
    return;
  }
  for (const auto& [key, screen] : new_settings.screens) {
    if (screen.on) {
      keep.erase(key);
      continue;
    }
    const auto old = old_settings.screens.find(key);
    // Only a screen going from on to off is decided here. One switched off at its panel is kept,
    // and a later edit from the page finds it already off and leaves it kept.
    if (old == old_settings.screens.end() || !old->second.on) continue;
    if (from_panel)
      keep.insert(key);
    else
      keep.erase(key);
  }
  std::erase_if(keep, [&](const std::string& key) { return !new_settings.screens.contains(key); });
}

std::expected<void, std::string> apply(Rim& rim, Settings settings, bool save_it, std::string_view from) {
  settings = std::move(settings).sanitized();
  // Starts as success, which is also the answer when nothing was to be saved.
  std::expected<void, std::string> saved;
  rim.with([&](Inner& inner) {
    const Settings old = std::exchange(inner.settings, settings);
    update_keep(inner.keep, old, settings, from == kFromPanel);
    if (save_it && inner.path) saved = save(*inner.path, inner.settings);
  });
  if (rim.hooks().emit)
    rim.hooks().emit(kSettingsEvent, json::write(SettingsChanged{std::move(settings), std::string(from)}));
  // Posted rather than called, as apply may run away from the main thread. A failed save does not
  // hold back the event or the redraw.
  post_sync(rim);
  return saved;
}

void hud_edit(Rim& rim, const std::string& key, const HudEdit& edit, bool save_it) {
  Settings copy = rim.with([](const Inner& inner) { return inner.settings; });
  const auto entry_of = [&]() -> Screen& {
    // A screen without an entry starts switched off with the shared look, so moving a slider does
    // not light it.
    return copy.screens.try_emplace(key, Screen{.on = false, .look = copy.shared}).first->second;
  };
  if (edit.kind == 0) {
    entry_of().on = edit.on;
  } else {
    Look& look = copy.same ? copy.shared : entry_of().look;
    Side* sides[] = {&look.top, &look.right, &look.bottom, &look.left};
    if (edit.kind == 1) {
      look.brightness = edit.value;
      // With `separate` on, light_of reads the sides and not the look, so the value goes to all
      // four as well.
      if (look.separate)
        for (Side* side : sides) side->brightness = edit.value;
    } else if (edit.kind == 2) {
      look.kelvin = edit.value;
    } else {
      look.thickness = edit.value;
      if (look.separate)
        for (Side* side : sides) side->thickness = edit.value;
    }
  }
  if (auto saved = apply(rim, std::move(copy), save_it, kFromPanel); !saved) log_not_saved(saved.error());
}

void hud_close(Rim& rim) {
  Settings copy = rim.with([](const Inner& inner) { return inner.settings; });
  // Hides the panels on all screens, not just the one clicked, and is saved at once.
  copy.hud = false;
  if (auto saved = apply(rim, std::move(copy), true, kFromPanel); !saved) log_not_saved(saved.error());
}

RimState rim_state(Rim& rim) {
  Settings settings = rim.with([](const Inner& inner) { return inner.settings; });
  return {std::move(settings), fresh_displays(rim)};
}

}  // namespace rim
