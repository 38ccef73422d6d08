/*
 * Offers the update check and the update install to the app's page as two router commands. Both
 * find the studio from the app and leave the work to the updater's own functions, turning the
 * results into page answers.
 */
#include "updater/page_commands.hpp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "shell/app.hpp"
#include "updater/commands.hpp"

namespace updater {

using namespace router;
using namespace router::kinds;


std::vector<Command> page_commands() {
  std::vector<Command> t;
  t.push_back(task_command(
      "update_check", Windows::App,
      [](shell::App& a) -> Task {
        // The page gets the new version as a string, or JSON null when there is none.
        std::optional<std::string> version = co_await updater::update_check(updater::studio_of(a));
        co_return Output{version ? json::Value(std::move(*version)) : json::Value()};
      },
      app));
  t.push_back(task_command(
      "update_install", Windows::App,
      [](shell::App& a) -> Task {
        auto installed = co_await updater::update_install(updater::studio_of(a));
        if (!installed) co_return std::unexpected(Failure(std::move(installed.error())));
        // Nothing to install is a normal null answer and not a failure. Another result means that
        // an update went in and a restart follows.
        if (*installed == updater::Installed::Nothing) co_return null_answer();
        // The program is restarting: the page is never answered, the task
        // ends with the runtime.
        boost::asio::steady_timer never(co_await boost::asio::this_coro::executor,
                                        boost::asio::steady_timer::time_point::max());
        // A timer set to the latest possible time keeps the task suspended without using a thread.
        co_await never.async_wait(boost::asio::use_awaitable);
        co_return null_answer();
      },
      app));
  return t;
}

}  // namespace updater
