/*
 * Builds the table that maps command names from the page to player functions. Each entry pairs a
 * handler with descriptors that tell the router which arguments, app object or services to pass
 * in. Most handlers are thin: they call one player_engine function and turn its outcome into a
 * router result, often through answer().
 */
#include "player_engine/page_commands.hpp"

#include "json/write_record.hpp"
#include "library/page_commands.hpp"
#include "player_engine/commands.hpp"
#include "player_engine/editor/scenes_preview.hpp"
#include "player_engine/still.hpp"
#include "shell/app.hpp"

namespace player_engine {
namespace {

using namespace router;
using namespace router::kinds;

using PlayerPtr = std::shared_ptr<Player>;

// Where the player's clip commands find the application data folder.
DataDir data_dir(shell::App& app) {
  // Captures app by reference and asks for the folder only when called, so the returned function
  // must not outlive app.
  return [&app] { return app.app_data_dir(); };
}

// Turns an API error into a router failure, a void success into the null answer and any other
// value into JSON. The compile-time branch is needed because a void success has no value to
// convert.
template <typename T>
Result answer(std::expected<T, api::ApiError> done) {
  if (!done) return std::unexpected(Failure(std::move(done.error())));
  if constexpr (std::is_void_v<T>) return null_answer();
  else return Output{json::Value(std::move(*done))};
}

}  // namespace

std::vector<Command> page_commands() {
  std::vector<Command> t;
  // Player core and composition.
  t.push_back(main_command(
      "camera_shot", Windows::App, [](PlayerPtr p) { return answer(player_engine::camera_shot(*p)); }, player_param));
  // The only entry built with task_command: its handler is a coroutine that awaits the work, with
  // the app's blocking executor passed along. The id and the two shared pointers are taken by
  // value, so they stay alive across the suspension.
  t.push_back(task_command(
      "clip_play_ready", Windows::App,
      [](std::string id, bool looping, shell::App& a, PlayerPtr p, std::shared_ptr<library::Zovuzo> s) -> Task {
        auto played = co_await player_engine::clip_play_ready(data_dir(a), a.runtime().blocking_executor(), *p, *s,
                                                       std::move(id), looping);
        co_return answer(std::move(played));
      },
      arg<Text>("id"), arg<Bool>("looping"), app, player_param, ::library::studio_param));
  // No page calls it (the tests do): the player page reads the clip preview as a stream (clip_preview_stream).
  t.push_back(main_command(
      "clip_preview_frame", Windows::App,
      [](std::uint64_t after, PlayerPtr p) -> Result { return Output{player_engine::clip_preview_frame(*p, after)}; },
      arg<U64>("after"), player_param));
  t.push_back(main_command(
      "clip_preview_play", Windows::App,
      [](std::string path, shell::App& a, PlayerPtr p) {
        return answer(player_engine::clip_preview_play(data_dir(a), *p, path));
      },
      arg<Text>("path"), app, player_param));
  // Stopping reports no outcome, so the answer is null in every case.
  t.push_back(main_command(
      "clip_preview_stop", Windows::App,
      [](PlayerPtr p) { player_engine::clip_preview_stop(*p); return null_answer(); }, player_param));
  t.push_back(main_command(
      "player_play", Windows::App,
      [](std::string path, bool looping, shell::App& a, PlayerPtr p) {
        return answer(player_engine::player_play(data_dir(a), *p, path, looping));
      },
      arg<Text>("path"), arg<Bool>("looping"), app, player_param));
  // No page calls it (the tests do): the player's preview text; the pages show the live output picture instead.
  t.push_back(main_command(
      "player_preview", Windows::App,
      [](PlayerPtr p) -> Result {
        std::optional<std::string> text = player_engine::player_preview(*p);
        // No preview text becomes JSON null, not an error.
        return Output{text ? json::Value(std::move(*text)) : json::Value()};
      },
      player_param));
  t.push_back(main_command(
      "player_sound", Windows::App,
      [](std::uint64_t plays, std::uint64_t ms, PlayerPtr p) {
        player_engine::player_sound(*p, plays, ms);
        return null_answer();
      },
      arg<U64>("plays"), arg<U64>("ms"), player_param));
  t.push_back(main_command(
      "player_state", Windows::App,
      [](PlayerPtr p) -> Result { return Output{player_engine::player_state(*p)}; }, player_param));
  t.push_back(main_command(
      "player_stop", Windows::App,
      [](PlayerPtr p) { return answer(player_engine::player_stop(*p)); }, player_param));
  // The scene is optional; when the page leaves it out, the handler passes on an empty optional.
  t.push_back(main_command(
      "scenes_preview", Windows::App,
      [](std::optional<scenes::Scene> scene, PlayerPtr p) {
        return to_result(::player_engine::scenes_preview(*p, std::move(scene)));
      },
      opt<Record<scenes::Scene>>("scene"), player_param));
  // A still the page took with camera_shot, kept as a picture file.
  t.push_back(main_command(
      "still_save", Windows::App,
      [](RawRequest request) -> Result {
        // A body that is not raw bytes is passed on as an empty span, so save_still decides what
        // becomes of it. The span points into request, which lives until the handler returns.
        auto* bytes = std::get_if<shell::RawBody>(&request.body);
        auto saved = save_still(stills_folder(), bytes ? std::span<const std::uint8_t>(bytes->bytes)
                                                        : std::span<const std::uint8_t>(),
                                std::chrono::system_clock::now());
        if (!saved) return std::unexpected(Failure(std::move(saved.error())));
        // The page gets the path of the saved file back as text.
        return Output{json::Value(saved->string())};
      },
      raw));
  return t;
}

}  // namespace player_engine
