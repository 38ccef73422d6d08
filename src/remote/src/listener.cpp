/*
 * Long-polls the remote channel and carries out what it asks, one command at a time. `listen`
 * takes a token, waits for an answer, moves its cursor, passes at most one command to
 * `Listener::handle` and listens again, or sleeps first when the request failed. The request, the
 * command and the retry sleep each race the stop channel, so a stop cancels them midway. `run`
 * builds the listener from the app's state. When the loop breaks, it clears the connected flag and
 * closes the channel.
 */
#include "remote/listener.hpp"

#include <cstdio>
#include <exception>
#include <utility>
#include <variant>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "api/rules.hpp"
#include "base/first_of.hpp"
#include "base/log.hpp"
#include "library/downloads.hpp"
#include "remote/app_output.hpp"
#include "shell/app.hpp"
#include "shell/time_limit.hpp"

namespace remote {
namespace {

namespace asio = boost::asio;

asio::awaitable<void> stop_signal(std::shared_ptr<StopChannel> stop) {
  boost::system::error_code closed;
  // A closed channel ends the receive with an error. Redirecting that error lets this return
  // normally, so closing counts as the signal and does not throw.
  co_await stop->async_receive(asio::redirect_error(asio::use_awaitable, closed));
}

// The operation's result, or none when the stop signal came first; the
// operation is then cancelled where it stands.
template <typename T>
asio::awaitable<std::optional<T>> unless_stopped(asio::awaitable<T> operation, std::shared_ptr<StopChannel> stop) {
  // An exception is carried through the race as a value and rethrown below, so the caller sees it
  // as if it had awaited the operation itself.
  auto first = co_await base::first_of(shell::detail::caught(std::move(operation)), stop_signal(std::move(stop)));
  if (first.index() != 0) co_return std::nullopt;
  auto& ended = std::get<0>(first);
  if (ended.failure) std::rethrow_exception(ended.failure);
  co_return std::move(ended.value);
}

// Gives the sleep a value, since `unless_stopped` returns an optional of the result and an
// optional cannot hold void.
asio::awaitable<bool> slept(asio::awaitable<void> sleep) {
  co_await std::move(sleep);
  co_return true;
}

asio::awaitable<void> sleep_for(Duration delay) {
  asio::steady_timer timer(co_await asio::this_coro::executor, delay);
  co_await timer.async_wait(asio::use_awaitable);
}

void complain(const std::string& type, const std::string& message) {
  base::log_error("remote " + type + " failed: " + message);
}

void forget_playing(PlayingSlot& playing) {
  playing.with([](auto& slot) { slot.reset(); });
}

}  // namespace

asio::awaitable<Done> Listener::handle(std::string token, remote_records::Command command) {
  forget_playing(*playing);
  if (command.type == "stop") {
    if (output->layer()) output->layer_on_air(std::nullopt);
    co_return output->stop();
  }
  if (command.type != "play") co_return Done{};
  if (output->layer()) {
    std::optional<std::string> on_air;
    // In layer mode only a clip already in the cache has a path to show; for another one the path
    // stays empty and no download starts.
    if (command.jobId)
      if (const auto clip = library::cached(clips, *command.jobId)) on_air = library::path_text(*clip);
    output->layer_on_air(std::move(on_air));
    co_return Done{};
  }
  if (!command.jobId || !api::valid_id(*command.jobId))
    co_return std::unexpected(std::string("play without a valid job id"));
  auto played = co_await play(token, *command.jobId, command.seq);
  if (played) co_return played;
  // `play` may have filled the slot before it failed. Emptying it keeps a later player state from
  // being reported as the end of this clip.
  forget_playing(*playing);
  (void)co_await studio->api.remote_ended(std::move(token), *command.jobId, command.seq, "error", "play_failed");
  co_return played;
}

asio::awaitable<Done> Listener::play(std::string token, std::string job_id, std::uint64_t seq) {
  auto clip = library::cached(clips, job_id);
  if (!clip) {
    auto job = co_await studio->api.job(std::move(token), job_id);
    if (!job) co_return std::unexpected(std::move(job.error().message));
    auto fetched = co_await studio->fetch_clip(clips, std::move(*job));
    if (!fetched) co_return std::unexpected(std::move(fetched.error().message));
    clip = std::move(*fetched);
  }
  const std::string path = library::path_text(*clip);
  // Not started even when this clip is on air: the play restarts it, and a
  // stop asked for before this play may still be on its way to the player.
  const std::optional<OnAir> on_air = output->now_playing();
  // States numbered up to this one belong to the play before the hand-over. With play 7 on air it
  // is 7; with nothing on air it is 0.
  const std::uint64_t after_play = on_air ? on_air->play : 0;
  // Filled before the output is asked to play, so that the first state of the new play finds its
  // entry.
  playing->with([&](auto& slot) { slot = Playing{std::move(job_id), path, seq, false, after_play}; });
  co_return output->play(path);
}

asio::awaitable<void> listen(std::shared_ptr<Listener> listener, std::shared_ptr<StopChannel> stop) {
  std::optional<std::uint64_t> cursor;
  std::uint32_t failures = 0;
  for (;;) {
    const auto token = co_await library::token(*listener->studio, listener->blocking);
    if (!token) break;
    auto answer = co_await unless_stopped(listener->studio->api.remote_listen(*token, cursor, listener->wait), stop);
    if (!answer) break;
    if (*answer) {
      failures = 0;
      listener->connected->store(true);
      // Must see the cursor before it moves: measured against the new one, no stage command would
      // be above it.
      if (const auto rev = stage_rev(cursor, **answer)) listener->output->stage_changed(*rev);
      Next next = next_command(cursor, **answer);
      cursor = next.cursor;
      if (!next.command) continue;
      const std::string type = next.command->type;
      const auto done = co_await unless_stopped(listener->handle(*token, std::move(*next.command)), stop);
      if (!done) break;
      if (!*done) complain(type, done->error());
      continue;
    }
    const api::ApiError& failure = answer->error();
    if (failure.status == 401 || failure.status == 403) break;
    listener->connected->store(false);
    // Stops at the maximum, as wrapping to 0 would start the delays over.
    if (failures < UINT32_MAX) ++failures;
    const Duration delay = retry_delay(failures, failure.retry_after, listener->base, listener->jitter());
    if (!co_await unless_stopped(slept(listener->sleep(delay)), stop)) break;
  }
  listener->connected->store(false);
  // `Remote` takes an open channel for a running listener, so without this no later start would
  // launch one.
  stop->close();
}

asio::awaitable<void> run(shell::App& app, std::shared_ptr<std::atomic<bool>> connected,
                          std::shared_ptr<PlayingSlot> playing, std::shared_ptr<StopChannel> stop) {
  auto clips = library::clips_dir(app);
  auto studio = app.try_state<library::Zovuzo>();
  if (!clips || !studio) {
    connected->store(false);
    stop->close();
    co_return;
  }
  auto listener = std::make_shared<Listener>(Listener{
      .studio = std::move(studio),
      .output = std::make_shared<AppOutput>(app),
      .clips = std::move(*clips),
      .connected = std::move(connected),
      .playing = std::move(playing),
      .blocking = app.runtime().blocking_executor(),
      .sleep = sleep_for,
      .jitter = [] { return jitter_factor(std::chrono::system_clock::now()); },
  });
  co_await listen(std::move(listener), std::move(stop));
}

}  // namespace remote
