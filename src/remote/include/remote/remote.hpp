#pragma once
// Remote layer control's managed state. While the streamer is signed in, one
// listener task holds a long poll open on the web service's remote channel
// and plays, stops or mirrors the clips the service asks for; this state
// starts and stops it and shares what it knows with the page's commands and
// the player's state hook.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <boost/asio/any_io_executor.hpp>

#include "library/library.hpp"
#include "library/sign_in.hpp"

namespace shell {
class App;
}

namespace remote {

// The clip a "play" command handed to the player, until its end is reported.
struct Playing {
  std::string job_id;
  std::string path;  // the clip file as text
  std::uint64_t seq = 0;  // of the command that asked for it
  bool started = false;  // the player has been seen playing `path`
  // The player's play number when the clip was handed over. Playing a clip
  // always starts a new play, so states of this play or an earlier one (a
  // stop of the same clip still on its way) neither start nor end it.
  std::uint64_t after_play = 0;
};

using PlayingSlot = library::Locked<std::optional<Playing>>;

// The listener's stop signal: the same one-shot channel that cancels a
// waiting TikTok sign-in. Firing or dropping the sender ends the listener;
// the listener closes the channel when it ends, however it ends.
using StopChannel = library::SignInChannel;
using StopSender = library::SignInSender;

class Remote {
 public:
  // Starts a listener on the running studio unless one runs.
  void start(shell::App& app);
  // Starts `launch` with the receiving end of a new stop channel waiting on
  // `executor`, unless the listener of the last start is still running.
  void start_with(boost::asio::any_io_executor executor,
                  const std::function<void(std::shared_ptr<StopChannel>)>& launch);
  // Signals the running listener (if any) to end, then clears `connected`.
  void stop();

  // True while the listener's last request to the remote channel succeeded.
  // Shared with the listener, which keeps it after `stop`.
  const std::shared_ptr<std::atomic<bool>> connected = std::make_shared<std::atomic<bool>>(false);
  // Read and cleared by the listener and by the player's state hook.
  const std::shared_ptr<PlayingSlot> playing = std::make_shared<PlayingSlot>();

 private:
  std::mutex stop_mutex_;
  std::optional<StopSender> stop_;  // guarded by stop_mutex_
};

// Remote play follows the sign-in: wakes the job watcher, then starts the
// listener when signed in and stops it when not.
void follow_remote(shell::App& app, bool signed_in);

}  // namespace remote
