#include "updater/commands.hpp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <semaphore>

#include "base/log.hpp"
#include "crashlog/crashlog.hpp"
#include "profile/profile.hpp"
#include "shell/app.hpp"
#include "updater/before_exit.hpp"
#include "updater/progress.hpp"

namespace updater {
namespace {

namespace asio = boost::asio;

constexpr std::size_t kLoggedErrorChars = 300;
constexpr std::chrono::milliseconds kLockPoll{20};

// The install's turn while it lives.
class InstallTurn {
 public:
  // Polls instead of calling acquire(), which would block the executor's thread, possibly the one
  // the current holder needs to finish. A waiter may notice the release about 20 ms late.
  static asio::awaitable<InstallTurn> take(std::binary_semaphore& slot) {
    while (!slot.try_acquire()) {
      asio::steady_timer wait(co_await asio::this_coro::executor, kLockPoll);
      co_await wait.async_wait(asio::use_awaitable);
    }
    co_return InstallTurn(slot);
  }
  ~InstallTurn() {
    if (slot_) slot_->release();
  }
  // Clears the source, so the slot is released once however often the turn is moved; a second
  // release would break the semaphore's maximum of one.
  InstallTurn(InstallTurn&& other) noexcept : slot_(std::exchange(other.slot_, nullptr)) {}
  InstallTurn& operator=(InstallTurn&&) = delete;

 private:
  explicit InstallTurn(std::binary_semaphore& slot) : slot_(&slot) {}
  std::binary_semaphore* slot_;  // none once moved from
};

}  // namespace

// The functions capture `app` by reference, so the Studio must not outlive it. The turns come from
// the app's state, so Studios made separately for one app still share them.
Studio studio_of(shell::App& app) {
  return Studio{
      .version = app.version(),
      .prepare = [&app](std::function<void()> before_exit) { return app.updater(std::move(before_exit)); },
      .before_exit = [&app] { before_exit(app); },
      .emit_progress =
          [&app](std::optional<int> percent) {
            app.emit("update://progress", percent ? std::to_string(*percent) : std::string("null"));
          },
      .restart = [&app] { app.restart(); },
      .installs = app.state_or_make<InstallTurns>(),
  };
}

// `studio` is a reference held across suspensions: the caller keeps it alive until the coroutine
// ends.
asio::awaitable<std::optional<std::string>> update_check(const Studio& studio) {
  if (profile::unstamped(studio.version)) co_return std::nullopt;
  auto updater = studio.prepare(studio.before_exit);
  if (!updater) {
    base::log_error(fmt::format("update check failed: {}", updater.error()));
    co_return std::nullopt;
  }
  auto offer = co_await (*updater)->check();
  if (!offer) {
    base::log_error(fmt::format("update check failed: {}", offer.error()));
    co_return std::nullopt;
  }
  // Two layers: the outer result says whether the check worked, the inner one whether there is an
  // offer.
  if (!*offer) co_return std::nullopt;
  co_return (*offer)->version;
}

asio::awaitable<std::expected<Installed, std::string>> update_install(const Studio& studio) {
  // Prepared before the version is looked at, so an updater that cannot be
  // prepared shows even on an unstamped build.
  auto updater = studio.prepare(studio.before_exit);
  if (!updater) co_return std::unexpected(install_failed("setup", std::move(updater.error())));
  if (profile::unstamped(studio.version)) co_return Installed::Nothing;

  auto offer = co_await (*updater)->check();
  if (!offer) co_return std::unexpected(install_failed("check", std::move(offer.error())));
  if (!*offer) {
    base::log_info("update install skipped reason=no-update");
    co_return Installed::Nothing;
  }
  const shell::UpdateOffer& update = **offer;
  base::log_info("update install start version=" + update.version);

  // Held until the coroutine ends, so a failed install also passes the turn on.
  const InstallTurn turn = co_await InstallTurn::take(studio.installs->turn);
  // Chunks arrive as increments: 300 and then 200 bytes of 1000 are sent as 30 and 50.
  std::uint64_t received = 0;
  auto on_chunk = [&](std::size_t chunk, std::optional<std::uint64_t> size) {
    received += chunk;
    studio.emit_progress(progress_percent(received, size));
  };
  auto on_downloaded = [] { base::log_info("update install downloaded"); };
  auto installed = co_await (*updater)->download_and_install(update, on_chunk, on_downloaded);
  if (!installed) co_return std::unexpected(install_failed("install", std::move(installed.error())));

  base::log_info("exit path=update-restart version=" + update.version);
  studio.restart();
  co_return Installed::Restarting;
}

std::string install_failed(std::string_view stage, std::string error) {
  base::log_info(fmt::format("update install failed stage={} error={}", stage,
                             crashlog::first_chars(error, kLoggedErrorChars)));
  return error;
}

}  // namespace updater
