// The audio mixer's page commands. Each runs on the blocking pool: the change
// cycle reads and writes "mixer.json" under the mixer's lock.
#include <utility>

#include "json/write_record.hpp"
#include "mic_list/mic_list.hpp"
#include "mixer/commands.hpp"
#include "mixer/page_commands.hpp"
#include "shell/app.hpp"
#include "shell/runtime.hpp"

namespace mixer {
namespace {

using namespace router;
using namespace router::kinds;

namespace mc = ::mixer::commands;
using MixerPtr = std::shared_ptr<mc::Mixer>;

// A command error becomes the router's `Failure`; otherwise the whole state record is the answer.
Result answer(mc::Answer<mc::MixerState> state) {
  if (!state) return std::unexpected(Failure(std::move(state.error())));
  return Output{json::to_value(*state)};
}
Result answer(mc::Answer<void> done) { return to_result(std::move(done)); }

}  // namespace

// In each entry the parameter descriptors after the handler stand in the order of the handler's
// own parameters, so adding or moving one means changing both places.
std::vector<Command> page_commands() {
  std::vector<Command> t;
  t.push_back(task_command(
      "mixer_more_mic", Windows::App,
      [](std::string id, bool on, shell::App& a, MixerPtr m) -> Task {
        // The inner lambda may capture by reference because `id`, `on` and `m` live in the
        // coroutine's frame, which lasts across the `co_await`. Holding `m` by value also keeps
        // the mixer alive until the work is done. The other handlers that use the pool rely on the
        // same.
        co_return co_await a.runtime().blocking([&] { return answer(mc::more_mic(*m, a.app_data_dir(), id, on)); });
      },
      arg<Text>("id"), arg<Bool>("on"), app, mixer_param));
  // Does not go through the pool: `outputs` reads no file and takes no lock.
  t.push_back(task_command("mixer_outputs", Windows::App, []() -> Task {
    json::Array devices;
    for (const auto& device : mc::outputs()) {
      json::Object entry;
      entry.set("id", device.id);
      entry.set("name", device.name);
      devices.push_back(json::Value(std::move(entry)));
    }
    // With no devices the page gets an empty array, not null.
    co_return Output{json::Value(std::move(devices))};
  }));
  // "app" is the name of the application whose sound is picked, a JSON member
  // like any other; the application handle comes from the router.
  t.push_back(task_command(
      "mixer_pick_music", Windows::App,
      [](std::optional<std::string> name, shell::App& a, MixerPtr m) -> Task {
        co_return co_await a.runtime().blocking([&] { return answer(mc::pick_music(*m, a.app_data_dir(), name)); });
      },
      opt<Text>("app"), app, mixer_param));
  // The handlers capture nothing themselves, and should stay so: a coroutine lambda's captures
  // live in the lambda object, not in the coroutine's frame.
  t.push_back(task_command(
      "mixer_pick_output", Windows::App,
      [](std::string id, shell::App& a, MixerPtr m) -> Task {
        co_return co_await a.runtime().blocking([&] { return answer(mc::pick_output(*m, a.app_data_dir(), id)); });
      },
      arg<Text>("id"), app, mixer_param));
  // This command and the level and mute ones answer without a state record; `mixer_state` gives
  // the page the new values.
  t.push_back(task_command(
      "mixer_set_ducking", Windows::App,
      [](::mixer::duck::Rule rule, bool on, shell::App& a, MixerPtr m) -> Task {
        co_return co_await a.runtime().blocking(
            [&] { return answer(mc::set_ducking(*m, a.app_data_dir(), rule, on)); });
      },
      arg<Record<::mixer::duck::Rule>>("rule"), arg<Bool>("on"), app, mixer_param));
  // Levels from 101 to 255 are accepted here and stored as 100 by `set_level`.
  t.push_back(task_command(
      "mixer_set_level", Windows::App,
      [](::mixer::Channel channel, std::uint8_t level, shell::App& a, MixerPtr m) -> Task {
        co_return co_await a.runtime().blocking(
            [&] { return answer(mc::set_level(*m, a.app_data_dir(), channel, level)); });
      },
      arg<Record<::mixer::Channel>>("channel"), arg<U8>("level"), app, mixer_param));
  // Only the mute flag changes, so unmuting brings back the level set before.
  t.push_back(task_command(
      "mixer_set_muted", Windows::App,
      [](::mixer::Channel channel, bool muted, shell::App& a, MixerPtr m) -> Task {
        co_return co_await a.runtime().blocking(
            [&] { return answer(mc::set_muted(*m, a.app_data_dir(), channel, muted)); });
      },
      arg<Record<::mixer::Channel>>("channel"), arg<Bool>("muted"), app, mixer_param));
  t.push_back(task_command(
      "mixer_set_on", Windows::App,
      [](bool on, shell::App& a, MixerPtr m) -> Task {
        co_return co_await a.runtime().blocking([&] { return answer(mc::set_on(*m, a.app_data_dir(), on)); });
      },
      arg<Bool>("on"), app, mixer_param));
  // Although it only reads, this runs the change cycle with an empty change, so it belongs on the
  // pool too.
  t.push_back(task_command(
      "mixer_state", Windows::App,
      [](shell::App& a, MixerPtr m) -> Task {
        co_return co_await a.runtime().blocking([&] { return answer(mc::state(*m, a.app_data_dir())); });
      },
      app, mixer_param));
  // Answers straight from a default record, so it needs neither the mixer nor the pool.
  t.push_back(main_command(
      "vmic_state", Windows::App,
      [] { return Result{Output{json::to_value(mc::vmic_state())}}; }));
  // Asks the sound server afresh; it answers within the listing's time limit.
  t.push_back(main_command("mic_list", Windows::App, [] { return Result{Output{mic_list::mic_list().to_value()}}; }));
  return t;
}

}  // namespace mixer
