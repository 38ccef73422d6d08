/*
 * Serves the camera set-up guide with the step family that fits a given system. guide_for() parses
 * the built-in JSON anew for each call, takes the major version from the os-release text, maps it
 * to a family name and sets that name on the parsed copy. The built-in text itself is constant, so
 * calls do not affect each other.
 */
#include "mac/guide.hpp"

#include <charconv>

#include "base/text.hpp"
#include "json/parse.hpp"

namespace mac {
namespace {

// Used when the version is missing or unreadable; it leads to the "macos15_plus" steps.
constexpr std::uint32_t kDefaultMajor = 15;

// Parsed at run time, so a slip in the JSON still compiles and shows up as an error from
// guide_for(). The keys under "steps" must match the names that family() returns.
constexpr std::string_view kGuide = R"({
  "version": 1,
  "locale": "en",
  "title": "Turn on the Zarnell Zovuzo camera",
  "intro": "Your Mac asks you once before a new camera can be used. It takes about a minute.",
  "states": {
    "not_installed": "Camera installed, not turned on yet.",
    "awaiting_approval": "Almost there. Allow the Zarnell Zovuzo camera in System Settings.",
    "active": "The Zarnell Zovuzo camera is on. Pick Zarnell Zovuzo as the camera in your live streaming app.",
    "reboot_required": "Restart your Mac to finish turning on the Zarnell Zovuzo camera.",
    "move_to_applications": "Move Zarnell Zovuzo to the Applications folder, open it from there, then try again.",
    "error": "The camera could not be turned on. Try again, or restart your Mac and try once more."
  },
  "notice": "Turn on the Zarnell Zovuzo camera: open System Settings, find Zarnell Zovuzo under Extensions, click (i), then turn on Media Extension.",
  "steps": {
    "macos26_plus": [
      "In System Settings, go to General > Login Items & Extensions, find Zarnell Zovuzo under Extensions, click (i), then turn on Media Extension."
    ],
    "macos15_plus": [
      "Click Turn On Camera in Zarnell Zovuzo.",
      "When your Mac shows the message about a new extension, click Open System Settings.",
      "Go to General, then Login Items & Extensions.",
      "Scroll to Extensions and click the info button next to Camera Extensions.",
      "Turn on Zarnell Zovuzo, then click Done.",
      "Enter your Mac password if asked.",
      "No Camera Extensions row? Click By App under Extensions and switch on Zarnell Zovuzo there."
    ],
    "macos13_14": [
      "Click Turn On Camera in Zarnell Zovuzo.",
      "When your Mac shows the message about a new extension, click Open System Settings.",
      "Go to Privacy & Security and scroll down to Security.",
      "Next to the message about Zarnell Zovuzo, click Allow.",
      "Enter your Mac password if asked."
    ],
    "macos12": [
      "Click Turn On Camera in Zarnell Zovuzo.",
      "When your Mac shows the message about a new extension, click Open Security Preferences.",
      "In Security & Privacy, open the General tab and click the lock to make changes.",
      "Next to the message about Zarnell Zovuzo, click Allow."
    ]
  },
  "after": [
    "Open your live streaming app and choose Zarnell Zovuzo as the camera.",
    "If it is not in the list, quit the streaming app and open it again."
  ],
  "button_open_settings": "Open Settings",
  "button_retry": "Try again"
}
)";

// The value of `key` in os-release text: the line "KEY=value", quotes removed.
std::string_view os_release_value(std::string_view text, std::string_view key) {
  // Takes one line off the front in each pass. A last line without a newline is still read: `end`
  // is npos, the line is the whole rest, and `text` becomes empty, which ends the loop.
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // The character right after the key must be "=", so looking for VERSION_ID does not stop at a
    // longer name that starts the same way.
    if (!line.starts_with(key) || line.substr(key.size(), 1) != "=") continue;
    std::string_view value = line.substr(key.size() + 1);
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    // Quotes that do not match are left in the value.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // The first matching line wins. The result is a view into the caller's text and is valid only
    // as long as that text is.
    return value;
  }
  return {};
}

}  // namespace

std::string_view guide_text() { return kGuide; }

// For VERSION_ID="24.04" the quotes go first, then the part from the dot on, and "24" parses to
// 24.
std::uint32_t major_version(std::string_view os_release) {
  std::string_view text = base::trim_unicode(os_release_value(os_release, "VERSION_ID"));
  // Without a dot, find gives npos and the text stays whole.
  text = text.substr(0, text.find('.'));
  // std::from_chars does not accept a plus sign, so one is removed by hand; "++5" still fails and
  // gives the default.
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint32_t major = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), major);
  // The number must use up the whole text: "15beta" stops at "b" and gives the default, as do an
  // empty text and a number too large for 32 bits.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return kDefaultMajor;
  return major;
}

// The limits are inclusive and tested in rising order, so their order matters: 12 and below, 0
// included, give "macos12", 14 gives "macos13_14", 25 gives "macos15_plus", and 26 starts the last
// family.
std::string_view family(std::uint32_t major) {
  if (major <= 12) return "macos12";
  if (major <= 14) return "macos13_14";
  if (major <= 25) return "macos15_plus";
  return "macos26_plus";
}

std::expected<json::Value, std::string> guide_for(std::string_view os_release) {
  auto guide = json::parse(guide_text());
  if (!guide) return std::unexpected(guide.error().message);
  // Added after parsing, so the key comes last in the object.
  if (auto* object = guide->if_object()) object->set("family", family(major_version(os_release)));
  return std::move(*guide);
}

}  // namespace mac
