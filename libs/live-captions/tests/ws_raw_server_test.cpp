// What a correct server never sends, from a hand-written loopback server.
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include "base/base64.hpp"
#include "live_captions/ws/accept.hpp"
#include "live_captions/ws/client.hpp"
#include "live_captions/ws/frame.hpp"
#include "loopback.hpp"

namespace live_captions::ws {
namespace {

using testing::OneConnectionServer;
using testing::run_client;
using testing::tcp;
using Result = std::expected<Message, WsError>;

// Connects and lets the connection go at once, inside the client's own run:
// a stream must not outlive the context it was made on.
asio::awaitable<std::expected<void, WsError>> connect_only(asio::any_io_executor ex, std::string url,
                                                           Limits limits = {}) {
  auto io = co_await connect(ex, std::move(url), std::nullopt, limits);
  if (!io) co_return std::unexpected(io.error());
  // `io` is destroyed as the coroutine ends, which closes the connection the server is waiting on.
  co_return std::expected<void, WsError>{};
}

// The request's header block, as the server read it.
std::string read_request(tcp::socket& socket) {
  // Reading may go past the blank line, and the whole buffer is returned. A byte too many in the
  // request would therefore show up in an exact comparison.
  asio::streambuf buffer;
  asio::read_until(socket, buffer, "\r\n\r\n");
  return {asio::buffers_begin(buffer.data()), asio::buffers_end(buffer.data())};
}

// Expects the header to be present in exactly this spelling and returns the text up to the end of
// its line.
std::string key_of(const std::string& request) {
  const std::string name = "Sec-WebSocket-Key: ";
  const std::size_t at = request.find(name) + name.size();
  return request.substr(at, request.find("\r\n", at) - at);
}

// `accept_line` is a whole header line without its line end; the line end and the blank line that
// closes the block are added here.
std::string switching(const std::string& accept_line) {
  return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" + accept_line + "\r\n\r\n";
}

void send(tcp::socket& socket, std::string_view bytes) { asio::write(socket, asio::buffer(bytes.data(), bytes.size())); }

// A server frame: FIN as given, unmasked unless a key is given.
std::string frame(bool fin, std::uint8_t code, std::string_view payload,
                  std::optional<std::array<std::uint8_t, 4>> mask = std::nullopt) {
  std::vector<std::uint8_t> out;
  encode_frame(code, {reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()}, mask, out);
  // The encoder sets the final bit, so a fragment is made by clearing it: a text frame's 0x81
  // becomes 0x01.
  if (!fin) out[0] &= 0x7F;
  return {out.begin(), out.end()};
}

// A frame header announcing `length` bytes in the eight-byte form.
std::string long_header(std::uint64_t length) {
  // A final binary frame without a mask, whose length code 127 announces eight length bytes.
  std::string out = {'\x82', '\x7F'};
  // Highest byte first, each cast keeping the low eight bits: 1,048,577 becomes 00 00 00 00 00 10
  // 00 01.
  for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>(length >> shift);
  return out;
}

struct Upgrade {
  const char* name;
  // Gets the right accept value for the key of this connection, which a case can pass on, change
  // or ignore.
  std::function<std::string(const std::string& accept)> response;
  std::optional<WsError> error;  // none: the upgrade succeeds
};

TEST(WsHandshake, ResponsesFromTheServer) {
  // The header's name may be in any case and its value may have blanks around it, but the value
  // itself must match exactly. A readable status other than 101 is reported with its number; a
  // status that is no number or exceeds 65535 is a failed handshake, as is a header block that
  // does not end in time.
  const Upgrade cases[] = {
      {"accepted", [](const std::string& a) { return switching("Sec-WebSocket-Accept: " + a); }, std::nullopt},
      {"header name in capitals, blanks around the value",
       [](const std::string& a) { return switching("SEC-WEBSOCKET-ACCEPT:  \t" + a + "  "); }, std::nullopt},
      {"refused", [](const std::string&) { return std::string("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n"); },
       WsError::http_status(401)},
      {"accept missing", [](const std::string&) { return switching("X-Other: 1"); }, WsError::handshake()},
      {"accept wrong", [](const std::string&) { return switching("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo="); },
       WsError::handshake()},
      {"accept in another case",
       [](const std::string& a) {
         // Base64 tells capitals from small letters, so the value in small letters is a different
         // one.
         std::string lower = a;
         for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
         return switching("Sec-WebSocket-Accept: " + lower);
       },
       WsError::handshake()},
      {"status not a number", [](const std::string&) { return std::string("HTTP/1.1 abc OK\r\n\r\n"); },
       WsError::handshake()},
      {"status above 16 bits", [](const std::string&) { return std::string("HTTP/1.1 65536 OK\r\n\r\n"); },
       WsError::handshake()},
      {"no blank line within 16,384 bytes",
       [](const std::string&) { return "HTTP/1.1 101 OK\r\nX: " + std::string(20000, 'a'); }, WsError::handshake()},
      {"stream ends before the blank line", [](const std::string&) { return std::string("HTTP/1.1 101 OK\r\n"); },
       WsError::handshake()},
  };
  for (const Upgrade& c : cases) {
    OneConnectionServer server([&](tcp::socket& socket) {
      const std::string request = read_request(socket);
      send(socket, c.response(accept_for(key_of(request))));
      // Only this case lets the stream end. In the others the server keeps the connection open, so
      // the error comes from the bytes sent and not from a lost connection.
      if (std::string_view(c.name) == "stream ends before the blank line") return;
      testing::wait_for_close(socket);
    });
    const auto url = "ws://127.0.0.1:" + std::to_string(server.port()) + "/";
    auto result = run_client([&](asio::any_io_executor ex) { return connect_only(ex, url); });
    if (c.error) {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error(), *c.error) << c.name << ": " << result.error().describe();
    } else {
      // The text after `<<` is evaluated only when the check fails, so `error()` is not called on
      // a success.
      EXPECT_TRUE(result) << c.name << ": " << result.error().describe();
    }
  }
}

TEST(WsHandshake, RequestBytesAndHostRule) {
  struct Case {
    Url url;
    std::optional<std::string> token;
    std::string host_line;
  };
  // The port is left out of the Host line only when it is the default of the scheme: 443 for wss
  // and 80 for ws. Port 443 with ws is therefore written out.
  const Case cases[] = {
      {{"stt.example.com", "/transcribe?v=2", 443, true}, "k3y", "Host: stt.example.com"},
      {{"stt.example.com", "/", 8443, true}, std::nullopt, "Host: stt.example.com:8443"},
      {{"10.0.0.1", "/", 80, false}, std::nullopt, "Host: 10.0.0.1"},
      {{"10.0.0.1", "/", 443, false}, std::nullopt, "Host: 10.0.0.1:443"},
  };
  for (const Case& c : cases) {
    // Filled by the server's handler through a reference and read once the client has finished.
    std::string request;
    OneConnectionServer server([&](tcp::socket& socket) {
      request = read_request(socket);
      send(socket, switching("Sec-WebSocket-Accept: " + accept_for(key_of(request))));
      testing::wait_for_close(socket);
    });
    // The request is made for `c.url` while the bytes go to the loopback server.
    auto result = run_client([&](asio::any_io_executor ex) -> asio::awaitable<std::expected<void, WsError>> {
      Io::Tcp socket(ex);
      co_await socket.async_connect({asio::ip::make_address("127.0.0.1"), server.port()}, asio::use_awaitable);
      // Wrapping a socket that is already connected goes round `connect`, so a wss address can be
      // tested over plain bytes and no name is looked up.
      Io io(std::move(socket));
      // The handshake runs on the strand of `io` and is awaited here, which keeps `io` alive until
      // it is done.
      co_return co_await asio::co_spawn(io.strand(), handshake(io, c.url, c.token), asio::use_awaitable);
    });
    EXPECT_TRUE(result) << c.host_line;
    const std::string key = key_of(request);
    // Sixteen bytes in Base64 take six groups of four characters, padding included, which makes
    // 24.
    EXPECT_EQ(key.size(), 24u);
    EXPECT_EQ(base::base64_decode(key).value_or(std::vector<std::uint8_t>{}).size(), 16u);
    // The request is compared whole, so order and spelling of the headers count. Only the key
    // differs from run to run and is taken from the request itself.
    std::string expected = "GET " + c.url.path + " HTTP/1.1\r\n" + c.host_line +
                           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
                           "\r\nSec-WebSocket-Version: 13\r\n";
    if (c.token) expected += "Authorization: Bearer " + *c.token + "\r\n";
    EXPECT_EQ(request, expected + "\r\n");
  }
}

struct Frames {
  const char* name;
  std::string bytes;  // what the server sends after the upgrade
  // The results in order of arrival. An error can only be the last one, since reading stops there.
  std::vector<Result> expected;
  bool close_after = false;  // the server closes once the bytes are out
};

TEST(WsReader, FramesFromTheServer) {
  // The largest message that is accepted. The limit holds for the sum of the fragments too: a full
  // first fragment and one more byte are too much.
  const std::string mebibyte(kMaxMessage, 'm');
  // A ping between fragments is delivered before the message it interrupts, and UTF-8 is judged
  // over the joined fragments. The close payload 0x0FA0 is code 4000, and one byte is too short
  // for a code, so that close comes without one. The literal is split before "bye" because its "b"
  // would otherwise be read as part of the hex escape.
  const Frames cases[] = {
      {"fragmented text with a ping between",
       frame(false, opcode::kText, "Hel") + frame(false, opcode::kContinuation, "lo, ") +
           frame(true, opcode::kPing, "p") + frame(true, opcode::kContinuation, "world"),
       {Ping{{'p'}}, Text{"Hello, world"}}},
      {"unmasked and masked frames",
       frame(true, opcode::kText, "plain") + frame(true, opcode::kBinary, "hidden", std::array<std::uint8_t, 4>{9, 8, 7, 6}),
       {Text{"plain"}, Binary{{'h', 'i', 'd', 'd', 'e', 'n'}}}},
      {"control frames", frame(true, opcode::kPong, "") + frame(true, opcode::kClose, "\x0F\xA0" "bye") +
                             frame(true, opcode::kClose, "x"),
       {Pong{}, Close{4000}, Close{}}},
      {"continuation without a start", frame(true, opcode::kContinuation, "x"),
       {std::unexpected(WsError::protocol(kContinuationWithoutStart))}},
      {"new text inside a fragmented message", frame(false, opcode::kText, "a") + frame(true, opcode::kText, "b"),
       {std::unexpected(WsError::protocol(kNewMessageInFragmented))}},
      {"opcode 3", frame(true, 3, "x"), {std::unexpected(WsError::protocol(kUnknownOpcode))}},
      {"opcode 11", frame(true, 11, "x"), {std::unexpected(WsError::protocol(kUnknownOpcode))}},
      {"invalid utf-8", frame(true, opcode::kText, "a\xC3("), {std::unexpected(WsError::protocol(kTextNotUtf8))}},
      {"invalid utf-8 across fragments", frame(false, opcode::kText, "\xE2\x82") + frame(true, opcode::kContinuation, "x"),
       {std::unexpected(WsError::protocol(kTextNotUtf8))}},
      {"announcing 1,048,577 bytes", long_header(kMaxMessage + 1), {std::unexpected(WsError::too_large())}},
      {"exactly 1,048,576 bytes", long_header(kMaxMessage) + mebibyte,
       {Binary{std::vector<std::uint8_t>(mebibyte.begin(), mebibyte.end())}}},
      {"fragments above 1,048,576 bytes",
       frame(false, opcode::kBinary, mebibyte) + frame(true, opcode::kContinuation, "x"),
       {std::unexpected(WsError::too_large())}},
      {"stream ends inside a frame", frame(true, opcode::kText, "whole").substr(0, 4), {}, true},
  };
  for (const Frames& c : cases) {
    OneConnectionServer server([&](tcp::socket& socket) {
      const std::string request = read_request(socket);
      // The upgrade response and the frames go out in one write, so the client may receive the
      // first frames together with the header block and must not lose them.
      send(socket, switching("Sec-WebSocket-Accept: " + accept_for(key_of(request))) + c.bytes);
      if (!c.close_after) testing::wait_for_close(socket);
    });
    const auto url = "ws://127.0.0.1:" + std::to_string(server.port()) + "/";
    // For a stream that ends early nothing is listed as expected, yet one result is wanted: the
    // error.
    const std::size_t wanted = c.close_after ? 1 : c.expected.size();
    auto results = run_client([&](asio::any_io_executor ex) -> asio::awaitable<std::vector<Result>> {
      std::vector<Result> got;
      auto io = co_await connect(ex, url, std::nullopt);
      // A failed connection is handed back as a result, so it shows up as a difference in the
      // comparison.
      if (!io) {
        got.push_back(std::unexpected(io.error()));
        co_return got;
      }
      // Reading stops at the wanted number or at the first error. One call more would wait for a
      // frame that the server, which keeps the connection open, does not send.
      auto [reader, writer] = split(*io);
      while (got.size() < wanted && (got.empty() || got.back())) got.push_back(co_await reader.next());
      co_return got;
    });
    if (c.close_after) {
      ASSERT_EQ(results.size(), 1u) << c.name;
      ASSERT_FALSE(results[0]) << c.name;
      // Only the kind of the error is compared here, not the cause that came with it.
      EXPECT_EQ(results[0].error().kind, WsErrorKind::Transport) << c.name << ": " << results[0].error().describe();
    } else {
      EXPECT_EQ(results, c.expected) << c.name;
    }
  }
}

TEST(WsConnect, ASilentServerTimesOut) {
  // The server accepts and never answers: neither the upgrade nor the TLS handshake may wait for ever.
  for (const char* scheme : {"ws", "wss"}) {
    OneConnectionServer server([](tcp::socket& socket) { testing::wait_for_close(socket); });
    const auto url = std::string(scheme) + "://127.0.0.1:" + std::to_string(server.port()) + "/";
    Limits limits;
    // Both limits are shortened because the schemes get stuck at different steps: ws waits for the
    // upgrade response, wss already for the TLS handshake that comes before it.
    limits.tls = limits.upgrade = std::chrono::milliseconds(200);
    auto result = run_client([&](asio::any_io_executor ex) { return connect_only(ex, url, limits); });
    ASSERT_FALSE(result) << scheme;
    // Both steps must report the same timeout, so a caller need not know which one was waiting.
    EXPECT_EQ(result.error(), WsError::transport(std::make_error_code(std::errc::timed_out))) << scheme;
  }
}

TEST(WsConnect, RefusesBadAddresses) {
  // A wrong scheme, an empty host, characters that a host name may not hold, and a label that
  // starts with a hyphen. No test server is started here, and the kind tells a refused address
  // from a connection that failed.
  const char* urls[] = {"http://127.0.0.1/", "wss://", "wss://bad_host!/", "wss://-lead.example/"};
  for (const char* url : urls) {
    auto result = run_client([&](asio::any_io_executor ex) { return connect_only(ex, url); });
    ASSERT_FALSE(result) << url;
    EXPECT_EQ(result.error().kind, WsErrorKind::BadUrl) << url << ": " << result.error().describe();
  }
}

}  // namespace
}  // namespace live_captions::ws
