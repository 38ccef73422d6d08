// The now-playing track on the stage, and whether the watcher should look for one.
#include "stage/stage.hpp"
#include "stage_output/lines.hpp"

namespace stage {
namespace {

bool has_visible_now_playing(const json::Value* layout) {
  const json::Object* object = layout ? layout->if_object() : nullptr;
  const json::Value* elements = object ? object->find("elements") : nullptr;
  const json::Array* list = elements ? elements->if_array() : nullptr;
  if (!list) return false;
  for (const json::Value& element : *list) {
    const json::Object* fields = element.if_object();
    if (!fields) continue;
    const json::Value* kind = fields->find("kind");
    const json::Value* visible = fields->find("visible");
    if (kind && kind->if_string() && *kind->if_string() == "nowPlaying" && visible && visible->if_bool() &&
        *visible->if_bool())
      return true;
  }
  return false;
}

const json::Value* section_layout(const json::Value& settings, std::string_view section) {
  const json::Object* document = settings.if_object();
  const json::Value* value = document ? document->find(section) : nullptr;
  const json::Object* object = value ? value->if_object() : nullptr;
  return object ? object->find("layout") : nullptr;
}

bool camera_enabled(const json::Value& settings) {
  const json::Object* document = settings.if_object();
  const json::Value* camera = document ? document->find("camera") : nullptr;
  const json::Object* object = camera ? camera->if_object() : nullptr;
  const json::Value* enabled = object ? object->find("enabled") : nullptr;
  return enabled && enabled->if_bool() && *enabled->if_bool();
}

}  // namespace

std::optional<stage_overlay::model::NowPlaying> Stage::now_playing() const {
  std::lock_guard lock(now_playing_mutex_);
  return now_playing_;
}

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
  return has_visible_now_playing(section_layout(settings, "monitor")) ||
         (camera_enabled(settings) && has_visible_now_playing(section_layout(settings, "camera")));
}

void Stage::on_now_playing_wanted(std::function<void(bool)> callback) {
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
    callback = hook_;
  }
  callback(wanted);
}

void Stage::keep_events(EventSink sink) {
  std::lock_guard lock(events_mutex_);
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
