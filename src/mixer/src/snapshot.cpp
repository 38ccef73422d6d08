/*
 * Turns settings into a MixerState without asking the engine, and shapes the rows and endpoints
 * for lists.
 */
#include "mixer/snapshot.hpp"

#include <algorithm>

#include "base/text.hpp"

namespace mixer::commands {

MixerState snapshot(const settings::Settings& settings) {
  MixerState state;
  state.faders = {settings.music, settings.mic, settings.effects, settings.chat, settings.stage};
  state.music_app = settings.music_app;
  // The saved app is listed as not playing, since nothing here knows whether it runs.
  if (settings.music_app) state.apps.push_back(row(*settings.music_app, false));
  state.ducking = settings.ducking;
  state.chat_out = settings.chat_out;
  state.more_mics = settings.more_mics;
  return state;
}

AppOut row(std::string_view app, bool playing) {
  constexpr std::string_view kExe = ".exe";
  std::string_view name = app;
  // Only a lower-case ending is cut: player.exe becomes player, and player.EXE stays as it is.
  if (name.ends_with(kExe)) name.remove_suffix(kExe.size());
  return {std::string(app), std::string(name), playing};
}

std::vector<mic_list::Endpoint> distinct(const std::vector<mic_list::Endpoint>& endpoints) {
  std::vector<mic_list::Endpoint> kept;
  std::vector<std::string> keys;
  for (const mic_list::Endpoint& endpoint : endpoints) {
    std::string key = base::lowercase_unicode(endpoint.name);
    // Names that differ only in case count as one, and the first keeps its place: Mic, MIC, Line
    // gives Mic, Line.
    if (std::ranges::find(keys, key) != keys.end()) continue;
    keys.push_back(std::move(key));
    kept.push_back(endpoint);
  }
  return kept;
}

}  // namespace mixer::commands
