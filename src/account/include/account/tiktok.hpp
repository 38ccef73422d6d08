#pragma once
// TikTok sign-in in the user's browser. The service hands out TikTok's
// authorisation page for a PKCE challenge and a loopback address; when the
// user is done, the browser comes back to that address, where a listener of
// our own on 127.0.0.1 takes the code; the code and the verifier then go to
// the service for the account. Neither the verifier nor the code is ever
// logged.
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "account/services.hpp"
#include "account/tokens.hpp"
#include "api/account.hpp"
#include "library/sign_in.hpp"

namespace account {

struct TiktokLimits {
  std::chrono::milliseconds browser = std::chrono::seconds(300);    // for the browser to come back
  std::chrono::milliseconds request = std::chrono::seconds(5);      // for one connection's request
  std::chrono::milliseconds completion = std::chrono::seconds(10);  // before the browser gets the go-back page
};

// The PKCE pair: the verifier is the 32 bytes in hexadecimal, the challenge
// the SHA-256 of the verifier's text, in hexadecimal too.
struct Pkce {
  std::string verifier;
  std::string challenge;
};
Pkce pkce_from(std::span<const std::uint8_t, 32> bytes);
// The pair from 32 bytes of the system's entropy source; "tiktok_failed" when it fails.
std::expected<Pkce, api::ApiError> pkce();

// What a request to the listener is.
struct Callback {
  enum class Kind : std::uint8_t { Code, Denied, Other };
  Kind kind = Kind::Other;
  std::string code;  // with Code
  bool operator==(const Callback&) const = default;
};
// Reads the request line: only "GET /tiktok?… HTTP/1.x" is a callback. Its
// query's "error" denies at once; else the last "code" of 1 to 1024 bytes is
// the code, and an empty or longer one denies; without a "code" it is Other.
Callback callback(std::string_view request);

// The answers the browser's connection gets, byte for byte.
std::string not_found_answer();
std::string redirect_answer(bool succeeded);  // to the site's signed-in page ("?e=1" after a failure)
std::string go_back_answer();                 // when the service takes too long to complete

// Writes every byte, then shuts the sending side; failures end it quietly.
boost::asio::awaitable<void> answer(boost::asio::ip::tcp::socket& connection, std::string bytes);

// The listener on 127.0.0.1 at a port the system picks (a port of 999 or
// lower is refused); "tiktok_failed" when it cannot be opened.
std::expected<boost::asio::ip::tcp::acceptor, api::ApiError> open_listener(boost::asio::any_io_executor executor);

// Serves connections one at a time until one carries the callback: each gets
// `request_limit` from its acceptance to deliver its request (read into 4096
// bytes), other requests get the not-found answer. The callback's outcome
// (Code or Denied) comes with its connection, still open.
using Arrival = std::pair<Callback, boost::asio::ip::tcp::socket>;
Outcome<Arrival> wait_code(boost::asio::ip::tcp::acceptor& listener, std::chrono::milliseconds request_limit);

// The whole sign-in, up to the account state. `cancel` closing ends the wait
// for the browser as "cancelled".
Outcome<AccountStatus> tiktok(const api::Api& api, Tokens tokens, Services& services, api::TiktokMode mode,
                              std::shared_ptr<library::SignInChannel> cancel, TiktokLimits limits);

}  // namespace account
