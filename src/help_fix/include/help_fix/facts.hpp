#pragma once
// What the fix host reports about this computer: the app, LIVE Zovuzo and the
// sound devices. The app's facts and the devices are written to JSON by their
// records below, members in the order support reads them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "json/value.hpp"

namespace help_fix {

struct AppFacts {
  std::string version;
  std::string build = "0.1.0 release";
  std::string os;
  std::string os_version;
  std::string arch;
  bool signed_in = false;
  std::string page;
  std::string activity;
  bool chat_open = false;
  std::optional<std::uint64_t> uptime_secs;  // none: the log never recorded its start
  std::optional<double> private_mb;
  std::optional<std::uint32_t> handles;
  json::Object flags;
};

struct TlsFacts {
  std::string version;               // empty: not installed
  std::vector<std::string> backups;  // ascending byte order
  std::optional<json::Value> settings;
  bool running = false;
};

struct AudioDevice {
  std::string id;
  std::string name;
  bool default_console = false;
  bool default_communications = false;
  std::optional<float> volume;
  std::optional<bool> muted;
};

struct AudioFacts {
  std::vector<AudioDevice> inputs;
  std::vector<AudioDevice> outputs;
};

}  // namespace help_fix

template <>
inline constexpr auto json::shape<help_fix::AppFacts> = json::record(
    "AppFacts", json::field("version", &help_fix::AppFacts::version), json::field("build", &help_fix::AppFacts::build),
    json::field("os", &help_fix::AppFacts::os), json::field("osVersion", &help_fix::AppFacts::os_version),
    json::field("arch", &help_fix::AppFacts::arch), json::field("signedIn", &help_fix::AppFacts::signed_in),
    json::field("page", &help_fix::AppFacts::page), json::field("activity", &help_fix::AppFacts::activity),
    json::field("chatOpen", &help_fix::AppFacts::chat_open),
    json::field("uptimeSecs", &help_fix::AppFacts::uptime_secs).null_when_none(),
    json::field("privateMb", &help_fix::AppFacts::private_mb).null_when_none(),
    json::field("handles", &help_fix::AppFacts::handles).null_when_none(),
    json::field("flags", &help_fix::AppFacts::flags));

template <>
inline constexpr auto json::shape<help_fix::AudioDevice> = json::record(
    "AudioDevice", json::field("id", &help_fix::AudioDevice::id), json::field("name", &help_fix::AudioDevice::name),
    json::field("defaultConsole", &help_fix::AudioDevice::default_console),
    json::field("defaultCommunications", &help_fix::AudioDevice::default_communications),
    json::field("volume", &help_fix::AudioDevice::volume).null_when_none(),
    json::field("muted", &help_fix::AudioDevice::muted).null_when_none());
