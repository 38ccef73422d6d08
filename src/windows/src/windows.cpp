#include "windows/windows.hpp"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "base/files.hpp"
#include "base/log.hpp"
#include "crashlog/crashlog.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "pipelines/pipelines.hpp"
#include "rim/rim.hpp"
#include "stage/stage.hpp"

namespace windows {

bool is_section(std::string_view name) { return std::ranges::find(kSections, name) != kSections.end(); }

Layout Layout::parse(std::string_view text) {
  Layout layout;
  const auto value = json::parse(text);
  const json::Object* record = value ? value->if_object() : nullptr;
  if (!record) return layout;
  if (const json::Value* windows = record->find("windows"); windows && windows->if_object())
    layout.windows = *windows->if_object();
  if (const json::Value* popped = record->find("popped"); popped && popped->if_array())
    for (const json::Value& item : *popped->if_array()) {
      const std::string* section = item.if_string();
      if (!section || !is_section(*section)) continue;
      if (layout.popped.empty() || layout.popped.back() != *section) layout.popped.push_back(*section);
    }
  if (const json::Value* monitor = record->find("monitor"); monitor && monitor->if_bool())
    layout.monitor = *monitor->if_bool();
  return layout;
}

std::string Layout::to_text() const {
  json::Array popped_list(popped.begin(), popped.end());
  json::Object record;
  record.set("windows", windows);
  record.set("popped", std::move(popped_list));
  record.set("monitor", monitor);
  return json::to_text(record, json::Style::Pretty);
}

void Inner::write() const {
  if (!path) return;
  if (auto written = base::write_file_atomic(*path, layout.to_text()); !written)
    base::log_error("window layout not saved: " + written.error());
}

void start(shell::App& app) {
  auto state = std::make_shared<Windows>();
  if (auto dir = app.app_data_dir()) {
    state->inner.path = *dir / "windows.json";
    base::remove_stale_temporaries(*state->inner.path);  // left by saves that were killed
    if (auto text = base::read_file(*state->inner.path)) state->inner.layout = Layout::parse(*text);
  }
  const bool monitor = state->inner.layout.monitor;
  app.manage(std::move(state));
  // The saved display counts as missing when no connected display has its
  // name (with no displays at all, too); an unset one never does.
  if (monitor) {
    const auto stage = app.try_state<stage::Stage>();
    const auto display = stage ? stage->snapshot().display : std::nullopt;
    const auto monitors = app.monitors();
    const bool missing =
        display && std::ranges::none_of(monitors, [&](const shell::Monitor& m) { return m.name == *display; });
    stage::restore_output(app, missing);
  }
}

void on_event(shell::App& app, shell::Window& window, const shell::WindowEvent& event) {
  const std::string& label = window.label();
  const bool main = label == "main";
  const bool popout = label.starts_with("pop-") && is_section(std::string_view(label).substr(4));
  if (!main && !popout) return;
  const auto state = app.try_state<Windows>();
  if (!state) return;

  if (std::holds_alternative<shell::window_event::CloseRequested>(event)) {
    {
      std::lock_guard lock(state->mutex);
      if (main) state->inner.quitting = true;
      state->inner.write();
    }
    if (!main) return;
    crashlog::line("close-requested window=main");
    pipelines::stop(app);
    close_popouts(app);
  } else if (std::holds_alternative<shell::window_event::Destroyed>(event)) {
    if (main) {
      crashlog::line("destroyed window=main");
      {
        std::lock_guard lock(state->mutex);
        state->inner.quitting = true;
      }
      close_popouts(app);
      return;
    }
    const std::string section = label.substr(4);
    {
      std::lock_guard lock(state->mutex);
      if (state->inner.quitting) return;
      std::erase(state->inner.layout.popped, section);
      state->inner.write();
    }
    std::string payload;
    json::append_quoted(payload, section);
    app.emit_to("main", "popout://closed", payload);
  }
}

void monitor_wanted(shell::App& app, bool on) {
  const auto state = app.try_state<Windows>();
  if (!state) return;
  std::lock_guard lock(state->mutex);
  if (state->inner.quitting || state->inner.layout.monitor == on) return;
  state->inner.layout.monitor = on;
  state->inner.write();
}

void close_popouts(shell::App& app) {
  if (const auto rim = app.try_state<rim::Rim>()) rim->stop.store(true);
  if (auto cameras = app.window("cameras")) (void)cameras->close();
  for (const std::string_view section : kSections)
    if (auto popout = app.window(fmt::format("pop-{}", section))) (void)popout->close();
}

}  // namespace windows
