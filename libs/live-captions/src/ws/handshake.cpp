// The HTTP/1.1 upgrade exchange (RFC 6455) with a bearer token.
#include <fmt/format.h>

#include "base/base64.hpp"
#include "base/text.hpp"
#include "decimal.hpp"
#include "live_captions/ws/accept.hpp"
#include "live_captions/ws/client.hpp"
#include "random.hpp"
#include "white_space.hpp"

namespace live_captions::ws {
namespace {

// The response header block may be no longer than this.
constexpr std::size_t kMaxResponse = 16'384;

std::string upgrade_request(const Url& url, std::string_view key, const std::optional<std::string>& token) {
  // The port is named only when it differs from the scheme's default.
  const std::string host =
      url.port == default_port(url.tls) ? url.host : fmt::format("{}:{}", url.host, url.port);
  std::string request = fmt::format(
      "GET {} HTTP/1.1\r\nHost: {}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: {}\r\nSec-WebSocket-Version: 13\r\n",
      url.path, host, key);
  if (token) request += fmt::format("Authorization: Bearer {}\r\n", *token);
  request += "\r\n";
  return request;
}

// The second word of the status line, split at white space.
std::string_view second_word(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t start = 0, at = 0;
  bool in_word = false;
  for_each_char(line, [&](std::string_view c) {
    const bool white = is_white_space(c);
    // `start` is the byte offset where the current word begins, and `at` advances by the size of
    // each character, so both stay on character boundaries. "HTTP/1.1 101 Switching Protocols"
    // yields "101".
    if (!white && !in_word) start = at;
    if (white && in_word) words.push_back(line.substr(start, at - start));
    in_word = !white;
    at += c.size();
  });
  if (in_word) words.push_back(line.substr(start));
  // With fewer than two words the result is empty, which parse_u16() turns down, so
  // check_response() reports a bad handshake.
  return words.size() >= 2 ? words[1] : std::string_view{};
}

bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Accepts the upgrade only with status 101 and a matching accept value. The caller passes a block
// that ends in an empty line, so the first search for a line end succeeds.
std::expected<void, WsError> check_response(std::string_view response, std::string_view expected_accept) {
  const std::size_t end_of_status = response.find("\r\n");
  const auto status = parse_u16(second_word(response.substr(0, end_of_status)));
  if (!status) return std::unexpected(WsError::handshake());
  // Kept apart from a bad handshake because the run reacts to the number: 401 and 403 make it
  // invalidate the key.
  if (*status != 101) return std::unexpected(WsError::http_status(*status));
  for (std::size_t at = end_of_status + 2; at < response.size();) {
    const std::size_t end = std::min(response.find("\r\n", at), response.size());
    const std::string_view line = response.substr(at, end - at);
    at = end + 2;
    const std::size_t colon = line.find(':');
    // The empty line that ends the block has no colon and is passed over here too.
    if (colon == std::string_view::npos) continue;
    // Header names are compared without regard to case, but the value must match exactly, since
    // upper and lower case differ in base64.
    if (ascii_equal_ignoring_case(base::trim_unicode(line.substr(0, colon)), "sec-websocket-accept") &&
        base::trim_unicode(line.substr(colon + 1)) == expected_accept)
      return {};
  }
  return std::unexpected(WsError::handshake());
}

}  // namespace

asio::awaitable<std::expected<void, WsError>> handshake(Io& io, const Url& url,
                                                         const std::optional<std::string>& token) {
  // A fresh nonce for each connection ties the accept value to this very request; without random
  // bytes the handshake stops before anything is sent.
  const auto nonce = random_bytes<16>();
  if (!nonce) co_return std::unexpected(WsError::protocol(kNoRandomness));
  const std::string key = base::base64_encode(*nonce);
  const std::string request = upgrade_request(url, key, token);
  if (auto error = co_await io.write_all({reinterpret_cast<const std::uint8_t*>(request.data()), request.size()}))
    co_return std::unexpected(WsError::transport(error));

  // One byte at a time, so that the first frame's bytes stay in the stream.
  std::string response;
  while (!response.ends_with("\r\n\r\n")) {
    // Tested before each read, so a block of exactly 16384 bytes that ends properly still passes,
    // while a longer one is given up without reading on.
    if (response.size() == kMaxResponse) co_return std::unexpected(WsError::handshake());
    std::uint8_t byte = 0;
    if (auto error = co_await io.read_exact({&byte, 1})) {
      // A server that hangs up in the middle of its response counts as a bad handshake; other read
      // failures remain transport errors.
      if (error == std::error_code(boost::system::error_code(asio::error::eof))) co_return std::unexpected(WsError::handshake());
      co_return std::unexpected(WsError::transport(error));
    }
    response += static_cast<char>(byte);
  }
  // The bytes are made valid UTF-8 first because the status line is then walked one character at a
  // time. The expected value is derived from the same key text that was sent.
  co_return check_response(base::to_valid_utf8(response), accept_for(key));
}

}  // namespace live_captions::ws
