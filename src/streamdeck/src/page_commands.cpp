/*
 * Builds the list of keypad commands that the app's pages can call. Each entry joins a name to a
 * lambda and to descriptors of its arguments, which stand in the same order as the lambda's
 * parameters. Closing the other program runs as a task, because it waits; the rest are main
 * commands that work on the deck service's shared state.
 */
#include "streamdeck/page_commands.hpp"

#include <exception>

#include "json/write_record.hpp"
#include "shell/app.hpp"
#include "shell/runtime.hpp"
#include "streamdeck/commands.hpp"
#include "streamdeck/other_app.hpp"

namespace streamdeck {
namespace {

using namespace router;
using namespace router::kinds;

using DeckPtr = std::shared_ptr<DeckService>;

}  // namespace

std::vector<Command> page_commands() {
  std::vector<Command> t;
  // Failures are plain messages.
  t.push_back(task_command(
      "deck_close_other_app", Windows::App,
      [](shell::App& a) -> Task {
        // close() sleeps between its checks until the program is gone or the deadline passes, so
        // it is handed to blocking() and the coroutine only awaits the outcome.
        auto closed = co_await a.runtime().blocking([]() -> std::expected<void, std::string> {
          try {
            return streamdeck::other_app::close();
          } catch (const std::exception&) {
            // An exception, for example from walking the process list, gives the page the same
            // message as a program that did not close in time.
            return std::unexpected(std::string(streamdeck::other_app::kWouldNotCloseText));
          }
        });
        if (!closed) co_return std::unexpected(Failure{std::move(closed.error())});
        co_return null_answer();
      },
      app));
  // No page calls it (the tests do): the keypad draws its own key faces, so no page sends pictures for them.
  t.push_back(main_command(
      "deck_faces", Windows::App,
      [](std::vector<streamdeck::DeckFace> faces, DeckPtr d) {
        return to_result(streamdeck::deck_faces(d->shared(), faces));
      },
      arg<ListOf<Record<streamdeck::DeckFace>>>("faces"), deck_param));
  t.push_back(main_command(
      "deck_layout", Windows::App,
      [](std::vector<streamdeck::DeckLayoutPage> pages, std::size_t page, DeckPtr d) {
        return to_result(streamdeck::deck_layout(d->shared(), std::move(pages), page));
      },
      arg<ListOf<Record<streamdeck::DeckLayoutPage>>>("pages"), arg<Size>("page"), deck_param));
  t.push_back(main_command(
      "deck_status", Windows::App,
      [](DeckPtr d) -> Result { return Output{json::to_value(streamdeck::deck_status(d->shared()))}; }, deck_param));
  t.push_back(main_command(
      "deck_videos", Windows::App,
      [](std::vector<streamdeck::DeckItem> items, bool guest, DeckPtr d) -> Result {
        // The call gives nothing to pass on, so the page gets a null answer.
        streamdeck::deck_videos(d->shared(), std::move(items), guest);
        return null_answer();
      },
      arg<ListOf<Record<streamdeck::DeckItem>>>("items"), arg<Bool>("guest"), deck_param));
  return t;
}

}  // namespace streamdeck
