#pragma once
// The streamer's mixer settings and their file "mixer.json": faders, ducking
// switches, the music app, the chat output and extra microphones. Keys this
// version does not read are carried through a load and a save.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/read.hpp"
#include "json/record.hpp"
#include "json/value.hpp"
#include "json/write_record.hpp"
#include "mixer/fader.hpp"

namespace mixer::settings {

inline constexpr std::string_view kFileName = "mixer.json";
// Bounds that `sanitized` puts a record within.
inline constexpr std::uint8_t kMaxLevel = 100;
inline constexpr std::size_t kMaxNameChars = 260;
inline constexpr std::size_t kMaxMicIdBytes = 1'024;
inline constexpr std::size_t kMaxMoreMics = 3;

// The output device that carries the chat mix.
struct ChatOut {
  std::string id;
  std::string name;
  friend bool operator==(const ChatOut&, const ChatOut&) = default;
};

struct Settings {
  bool on = false;
  Fader music{60};
  Fader mic{100};
  Fader effects{80};
  Fader chat{100};
  Fader stage{80};
  std::optional<std::string> music_app;
  duck::Ducking ducking;
  std::optional<ChatOut> chat_out;
  std::vector<std::string> more_mics;  // device ids
  json::Object other_keys;             // top-level keys not read here, in their order

  Fader& fader(Channel channel);
  // In the order of `Faders`.
  Faders faders() const;
  // Levels at most 100, names cut to 260 characters, at most three extra
  // microphones with ids of 1 to 1,024 bytes.
  Settings sanitized() const;

  // Every field; the other keys as a map, in any order.
  friend bool operator==(const Settings& a, const Settings& b);
};

// The settings in `folder`; the defaults when the file is missing or does not
// read as a whole (a wrong type, a level outside 0 to 255, a known key given
// twice, anything after the object). Never fails.
Settings load(const std::filesystem::path& folder);

// How the file reaches the disk; the tests put a failing one in its place.
using WriteFile = std::function<std::expected<void, std::string>(const std::filesystem::path&, std::string_view)>;
std::expected<void, std::string> write_atomically(const std::filesystem::path& target, std::string_view bytes);

// Writes `sanitized` of `settings` as pretty JSON into `folder` (made when
// missing), replacing the file whole. A file there that does not read is
// first moved aside, so that the streamer's broken file is kept.
std::expected<void, std::string> save(const std::filesystem::path& folder, const Settings& settings,
                                      const WriteFile& write = write_atomically);

// Reads a fader from a fresh `Fader`, not from the member's channel default:
// a fader object without "level" is at 100 whichever channel it is.
struct FreshFader {
  template <typename Source>
  bool read(Source& source, Fader& fader) const {
    fader = Fader{};
    return json::read_next(source, fader);
  }
  json::Value to_value(const Fader& fader) const { return json::to_value(fader); }
};

}  // namespace mixer::settings

template <>
inline constexpr auto json::shape<mixer::settings::ChatOut> =
    json::record("ChatOut", json::field("id", &mixer::settings::ChatOut::id).required(),
                 json::field("name", &mixer::settings::ChatOut::name).required())
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<mixer::settings::Settings> = [] {
  using S = mixer::settings::Settings;
  return json::record("Settings", json::field("on", &S::on),
                      json::field("music", &S::music, mixer::settings::FreshFader{}),
                      json::field("mic", &S::mic, mixer::settings::FreshFader{}),
                      json::field("effects", &S::effects, mixer::settings::FreshFader{}),
                      json::field("chat", &S::chat, mixer::settings::FreshFader{}),
                      json::field("stage", &S::stage, mixer::settings::FreshFader{}),
                      json::field("musicApp", &S::music_app).null_when_none(), json::field("ducking", &S::ducking),
                      json::field("chatOut", &S::chat_out).null_when_none(),
                      json::field("moreMics", &S::more_mics).omit_when([](const auto& ids) { return ids.empty(); }))
      .collect_unknown(&S::other_keys)
      .objects_only();
}();
