#pragma once
// Opens the scene input behind a scene item from the item's kind and
// properties, and recognises stage-world items.
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.hpp"
#include "scene_src/input.hpp"
#include "scene_src/video.hpp"

namespace scene_src {

inline constexpr const char* kCaptureCannotStart = "Screen capture could not start.";

// Opens a display or window capture from its id text.
using CaptureOpener = std::function<std::expected<std::unique_ptr<SceneInput>, std::string>(const std::string& id)>;

struct Openers {
  // Screen and window capture; empty: the X11 capture of capture.hpp.
  CaptureOpener open_display;
  CaptureOpener open_window;
  video::Options video;
};

// By kind (case-sensitive):
//   "image" "path" -> image::ImageInput      "gif" "path" -> gif::GifInput
//   "video" "path", "loop" -> video::VideoInput (a "loop" that is not a JSON
//     boolean, or none, loops)
//   "screen" "display" -> a display capture  "window" "window" -> a window capture
//   "stage", "world": "stage picture needs Windows"
//   anything else: "{kind} is not a picture source".
// A property counts only as a non-empty JSON string, else "missing {name}".
// The opened input's own errors come back unchanged.
std::expected<std::unique_ptr<SceneInput>, std::string> open_input(std::string_view kind, const json::Value& props,
                                                                   const Openers& openers = {});

// The world id of a stage-world item: for kind "world" its "world" property
// when that is a string of 1 to 64 bytes, else the empty text; for kind
// "stage" the same only when "bg" is "world"; otherwise nothing.
std::optional<std::string> stage_world(std::string_view kind, const json::Value& props);

}  // namespace scene_src
