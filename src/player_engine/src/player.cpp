#include "player_engine/player.hpp"

#include "base/thread_keeper.hpp"
#include "player_engine/device_watch.hpp"

namespace player_engine {
namespace {

api::ApiError play_failed(std::string message) { return api::ApiError::local("play_failed", std::move(message)); }

}  // namespace

Player::Player(Hooks hooks, PlayerShared shared, Launcher launcher)
    : hooks_(std::move(hooks)), shared_(std::move(shared)), launcher_(std::move(launcher)) {}

Player::~Player() { shutdown(); }

bool Player::open() {
  std::lock_guard lock(sender_mutex_);
  // Launching under the lock keeps two callers from launching twice.
  if (!sender_ && !shared_.stop.stop_requested() && launcher_) sender_ = launcher_(*this);
  return sender_ != nullptr;
}

std::expected<void, api::ApiError> Player::send(Cmd cmd) {
  open();
  std::lock_guard lock(sender_mutex_);
  if (!sender_) return std::unexpected(play_failed("player stopped"));
  if (sender_->try_send(std::move(cmd)) != base::SendResult::Sent)
    return std::unexpected(play_failed("player busy, try again"));
  return {};
}

bool Player::offer(Cmd cmd) {
  std::lock_guard lock(sender_mutex_);
  if (!sender_) return false;
  return sender_->try_send(std::move(cmd)) == base::SendResult::Sent;
}

std::expected<void, api::ApiError> Player::stop_clip() {
  {
    std::lock_guard lock(sender_mutex_);
    if (!shared_.stop.stop_requested() && !sender_) return {};  // never launched: nothing is on air
  }
  return send(Stop{});
}

PlayerState Player::state() const { return shared_.state->get(); }

void Player::adopt_thread(std::thread thread) {
  std::lock_guard lock(threads_mutex_);
  threads_.push_back(std::move(thread));
}

void Player::adopt_device_watch(std::unique_ptr<DeviceWatchThread> watch) {
  std::lock_guard lock(threads_mutex_);
  device_watch_ = std::move(watch);
}

void Player::shutdown() {
  shared_.clip_preview->stop();
  shared_.stop.request_stop();
  {
    std::lock_guard lock(sender_mutex_);
    // Dropping the sender closes the command channel: the clip-open thread
    // ends, which closes the compose channel and ends the compose thread.
    if (sender_) sender_->close();
    sender_.reset();
  }
  std::vector<std::thread> threads;
  std::unique_ptr<DeviceWatchThread> watch;
  {
    std::lock_guard lock(threads_mutex_);
    threads.swap(threads_);
    watch = std::move(device_watch_);
  }
  for (auto& thread : threads)
    if (thread.joinable()) thread.join();
  watch.reset();  // stops and joins the webcam watcher
  // The vision and effect-video threads dropped by the compose thread were
  // handed to the keeper; none outlives the player.
  shared_.vision_threads->join_all();
}

}  // namespace player_engine
