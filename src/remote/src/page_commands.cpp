/*
 * Builds the commands through which the app's pages reach the remote: playing and stopping the
 * layer, setting up its link and asking for the connection. The layer commands are coroutines run
 * as tasks, while the status only loads an atomic flag and answers at once.
 */
#include "remote/page_commands.hpp"

#include "json/write_record.hpp"
#include "remote/app_output.hpp"
#include "shell/app.hpp"

namespace remote {
namespace {

using namespace router;
using namespace router::kinds;

using RemotePtr = std::shared_ptr<Remote>;

}  // namespace

std::vector<Command> page_commands() {
  std::vector<Command> t;
  t.push_back(task_command(
      "layer_play", Windows::App,
      [](std::string path, shell::App& a) -> Task { co_return to_result(co_await ::remote::layer_play(a, std::move(path))); },
      arg<Text>("path"), app));
  t.push_back(task_command(
      "layer_stop", Windows::App,
      [](shell::App& a) -> Task { co_return to_result(co_await ::remote::layer_stop(a)); }, app));
  t.push_back(main_command(
      "remote_status", Windows::App,
      [](RemotePtr r) { return to_result(json::Value(r->connected->load())); }, remote_param));
  t.push_back(task_command(
      "setup_layer_link", Windows::App,
      [](shell::App& a) -> Task {
        auto link = co_await ::remote::setup_layer_link(a);
        // The link is a record and not a plain result, so its error is wrapped and its value
        // turned into JSON by hand.
        if (!link) co_return std::unexpected(Failure(std::move(link.error())));
        co_return router::Output{json::to_value(*link)};
      },
      app));
  return t;
}

}  // namespace remote
