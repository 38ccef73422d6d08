// The now-playing track on the stage, and whether the watcher should look for one.
#include <algorithm>

#include "json/path.hpp"
#include "stage/stage.hpp"
#include "stage_output/lines.hpp"

namespace stage {
namespace {

bool is_true(const json::Value* value) { return value && value->if_bool() && *value->if_bool(); }

// `section`."layout"."elements" holds a visible "nowPlaying" element.
bool shows_now_playing(const json::Value& settings, std::string_view section) {
  const json::Value* elements = json::find(settings, {section, "layout", "elements"});
  const json::Array* list = elements ? elements->if_array() : nullptr;
  if (!list) return false;
  return std::ranges::any_of(*list, [](const json::Value& element) {
    const json::Value* kind = json::find(element, {"kind"});
    return kind && kind->if_string() && *kind->if_string() == "nowPlaying" &&
           is_true(json::find(element, {"visible"}));
  });
}

}  // namespace

std::optional<stage_overlay::model::NowPlaying> Stage::now_playing() const {
  std::lock_guard lock(now_playing_mutex_);
  return now_playing_;
}

// An unchanged track ends here, so repeated reports cause no output line, touch or event. The lock
// covers only the compare and store, and is released before the others are told.
void Stage::set_now_playing(const std::optional<stage_overlay::model::NowPlaying>& track) {
  {
    std::lock_guard lock(now_playing_mutex_);
    if (now_playing_ == track) return;
    now_playing_ = track;
  }
  output_.now_playing(stage_output::now_playing_line(track));
  touch();
  emit("nowplaying://track", stage_overlay::model::now_playing_text(track));
}

bool Stage::wants_now_playing() const {
  std::lock_guard lock(cache_mutex_);
  const json::Value& settings = cache_.settings;
  // The monitor's layout counts on its own, the camera's only while the camera is enabled.
  return shows_now_playing(settings, "monitor") ||
         (is_true(json::find(settings, {"camera", "enabled"})) && shows_now_playing(settings, "camera"));
}

// The new callback is told the current answer at once, and that answer is remembered so that
// tell_now_playing_wanted speaks up only on a change.
void Stage::on_now_playing_wanted(std::function<void(bool)> callback) {
  // Worked out before hook_mutex_ is taken, so the cache and hook locks are never nested here.
  const bool wanted = wants_now_playing();
  {
    std::lock_guard lock(hook_mutex_);
    hook_ = callback;
    hook_told_ = wanted;
  }
  if (callback) callback(wanted);
}

void Stage::tell_now_playing_wanted() {
  const bool wanted = wants_now_playing();
  std::function<void(bool)> callback;
  {
    std::lock_guard lock(hook_mutex_);
    if (!hook_ || hook_told_ == wanted) return;
    hook_told_ = wanted;
    // Copied so that the call happens outside the lock; the callback may then use these methods
    // without deadlocking on hook_mutex_.
    callback = hook_;
  }
  callback(wanted);
}

void Stage::keep_events(EventSink sink) {
  std::lock_guard lock(events_mutex_);
  // The first sink stays for good, which lets announce offer one on every call.
  if (!events_) events_ = std::move(sink);
}

void Stage::emit(std::string_view event, std::string_view payload) const {
  EventSink sink;
  {
    std::lock_guard lock(events_mutex_);
    sink = events_;
  }
  if (sink) sink(event, payload);
}

}  // namespace stage
