#pragma once
// The sign-in slot: how a waiting TikTok sign-in is cancelled. The waiting
// sign-in holds the receiving end of a one-shot channel that carries no
// value; the slot holds the sending end. Dropping the sender closes the
// channel, and the receiver's wait ends: that is the cancel.
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>

namespace library {

using SignInChannel = boost::asio::experimental::concurrent_channel<void(boost::system::error_code)>;

// The sending end. Move-only; dropping it closes the channel. It does not
// keep the channel alive: the waiting sign-in owns it, so a sender left in the
// slot after its sign-in ended (or after the runtime stopped) closes nothing.
class SignInSender {
 public:
  explicit SignInSender(const std::shared_ptr<SignInChannel>& channel) : channel_(channel) {}
  SignInSender(SignInSender&& other) noexcept : channel_(std::exchange(other.channel_, {})) {}
  SignInSender& operator=(SignInSender&& other) noexcept {
    if (this != &other) {
      close();
      channel_ = std::exchange(other.channel_, {});
    }
    return *this;
  }
  ~SignInSender() { close(); }

  // Whether the receiving end is still there and open: its waiter has not
  // ended yet.
  bool open() const {
    const auto channel = channel_.lock();
    return channel && channel->is_open();
  }

 private:
  void close() {
    if (const auto channel = channel_.lock()) channel->close();
  }
  std::weak_ptr<SignInChannel> channel_;
};

// A new channel whose receiver waits on `executor`: the sender, and the
// channel to wait on (`async_receive` ends with an error once it is closed),
// which the waiting sign-in keeps.
inline std::pair<SignInSender, std::shared_ptr<SignInChannel>> sign_in_channel(
    boost::asio::any_io_executor executor) {
  auto channel = std::make_shared<SignInChannel>(std::move(executor), 0);
  return {SignInSender(channel), channel};
}

// Holds at most one sender; the lock is held only while a sender goes in or out.
class SignInSlot {
 public:
  // Puts the sender in; one that was there before is dropped, so a sign-in
  // still waiting on it ends as cancelled.
  void put(SignInSender sender) {
    std::optional<SignInSender> before;
    {
      std::lock_guard lock(mutex_);
      before = std::exchange(sender_, std::move(sender));
    }
  }
  // Takes the sender out and drops it; with an empty slot nothing happens.
  void cancel() {
    std::optional<SignInSender> taken;
    std::lock_guard lock(mutex_);
    taken = std::exchange(sender_, std::nullopt);
  }

 private:
  std::mutex mutex_;
  std::optional<SignInSender> sender_;
};

}  // namespace library
