#include "support_chat/watch.hpp"

#include <algorithm>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "library/library.hpp"
#include "shell/app.hpp"

namespace support_chat {

using namespace support;  // the chat's records, checks and failures, which its commands build on
namespace {

class StudioWatcher final : public Watcher {
 public:
  explicit StudioWatcher(shell::App& app) : app_(app) {}

  boost::asio::awaitable<void> wait(std::chrono::steady_clock::duration interval) override {
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, interval);
    co_await timer.async_wait(boost::asio::use_awaitable);
  }
  void unread(std::uint64_t count) override {
    app_.emit_to("main", "support://unread", std::to_string(count));
  }

 private:
  shell::App& app_;
};

}  // namespace

std::chrono::steady_clock::duration next_wait(std::chrono::steady_clock::duration current, bool succeeded,
                                              const Backoff& backoff) {
  if (succeeded) return backoff.first;
  return std::clamp(current * 2, backoff.first, backoff.most);
}

boost::asio::awaitable<void> watch(Chat chat, Watcher& watcher, Backoff backoff) {
  auto interval = backoff.first;
  while (true) {
    co_await watcher.wait(interval);
    auto token = co_await device_token(chat);
    if (!token) {
      interval = backoff.first;  // nobody to ask for: no back-off
      continue;
    }
    auto reply = co_await call_with(chat, std::move(*token), "GET", "/unread", std::nullopt);
    interval = next_wait(interval, reply.has_value(), backoff);
    if (reply) watcher.unread(unread(*reply));
  }
}

boost::asio::awaitable<void> watch(shell::App& app, Backoff backoff) {
  auto studio = app.try_state<library::Zovuzo>();
  if (!studio) co_return;
  StudioWatcher watcher(app);
  // Named first: g++ 12 destroys a braced temporary inside a co_await expression twice.
  Chat chat{std::move(studio), app.runtime().blocking_executor()};
  co_await watch(std::move(chat), watcher, backoff);
}

}  // namespace support_chat