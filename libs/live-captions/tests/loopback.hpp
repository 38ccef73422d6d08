#pragma once
// Test helpers: run a client coroutine to its end, and a one-connection
// loopback server on a thread of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace live_captions::testing {

namespace asio = boost::asio;
using asio::ip::tcp;

// Runs `make(executor)` on a pool of two threads (so that the strand matters)
// and returns its result; a generous bound keeps a hang from stalling the suite.
template <typename Make>
auto run_client(Make make) {
  using T = typename decltype(make(std::declval<asio::any_io_executor>()))::value_type;
  asio::io_context context;
  std::optional<T> result;
  asio::co_spawn(context, make(context.get_executor()), [&](std::exception_ptr error, T value) {
    if (error) std::rethrow_exception(error);
    result = std::move(value);
  });
  std::thread helper([&] { context.run_for(std::chrono::seconds(60)); });
  context.run_for(std::chrono::seconds(60));
  helper.join();
  if (!result) ADD_FAILURE() << "the client did not finish";
  return std::move(result).value();
}

// Accepts one connection on 127.0.0.1 and hands it to `serve` on its own
// thread. A client that has not connected within `patience` fails the test
// and the server stops waiting, so a client that cannot reach it (a name that
// does not resolve, say) never hangs the test.
class OneConnectionServer {
 public:
  static constexpr std::chrono::milliseconds kPatience{5000};

  explicit OneConnectionServer(std::function<void(tcp::socket&)> serve,
                               std::chrono::milliseconds patience = kPatience)
      : acceptor_(context_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)),
        port_(acceptor_.local_endpoint().port()),
        thread_([this, serve = std::move(serve), patience] {
          tcp::socket socket(context_);
          std::optional<boost::system::error_code> accepted;
          acceptor_.async_accept(socket, [&](const boost::system::error_code& error) { accepted = error; });
          context_.run_for(patience);
          if (!accepted) {
            ADD_FAILURE() << "the loopback server on port " << port_ << " waited " << patience.count()
                          << " ms for a client connection that never arrived";
            acceptor_.close();  // ends the pending accept, which the run below completes
            context_.run();
          } else if (*accepted) {
            ADD_FAILURE() << "the loopback server on port " << port_ << " could not accept: " << accepted->message();
          } else {
            serve(socket);
          }
        }) {}
  ~OneConnectionServer() { thread_.join(); }
  std::uint16_t port() const { return port_; }

 private:
  asio::io_context context_;
  tcp::acceptor acceptor_;
  std::uint16_t port_;
  std::thread thread_;
};

// Reads until the peer closes, so the client sees no early end of stream.
inline void wait_for_close(tcp::socket& socket) {
  char byte;
  boost::system::error_code error;
  while (!error) socket.read_some(asio::buffer(&byte, 1), error);
}

}  // namespace live_captions::testing
