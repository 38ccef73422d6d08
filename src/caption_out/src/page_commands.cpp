/*
 * Builds the command table entries that connect the pages to the caption functions. Each handler
 * makes a fresh Host from the app, calls one function and turns its state into JSON. Reading and
 * saving answer directly, while start and stop are tasks because they await the account or a
 * shutdown. The descriptors after each handler follow the order of its parameters.
 */
#include "caption_out/page_commands.hpp"

#include "caption_out/commands.hpp"
#include "library/page_commands.hpp"
#include "shell/app.hpp"

namespace caption_out {
namespace {

using namespace router;
using namespace router::kinds;

using StudioPtr = std::shared_ptr<library::Zovuzo>;

// Serves the two commands that can fail, saving and starting. `router::Output` is written in full
// because plain `Output` here means the caption output.
Result captions_answer(std::expected<CaptionsState, api::ApiError> state) {
  if (!state) return std::unexpected(Failure(std::move(state.error())));
  return router::Output{state->to_value()};
}

}  // namespace

std::vector<Command> page_commands() {
  std::vector<Command> t;
  // Live captions.
  t.push_back(main_command(
      "captions_set", Windows::App,
      [](std::optional<bool> translate, std::optional<std::string> language, shell::App& a) {
        return captions_answer(caption_out::captions_set(caption_out::host_of(a), translate, std::move(language)));
      },
      opt<Bool>("translate"), opt<Text>("language"), app));
  t.push_back(main_command(
      "captions_settings", Windows::App,
      [](shell::App& a) -> Result { return router::Output{caption_out::captions_settings(caption_out::host_of(a)).to_value()}; },
      app));
  // The handler takes `mic` and the studio by value, so both live in the coroutine across its
  // waits.
  t.push_back(task_command(
      "captions_start", Windows::App,
      [](std::string mic, shell::App& a, StudioPtr s) -> Task {
        co_return captions_answer(co_await caption_out::captions_start(caption_out::host_of(a), s, std::move(mic)));
      },
      arg<Text>("mic"), app, ::library::studio_param));
  t.push_back(task_command(
      "captions_stop", Windows::App,
      [](shell::App& a) -> Task { co_return router::Output{(co_await caption_out::captions_stop(caption_out::host_of(a))).to_value()}; },
      app));
  return t;
}

}  // namespace caption_out
