/*
 * Turns a method, path, optional token and optional JSON body into one HTTP request and its reply
 * into a JSON value or an ApiError. The constructor strips the base address once; call builds on
 * it and hands the request to exchange, and the media check compares links against it.
 */
#include "api/api.hpp"

#include "api/answer.hpp"
#include "api/messages.hpp"
#include "json/write.hpp"

namespace api {
namespace {

// "x//" becomes "x", so a path that starts with a slash joins without doubling it.
std::string without_trailing_slashes(std::string_view base) {
  while (base.ends_with('/')) base.remove_suffix(1);
  return std::string(base);
}

}  // namespace

Api::Api(std::string_view base, http::TestNetwork test_network, std::string test_live_socket)
    : base_(without_trailing_slashes(base)),
      client_(std::move(test_network)),
      test_live_socket_(std::move(test_live_socket)) {}

boost::asio::awaitable<std::expected<std::optional<json::Value>, ApiError>> Api::call(
    std::string method, std::string path, std::optional<std::string> token, std::optional<json::Value> body) const {
  http::Request request;
  request.method = std::move(method);
  request.url = base_ + path;
  if (token) request.headers.emplace_back("Authorization", "Bearer " + *token);
  if (body) {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = json::to_text(*body);
  }
  co_return co_await exchange(std::move(request));
}

boost::asio::awaitable<std::expected<std::optional<json::Value>, ApiError>> Api::exchange(http::Request request) const {
  const http::Reply reply = co_await client_.send(std::move(request));
  // Only a missing answer is turned into an error here; replies with another ending go to answer()
  // to be judged.
  if (reply.ending == http::Ending::NoAnswer) co_return std::unexpected(ApiError::local("network", unreachable_message()));
  co_return answer(reply);
}

bool Api::battles_media_ok(std::string_view url) const {
  if (!base_.starts_with("https://")) return false;
  const std::string prefix = base_ + "/app/studio/v1/battles/media/";
  // The prefix ends in a slash and something must follow it.
  if (!url.starts_with(prefix) || url.size() == prefix.size()) return false;
  const std::string_view rest = url.substr(prefix.size());
  if (rest.starts_with('?') || rest.find("..") != std::string_view::npos) return false;
  // The rest must be one path segment: "a.mp4?x=1" passes, "b/a.mp4" does not.
  return rest.find_first_of("#/@\\") == std::string_view::npos;
}

}  // namespace api
