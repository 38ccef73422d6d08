/*
 * Defines the camera record as plain values and tells the json library how each maps to the file.
 * `Settings` holds the output-wide choices and a list of `Source`, one of which `live` names by
 * id. The camera control copies that source's camera, name, look and follow to the record's own
 * fields, and `CameraSetup` reads look and follow there. A text can be absent in two ways, none
 * and empty; `NullWhenEmpty` and `empty` treat both alike. The `json::shape` constants at the end
 * have to follow the structs field by field.
 */
#pragma once
// The camera set-up record kept in setup.json, and the small types the set-up
// shares with the front end.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/read.hpp"
#include "json/write_record.hpp"
#include "player/blur/blur_setting.hpp"
#include "vision/follow/settings.hpp"
#include "player/look/look.hpp"
#include "player/look/look_json.hpp"
#include "player/transition/transition.hpp"
#include "player/transition/transition_json.hpp"

namespace player::setup {

enum class Mode : std::uint8_t { Camera, Layer };

// A capture mode of a camera.
struct CameraMode {
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  double fps = 0;
  bool operator==(const CameraMode&) const = default;
};

// Texts that may be absent are written as null, and so is an empty text.
struct NullWhenEmpty {
  template <typename Source>
  bool read(Source& s, std::optional<std::string>& out) const {
    // Reading does not turn an empty text into none, so code that tests such a field in memory has
    // to use `empty` and not just ask whether it has a value.
    return json::read_next(s, out);
  }
  json::Value to_value(const std::optional<std::string>& text) const {
    return text && !text->empty() ? json::Value(*text) : json::Value(nullptr);
  }
};

// True for none and for the empty text.
inline bool empty(const std::optional<std::string>& text) { return !text || text->empty(); }

}  // namespace player::setup

namespace player::setup::sources {

// One camera source: a named use of a camera device or of a scene.
struct Source {
  std::string id;
  std::optional<std::string> name;
  std::optional<std::string> camera;
  std::optional<std::string> camera_name;
  // Belongs to the device in `camera`: `select_for` clears it when the source moves to another
  // device.
  std::optional<setup::CameraMode> camera_mode;  // none: automatic
  look::Look look;
  vision::follow::Follow follow;
  bool operator==(const Source&) const = default;

  // The prefix of the id is what marks a scene source: "scene:intro" is one, "intro" is not.
  bool is_scene() const { return id.starts_with("scene:"); }
};

}  // namespace player::setup::sources

namespace player::setup {

struct Settings {
  // `camera`, `camera_name`, `look` and `follow` repeat the live source's values.
  // `sources::apply_live` writes over them, so a change made only here is lost at its next call;
  // change the source and apply it instead.
  std::optional<std::string> camera;
  bool output = true;
  std::optional<std::string> camera_name;
  Mode mode = Mode::Camera;
  look::Look look;
  vision::follow::Follow follow;
  blur::Blur blur;
  std::vector<sources::Source> sources;
  // Refers to a source by its id, not its position, so the order of the list can change without
  // switching the camera.
  std::optional<std::string> live;
  std::optional<std::string> prev_live;  // left out of the file when none
  std::optional<std::string> mic;
  std::optional<std::string> mic_name;
  bool later = false;
  bool power_focus = false;
  transition::Transition transition;
  bool transition_set = false;
  bool operator==(const Settings&) const = default;
};

}  // namespace player::setup

// The names stand in the order of the enumerators, so a new `Mode` needs its name at the same
// place here.
template <>
inline constexpr auto json::shape<player::setup::Mode> = json::enumeration<player::setup::Mode>("camera", "layer");

// A mode lacking its width, height or rate does not read: the zeros the struct starts with
// describe no picture.
template <>
inline constexpr auto json::shape<player::setup::CameraMode> =
    json::record("CameraMode", json::field("w", &player::setup::CameraMode::w).required(),
                 json::field("h", &player::setup::CameraMode::h).required(),
                 json::field("fps", &player::setup::CameraMode::fps).required())
        .ignore_unknown();

template <>
inline constexpr auto json::shape<player::setup::sources::Source> = [] {
  using player::setup::sources::Source;
  using player::setup::NullWhenEmpty;
  return json::record("Source", json::field("id", &Source::id),
                      json::field("name", &Source::name, NullWhenEmpty{}).null_when_none(),
                      json::field("camera", &Source::camera, NullWhenEmpty{}).null_when_none(),
                      json::field("camera_name", &Source::camera_name, NullWhenEmpty{}).null_when_none(),
                      json::field("camera_mode", &Source::camera_mode).null_when_none(),
                      json::field("look", &Source::look), json::field("follow", &Source::follow))
      .ignore_unknown();
}();

template <>
inline constexpr auto json::shape<player::setup::Settings> = [] {
  using player::setup::NullWhenEmpty;
  using player::setup::Settings;
  // A field added to `Settings` needs an entry here too, or it is not saved and is back at its
  // default after the next start. With no value, `live` is written as null while the `prev_live`
  // key is missing altogether.
  return json::record("Settings", json::field("camera", &Settings::camera, NullWhenEmpty{}).null_when_none(),
                      json::field("output", &Settings::output),
                      json::field("camera_name", &Settings::camera_name, NullWhenEmpty{}).null_when_none(),
                      json::field("mode", &Settings::mode), json::field("look", &Settings::look),
                      json::field("follow", &Settings::follow), json::field("blur", &Settings::blur),
                      json::field("sources", &Settings::sources),
                      json::field("live", &Settings::live, NullWhenEmpty{}).null_when_none(),
                      json::field("prev_live", &Settings::prev_live).omit_when(player::setup::empty),
                      json::field("mic", &Settings::mic, NullWhenEmpty{}).null_when_none(),
                      json::field("mic_name", &Settings::mic_name, NullWhenEmpty{}).null_when_none(),
                      json::field("later", &Settings::later), json::field("power_focus", &Settings::power_focus),
                      json::field("transition", &Settings::transition),
                      json::field("transition_set", &Settings::transition_set))
      .ignore_unknown();
}();
