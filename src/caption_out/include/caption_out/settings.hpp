#pragma once
// The user's caption choices in "show/captions.json" of the data folder, and
// the state every caption command answers and "captions://state" carries.
#include <array>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "api/api_error.hpp"
#include "caption_out/host.hpp"
#include "caption_out/placement.hpp"
#include "json/record.hpp"
#include "json/value.hpp"

namespace caption_out {

struct Settings {
  bool translate = true;
  std::string language = "en";
  friend bool operator==(const Settings&, const Settings&) = default;
};

// The languages captions are translated into, by code.
inline constexpr std::array<std::string_view, 6> kLanguages = {"en", "el", "es", "de", "fr", "it"};

inline constexpr std::string_view kStateEvent = "captions://state";

struct CaptionsState {
  Settings settings;
  bool on = false;
  std::optional<LastBox> last_box;
  // {"translate", "language", "on", "lastBox"} in that order.
  json::Value to_value() const;
};

std::optional<std::filesystem::path> settings_path(const Host& host);
// Read afresh every call; anything unreadable gives the defaults, a language
// outside the list "en".
Settings settings(const Host& host);
// The code when it is one of `kLanguages` exactly; else "bad_language".
std::expected<std::string, api::ApiError> language(std::string_view text);
// The file's bytes: {"translate":…,"language":"…"}, compact.
std::string file_text(const Settings& settings);

CaptionsState state_of(const Host& host);
// Sends "captions://state" with `state_of`.
void tell(const Host& host);

}  // namespace caption_out

template <>
inline constexpr auto json::shape<caption_out::Settings> =
    json::record("Settings", json::field("translate", &caption_out::Settings::translate),
                 json::field("language", &caption_out::Settings::language))
        .ignore_unknown();
