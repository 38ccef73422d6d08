/*
 * Starts and stops the listener as the user signs in and out, keeping at most one running. The
 * sender in `stop_`, guarded by the mutex, is the handle: dropping it closes the channel that the
 * listener watches.
 */
#include "remote/remote.hpp"

#include <utility>

#include "remote/listener.hpp"
#include "shell/app.hpp"

namespace remote {

void Remote::start(shell::App& app) {
  start_with(app.runtime().executor(), [&app, connected = connected, playing = playing](auto stop) {
    app.runtime().spawn(run(app, connected, playing, std::move(stop)));
  });
}

void Remote::start_with(boost::asio::any_io_executor executor,
                        const std::function<void(std::shared_ptr<StopChannel>)>& launch) {
  std::lock_guard hold(stop_mutex_);
  // A closed channel means the listener ended by itself, for instance on a refused token, so a new
  // one may start.
  if (stop_ && stop_->open()) return;
  auto [sender, channel] = library::sign_in_channel(std::move(executor));
  stop_ = std::move(sender);  // an old sender's listener has ended: dropping it changes nothing
  launch(std::move(channel));
}

void Remote::stop() {
  std::optional<StopSender> fired;
  {
    std::lock_guard hold(stop_mutex_);
    fired = std::exchange(stop_, std::nullopt);
  }
  // Dropped outside the lock, so nothing set off by the closing runs while the mutex is held.
  fired.reset();
  connected->store(false);
}

void follow_remote(shell::App& app, bool signed_in) {
  if (const auto studio = app.try_state<library::Zovuzo>()) library::follow_remote(*studio, signed_in);
  const auto remote = app.try_state<Remote>();
  if (!remote) return;
  if (signed_in) remote->start(app);
  else remote->stop();
}

}  // namespace remote
