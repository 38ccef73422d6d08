#pragma once
// The web API client: the one road from the application to the maker's web
// service. Copies share one HTTP client and its connections; a copy can be
// handed to another task and dropped there. It keeps no token and no account
// state: callers pass the device token for each request.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "api/account.hpp"
#include "api/api_error.hpp"
#include "api/http.hpp"
#include "json/value.hpp"

namespace api {

// A fetched picture and its type, named from its first bytes.
struct Picture {
  std::string bytes;
  std::string mime;  // "image/png", "image/jpeg" or "image/webp"
};

// Decides whether a picture may come from an address (every caller gives
// `stage_image_url_ok`).
using UrlRule = std::function<bool(std::string_view url)>;

class Api {
 public:
  // The client for `base` with every trailing "/" removed. Panics with
  // "http client" when the HTTP client cannot be made.
  explicit Api(std::string_view base, http::TestNetwork test_network = {});

  const std::string& base() const { return base_; }
  // For requests built outside `call` (read their answers with `api::answer`).
  const http::Client& client() const { return client_; }

  // One request to base + path (the path begins with "/" and may carry a
  // query). The bearer token goes only with the request it is given for;
  // a body is sent as compact JSON. No answer gives "network".
  boost::asio::awaitable<std::expected<std::optional<json::Value>, ApiError>> call(
      std::string method, std::string path, std::optional<std::string> token,
      std::optional<json::Value> body) const;

  // Streams `url` into the file at `path` (created 0600) under `limit`
  // bytes. After any failure no file is left at the path.
  boost::asio::awaitable<std::expected<void, ApiError>> download_to(std::string url, std::filesystem::path path,
                                                                    std::uint64_t limit) const;

  // A picture of at most `limit` bytes from an address that `rule` allows
  // (or below the base), with 15 seconds for the whole fetch.
  boost::asio::awaitable<std::expected<Picture, ApiError>> image(std::string url, UrlRule rule,
                                                                 std::uint64_t limit) const;

  // The account API. Each takes the device token it sends as bearer.
  // Registers this device (no token is sent) and gives its new device token.
  boost::asio::awaitable<std::expected<std::string, ApiError>> register_device() const;
  // Asks the service to e-mail a sign-in code to `email`.
  boost::asio::awaitable<std::expected<void, ApiError>> email_start(std::string token, std::string email) const;
  // Signs the token in with the e-mailed code; the account it now belongs to.
  boost::asio::awaitable<std::expected<Me, ApiError>> email_verify(std::string token, std::string email,
                                                                   std::string code) const;
  // The TikTok authorisation page ("https://" only) for a PKCE challenge and
  // the loopback address the browser comes back to.
  boost::asio::awaitable<std::expected<std::string, ApiError>> tiktok_start(std::string token, std::string challenge,
                                                                            std::string redirect,
                                                                            TiktokMode mode) const;
  // Trades the code the browser brought back, with its verifier, for the account.
  boost::asio::awaitable<std::expected<Me, ApiError>> tiktok_complete(std::string token, std::string code,
                                                                      std::string verifier) const;
  boost::asio::awaitable<std::expected<void, ApiError>> tiktok_unlink(std::string token) const;

  // One file name directly below base + "/app/studio/v1/battles/media/"
  // (a query after it allowed), and only when the base is https.
  bool battles_media_ok(std::string_view url) const;

 private:
  std::string base_;
  http::Client client_;
};

}  // namespace api
