/*
 * Builds the table that ties command names to the scene functions. Each entry gives a name, a
 * window set, a lambda and the extractors that fill the lambda's parameters, and from_scenes turns
 * the answer into the router's Result. Only scenes_worlds answers by itself, with an empty array.
 */
#include "scenes/page_commands.hpp"

#include "json/write_record.hpp"
#include "scenes/commands.hpp"
#include "scenes/store.hpp"
#include "shell/app.hpp"

namespace scenes {
namespace {

using namespace router;
using namespace router::kinds;

// The scene commands fail with the message the page shows, as a JSON string.
Result from_scenes(Answer answer) {
  if (!answer) return std::unexpected(Failure(std::move(answer.error())));
  return Output{std::move(*answer)};
}

}  // namespace

// The extractors after each lambda must stand in the order of its parameters, as in `app, raw` for
// (app, request).
std::vector<Command> page_commands() {
  std::vector<Command> t;
  t.push_back(main_command(
      "scenes_load", Windows::App, [](shell::App& app) { return from_scenes(scenes::scenes_load(app)); }, app));
  // Takes the raw request because the file's bytes and its "x-name" header both come from the
  // body.
  t.push_back(main_command(
      "scenes_media_add", Windows::App,
      [](shell::App& app, RawRequest request) { return from_scenes(scenes::scenes_media_add(app, request.body)); },
      app, raw));
  t.push_back(main_command(
      "scenes_save", Windows::App,
      [](scenes::SceneList list, shell::App& app) { return from_scenes(scenes::scenes_save(app, std::move(list))); },
      arg<ListOf<Record<scenes::Scene>>>("scenes"), app));
  t.push_back(main_command(
      "scenes_show_look", Windows::App,
      [](shell::App& app) { return from_scenes(scenes::scenes_show_look(app)); }, app));
  // No stage world tiles are offered on this platform.
  t.push_back(main_command("scenes_worlds", Windows::App, [] { return Result(Output{json::Value(json::Array{})}); }));
  return t;
}

}  // namespace scenes
