#pragma once
// The windows and displays the scene editor offers to capture, each with a
// small preview taken from a short capture of it.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "json/value.hpp"
#include "scene_src/input.hpp"

namespace scene_src::list {

struct WindowInfo {
  std::string id;                    // the X window id in decimal
  std::string title;                 // never blank
  std::string app;                   // the owning application's name, or empty
  std::optional<std::string> thumb;  // a PNG data URL; null when none could be made
};

struct DisplayInfo {
  std::string id;    // the monitor's first output id in decimal
  std::string name;  // "Screen {}", numbered from 1 in list order
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  std::optional<std::string> thumb;
};

// What decides whether a window is offered.
struct Candidate {
  std::string title{};
  bool on_screen = false;
  bool layer_not_zero = false;  // a dock or desktop window
  bool own = false;             // a window of this process
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// On screen, on layer 0, not our own, a title that is not blank, and at least 2 x 2.
bool listable(const Candidate& candidate);

// The listable windows in the X server's order, and the active monitors;
// thumbs are null.
std::vector<WindowInfo> windows();
std::vector<DisplayInfo> displays();

// Makes the thumb of the entry with that id; nothing when none could be made.
using ThumbMaker = std::function<std::optional<std::string>(const std::string& id)>;

// Fills every entry's thumb, making at most 6 at a time: the list is worked
// through in chunks of 6, one thread per entry, each chunk joined before the
// next starts. Fails with the reason when a thread cannot be started (after
// joining the chunk's started threads).
std::expected<void, std::string> with_thumbs(std::vector<WindowInfo>& entries, const ThumbMaker& make);
std::expected<void, std::string> with_thumbs(std::vector<DisplayInfo>& entries, const ThumbMaker& make);

// One thumb: opens the input (a failure gives nothing), asks it for a
// picture every 15 ms until one comes, 700 ms have passed or it is gone, and
// makes the picture's data URL (nothing when that fails). The input is
// dropped before returning.
using OpenInput = std::function<std::expected<std::unique_ptr<SceneInput>, std::string>()>;
std::optional<std::string> thumb_of(const OpenInput& open);

// The commands: the lists with their thumbs, as JSON arrays; they fail with
// the message text only when a thumbnail thread cannot be started.
std::expected<json::Value, std::string> list_windows();
std::expected<json::Value, std::string> list_displays();

}  // namespace scene_src::list

// Keys in the order of the members; "thumb" is always written, null when empty.
template <>
inline constexpr auto json::shape<scene_src::list::WindowInfo> =
    json::record("WindowInfo", json::field("id", &scene_src::list::WindowInfo::id).required(),
                 json::field("title", &scene_src::list::WindowInfo::title).required(),
                 json::field("app", &scene_src::list::WindowInfo::app).required(),
                 json::field("thumb", &scene_src::list::WindowInfo::thumb).null_when_none());

template <>
inline constexpr auto json::shape<scene_src::list::DisplayInfo> =
    json::record("DisplayInfo", json::field("id", &scene_src::list::DisplayInfo::id).required(),
                 json::field("name", &scene_src::list::DisplayInfo::name).required(),
                 json::field("w", &scene_src::list::DisplayInfo::w).required(),
                 json::field("h", &scene_src::list::DisplayInfo::h).required(),
                 json::field("thumb", &scene_src::list::DisplayInfo::thumb).null_when_none());
