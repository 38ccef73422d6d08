// The studio API's stage settings and remote play requests.
#include "api/api.hpp"
#include "base/text.hpp"
#include "endpoint.hpp"
#include "json/write_record.hpp"

namespace api {
namespace {

using endpoint::object;
using endpoint::studio_path;

// Counted in Unicode scalars, so the cut never splits a character.
constexpr std::size_t kDetailChars = 200;

// Position 7 with wait 20 gives "after=7&wait=20&stage=1". Both are numbers, so nothing needs
// encoding.
std::string listen_path(std::optional<std::uint64_t> after, std::uint32_t wait) {
  // Without a position the caller's wait is ignored and 0 is sent. A position of 0 is not the same
  // as none and goes out as "after=0".
  if (!after) return studio_path("/remote/listen?wait=0&stage=1");
  return studio_path("/remote/listen?after=" + std::to_string(*after) + "&wait=" + std::to_string(wait) + "&stage=1");
}

// Builds the body for remote_ended. The "error" key is left out when there is no detail, while an
// empty detail still sends it as an empty string.
json::Value ended_body(std::string job_id, std::uint64_t seq, std::string reason, std::optional<std::string> detail) {
  json::Value body = object(std::pair{"jobId", std::move(job_id)}, std::pair{"seq", seq}, std::pair{"reason", std::move(reason)});
  // object() returns a JSON object, so if_object() has one to give here; the key lands after the
  // other three.
  if (detail) body.if_object()->set("error", std::string(base::scalar_prefix(*detail, kDetailChars)));
  return body;
}

}  // namespace

// Errors from call() pass through unchanged; an answer without JSON, or one that does not read as
// Remote, becomes the answer error.
boost::asio::awaitable<std::expected<stage_remote::Remote, ApiError>> Api::stage_get(std::string token) const {
  co_return endpoint::record<stage_remote::Remote>(
      co_await call("GET", studio_path("/stage/settings"), std::move(token), std::nullopt));
}

// The settings go out as given, with no check here. base_rev travels beside them as "baseRev", and
// the answer must read as a Rev.
boost::asio::awaitable<std::expected<Rev, ApiError>> Api::stage_put(std::string token, json::Value settings,
                                                                    std::uint64_t base_rev) const {
  co_return endpoint::record<Rev>(co_await call(
      "PUT", studio_path("/stage/settings"), std::move(token),
      object(std::pair{"settings", std::move(settings)}, std::pair{"baseRev", base_rev}, std::pair{"from", "desktop"})));
}

// Hands back call()'s outcome as it is, so the caller must expect a success that holds no JSON.
boost::asio::awaitable<std::expected<std::optional<json::Value>, ApiError>> Api::stage_support_undo(
    std::string token) const {
  // The empty object makes this a POST with a JSON body, where nullopt would mean none.
  co_return co_await call("POST", studio_path("/stage/support/undo"), std::move(token), json::Object{});
}

// The query is built by listen_path, so wait has an effect only together with after.
boost::asio::awaitable<std::expected<remote_records::Listen, ApiError>> Api::remote_listen(std::string token,
                                                                                  std::optional<std::uint64_t> after,
                                                                                  std::uint32_t wait) const {
  co_return endpoint::record<remote_records::Listen>(co_await call("GET", listen_path(after, wait), std::move(token), std::nullopt));
}

// One method for both commands: a job id means play, none means stop. Only absence selects stop,
// so an empty id would still be sent as a play.
boost::asio::awaitable<std::expected<void, ApiError>> Api::remote_send(std::string token,
                                                                       std::optional<std::string> job_id) const {
  if (job_id)
    co_return endpoint::ignored(co_await call("POST", studio_path("/remote/play"), std::move(token),
                                              object(std::pair{"jobId", std::move(*job_id)}, std::pair{"from", "desktop"})));
  co_return endpoint::ignored(
      co_await call("POST", studio_path("/remote/stop"), std::move(token), object(std::pair{"from", "desktop"})));
}

// The reason goes out in full; only the detail is shortened. Success says no more than that the
// service accepted the report.
boost::asio::awaitable<std::expected<void, ApiError>> Api::remote_ended(std::string token, std::string job_id,
                                                                        std::uint64_t seq, std::string reason,
                                                                        std::optional<std::string> detail) const {
  co_return endpoint::ignored(co_await call("POST", studio_path("/remote/ended"), std::move(token),
                                            ended_body(std::move(job_id), seq, std::move(reason), std::move(detail))));
}

// The link is returned as read, with no test of where it points, unlike the join links of the
// phone camera.
boost::asio::awaitable<std::expected<remote_records::LayerLink, ApiError>> Api::layer_link(std::string token) const {
  co_return endpoint::record<remote_records::LayerLink>(
      co_await call("GET", studio_path("/remote/layer-link"), std::move(token), std::nullopt));
}

}  // namespace api
