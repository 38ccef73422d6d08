// Our client against an independent WebSocket server (Boost.Beast) on
// loopback, plain and over TLS with a certificate authority made by the test.
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>

#include "live_captions/ws/client.hpp"
#include "live_captions/ws/frame.hpp"
#include "loopback.hpp"
#include "live_captions/testing/test_ca.hpp"

namespace live_captions::ws {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
using namespace asio::experimental::awaitable_operators;
using testing::OneConnectionServer;
using testing::run_client;
using testing::tcp;
using Result = std::expected<Message, WsError>;

constexpr std::uint16_t kCloseCode = 4000;

// What the server saw of the client.
struct Seen {
  std::string host;
  std::string authorization;
  std::vector<std::pair<bool, std::string>> messages;  // (text, payload) as received
};

// Upgrades, echoes two messages, pings, then closes with kCloseCode. Beast
// refuses unmasked client frames, so echoed messages were masked.
template <typename Stream>
void serve(Stream& stream, Seen& seen) {
  beast::flat_buffer buffer;
  http::request<http::string_body> request;
  http::read(stream, buffer, request);
  seen.host = request[http::field::host];
  seen.authorization = request[http::field::authorization];
  beast::websocket::stream<Stream&> ws(stream);
  ws.accept(request);
  for (int i = 0; i < 2; ++i) {
    beast::flat_buffer message;
    ws.read(message);
    seen.messages.emplace_back(ws.got_text(), beast::buffers_to_string(message.data()));
    ws.text(ws.got_text());
    ws.write(message.data());
  }
  ws.ping("are you there");
  // The client answers the close and then lets the connection go without a
  // TLS close_notify, so how the server's teardown ends (truncated, reset) is
  // a race the test does not judge: the client's side is checked by the test.
  boost::system::error_code teardown;
  ws.close(beast::websocket::close_reason(kCloseCode), teardown);
}

std::vector<std::uint8_t> byte_copy(std::string_view text) { return {text.begin(), text.end()}; }

// Sends text and a 1 MiB binary message from one task while another reads
// the echoes, the ping and the close, and answers the close.
asio::awaitable<std::vector<Result>> talk(asio::any_io_executor ex, std::string url, std::string binary) {
  std::vector<Result> got;
  auto io = co_await connect(ex, url, "token-123");
  if (!io) {
    got.push_back(std::unexpected(io.error()));
    co_return got;
  }
  auto [reader, writer] = split(*io);
  auto read = [&]() -> asio::awaitable<void> {
    while (got.size() < 4 && (got.empty() || got.back())) {
      got.push_back(co_await reader.next());
      if (got.back() && std::holds_alternative<Close>(*got.back())) {
        const std::uint8_t code[] = {kCloseCode >> 8, kCloseCode & 0xFF};
        co_await writer.send(opcode::kClose, code);
      }
    }
  };
  auto write = [&]() -> asio::awaitable<void> {
    co_await writer.send(opcode::kText, byte_copy("hello, server"));
    co_await writer.send(opcode::kBinary, byte_copy(binary));
  };
  co_await (read() && write());
  co_return got;
}

std::vector<Result> expected_talk(const std::string& binary) {
  return {Text{"hello, server"}, Binary{byte_copy(binary)}, Ping{byte_copy("are you there")}, Close{kCloseCode}};
}

std::string mebibyte() {
  std::string binary(kMaxMessage, '\0');
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 31 % 251);
  return binary;
}

TEST(WsBeast, PlainConnection) {
  Seen seen;
  OneConnectionServer server([&](tcp::socket& socket) {
    try {
      serve(socket, seen);
    } catch (const std::exception& error) {
      ADD_FAILURE() << "server: " << error.what();
    }
  });
  const std::string binary = mebibyte();
  const auto got = run_client(
      [&](asio::any_io_executor ex) { return talk(ex, "ws://127.0.0.1:" + std::to_string(server.port()), binary); });
  EXPECT_EQ(got, expected_talk(binary));
  EXPECT_EQ(seen.host, "127.0.0.1:" + std::to_string(server.port()));
  EXPECT_EQ(seen.authorization, "Bearer token-123");
  ASSERT_EQ(seen.messages.size(), 2u);
  EXPECT_EQ(seen.messages[0], std::pair(true, std::string("hello, server")));
  EXPECT_EQ(seen.messages[1], std::pair(false, binary));
}

TEST(WsBeast, TlsConnectionTrustedOnlyThroughTheTestCa) {
  const testing::TestCa trusted;
  const testing::TestCa stranger;
  const testing::TrustedCa trust(trusted);
  struct Case {
    const char* name;
    const testing::TestCa& issuer;
    std::string names;  // in the server certificate
    std::string host;   // in the URL
    bool connects;
  };
  const Case cases[] = {
      {"a DNS name", trusted, "DNS:localhost", "localhost", true},
      {"an IP address", trusted, "IP:127.0.0.1", "127.0.0.1", true},
      {"a certificate for another name", trusted, "DNS:other.example", "localhost", false},
      {"an address the certificate does not hold", trusted, "DNS:localhost", "127.0.0.1", false},
      {"an untrusted authority", stranger, "DNS:localhost,IP:127.0.0.1", "localhost", false},
  };
  const std::string binary = mebibyte();
  for (const Case& c : cases) {
    const testing::IssuedCertificate issued = c.issuer.issue(c.names);
    asio::ssl::context context(asio::ssl::context::tls_server);
    context.use_certificate_chain(asio::buffer(issued.certificate_pem));
    context.use_private_key(asio::buffer(issued.key_pem), asio::ssl::context::pem);
    Seen seen;
    OneConnectionServer server([&](tcp::socket& socket) {
      asio::ssl::stream<tcp::socket&> tls(socket, context);
      boost::system::error_code refused;
      tls.handshake(asio::ssl::stream_base::server, refused);
      if (refused) return;  // the client turned the certificate down
      try {
        serve(tls, seen);
      } catch (const std::exception& error) {
        ADD_FAILURE() << c.name << ": server: " << error.what();
      }
    });
    const std::string url = "wss://" + c.host + ":" + std::to_string(server.port()) + "/";
    const auto got = run_client([&](asio::any_io_executor ex) { return talk(ex, url, binary); });
    if (c.connects) {
      ASSERT_FALSE(got.empty()) << c.name;
      EXPECT_TRUE(got[0]) << c.name << ": " << got[0].error().describe();
      EXPECT_EQ(got, expected_talk(binary)) << c.name;
      EXPECT_EQ(seen.host, c.host + ":" + std::to_string(server.port())) << c.name;
      EXPECT_EQ(seen.authorization, "Bearer token-123") << c.name;
    } else {
      ASSERT_EQ(got.size(), 1u) << c.name;
      ASSERT_FALSE(got[0]) << c.name;
      EXPECT_EQ(got[0].error().kind, WsErrorKind::Transport) << c.name << ": " << got[0].error().describe();
    }
  }
}

}  // namespace
}  // namespace live_captions::ws
