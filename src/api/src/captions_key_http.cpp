/*
 * Carries a key request over the shared HTTP client and reduces the reply to status, Retry-After
 * and body, or to nothing when no usable answer came.
 */
#include "api/captions_key_http.hpp"

#include "api/http.hpp"

namespace api {

boost::asio::awaitable<std::optional<live_captions::KeyHttpReply>> CaptionsKeyHttp::post(
    live_captions::KeyHttpRequest request) const {
  http::Request http;
  http.method = "POST";
  http.url = std::move(request.url);
  http.headers = std::move(request.headers);
  http.body = std::move(request.body);
  http.time_limit = request.time_limit;
  // A redirect comes back as its own status, so the headers and body are not sent on to another
  // address.
  http.follow_redirects = false;
  http::Reply reply = co_await api_.client().send(std::move(http));
  if (reply.ending == http::Ending::NoAnswer || reply.ending == http::Ending::Refused) co_return std::nullopt;
  // A cut-short body is dropped, but the status and Retry-After still reach the caller.
  if (reply.ending != http::Ending::Complete) reply.body.clear();
  co_return live_captions::KeyHttpReply{reply.head.status, reply.head.header("Retry-After"), std::move(reply.body)};
}

}  // namespace api
