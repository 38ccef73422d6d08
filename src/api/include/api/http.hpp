#pragma once
// Our HTTP layer over libcurl. One curl multi handle per asynchronous runtime,
// driven by that runtime's socket and timer callbacks: a request, a long poll
// or a large download blocks no thread, and a caller that gives up (its task
// is cancelled, or a time limit of its own runs out) removes its transfer.
// Connections are kept and reused across requests.
//
// Every request carries the user agent and "Accept: */*", plus exactly the
// headers it names; curl adds none of its own beyond the protocol's (no
// compression is asked for, no "Expect", no form content type).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <boost/asio/awaitable.hpp>

namespace api::http {

namespace asio = boost::asio;

inline constexpr std::string_view kUserAgent = "ZarnellStudio/0.1.0";
inline constexpr std::chrono::milliseconds kTimeLimit{60'000};
inline constexpr long kMaxRedirects = 10;

using Headers = std::vector<std::pair<std::string, std::string>>;

// The statuses whose "Location" a client follows.
inline bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The status line and headers of the answer that ended the exchange.
struct Head {
  std::uint16_t status = 0;
  std::string url;  // the address that answered (after any redirects curl followed)
  Headers headers;  // in arrival order

  // The value of the last header named `name` (any case).
  std::optional<std::string> header(std::string_view name) const;
  // The stated length ("Content-Length"), when it is a plain decimal number.
  std::optional<std::uint64_t> content_length() const;
};

struct Request {
  std::string method = "GET";
  std::string url;
  Headers headers;                  // beyond the user agent and Accept
  // Sent as is: JSON text, or raw bytes handed on without a copy.
  std::optional<std::variant<std::string, std::vector<std::uint8_t>>> body;
  std::optional<std::chrono::milliseconds> time_limit;  // the whole exchange; none: the client's
  // When false a redirect is an answer like any other (the checked fetch
  // follows redirects itself); when true curl follows at most 10, to http or
  // https only.
  bool follow_redirects = true;
  // A stated length beyond this (checked once on_head has accepted the head),
  // or more body bytes than this (checked before a piece is handed on), ends
  // the transfer with `Ending::OverCap`.
  std::optional<std::uint64_t> byte_cap;
  // Called once, when the answer's head is known (before its first body
  // byte). False stops the transfer.
  std::function<bool(const Head&)> on_head;
  // When set, the body goes here piece by piece instead of into the reply.
  // False stops the transfer.
  std::function<bool(std::string_view)> on_data;
};

enum class Ending {
  Complete,   // the whole answer arrived
  NoAnswer,   // no status line and headers: no connection, TLS, time limit, redirects, a bad URL
  BrokenOff,  // the head arrived, the body did not finish (time limit, connection lost)
  Stopped,    // on_head or on_data asked to stop
  OverCap,    // the body would pass the request's byte cap
  Refused,    // the checked fetch refused an address before requesting it
};

struct Reply {
  Ending ending = Ending::NoAnswer;
  Head head;         // meaningful unless NoAnswer (or Refused)
  std::string body;  // collected when the request had no on_data
};

// Only tests set these: they reach a loopback server under real-looking
// names, trusting a certificate authority they made.
struct TestNetwork {
  std::vector<std::string> connect_to;  // curl's "HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT"
  std::string ca_file;                  // replaces the system's authorities
  std::optional<std::chrono::milliseconds> time_limit;  // replaces the 60 seconds
};

class Client {
 public:
  // Panics with "http client" when libcurl cannot make a transfer.
  explicit Client(TestNetwork test_network = {});

  // Sends one request on the calling task's runtime. Never throws for
  // network failures; they are the reply's ending.
  asio::awaitable<Reply> send(Request request) const;

  std::chrono::milliseconds default_time_limit() const;

 private:
  std::shared_ptr<const TestNetwork> test_network_;
};

}  // namespace api::http
