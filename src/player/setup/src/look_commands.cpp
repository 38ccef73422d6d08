/*
 * Applies changes of look, green, follow, camera mode, blur, output, microphone and transition.
 * Values that belong to a source are limited or checked first and then written by edit_source, to
 * the source with the given id or to the live one when no id is given. The remaining commands go
 * straight to CameraCtl. An unknown source keeps its own error code; other failures come back as
 * setup_failed.
 */
#include "player/setup/look_commands.hpp"

#include <algorithm>
#include <cmath>

#include "base/text.hpp"
#include "mic_list/mic_list.hpp"
#include "player/setup/settings_file.hpp"
#include "player/setup/sources.hpp"

namespace player::setup {
namespace {

constexpr std::size_t kLongestMicId = 1024;
constexpr std::uint32_t kLargestSide = 16384;
constexpr double kFastestFps = 1000;

api::ApiError failed(std::string message) { return api::ApiError::local("setup_failed", std::move(message)); }

// Edits the target source under the settings lock, makes a live target take
// effect at once, and saves when `bumps` says so.
template <typename Edit>
std::expected<void, api::ApiError> edit_source(CameraCtl& ctl, const std::optional<std::string>& id,
                                               CameraCtl::Bumps bumps, Edit&& edit) {
  bool unknown = false;
  // Set here whatever the caller passed, so setup_camera_mode can leave it out of its flags.
  bumps.apply_live = true;
  auto changed = ctl.change(true, bumps, [&](Settings& settings) {
    sources::Source* target = sources::live_source(settings);
    // A given id replaces the live source completely. If it is not in the list the target becomes
    // null, so the edit is refused and never lands on the live source by mistake.
    if (id) {
      const auto it = std::find_if(settings.sources.begin(), settings.sources.end(),
                                   [&](const sources::Source& s) { return s.id == *id; });
      target = it == settings.sources.end() ? nullptr : &*it;
    }
    // Sets the flag and returns false in one step, so the change is refused and the reason is
    // known afterwards.
    if (!target) return !(unknown = true);
    edit(*target);
    return true;
  });
  if (unknown) return std::unexpected(source_err(sources::SourceError::Unknown));
  if (!changed) return std::unexpected(local(changed.error()));
  return {};
}

std::expected<void, api::ApiError> settled(std::expected<void, std::string> result) {
  if (!result) return std::unexpected(local(result.error()));
  return {};
}


}  // namespace

std::expected<void, api::ApiError> setup_look(CameraCtl& ctl, const look::Look& look, bool save,
                                              const std::optional<std::string>& source) {
  const look::Look limited = look.sanitized();
  return edit_source(ctl, source, {.rev = false, .look_rev = true, .apply_live = true, .save = save}, [&](sources::Source& target) {
    // The incoming look has a green part as well, which is dropped in favour of the stored one.
    // Green changes only through setup_green, so a caller with an outdated copy cannot overwrite
    // it here.
    const look::Green green = target.look.green;
    target.look = limited;
    target.look.green = green;
  });
}

std::expected<void, api::ApiError> setup_green(CameraCtl& ctl, const look::Green& green, bool save,
                                               const std::optional<std::string>& source) {
  // Limiting is done by Look as a whole, so the green part is put into a default look, limited
  // there and taken out again. The other fields of that look are never stored.
  look::Look with_green;
  with_green.green = green;
  const look::Green limited = with_green.sanitized().green;
  return edit_source(ctl, source, {.rev = false, .look_rev = true, .apply_live = true, .save = save},
                     [&](sources::Source& target) { target.look.green = limited; });
}

std::expected<void, api::ApiError> setup_follow(CameraCtl& ctl, const Emit& emit, const vision::follow::Follow& follow,
                                                bool save, const std::optional<std::string>& source) {
  const vision::follow::Follow limited = follow.clamped();
  auto done = edit_source(ctl, source, {.rev = false, .look_rev = true, .apply_live = true, .save = save},
                          [&](sources::Source& target) { target.follow = limited; });
  // An unsaved change takes effect without an event; listeners are told only by a call that saves.
  if (done && save) notify_sources(emit);
  return done;
}

std::expected<void, api::ApiError> setup_camera_mode(CameraCtl& ctl, const Emit& emit,
                                                     const std::optional<CameraMode>& mode,
                                                     const std::optional<std::string>& source) {
  // A null mode skips the checks and clears the mode stored on the source.
  std::optional<CameraMode> checked = mode;
  if (checked) {
    // Rounds to two decimals before the range check, so the check sees the value that is stored:
    // 29.97003 becomes 29.97, while 0.004 becomes 0 and is refused. Infinity and NaN pass through
    // the rounding and are caught by isfinite.
    checked->fps = std::round(checked->fps * 100) / 100;
    const bool valid = checked->w >= 1 && checked->w <= kLargestSide && checked->h >= 1 &&
                       checked->h <= kLargestSide && std::isfinite(checked->fps) && checked->fps > 0 &&
                       checked->fps <= kFastestFps;
    if (!valid) return std::unexpected(failed("that camera quality is not valid"));
  }
  auto done = edit_source(ctl, source, {.rev = true, .look_rev = true},
                          [&](sources::Source& target) { target.camera_mode = checked; });
  if (done) notify_sources(emit);
  return done;
}

json::Value camera_modes(const std::optional<std::string>&) { return json::Value(json::Array{}); }

json::Value setup_screens() { return json::Value(json::Array{}); }

std::expected<void, api::ApiError> setup_blur(CameraCtl& ctl, const blur::Blur& blur) {
  return settled(ctl.set_blur(blur.on));
}

std::expected<void, api::ApiError> setup_mode(CameraCtl& ctl, Mode mode, const std::function<void()>& stop_clip) {
  if (auto done = settled(ctl.set_mode(mode)); !done) return done;
  // The clip is stopped only once the mode has really changed, so a failed change leaves it alone.
  // The callback may be empty, and calling an empty std::function would throw.
  if (mode == Mode::Layer && stop_clip) stop_clip();
  return {};
}

std::expected<void, api::ApiError> setup_output(CameraCtl& ctl, const Emit& emit, bool on) {
  if (auto done = settled(ctl.set_output(on)); !done) return done;
  // The status is read after the output was set, so the event describes the result and not the
  // request.
  emit("setup://camera", ctl.status().to_value());
  return {};
}

std::expected<void, api::ApiError> setup_later(CameraCtl& ctl) {
  // The assignment yields true, which also serves as the lambda's go-ahead for the change.
  auto changed = ctl.change(false, {.rev = true}, [](Settings& s) { return s.later = true; });
  if (!changed) return std::unexpected(local(changed.error()));
  return {};
}

// Null clears both the saved id and the saved name. "phone" gets a fixed name and need not be
// listed; any other id must belong to a listed microphone.
std::expected<void, api::ApiError> setup_mic(CameraCtl& ctl, Devices& devices, const std::optional<std::string>& mic) {
  std::optional<std::string> name;
  // Listed before ctl.change, so no device query runs under the settings lock. If the listing
  // fails the list is empty, and an ordinary id is then reported as not connected.
  const auto inputs = mic ? listed_mics(devices) : std::vector<Mic>{};
  if (mic && *mic == "phone") {
    name = std::string(mic_list::kOwnMicName);
  } else if (mic) {
    const auto not_connected = failed("that microphone is not connected");
    if (mic->size() > kLongestMicId) return std::unexpected(not_connected);
    // Letter case is ignored in the match, but the id is saved as the caller spelled it, next to
    // the listed name.
    const auto input = std::find_if(inputs.begin(), inputs.end(),
                                    [&](const Mic& m) { return base::equal_ignoring_ascii_case(m.id, *mic); });
    if (input == inputs.end()) return std::unexpected(not_connected);
    name = input->name;
  }
  auto changed = ctl.change(false, {.rev = true}, [&](Settings& s) {
    s.mic = mic;
    s.mic_name = name;
    return true;
  });
  if (!changed) return std::unexpected(local(changed.error()));
  return {};
}

std::expected<void, api::ApiError> scene_transition_set(CameraCtl& ctl, const transition::Transition& transition) {
  auto changed = ctl.change(false, {}, [&](Settings& s) {
    s.transition = {transition.kind, std::min(transition.ms, transition::kMaxMs)};
    // Marks the transition as chosen. Without this, a 500 ms cut picked by the user would be taken
    // for the old default and replaced at the next load.
    s.transition_set = true;
    return true;
  });
  if (!changed) return std::unexpected(local(changed.error()));
  return {};
}

transition::Transition scene_transition_get(const CameraCtl& ctl) { return ctl.settings().transition; }

}  // namespace player::setup
