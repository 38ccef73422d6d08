#include "player/setup/commands.hpp"


#include "base/log.hpp"
#include "json/write_record.hpp"
#include "player/setup/settings_file.hpp"

namespace player::setup {
namespace {

// Counted in bytes. A key of exactly 1024 still passes; a longer one is refused before the webcams
// are listed.
constexpr std::size_t kLongestKey = 1024;

// The webcams without the studio's own camera.
std::expected<std::vector<CameraInfo>, std::string> listed_webcams(Devices& devices) {
  auto webcams = devices.webcams();
  if (!webcams) return webcams;
  std::erase_if(*webcams, [](const CameraInfo& camera) { return is_own_camera(camera.name); });
  return webcams;
}

json::Value optional_text(const std::optional<std::string>& text) {
  return empty(text) ? json::Value(nullptr) : json::Value(*text);
}

// Look and follow are limited on the way out only, so a stored value that is out of range stays as
// it is in the settings.
json::Value source_view(const sources::Source& source) {
  json::Object view;
  view.set("id", source.id);
  view.set("name", optional_text(source.name));
  view.set("camera", optional_text(source.camera));
  view.set("camera_name", optional_text(source.camera_name));
  view.set("camera_mode", source.camera_mode ? json::to_value(*source.camera_mode) : json::Value(nullptr));
  view.set("look", json::to_value(source.look.sanitized()));
  view.set("follow", json::to_value(source.follow.clamped()));
  return json::Value(std::move(view));
}

// The device the live source shows now: the attached camera the saved key
// means, the saved key itself when none does, or the first real camera.
json::Value live_camera(const Settings& settings, const std::vector<CameraInfo>& cameras) {
  if (!empty(settings.camera)) {
    const auto picked = pick_camera(cameras, settings.camera);
    return json::Value(picked ? cameras[*picked].id : *settings.camera);
  }
  // Without a key pick_camera skips virtual cameras, so a machine that has only those gets null
  // here.
  const auto first_real = pick_camera(cameras, std::nullopt);
  return first_real ? json::Value(cameras[*first_real].id) : json::Value(nullptr);
}

// A change of the source list under the settings lock; source errors and save
// failures come back as command errors.
template <typename Fn>
std::expected<void, api::ApiError> change_sources(CameraCtl& ctl, Fn&& operation) {
  std::optional<sources::SourceError> failed;
  auto changed = ctl.change(true, {.rev = true, .look_rev = true, .apply_live = true}, [&](Settings& settings) {
    // A false result tells the change that the operation was refused; the reason leaves through
    // the captured variable, because the lambda can only return a bool.
    if (auto result = operation(settings); !result) failed = result.error();
    return !failed;
  });
  // Checked first because a source error has a code of its own, such as last_source, while a
  // failure of the change itself becomes the general setup_failed.
  if (failed) return std::unexpected(source_err(*failed));
  if (!changed) return std::unexpected(local(changed.error()));
  return {};
}

}  // namespace

// The event carries no data, so a listener that needs the new list has to ask for it.
void notify_sources(const Emit& emit) { emit("setup://sources", json::Value(nullptr)); }

api::ApiError source_err(sources::SourceError error) {
  return api::ApiError::local(std::string(sources::code(error)), std::string(sources::message(error)));
}

api::ApiError source_err(const ChangeError& error) {
  return error.source ? source_err(*error.source) : local(error.text);
}

// Gives the name to store beside a camera key. A null key succeeds with a null name, and a phone
// key is named from its lane without asking for devices: "phone2" is lane 1 and becomes "Phone
// camera 2". Any other key has to belong to a listed webcam.
std::expected<std::optional<std::string>, api::ApiError> listed_name(Devices& devices,
                                                                      const std::optional<std::string>& key) {
  if (!key) return std::nullopt;
  if (auto lane = lane_of(*key)) return lane_name(*lane);
  const auto not_connected = api::ApiError::local("setup_failed", "that webcam is not connected");
  if (key->size() > kLongestKey) return std::unexpected(not_connected);
  auto webcams = listed_webcams(devices);
  if (!webcams) return std::unexpected(local(webcams.error()));
  // The id must match exactly, letter case included, which is stricter than pick_camera. The
  // studio's own camera was taken out of the list, so its key ends as not connected.
  for (const auto& camera : *webcams)
    if (camera.id == *key) return camera.name;
  return std::unexpected(not_connected);
}

// A failed listing is logged and then looks like a machine without microphones, so setup_state can
// still answer.
std::vector<Mic> listed_mics(Devices& devices) {
  auto mics = devices.mics();
  if (mics) return std::move(*mics);
  base::log_error("mic list failed: " + mics.error());
  return {};
}

json::Value setup_state(const CameraCtl& ctl, Devices& devices) {
  Settings settings = ctl.settings();
  // Works on a local copy and saves nothing. Afterwards the list has at least one source, the ids
  // are unique and the live id names one of them.
  sources::migrate(settings);

  auto webcams = listed_webcams(devices);
  std::vector<CameraInfo> cameras;
  if (webcams) cameras = std::move(*webcams);
  else base::log_error("webcam list failed: " + webcams.error());
  // Runs even when the webcam listing failed, and before live_camera, so that whatever it adds can
  // be picked too.
  devices.append_phones(cameras, settings.camera);

  json::Array camera_list;
  for (const auto& camera : cameras) {
    json::Object info;
    info.set("id", camera.id);
    info.set("name", camera.name);
    camera_list.push_back(json::Value(std::move(info)));
  }
  json::Array views;
  for (const auto& source : settings.sources) views.push_back(source_view(source));

  std::optional<std::string> mic = empty(settings.mic) ? std::nullopt : settings.mic;
  std::optional<std::string> mic_name = empty(settings.mic_name) ? std::nullopt : settings.mic_name;
  const auto mics = listed_mics(devices);
  // With no saved microphone the default one is reported. It is not stored, and "mic_saved" below
  // stays false, which tells the two cases apart.
  if (!mic)
    for (const auto& m : mics)
      if (m.is_default) {
        mic = m.id;
        break;
      }
  // A saved name wins over the listed one, so an unplugged microphone keeps its name in the state.
  if (!mic_name && mic)
    for (const auto& m : mics)
      if (m.id == *mic) {
        mic_name = m.name;
        break;
      }

  // The pointer is used unchecked because migrate left the list with at least one source, and
  // live_source is null only for an empty list.
  const std::string live = sources::live_source(settings)->id;
  json::Object state;
  state.set("camera", live_camera(settings, cameras));
  state.set("camera_name", optional_text(settings.camera_name));
  state.set("camera_saved", !empty(settings.camera));
  state.set("output", settings.output);
  state.set("mode", json::to_value(settings.mode));
  state.set("look", json::to_value(settings.look.sanitized()));
  state.set("follow", json::to_value(settings.follow.clamped()));
  state.set("blur", json::to_value(settings.blur));
  state.set("blur_available", false);
  state.set("device", kOwnCameraName);
  state.set("cameras", json::Value(std::move(camera_list)));
  state.set("status", ctl.status().to_value());
  state.set("sources", json::Value(std::move(views)));
  state.set("live", live);
  // Equal to "live" in this state, because migrate has already replaced a missing or stale live
  // id.
  state.set("requested", settings.live.value_or(live));
  state.set("mic", optional_text(mic));
  state.set("mic_name", optional_text(mic_name));
  state.set("mic_saved", !empty(settings.mic));
  state.set("later", settings.later);
  return json::Value(std::move(state));
}

std::expected<void, api::ApiError> setup_select(CameraCtl& ctl, Devices& devices, const Emit& emit,
                                                const std::optional<std::string>& camera,
                                                const std::optional<std::string>& source) {
  auto name = listed_name(devices, camera);
  if (!name) return std::unexpected(name.error());
  if (auto selected = ctl.select_for(source, camera, *name); !selected)
    return std::unexpected(source_err(selected.error()));
  notify_sources(emit);
  return {};
}

std::expected<std::string, api::ApiError> setup_source_add(CameraCtl& ctl, Devices& devices, const Emit& emit,
                                                           const std::optional<std::string>& camera) {
  auto name = listed_name(devices, camera);
  if (!name) return std::unexpected(name.error());
  std::string id;
  auto added = change_sources(ctl, [&](Settings& settings) -> std::expected<void, sources::SourceError> {
    auto new_id = sources::add(settings.sources, camera, *name);
    if (!new_id) return std::unexpected(new_id.error());
    // Handed out through the capture, since change_sources returns no value; it is read only after
    // the change has succeeded.
    id = std::move(*new_id);
    return {};
  });
  if (!added) return std::unexpected(added.error());
  notify_sources(emit);
  return id;
}

std::expected<void, api::ApiError> setup_source_name(CameraCtl& ctl, const Emit& emit, const std::string& id,
                                                     const std::string& name) {
  auto named = change_sources(ctl, [&](Settings& settings) -> std::expected<void, sources::SourceError> {
    for (auto& source : settings.sources)
      if (source.id == id) {
        // Text that is blank after cleaning gives null, so renaming a source to spaces removes its
        // name.
        source.name = sources::clean_name(name);
        return {};
      }
    return std::unexpected(sources::SourceError::Unknown);
  });
  if (!named) return named;
  notify_sources(emit);
  return {};
}

std::expected<void, api::ApiError> setup_source_forget(CameraCtl& ctl, const Emit& emit, const std::string& id) {
  // The refusals come from sources::forget: an unknown id, or a removal that would leave no camera
  // source.
  auto forgotten = change_sources(ctl, [&](Settings& settings) { return sources::forget(settings, id); });
  if (!forgotten) return forgotten;
  notify_sources(emit);
  return {};
}

std::expected<std::string, api::ApiError> setup_scene_add(CameraCtl& ctl, const Emit& emit, const std::string& scene,
                                                          const std::string& name) {
  // The error is a ChangeError here, which holds either a source error or plain text, so the
  // second source_err overload translates it.
  auto added = ctl.add_scene(scene, name);
  if (!added) return std::unexpected(source_err(added.error()));
  notify_sources(emit);
  return *added;
}

}  // namespace player::setup
