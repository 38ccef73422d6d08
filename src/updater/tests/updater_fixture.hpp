#pragma once
// The two commands with the real updater against the loopback update service,
// installing into the fixture's install folder, with a fake restart.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include <mutex>
#include <optional>
#include <vector>

#include "shell/runtime.hpp"
#include "test_support/log_lines.hpp"
#include "update_service.hpp"
#include "updater/commands.hpp"

namespace updater::testing {

namespace fs = std::filesystem;

class UpdaterTest : public UpdateServiceTest {
 protected:
  std::string running = "0.2.0";
  std::string key = pair.setting();
  shell::Runtime runtime{2, 2};
  test_support::LogLines log;
  std::mutex mutex;
  std::vector<std::optional<int>> progress;
  int restarts = 0;
  // Never the system's: a test that reaches it by mistake fails to start it.
  std::vector<std::string> package_installer = {(dir / "no-package-manager").string()};

  Studio studio() {
    shell::UpdaterConfig config{{endpoint}, key};
    UpdaterSettings settings;
    settings.running_version = running;
    settings.executable = install / "bin/zarnell-studio";
    settings.test_network = {.connect_to = {connect_to()},
                             .ca_file = authority.ca_file().string(),
                             .time_limit = std::chrono::seconds(20)};
    settings.package_installer = package_installer;
    auto factory = https_updater(std::move(settings));
    return Studio{
        .version = running,
        .prepare = [factory, config](std::function<void()> hook) { return factory(config, std::move(hook)); },
        .before_exit = [] { FAIL() << "the before-exit hook is not on the install road"; },
        .emit_progress =
            [this](std::optional<int> percent) {
              std::lock_guard lock(mutex);
              progress.push_back(percent);
            },
        .restart = [this] { ++restarts; },
    };
  }

  template <typename T>
  T run(boost::asio::awaitable<T> task) {
    return boost::asio::co_spawn(runtime.executor(), std::move(task), boost::asio::use_future).get();
  }
  std::expected<Installed, std::string> install_update() { return run(update_install(studio())); }

  // Only the install folder (and the test's own files) beside it: nothing left over.
  void expect_nothing_left_beside() {
    for (const auto& entry : fs::directory_iterator(dir.path()))
      EXPECT_EQ(entry.path().filename().string().find(".update-"), std::string::npos) << entry.path();
  }
};

}  // namespace updater::testing
