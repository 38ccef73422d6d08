// One TikTok sign-in from the listener's opening to the account state.
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "account/tiktok.hpp"
#include "base/first_of.hpp"

namespace account {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

using Completion = std::expected<api::Me, api::ApiError>;
using CompletionChannel = asio::experimental::concurrent_channel<void(boost::system::error_code, Completion)>;

// as_tuple turns an error into a value, so a closed channel ends this wait normally too and counts
// as a cancellation.
asio::awaitable<void> until_cancelled(std::shared_ptr<library::SignInChannel> cancel) {
  (void)co_await cancel->async_receive(asio::as_tuple(asio::use_awaitable));
}

// The first of: the sign-in cancelled, the browser's time up, the callback.
Outcome<Arrival> wait_for_browser(tcp::acceptor& listener, std::shared_ptr<library::SignInChannel> cancel,
                                  const TiktokLimits& limits) {
  const auto executor = co_await asio::this_coro::executor;
  asio::steady_timer timer(executor, limits.browser);
  // The order of the three arguments fixes the indexes tested below: 0 is the cancellation, 1 the
  // timer, 2 the callback. limits.browser covers the whole wait, limits.request a single
  // connection.
  auto first = co_await base::first_of(until_cancelled(std::move(cancel)), timer.async_wait(asio::use_awaitable),
                                       wait_code(listener, limits.request));
  if (first.index() == 0)
    co_return std::unexpected(api::ApiError::local("cancelled", "TikTok sign-in cancelled."));
  if (first.index() == 1)
    co_return std::unexpected(api::ApiError::local("timeout", "TikTok sign-in timed out. Try again."));
  // This may itself hold an error, when the listener failed while accepting.
  co_return std::get<2>(std::move(first));
}

// Runs apart from the sign-in, so that it goes on when the browser is answered first.
asio::awaitable<void> run_completion(api::Api api, std::string token, std::string code, std::string verifier,
                                     std::shared_ptr<CompletionChannel> done) {
  // The api object and the strings are parameters by value: this coroutine is detached and cannot
  // rely on anything its starter owns.
  Completion completed = co_await api.tiktok_complete(std::move(token), std::move(code), std::move(verifier));
  done->try_send(boost::system::error_code(), std::move(completed));
}

// Trades the code for the account. The browser waits on its connection for
// the redirect; when the service takes longer than the limit, it gets the
// go-back page at once and the completion is awaited without a limit.
asio::awaitable<Completion> complete(const api::Api& api, std::string token, std::string code,
                                     std::string verifier, tcp::socket& connection,
                                     std::chrono::milliseconds limit) {
  const auto executor = co_await asio::this_coro::executor;
  // Room for one result lets try_send succeed when nobody is receiving at that moment, as between
  // the two receives below. Sharing the channel keeps it alive for run_completion even if this
  // coroutine ends first.
  auto done = std::make_shared<CompletionChannel>(executor, 1);
  asio::co_spawn(executor, run_completion(api, std::move(token), std::move(code), std::move(verifier), done),
                 asio::detached);
  asio::steady_timer timer(executor, limit);
  // Only the receive competes with the timer, not the call to the service, so a timeout ends the
  // receive and leaves the exchange running.
  auto first = co_await base::first_of(done->async_receive(asio::use_awaitable), timer.async_wait(asio::use_awaitable));
  if (first.index() == 0) {
    Completion completed = std::get<0>(std::move(first));
    // The redirect tells the browser how the exchange ended, so it can be sent only once the
    // result is known.
    co_await answer(connection, redirect_answer(completed.has_value()));
    co_return completed;
  }
  co_await answer(connection, go_back_answer());
  // A second receive on the same channel picks up the result, whether it is already stored or
  // still to come.
  co_return co_await done->async_receive(asio::use_awaitable);
}

}  // namespace

// Opens the listener, starts the sign-in at the service, sends the user to the browser, waits for
// the callback and trades its code for the account. Steps that can fail locally come before the
// first call to the service. Cancellation and the browser's time limit apply only to the wait for
// the callback.
Outcome<AccountStatus> tiktok(const api::Api& api, Tokens tokens, Services& services, api::TiktokMode mode,
                              std::shared_ptr<library::SignInChannel> cancel, TiktokLimits limits) {
  const auto executor = co_await asio::this_coro::executor;
  auto listener = open_listener(executor);
  if (!listener) co_return std::unexpected(std::move(listener.error()));
  const std::string redirect = "http://127.0.0.1:" + std::to_string(listener->local_endpoint().port()) + "/tiktok";
  // One pair serves the whole sign-in, including a repeated start: the challenge goes out now, the
  // verifier only with the code.
  const auto pair = pkce();
  if (!pair) co_return std::unexpected(pair.error());

  // Someone who never signed in may have no token yet; install_token then registers the device and
  // stores a new one.
  auto token = co_await install_token(api, tokens);
  if (!token) co_return std::unexpected(std::move(token.error()));
  auto page = co_await api.tiktok_start(*token, pair->challenge, redirect, mode);
  if (!page && page.error().code == "signed_out") {
    // The service no longer knows the stored token: one new registration, one more start.
    token = co_await register_device(api, tokens);
    if (!token) co_return std::unexpected(std::move(token.error()));
    page = co_await api.tiktok_start(*token, pair->challenge, redirect, mode);
  }
  // Catches any failure of the first start other than "signed_out", and any failure of the second,
  // so there is no further retry.
  if (!page) co_return std::unexpected(std::move(page.error()));
  // The listener is already accepting connections at this point, so a browser that returns quickly
  // waits in its queue.
  if (!services.open_in_browser(*page))
    co_return std::unexpected(api::ApiError::local("tiktok_failed", "Could not open the browser for TikTok sign-in."));

  auto arrival = co_await wait_for_browser(*listener, std::move(cancel), limits);
  boost::system::error_code ignored;
  // Closed before the outcome is looked at, so the port is released on every path. The accepted
  // connection is a socket of its own and stays open for the answer.
  listener->close(ignored);
  if (!arrival) co_return std::unexpected(std::move(arrival.error()));
  auto& [outcome, connection] = *arrival;

  // Covers an error reported in the callback as well as an empty or overlong code; the browser
  // gets the failure landing page.
  if (outcome.kind == Callback::Kind::Denied) {
    co_await answer(connection, redirect_answer(false));
    services.raise_main();
    co_return std::unexpected(api::ApiError::local("tiktok_denied", "TikTok sign-in did not finish. Try again."));
  }
  auto me = co_await complete(api, *token, std::move(outcome.code), pair->verifier, connection, limits.completion);
  // The main window is raised after success and failure alike, since the user is in the browser by
  // then. A cancelled or timed-out wait returns earlier and does not raise it.
  services.raise_main();
  if (!me) co_return std::unexpected(std::move(me.error()));
  co_return AccountStatus::signed_in_as(*me);
}

}  // namespace account
