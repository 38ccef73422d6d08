#include "camera_device/page_commands.hpp"

#include "addresses/service.hpp"
#include "camera_device/commands.hpp"
#include "camera_device/host.hpp"
#include "shell/app.hpp"
#include "shell/runtime.hpp"

namespace camera_device {
namespace {

using namespace router;
using namespace router::kinds;

// The camera-extension handlers answer JSON or the text the page shows.
Result from_answer(Answer answer) {
  if (!answer) return std::unexpected(Failure(std::move(answer.error())));
  return Output{std::move(*answer)};
}

using MacTask = boost::asio::awaitable<Answer> (*)(shell::Runtime&, std::shared_ptr<camhost::Host>);

Command mac_task(std::string_view name, Windows windows, MacTask handler) {
  return task_command(
      name, windows,
      [handler](shell::App& app) -> Task {
        auto answer = handler(app.runtime(), host_of(app));
        co_return from_answer(co_await std::move(answer));
      },
      app);
}

}  // namespace

std::vector<Command> page_commands() {
  std::vector<Command> t;
  // No page calls it (the tests do): the status line asks mac_camera_status, which says more.
  t.push_back(task_command(
      "camera_state", Windows::App,
      [](shell::App& app) -> Task {
        // This frame holds the share and the closure the address: g++ 12
        // releases a shared pointer held in a coroutine's awaited closure once
        // too often.
        const auto host = host_of(app);
        co_return Output{
            co_await app.runtime().blocking([&held = *host] { return camera_device::camera_state(held); })};
      },
      app));
  t.push_back(mac_task("mac_camera_activate", Windows::App, camera_device::mac_camera_activate));
  t.push_back(mac_task("mac_camera_deactivate", Windows::App, camera_device::mac_camera_deactivate));
  t.push_back(main_command(
      "mac_camera_guide", Windows::App,
      [] { return from_answer(camera_device::mac_camera_guide()); }));
  t.push_back(main_command(
      "mac_camera_open_settings", Windows::App,
      [](std::optional<std::string> pane) { return from_answer(camera_device::mac_camera_open_settings(pane)); },
      opt<Text>("pane")));
  t.push_back(mac_task("mac_camera_status", Windows::App, camera_device::mac_camera_status));
  t.push_back(main_command(
      "open_setup_guide", Windows::App,
      [](shell::App& app) {
        return from_answer(
            camera_device::open_setup_guide(*app.state_or_make<BrowserOpeners>(), addresses::kSiteOrigin));
      },
      app));
  return t;
}

}  // namespace camera_device
