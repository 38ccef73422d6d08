#pragma once
// The argument records of the fix operations. Each is read from an object
// holding exactly its fields or from an array of them in order; null reads as
// an empty object, and null in an optional field as absent. Names of a kind
// ("camera") are read from a string or the one-entry object {"camera": null}.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "help_fix/errors.hpp"
#include "help_fix/settings.hpp"
#include "json/json.hpp"

namespace help_fix {

enum class AudioRole { Console, Communications };
enum class Privacy { Camera, Microphone };

struct NoArgs {};
struct LogArgs {
  std::optional<std::uint32_t> lines;
  std::optional<std::string> match;
};
struct SettingsGetArgs {
  settings::SettingsFile file = settings::SettingsFile::Mixer;
};
struct SettingsSetArgs {
  settings::SettingsFile file = settings::SettingsFile::Mixer;
  std::string key;
  json::Value value;
};
struct UndoArgs {
  std::uint64_t n = 0;
};
struct TlsMicSet {
  std::string id;
};
struct TlsCameraSet {};
struct AudioVolumeSet {
  std::string id;
  double level = 0;
  std::optional<bool> mute;
};
struct AudioDefaultSet {
  std::string id;
  AudioRole role = AudioRole::Console;
};
struct ConsentSet {
  Privacy what = Privacy::Camera;
};

}  // namespace help_fix

template <>
inline constexpr auto json::shape<help_fix::AudioRole> =
    json::enumeration<help_fix::AudioRole>("console", "communications");
template <>
inline constexpr auto json::shape<help_fix::Privacy> = json::enumeration<help_fix::Privacy>("camera", "microphone");

template <>
inline constexpr auto json::shape<help_fix::NoArgs> = json::record<help_fix::NoArgs>("NoArgs");
template <>
inline constexpr auto json::shape<help_fix::TlsCameraSet> = json::record<help_fix::TlsCameraSet>("TlsCameraSet");
template <>
inline constexpr auto json::shape<help_fix::LogArgs> = json::record(
    "LogArgs", json::field("lines", &help_fix::LogArgs::lines), json::field("match", &help_fix::LogArgs::match));
template <>
inline constexpr auto json::shape<help_fix::SettingsGetArgs> =
    json::record("SettingsGetArgs", json::field("file", &help_fix::SettingsGetArgs::file).required());
template <>
inline constexpr auto json::shape<help_fix::SettingsSetArgs> =
    json::record("SettingsSetArgs", json::field("file", &help_fix::SettingsSetArgs::file).required(),
                 json::field("key", &help_fix::SettingsSetArgs::key).required(),
                 json::field("value", &help_fix::SettingsSetArgs::value).required());
template <>
inline constexpr auto json::shape<help_fix::UndoArgs> =
    json::record("UndoArgs", json::field("n", &help_fix::UndoArgs::n).required());
template <>
inline constexpr auto json::shape<help_fix::TlsMicSet> =
    json::record("TlsMicSet", json::field("id", &help_fix::TlsMicSet::id).required());
template <>
inline constexpr auto json::shape<help_fix::AudioVolumeSet> =
    json::record("AudioVolumeSet", json::field("id", &help_fix::AudioVolumeSet::id).required(),
                 json::field("level", &help_fix::AudioVolumeSet::level).required(),
                 json::field("mute", &help_fix::AudioVolumeSet::mute));
template <>
inline constexpr auto json::shape<help_fix::AudioDefaultSet> =
    json::record("AudioDefaultSet", json::field("id", &help_fix::AudioDefaultSet::id).required(),
                 json::field("role", &help_fix::AudioDefaultSet::role).required());
template <>
inline constexpr auto json::shape<help_fix::ConsentSet> =
    json::record("ConsentSet", json::field("what", &help_fix::ConsentSet::what).required());

namespace help_fix {

// The record `R` from an operation's arguments, or "bad_args".
template <typename R>
std::expected<R, std::string> parse(const json::Value& args) {
  auto read = json::read<R>(args.is_null() ? json::Value(json::Object()) : args);
  if (!read) return std::unexpected(std::string(kBadArgs));
  return std::move(*read);
}

}  // namespace help_fix
