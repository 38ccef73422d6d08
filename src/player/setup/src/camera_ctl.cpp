/*
 * Applies each change to a private copy of the camera state and then swaps that copy in, so
 * readers carry on with the snapshot they hold. Changes of the saved record go through `change`,
 * which adds migration, the live source's copy, the counters and the save; state kept only in
 * memory goes through `update`. Both hold `write_lock_`, which is not recursive, so a function
 * handed to them must not start another change. Per-source changes build on `on_target`, while the
 * per-source queries migrate a copy of their own and publish nothing.
 */
#include "player/setup/camera_ctl.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "player/setup/settings_file.hpp"

namespace player::setup {
namespace {

// The outcome of a change without its "changed" flag.
template <typename E>
std::expected<void, E> done(std::expected<bool, E> result) {
  // True and false both become success here; a caller that must tell a refused change from one
  // that was made needs the bool itself.
  if (!result) return std::unexpected(std::move(result.error()));
  return {};
}

// Setting `source` marks the error as one of the source list; a failed write leaves it empty and
// carries only the text.
ChangeError source_error(sources::SourceError error) {
  return ChangeError{error, std::string(sources::message(error))};
}

// With an id, the source that has it; without, the live source.
sources::Source* target(Settings& settings, const std::optional<std::string>& id) {
  // Callers migrate first, so the list has a source to find. The pointer reaches into
  // `settings.sources` and must not be used after that vector grows or is replaced.
  if (!id) return sources::live_source(settings);
  for (auto& source : settings.sources)
    if (source.id == *id) return &source;
  return nullptr;
}

}  // namespace

CameraCtl::CameraCtl(std::optional<std::filesystem::path> path) : path_(std::move(path)) {
  Settings settings = path_ ? load(*path_) : Settings{};
  // The output starts switched on whatever the file says: a saved false becomes true in memory and
  // reaches the file with the next save.
  settings.output = true;
  // Comes before `apply_live`, which copies from the live source: the repair first makes sure
  // there is one.
  sources::migrate(settings);
  sources::apply_live(settings);
  auto first = std::make_shared<CameraSetup>();
  first->settings = std::move(settings);
  setup_.store(std::move(first));
}

void CameraCtl::update(const std::function<void(CameraSetup&)>& change) {
  std::lock_guard lock(write_lock_);
  // The copy is taken under the lock. Two writers starting from the same snapshot would each
  // publish, and the later one would drop the earlier one's change.
  auto next = std::make_shared<CameraSetup>(*setup_.load());
  change(*next);
  setup_.store(std::move(next));
}

void CameraCtl::edit_file(const std::function<void()>& edit) {
  std::lock_guard lock(write_lock_);
  // Only the file changes here; the snapshot takes up an edited key through `reload_key`.
  edit();
}

std::expected<bool, std::string> CameraCtl::change(bool touches_sources, Bumps bumps,
                                                   const std::function<bool(Settings&)>& change) {
  std::lock_guard lock(write_lock_);
  auto next = std::make_shared<CameraSetup>(*setup_.load());
  if (touches_sources) sources::migrate(next->settings);
  // A refusal moves no counter, saves nothing and is not an error: the caller gets false.
  if (!change(next->settings)) {
    setup_.store(std::move(next));  // the migration, and whatever `change` did before refusing, hold
    return false;
  }
  // Runs after `change`, to copy the new values, and before the save, so that the file holds them
  // too.
  if (bumps.apply_live) sources::apply_live(next->settings);
  // From `rev` 4 and `look_rev` 7, a `select_for` gives 5 and 8, so `generation()` goes from 11 to
  // 13; a green key toggle gives 4 and 8, so 12.
  if (bumps.rev) ++next->rev;
  if (bumps.look_rev) ++next->look_rev;
  // Has to come before the store, which moves `next` away. Keeping the lock over both puts file
  // and snapshots in the same order.
  const std::expected<void, std::string> saved = bumps.save && path_ ? save(*path_, next->settings)
                                                                     : std::expected<void, std::string>{};
  setup_.store(std::move(next));  // an unsaved change still holds, as it did in memory
  if (!saved) return std::unexpected(saved.error());
  return true;
}

std::expected<void, std::string> CameraCtl::set_output(bool on) {
  // The comma makes the lambda return true whatever `on` is; returning the assignment itself would
  // make switching off count as a refusal.
  return done(change(false, {.rev = true}, [&](Settings& s) { return s.output = on, true; }));
}

std::expected<void, std::string> CameraCtl::set_mode(Mode mode) {
  return done(change(false, {.rev = true}, [&](Settings& s) { return s.mode = mode, true; }));
}

std::expected<void, std::string> CameraCtl::set_blur(bool on) {
  return done(change(false, {.look_rev = true}, [&](Settings& s) { return s.blur.on = on, true; }));
}

std::expected<void, std::string> CameraCtl::set_power_focus(bool on) {
  return done(change(false, {.look_rev = true}, [&](Settings& s) { return s.power_focus = on, true; }));
}

template <typename T, typename Fn>
std::expected<T, ChangeError> CameraCtl::on_target(const std::optional<std::string>& id, Bumps bumps, Fn&& fn) {
  T result{};
  // Tells an unknown id apart, since `change` reports a refusal only as false, without an error.
  bool found = true;
  auto changed = change(true, bumps, [&](Settings& s) {
    sources::Source* source = target(s, id);
    if (source == nullptr) return found = false;
    result = fn(*source);
    return true;
  });
  if (!found) return std::unexpected(source_error(sources::SourceError::Unknown));
  if (!changed) return std::unexpected(ChangeError{std::nullopt, changed.error()});
  return result;
}

std::expected<void, ChangeError> CameraCtl::select_for(const std::optional<std::string>& id,
                                                       const std::optional<std::string>& camera,
                                                       const std::optional<std::string>& camera_name) {
  return done(on_target<bool>(id, {.rev = true, .look_rev = true, .apply_live = true},
                         [&](sources::Source& source) {
                           // Another device cannot keep this one's capture mode.
                           const bool same = empty(camera) ? empty(source.camera)
                                                           : (!empty(source.camera) && *camera == *source.camera);
                           // Moving from "cam-a" to "cam-b" clears the mode; choosing "cam-a"
                           // again keeps it, and so does going from none to an empty text.
                           if (!same) source.camera_mode.reset();
                           source.camera = empty(camera) ? std::nullopt : camera;
                           source.camera_name = empty(camera_name) ? std::nullopt : camera_name;
                           return true;
                         }));
}

std::expected<bool, ChangeError> CameraCtl::toggle_green_for(const std::optional<std::string>& id) {
  // The assignment yields the new state, which is what the caller gets: a key that was off returns
  // true. When the source is not the live one, `apply_live` just copies the live source's values
  // again.
  return on_target<bool>(id, {.look_rev = true, .apply_live = true},
                         [](sources::Source& source) { return source.look.green.on = !source.look.green.on; });
}

std::expected<bool, ChangeError> CameraCtl::toggle_follow_for(const std::optional<std::string>& id) {
  return on_target<bool>(id, {.look_rev = true, .apply_live = true},
                         [](sources::Source& source) { return source.follow.on = !source.follow.on; });
}

std::optional<std::pair<bool, bool>> CameraCtl::switches_for(const std::optional<std::string>& id) const {
  // Migrating a copy makes the answer fit the source a toggle would reach.
  Settings copy = settings();
  sources::migrate(copy);
  const sources::Source* source = target(copy, id);
  if (source == nullptr) return std::nullopt;
  return std::pair{source->follow.on, source->look.green.on};
}

std::expected<std::string, ChangeError> CameraCtl::add_scene(const std::string& scene_id, const std::string& name) {
  std::expected<std::string, sources::SourceError> added;
  auto changed = change(true, {.rev = true, .look_rev = true, .apply_live = true}, [&](Settings& s) {
    added = sources::add_scene(s, scene_id, name);
    return added.has_value();
  });
  // Looked at before `changed`, because a refused scene leaves `changed` holding false and no
  // error.
  if (!added) return std::unexpected(source_error(added.error()));
  if (!changed) return std::unexpected(ChangeError{std::nullopt, changed.error()});
  return *added;
}

std::vector<DeckSource> CameraCtl::deck_sources() const {
  Settings copy = settings();
  sources::migrate(copy);
  const sources::Source* live = sources::live_source(copy);
  std::vector<DeckSource> deck;
  for (std::size_t i = 0; i < copy.sources.size(); ++i) {
    const auto& source = copy.sources[i];
    // The user's name wins over the camera's; with neither, the third source is shown as "Camera
    // 3", counting from one.
    std::string label = !empty(source.name)          ? *source.name
                        : !empty(source.camera_name) ? *source.camera_name
                                                     : fmt::format("Camera {}", i + 1);
    // Compares addresses, so `copy.sources` must stay untouched after `live` was taken from it.
    deck.push_back(DeckSource{source.id, std::move(label), &source == live});
  }
  return deck;
}

void CameraCtl::set_status(const CameraStatus& status) {
  if (setup()->status == status) return;  // the usual case, without a copy
  bool changed = false;
  update([&](CameraSetup& setup) {
    // Checked again under the lock, as another thread may have published the same status since the
    // first look; `changed` then stays false and the callback is not told twice.
    if (status == setup.status) return;
    if (status.state == CameraStatus::State::Failed) base::log_error("webcam: " + status.message);
    setup.status = status;
    changed = true;
  });
  if (!changed) return;
  // `write_lock_` is free again by now, so the callback may change the record. It runs under
  // `callback_lock_`, though, so it must not call `on_status`.
  std::lock_guard lock(callback_lock_);
  if (status_callback_) status_callback_(status);
}

void CameraCtl::on_status(std::function<void(const CameraStatus&)> callback) {
  std::lock_guard lock(callback_lock_);
  status_callback_ = std::move(callback);
}

void CameraCtl::set_viewing(const std::optional<std::string>& id) {
  if (setup()->viewing == id) return;
  update([&](CameraSetup& setup) {
    if (setup.viewing == id) return;
    setup.viewing = id;
    ++setup.rev;
  });
}

void CameraCtl::set_editor_sources(std::vector<std::string> ids) {
  update([&](CameraSetup& setup) {
    // Not compared with the ids before, unlike `set_viewing`: passing the same list again still
    // moves `rev`.
    setup.editor_sources = std::move(ids);
    ++setup.rev;
  });
}

void CameraCtl::set_power_clip(std::optional<PowerClip> clip) {
  // Moves no counter, so `generation()` does not show a new clip; a reader has to look at
  // `power_clip` in the snapshot.
  update([&](CameraSetup& setup) { setup.power_clip = std::move(clip); });
}

void CameraCtl::devices_changed() {
  update([](CameraSetup& setup) { ++setup.rev; });
}

std::expected<bool, std::string> CameraCtl::reload_key(const std::string& key) {
  if (!path_) return false;
  // Only the named key is taken from this record. A missing file reads as the defaults, so the key
  // then falls back to its default.
  const Settings file = load(*path_);
  const auto done = [](std::expected<void, std::string> r) -> std::expected<bool, std::string> {
    if (!r) return std::unexpected(r.error());
    return true;
  };
  if (key == "mode") return done(set_mode(file.mode));
  if (key == "output") return done(set_output(file.output));
  if (key == "blur.on") return done(set_blur(file.blur.on));
  if (key == "later")
    return change(false, {.rev = true}, [&](Settings& s) { return s.later = file.later, true; });
  return false;
}

}  // namespace player::setup
