// The loopback listener the browser comes back to: one connection at a time,
// each with a short limit to deliver its request.
#include <fcntl.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include "account/tiktok.hpp"

namespace account {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// Upper limit for one request head; reading stops when it is full, even without the closing blank
// line. callback only looks at the first line.
constexpr std::size_t kRequestBuffer = 4096;

api::ApiError could_not_start() {
  return api::ApiError::local("tiktok_failed", "TikTok sign-in could not start. Try again.");
}

// The browser's process is started while the listener is open: it must not inherit it.
template <typename Socket>
void close_on_exec(Socket& socket) {
  // The present flags are read first and extended, so other descriptor flags are kept.
  const int fd = socket.native_handle();
  ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

// The request's bytes up to the end of its head, a full buffer or the peer's
// end; none after a read failure.
asio::awaitable<std::optional<std::string>> read_head(tcp::socket& connection) {
  std::string bytes(kRequestBuffer, '\0');
  std::size_t used = 0;
  while (used < bytes.size()) {
    auto [error, count] =
        co_await connection.async_read_some(asio::buffer(bytes.data() + used, bytes.size() - used),
                                            asio::as_tuple(asio::use_awaitable));
    // Counted before the error is examined, so bytes received before the peer's end are kept.
    used += count;
    if (error == asio::error::eof) break;
    if (error) co_return std::nullopt;
    // The whole text so far is searched each time, because the four end bytes can arrive split
    // over two reads.
    if (std::string_view(bytes.data(), used).find("\r\n\r\n") != std::string_view::npos) break;
  }
  bytes.resize(used);
  co_return bytes;
}

// Reads one request head within the limit. None means that time ran out or the read failed; the
// caller treats both alike.
asio::awaitable<std::optional<std::string>> read_request(tcp::socket& connection, std::chrono::milliseconds limit) {
  const auto executor = co_await asio::this_coro::executor;
  asio::steady_timer timer(executor, limit);
  // wait_for_one cancels the slower operation, and the group resumes only when both have finished,
  // so no read is still using the connection afterwards.
  auto [order, read_error, request, timer_error] =
      co_await asio::experimental::make_parallel_group(
          asio::co_spawn(executor, read_head(connection), asio::deferred),
          timer.async_wait(asio::deferred))
          .async_wait(asio::experimental::wait_for_one(),
                      asio::bind_cancellation_slot(asio::cancellation_slot(), asio::use_awaitable));
  (void)read_error;
  (void)timer_error;
  // order[0] is the index of the operation that finished first: 0 is the read, 1 the timer.
  if (order[0] != 0) co_return std::nullopt;
  co_return std::move(request);
}

}  // namespace

// Takes the bytes by value because the buffer must stay alive until the write completes. Failures
// are swallowed: a browser that has gone away must not change the result of the sign-in.
asio::awaitable<void> answer(tcp::socket& connection, std::string bytes) {
  auto [error, written] = co_await asio::async_write(connection, asio::buffer(bytes), asio::as_tuple(asio::use_awaitable));
  (void)written;
  if (error) co_return;
  boost::system::error_code ignored;
  // Closes only the sending side, which tells the browser that the answer is complete.
  connection.shutdown(tcp::socket::shutdown_send, ignored);
}

std::expected<tcp::acceptor, api::ApiError> open_listener(asio::any_io_executor executor) {
  tcp::acceptor listener(std::move(executor));
  boost::system::error_code error;
  listener.open(tcp::v4(), error);
  if (error) return std::unexpected(could_not_start());
  close_on_exec(listener);
  // Bound to the loopback address, so only this machine can connect; port 0 lets the system choose
  // a free one.
  listener.bind(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0), error);
  if (!error) listener.listen(asio::socket_base::max_listen_connections, error);
  // After a failed bind or listen the endpoint is not asked for, so the first error is not
  // overwritten.
  const tcp::endpoint bound = error ? tcp::endpoint() : listener.local_endpoint(error);
  // Port 999 is refused and 1000 accepted, so the redirect address always has a port of at least
  // four digits.
  if (error || bound.port() <= 999) return std::unexpected(could_not_start());
  return listener;
}

// Serves connections one after another until one carries a code or a denial. The loop has no
// overall limit of its own; wait_for_browser sets that.
Outcome<Arrival> wait_code(tcp::acceptor& listener, std::chrono::milliseconds request_limit) {
  for (;;) {
    auto [error, connection] = co_await listener.async_accept(asio::as_tuple(asio::use_awaitable));
    // These two errors only mean that no connection was ready; any other ends the sign-in.
    if (error == asio::error::would_block || error == asio::error::try_again) continue;
    if (error) co_return std::unexpected(could_not_start());
    // An accepted socket does not take over the listener's close-on-exec flag, so it is set again.
    close_on_exec(connection);
    boost::system::error_code ignored;
    const auto request = co_await read_request(connection, request_limit);
    // A connection that stays silent or breaks is closed without an answer, and the next one gets
    // its turn.
    if (!request) {
      connection.close(ignored);
      continue;
    }
    Callback outcome = callback(*request);
    // A browser may ask for other things, such as an icon; those get a 404 without ending the
    // wait.
    if (outcome.kind == Callback::Kind::Other) {
      co_await answer(connection, not_found_answer());
      connection.close(ignored);
      continue;
    }
    // The connection is handed over open and unanswered: the caller owes the browser its reply.
    co_return Arrival{std::move(outcome), std::move(connection)};
  }
}

}  // namespace account
