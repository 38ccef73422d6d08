#pragma once
// What the WebSocket client promises for any bytes a server sends, checked
// by the libFuzzer target and by the test that replays its corpus. The input
// is everything the server answers on a loopback connection: the upgrade
// response (where "@ACCEPT@" stands for the right accept value, so that the
// upgrade can succeed), then frames. The upgrade ends in an error or
// succeeds; after it, every message read is within the size limit and every
// text is UTF-8, and reading ends with an error once the bytes run out.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <memory>
#include <string>
#include <string_view>

#include "base/text.hpp"
#include "live_captions/ws/accept.hpp"
#include "live_captions/ws/client.hpp"
#include "live_captions/ws/frame.hpp"

namespace live_captions_fuzz {

namespace asio = boost::asio;
using asio::ip::tcp;

// The server's answer: `input` with its placeholder replaced for `request`.
inline std::string answer(std::string_view input, std::string_view request) {
  constexpr std::string_view kKeyHeader = "Sec-WebSocket-Key: ";
  const std::size_t key_at = request.find(kKeyHeader) + kKeyHeader.size();
  const std::string accept = live_captions::ws::accept_for(request.substr(key_at, request.find("\r\n", key_at) - key_at));
  std::string out(input);
  for (std::size_t at = out.find("@ACCEPT@"); at != std::string::npos; at = out.find("@ACCEPT@", at))
    out.replace(at, 8, accept);
  return out;
}

inline std::string check_message(const live_captions::ws::Message& message) {
  using namespace live_captions::ws;
  if (const auto* text = std::get_if<Text>(&message)) {
    if (!base::is_valid_utf8(text->text)) return "a text message that is not UTF-8";
    if (text->text.size() > kMaxMessage) return "a text message over the limit";
  }
  if (const auto* binary = std::get_if<Binary>(&message); binary && binary->bytes.size() > kMaxMessage)
    return "a binary message over the limit";
  return {};
}

// Connects `client` to `server` over loopback. Both halves wait in the
// context, whose wait resumes after a signal, where the blocking forms would
// end with "Interrupted system call" whenever the fuzzer's own signals land.
inline void connect_pair(asio::io_context& context, tcp::socket& client, tcp::socket& server) {
  tcp::acceptor acceptor(context, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  boost::system::error_code connected, accepted;
  client.async_connect(acceptor.local_endpoint(), [&](boost::system::error_code error) { connected = error; });
  acceptor.async_accept(server, [&](boost::system::error_code error) { accepted = error; });
  context.run();
  context.restart();
  if (connected) throw boost::system::system_error(connected, "connect");
  if (accepted) throw boost::system::system_error(accepted, "accept");
}

// Empty when the client kept its promises for `input`, else what broke.
inline std::string check_stream(std::string_view input) {
  using namespace live_captions::ws;
  asio::io_context context;
  tcp::socket client(context), server(context);
  connect_pair(context, client, server);
  auto io = std::make_shared<Io>(std::move(client));
  std::string failure;

  asio::co_spawn(
      context,
      [&]() -> asio::awaitable<void> {
        boost::system::error_code error;
        auto token = asio::redirect_error(asio::use_awaitable, error);
        std::string request;
        co_await asio::async_read_until(server, asio::dynamic_buffer(request), "\r\n\r\n", token);
        if (error) co_return;
        const std::string bytes = answer(input, request);
        co_await asio::async_write(server, asio::buffer(bytes), token);
        server.shutdown(tcp::socket::shutdown_send, error);
      },
      asio::detached);
  asio::co_spawn(
      io->strand(),
      [&]() -> asio::awaitable<void> {
        const Url url{"127.0.0.1", "/", 80, false};
        if (!co_await handshake(*io, url, std::nullopt)) co_return;
        Reader reader(io);
        // Every message takes at least two bytes: more reads than that cannot end well.
        for (std::size_t reads = 0; reads <= input.size() / 2 + 1; ++reads) {
          const auto message = co_await reader.next();
          if (!message) co_return;
          failure = check_message(*message);
          if (!failure.empty()) co_return;
        }
        failure = "more messages than the bytes hold";
      },
      asio::detached);
  context.run();
  return failure;
}

}  // namespace live_captions_fuzz
