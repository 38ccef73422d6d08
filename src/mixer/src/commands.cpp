/*
 * Carries out the mixer's commands by editing the saved settings and, in most cases, answering
 * with a fresh snapshot of them. An edit is passed as a callback to the mixer's change cycle, and
 * a second callback builds the answer from the settings as they stand after it. Level, mute and
 * ducking changes answer with nothing and are handed to the engine afterwards. Requests that
 * cannot be met on this system are refused before any setting is touched.
 */
#include "mixer/commands.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "base/text.hpp"
#include "mic_list/mic_list.hpp"
#include "shell/app.hpp"

namespace mixer::commands {
namespace {

api::ApiError unknown_mic() { return api::ApiError::local("mixer_unknown_mic", "That microphone is not plugged in."); }

// `change_then` takes a step that returns an `Answer`, while `snapshot` returns the bare record,
// so this wraps it.
Answer<MixerState> snapshot_answer(const settings::Settings& settings) { return snapshot(settings); }

// Ids that differ only in ASCII letter case count as the same microphone.
bool holds_id(const std::vector<std::string>& ids, std::string_view id) {
  return std::ranges::any_of(ids, [id](const std::string& held) { return base::equal_ignoring_ascii_case(held, id); });
}

// The output sound devices: never listed on this system.
std::vector<mic_list::Endpoint> output_devices() { return {}; }

// The change cycle, then the faders and switches to the engine once the lock is free.
Answer<void> change_and_hand_over(Mixer& mixer, const Folder& folder, const Change& change) {
  // Copies of what the engine needs, so that nothing refers to the settings after the change cycle
  // has ended.
  struct Handed {
    Faders faders;
    duck::Ducking ducking;
  };
  auto handed = mixer.change_then(folder, change, [](const settings::Settings& s) -> Answer<Handed> {
    return Handed{s.faders(), s.ducking};
  });
  // A failed change returns here, so the engine keeps the faders and switches it had.
  if (!handed) return std::unexpected(std::move(handed.error()));
  mixer.engine().set_faders(handed->faders, handed->ducking);
  return {};
}

}  // namespace

Answer<MixerState> set_on(Mixer& mixer, const Folder& folder, bool on) {
  if (on) return std::unexpected(api::ApiError::local("mixer_unsupported", "The mixer is not on this computer yet."));
  return mixer.change_then(
      folder, [](settings::Settings& s) { s.on = false; },
      [&mixer](const settings::Settings& s) -> Answer<MixerState> {
        // Runs as the cycle's second step, so the engine is told to stop after the change to the
        // settings, not before.
        mixer.engine().stop_on();
        return snapshot(s);
      });
}

Answer<MixerState> state(Mixer& mixer, const Folder& folder) {
  // The change is empty: reading the state takes the same path as the commands that alter it.
  return mixer.change_then(
      folder, [](settings::Settings&) {}, snapshot_answer);
}

Answer<MixerState> more_mic(Mixer& mixer, const Folder& folder, const std::string& id, bool on) {
  // Removing needs no look at the plugged-in devices, so an unplugged microphone can still be
  // taken off the list. An id that is not held changes nothing and still answers with the state.
  if (!on) {
    return mixer.change_then(
        folder,
        [&id](settings::Settings& s) {
          std::erase_if(s.more_mics,
                        [&id](const std::string& held) { return base::equal_ignoring_ascii_case(held, id); });
        },
        snapshot_answer);
  }
  mic_list::Listing listed = mixer.engine().endpoints();
  // A failed listing is logged and then treated as an empty one, so `resolve` still gets to judge
  // the id.
  if (!listed) base::log_error("mic list failed: " + listed.error());
  const std::optional<mic_list::Endpoint> device =
      mic_list::resolve(id, listed ? listed->list : std::vector<mic_list::Endpoint>{});
  // The phone and any device whose name contains `kOwnMicName` are refused with the same error as
  // an unknown id.
  if (!device || device->id == "phone" || device->name.find(mic_list::kOwnMicName) != std::string::npos)
    return std::unexpected(unknown_mic());
  return mixer.change_then(
      folder,
      [&device](settings::Settings& s) {
        // Stores the id of the resolved device, not the text that was asked for. A duplicate or a
        // full list leaves the list as it was.
        if (!holds_id(s.more_mics, device->id) && s.more_mics.size() < settings::kMaxMoreMics)
          s.more_mics.push_back(device->id);
      },
      [&device](const settings::Settings& s) -> Answer<MixerState> {
        // Tells the two unchanged cases apart: with three others held, a fourth id is missing here
        // and gives the error, while a microphone already held succeeds even when the list is
        // full.
        if (!holds_id(s.more_mics, device->id))
          return std::unexpected(api::ApiError::local("mixer_more_mics", "Up to 4 microphones can be used at once."));
        return snapshot(s);
      });
}

Answer<void> set_level(Mixer& mixer, const Folder& folder, Channel channel, std::uint8_t level) {
  return change_and_hand_over(mixer, folder, [channel, level](settings::Settings& s) {
    // The parameter type allows up to 255, so 180 is stored as 100.
    s.fader(channel).level = std::min(level, settings::kMaxLevel);
  });
}

Answer<void> set_muted(Mixer& mixer, const Folder& folder, Channel channel, bool muted) {
  return change_and_hand_over(mixer, folder,
                              [channel, muted](settings::Settings& s) { s.fader(channel).muted = muted; });
}

Answer<void> set_ducking(Mixer& mixer, const Folder& folder, duck::Rule rule, bool on) {
  return change_and_hand_over(mixer, folder,
                              [rule, on](settings::Settings& s) { duck::switch_of(s.ducking, rule) = on; });
}

Answer<MixerState> pick_music(Mixer& mixer, const Folder& folder, const std::optional<std::string>& app) {
  if (!app) {
    auto cleared = mixer.change(folder, [](settings::Settings& s) { s.music_app.reset(); });
    if (!cleared) return std::unexpected(std::move(cleared.error()));
    return snapshot(*cleared);
  }
  // A name of exactly 260 passes this test. Both ways on from here end in an error, so naming an
  // app never alters the saved one.
  if (base::scalar_count(*app) > settings::kMaxNameChars)
    return std::unexpected(api::ApiError::local("mixer_bad_app", "That app name is too long."));
  // No app is listed as playing sound on this system, so no name matches.
  return std::unexpected(api::ApiError::local("mixer_unknown_app", "That app is not playing sound right now."));
}

Answer<MixerState> pick_output(Mixer& mixer, const Folder& folder, const std::string& id) {
  // Kept in a local because `found` points into it and is still used inside the change callback
  // below.
  const std::vector<mic_list::Endpoint> devices = output_devices();
  const auto found = std::ranges::find_if(
      devices, [&id](const mic_list::Endpoint& device) { return base::equal_ignoring_ascii_case(device.id, id); });
  if (found == devices.end())
    return std::unexpected(api::ApiError::local("mixer_unknown_output", "That sound device is not plugged in."));
  return mixer.change_then(
      folder,
      [&found](settings::Settings& s) {
        s.chat_out = settings::ChatOut{found->id, found->name};
      },
      snapshot_answer);
}

std::vector<mic_list::Endpoint> outputs() { return distinct(output_devices()); }

vmic::VmicState vmic_state() { return {}; }

void start_saved(shell::App& app) { app.state<Mixer>().start_saved(app.app_data_dir()); }

}  // namespace mixer::commands
