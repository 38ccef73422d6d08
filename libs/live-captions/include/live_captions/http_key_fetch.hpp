#pragma once
// The key request to the web service. The device token goes only into this
// request's Authorization header, to the web service's own address.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "live_captions/key_provider.hpp"

namespace live_captions {

// The one exchange the key request needs of the application's HTTP client,
// which lives above this library: a POST that follows no redirect.
struct KeyHttpRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::chrono::milliseconds time_limit;
};
struct KeyHttpReply {
  std::uint16_t status = 0;
  std::optional<std::string> retry_after;  // the "Retry-After" header as received
  std::string body;                        // empty when it could not be read whole
};
class KeyHttp {
 public:
  virtual ~KeyHttp() = default;
  // None when no reply arrived (no connection, TLS, the time limit).
  virtual boost::asio::awaitable<std::optional<KeyHttpReply>> post(KeyHttpRequest request) const = 0;
};

class HttpKeyFetch final : public KeyFetch {
 public:
  HttpKeyFetch(std::shared_ptr<const KeyHttp> client, std::string_view base, std::string token);

  boost::asio::awaitable<KeyOutcome> fetch() override;

  const std::string& url() const { return url_; }

 private:
  std::shared_ptr<const KeyHttp> client_;
  std::string url_;
  std::string token_;
};

}  // namespace live_captions
