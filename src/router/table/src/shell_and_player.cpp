// The app shell's and the player's commands.
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "crashlog/crashlog.hpp"
#include "dsl.hpp"
#include "json/write_record.hpp"
#include "player/engine/commands.hpp"
#include "player/setup_preview/preview_commands.hpp"
#include "shell/app.hpp"
#include "updater/commands.hpp"
#include "windows/display_list.hpp"
#include "windows/windows.hpp"

namespace router::table {
namespace {

using PlayerPtr = std::shared_ptr<player::engine::Player>;

// Where the player's clip commands find the application data folder.
player::engine::DataDir data_dir(shell::App& app) {
  // The folder is looked up when the returned function is called, not here. It holds `app` by
  // reference, so the app must outlive it.
  return [&app] { return app.app_data_dir(); };
}

// A window request's outcome: null, or its error text.
Result answer_text(std::expected<void, std::string> done) {
  if (!done) return std::unexpected(Failure(std::move(done.error())));
  return null_answer();
}

// Turns a player command's outcome into the router's Result. The success branch is picked at
// compile time, because an expected<void> has no value to move into a JSON value; with a plain
// `if` the void case would not compile.
template <typename T>
Result answer(std::expected<T, api::ApiError> done) {
  if (!done) return std::unexpected(Failure(std::move(done.error())));
  if constexpr (std::is_void_v<T>) return null_answer();
  else return Output{json::Value(std::move(*done))};
}

}  // namespace

// Appends this group's commands to `t`. The sources listed after each handler fill its parameters
// by position, so the two must be kept in the same order.
void add_shell_and_player(std::vector<Command>& t) {
  // App shell: the diagnostic log, windows and updates.
  t.push_back(main_command(
      "app_log",
      [](std::string line, std::string calling_window) -> Result {
        // The window name comes from the `window` source, not from a key in the page's arguments.
        crashlog::app_log(calling_window, line);
        return null_answer();
      },
      arg<Text>("line"), window));
  // Building a window waits for the main thread: on the blocking pool.
  t.push_back(task_command(
      "cameras_window_open",
      [](shell::App& a) -> Task {
        // Capturing by reference is enough here: the coroutine stays suspended until the pool has
        // run the closure, so `a` is still in its frame.
        co_return co_await a.runtime().blocking([&] { return answer_text(windows::open_cameras_window(a)); });
      },
      app));
  t.push_back(main_command(
      "displays", [](shell::App& a) -> Result { return Output{json::to_value(windows::display_list(a))}; }, app));
  t.push_back(main_command(
      "popout_list",
      [](shell::App& a) -> Result {
        auto popped = windows::popout_list(a);
        // Listing the pop-outs can fail, unlike the display list above, so the error is passed on
        // before the list is read.
        if (!popped) return std::unexpected(Failure(std::move(popped.error())));
        return Output{json::to_value(*popped)};
      },
      app));
  t.push_back(task_command(
      "popout_open",
      [](std::string section, shell::App& a) -> Task {
        // `section` is a parameter of the coroutine and lives in its frame, which is why the
        // closure on the pool may refer to it across the await.
        co_return co_await a.runtime().blocking([&] { return answer_text(windows::open(a, section)); });
      },
      arg<Text>("section"), app));
  t.push_back(task_command(
      "update_check",
      [](shell::App& a) -> Task {
        std::optional<std::string> version = co_await updater::update_check(updater::studio_of(a));
        // No version is a normal answer and not a failure: the page then gets an empty JSON value
        // instead of a text.
        co_return Output{version ? json::Value(std::move(*version)) : json::Value()};
      },
      app));
  t.push_back(task_command(
      "update_install",
      [](shell::App& a) -> Task {
        auto installed = co_await updater::update_install(updater::studio_of(a));
        // Three outcomes are told apart: an error is answered as a failure, Nothing is answered
        // with null, and any other value goes on to the wait below.
        if (!installed) co_return std::unexpected(Failure(std::move(installed.error())));
        if (*installed == updater::Installed::Nothing) co_return null_answer();
        // The program is restarting: the page is never answered, the task
        // ends with the runtime.
        boost::asio::steady_timer never(co_await boost::asio::this_coro::executor,
                                        boost::asio::steady_timer::time_point::max());
        // The expiry is the largest time point the clock can hold, so the wait does not end by
        // itself. A cancelled wait throws with use_awaitable, so it does not reach the null answer
        // below either; that line gives the ordinary path a result.
        co_await never.async_wait(boost::asio::use_awaitable);
        co_return null_answer();
      },
      app));

  // Player core and composition.
  t.push_back(main_command(
      "camera_shot", [](PlayerPtr p) { return answer(player::engine::camera_shot(*p)); }, player));
  t.push_back(task_command(
      "clip_play_ready",
      [](std::string id, bool looping, shell::App& a, PlayerPtr p, std::shared_ptr<library::Zovuzo> s) -> Task {
        // The player and the studio are passed as plain references. The shared pointers `p` and
        // `s` in this frame keep both alive until the awaited call has finished.
        auto played = co_await player::engine::clip_play_ready(data_dir(a), a.runtime().blocking_executor(), *p, *s,
                                                       std::move(id), looping);
        co_return answer(std::move(played));
      },
      arg<Text>("id"), arg<Bool>("looping"), app, player, studio));
  t.push_back(main_command(
      "clip_preview_frame",
      [](std::uint64_t after, PlayerPtr p) -> Result { return Output{player::engine::clip_preview_frame(*p, after)}; },
      arg<U64>("after"), player));
  t.push_back(main_command(
      "clip_preview_play",
      [](std::string path, shell::App& a, PlayerPtr p) {
        // `path` is lent to the player for the length of this call; the result is converted before
        // the handler's parameters go away.
        return answer(player::engine::clip_preview_play(data_dir(a), *p, path));
      },
      arg<Text>("path"), app, player));
  t.push_back(main_command(
      "clip_preview_stop", [](PlayerPtr p) { player::engine::clip_preview_stop(*p); return null_answer(); }, player));
  t.push_back(main_command(
      "player_play",
      [](std::string path, bool looping, shell::App& a, PlayerPtr p) {
        return answer(player::engine::player_play(data_dir(a), *p, path, looping));
      },
      arg<Text>("path"), arg<Bool>("looping"), app, player));
  t.push_back(main_command(
      "player_preview",
      [](PlayerPtr p) -> Result {
        // The player may have no preview to give; that is answered with an empty JSON value, so
        // the page can tell it from a failure.
        std::optional<std::string> text = player::engine::player_preview(*p);
        return Output{text ? json::Value(std::move(*text)) : json::Value()};
      },
      player));
  t.push_back(main_command(
      "player_sound",
      [](std::uint64_t plays, std::uint64_t ms, PlayerPtr p) {
        player::engine::player_sound(*p, plays, ms);
        return null_answer();
      },
      arg<U64>("plays"), arg<U64>("ms"), player));
  t.push_back(main_command(
      "player_state", [](PlayerPtr p) -> Result { return Output{player::engine::player_state(*p)}; }, player));
  t.push_back(main_command("player_stop", [](PlayerPtr p) { return answer(player::engine::player_stop(*p)); }, player));
  // The tile commands wait up to 200 ms for new tiles: on the blocking pool.
  // The tiles are reached through a plain pointer (the player, held by `p`,
  // keeps them): g++ 12 releases a shared pointer held in a coroutine's
  // awaited closure once too often.
  t.push_back(task_command(
      "source_thumbs",
      [](std::uint64_t after, shell::App& a, PlayerPtr p) -> Task {
        // Taken before the await, so that the closure carries a bare pointer and a number and no
        // shared pointer. `p` must stay a parameter of this coroutine: it is what keeps the tiles
        // alive while the pool thread waits.
        player::engine::SourceThumbs* thumbs = p->shared().thumbs.get();
        co_return Output{co_await a.runtime().blocking(
            [thumbs, after] { return player::setup_preview::source_thumbs(*thumbs, after); })};
      },
      arg<U64>("after"), app, player));
  t.push_back(task_command(
      "wall_tiles",
      [](std::uint64_t after, shell::App& a, PlayerPtr p) -> Task {
        // The same lifetime rule as in source_thumbs: the pool closure owns nothing, and `p` in
        // this frame holds the player until the wait is over.
        player::engine::SourceThumbs* thumbs = p->shared().thumbs.get();
        co_return Output{
            co_await a.runtime().blocking([thumbs, after] { return player::setup_preview::wall_tiles(*thumbs, after); })};
      },
      arg<U64>("after"), app, player));
}

}  // namespace router::table
