// The link's tasks: state-report replies, the signal long poll, the
// one-second clock, and a session's end on request and at exit.
#include <future>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_future.hpp>

#include "help_app/endpoint.hpp"
#include "help_app/help_app.hpp"
#include "help_app/link.hpp"
#include "help_app/wire.hpp"
#include "shell/app.hpp"

namespace help_app {
namespace {

namespace hs = help_session;
using boost::asio::awaitable;

awaitable<void> pause(std::chrono::milliseconds span) {
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, span);
  co_await timer.async_wait(boost::asio::use_awaitable);
}

// Hands the batch to the core one message at a time while its session lasts.
void take_batch(shell::App& app, const std::string& sid, const std::vector<json::Value>& batch) {
  Link& l = link(app);
  for (const json::Value& message : batch) {
    auto actions = l.with_driver([&](Driver& d) -> std::optional<hs::Actions> {
      if (session_id(d.core.phase()) != sid) return std::nullopt;
      return d.core.signal(hs::Clock::now(), message);
    });
    if (!actions) return;
    run(app, std::move(*actions));
  }
}

awaitable<void> poll(shell::App& app) {
  Link& l = link(app);
  const Intervals intervals = l.parts().intervals;
  std::optional<std::string> last_sid;
  std::uint64_t after = 0;
  for (;;) {
    const auto sid = l.with_driver([](Driver& d) { return session_id(d.core.phase()); });
    if (!sid) {
      after = 0;
      co_await pause(intervals.idle);
      continue;
    }
    if (sid != last_sid) {
      after = 0;
      last_sid = sid;
    }
    const auto endpoint = co_await l.parts().endpoint();
    if (!endpoint) {
      co_await pause(intervals.retry);
      continue;
    }
    const auto reply = co_await endpoint->api.call("GET", poll_path(*sid, after), endpoint->token, std::nullopt);
    if (!reply || !*reply) {
      co_await pause(intervals.retry);
      continue;
    }
    Picked picked = messages(**reply, after);
    after = picked.after;
    take_batch(app, *sid, picked.messages);
  }
}

awaitable<void> timers(shell::App& app) {
  Link& l = link(app);
  for (std::uint64_t count = 0;; ++count) {
    co_await pause(l.parts().intervals.tick);
    auto [actions, beating] = l.with_driver([](Driver& d) {
      auto actions = d.core.tick(hs::Clock::now());
      return std::pair(std::move(actions), std::holds_alternative<hs::Live>(d.core.phase()) && d.media_on);
    });
    run(app, std::move(actions));
    if (count % 2 == 1 && beating) l.parts().media->send(std::string(kHeartbeat));
  }
}

awaitable<std::optional<Endpoint>> exit_endpoint(Link& link) { co_return co_await link.parts().endpoint(); }

awaitable<bool> post_event(Endpoint endpoint, json::Value body) {
  co_return (co_await endpoint.api.call("POST", std::string(kEventPath), endpoint.token, std::move(body))).has_value();
}

// Waits at most `limit` for `task` on the runtime; none when it did not end in time.
template <typename T>
std::optional<T> wait_for(shell::App& app, awaitable<T> task, std::chrono::milliseconds limit) {
  auto future = boost::asio::co_spawn(app.runtime().executor(), std::move(task), boost::asio::use_future);
  if (future.wait_for(limit) != std::future_status::ready) return std::nullopt;
  try {
    return future.get();
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

void start(shell::App& app) {
  link(app);
  app.runtime().spawn(poll(app));
  app.runtime().spawn(timers(app));
}

awaitable<void> on_reply(shell::App& app, std::optional<json::Value> reply, bool chat_open, std::string token) {
  Link& l = link(app);
  ReplyRead read = read_reply(reply, chat_open, token, key_lists(l.parts().desk_key, l.parts().fix_key));
  auto actions =
      l.with_driver([&](Driver& d) { return d.core.heartbeat(hs::Clock::now(), std::move(read.ctx), read.notice); });
  run(app, std::move(actions));
  co_return;
}

void end(shell::App& app, std::string_view reason) {
  run(app, link(app).with_driver([&](Driver& d) { return d.core.finish("ended", reason); }));
}

void shutdown(shell::App& app) {
  Link& l = link(app);
  auto actions = l.with_driver([](Driver& d) { return d.core.finish("ended", "exit"); });
  std::vector<json::Value> events;
  for (const auto& action : actions) {
    if (const auto* event = std::get_if<hs::Event>(&action)) events.push_back(event_body(event->sid, event->name, event->reason));
    else (void)apply(app, action);
  }
  if (events.empty()) return;
  const auto limit = l.parts().intervals.exit_event;
  const auto endpoint = wait_for(app, exit_endpoint(l), limit);
  if (!endpoint || !*endpoint) return;
  // One after the other; a failure or a time-out is let go.
  for (auto& body : events) (void)wait_for(app, post_event(**endpoint, std::move(body)), limit);
}

}  // namespace help_app
