#pragma once
// The state record the mixer commands answer with, made from the settings.
// The full mix is never on here: "on" is false, no app is reported playing
// and "problem" is null.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"
#include "mic_list/endpoint.hpp"
#include "mixer/settings.hpp"

namespace mixer::commands {

struct FaderSet {
  Fader music;
  Fader mic;
  Fader effects;
  Fader chat;
  Fader stage;
};

// One row of the "apps" list.
struct AppOut {
  std::string app;   // as saved
  std::string name;  // without a final ".exe"
  bool playing = false;
};

struct MixerState {
  bool on = false;
  FaderSet faders;
  std::optional<std::string> music_app;
  std::vector<AppOut> apps;
  std::optional<std::string> problem;
  duck::Ducking ducking;
  std::optional<settings::ChatOut> chat_out;
  std::vector<std::string> more_mics;
};

MixerState snapshot(const settings::Settings& settings);

// `app` with its last four bytes dropped when they are exactly ".exe".
AppOut row(std::string_view app, bool playing);

// The first endpoint of each name, names compared fully lower-cased, in list order.
std::vector<mic_list::Endpoint> distinct(const std::vector<mic_list::Endpoint>& endpoints);

}  // namespace mixer::commands

template <>
inline constexpr auto json::shape<mixer::commands::FaderSet> = [] {
  using F = mixer::commands::FaderSet;
  return json::record("FaderSet", json::field("music", &F::music), json::field("mic", &F::mic),
                      json::field("effects", &F::effects), json::field("chat", &F::chat),
                      json::field("stage", &F::stage));
}();
template <>
inline constexpr auto json::shape<mixer::commands::AppOut> = [] {
  using A = mixer::commands::AppOut;
  return json::record("AppOut", json::field("app", &A::app), json::field("name", &A::name),
                      json::field("playing", &A::playing));
}();
template <>
inline constexpr auto json::shape<mixer::commands::MixerState> = [] {
  using M = mixer::commands::MixerState;
  return json::record("MixerState", json::field("on", &M::on), json::field("faders", &M::faders),
                      json::field("musicApp", &M::music_app).null_when_none(), json::field("apps", &M::apps),
                      json::field("problem", &M::problem).null_when_none(), json::field("ducking", &M::ducking),
                      json::field("chatOut", &M::chat_out).null_when_none(), json::field("moreMics", &M::more_mics));
}();
