// The studio API's live requests. Caller text that goes into a query is
// form-encoded, so a valid handle or id goes out byte for byte and no text
// can add query parameters of its own.
#include <fmt/format.h>

#include "api/api.hpp"
#include "api/rules.hpp"
#include "base/text.hpp"
#include "endpoint.hpp"
#include "json/write_record.hpp"

namespace api {
namespace {

using endpoint::form_encode;
using endpoint::studio_path;

constexpr std::size_t kMostGifts = 50;
constexpr std::size_t kLongestNickname = 50;

// Shared by live_gifter and live_generate, which both test the id before sending.
ApiError no_user_id() { return ApiError::local("invalid_tiktok_user_id", "This chatter has no TikTok user id."); }

// A handle asked for only when something besides blanks and "@" is given.
std::expected<std::optional<std::string>, ApiError> optional_handle(const std::optional<std::string>& given) {
  if (!given) return std::nullopt;
  const std::string_view text = base::trim_unicode(*given);
  // Also true for empty text, so "", "  " and "@@" all mean no handle. "@a" goes on to live_handle
  // and fails there as too short.
  if (text.find_first_not_of('@') == std::string_view::npos) return std::nullopt;
  return live_handle(text);
}

// The nickname without white space around it, cut to 50 characters; none
// when nothing is left.
std::optional<std::string> clean_nickname(const std::optional<std::string>& nickname) {
  if (!nickname) return std::nullopt;
  // Trimming comes first, so leading blanks do not use up the 50 characters.
  const std::string_view text = base::scalar_prefix(base::trim_unicode(*nickname), kLongestNickname);
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

}  // namespace

// An answer without a "gifters" member is the answer error, not an empty list.
boost::asio::awaitable<std::expected<std::vector<RecentGifter>, ApiError>> Api::recent_gifters(std::string token) const {
  co_return endpoint::member_record<std::vector<RecentGifter>>(
      co_await call("GET", studio_path("/live/recent-gifters"), std::move(token), std::nullopt), "gifters");
}

boost::asio::awaitable<std::expected<std::vector<LiveGift>, ApiError>> Api::live_gifts(
    std::string token, std::vector<std::uint64_t> ids) const {
  // An empty list is refused as well, so the query below has at least one id.
  if (ids.empty() || ids.size() > kMostGifts)
    co_return std::unexpected(ApiError::local("invalid_ids", "Too many gifts at once."));
  // Ids 5 and 7 give "ids=5,7"; numbers and commas need no form encoding.
  const std::string path = studio_path(fmt::format("/live/gifts?ids={}", fmt::join(ids, ",")));
  co_return endpoint::member_record<std::vector<LiveGift>>(co_await call("GET", path, std::move(token), std::nullopt),
                                                           "gifts");
}

// The outer result carries errors, the inner optional says whether there is a gifter. A missing
// "gifter" member is still an error.
boost::asio::awaitable<std::expected<std::optional<Gifter>, ApiError>> Api::live_gifter(
    std::string token, std::string tiktok_user_id, std::optional<std::string> handle) const {
  if (!tiktok_user_id_ok(tiktok_user_id)) co_return std::unexpected(no_user_id());
  // Three outcomes: an error for a malformed handle, an empty optional when none was given, or the
  // cleaned handle. Only the first ends the call.
  const auto asked = optional_handle(handle);
  if (!asked) co_return std::unexpected(asked.error());
  std::string path = studio_path("/live/gifter?tiktokUserId=" + form_encode(tiktok_user_id));
  if (*asked) path += "&uniqueId=" + form_encode(**asked);
  co_return endpoint::member_record<std::optional<Gifter>>(co_await call("GET", path, std::move(token), std::nullopt),
                                                           "gifter");
}

boost::asio::awaitable<std::expected<LiveStatus, ApiError>> Api::live_status(std::string token, std::string handle) const {
  // The checked form goes into the query, without the blanks and "@" the caller may have typed.
  const auto checked = live_handle(handle);
  if (!checked) co_return std::unexpected(checked.error());
  co_return endpoint::record<LiveStatus>(
      co_await call("GET", studio_path("/live/status?uniqueId=" + form_encode(*checked)), std::move(token), std::nullopt));
}

boost::asio::awaitable<std::expected<LiveConnect, ApiError>> Api::live_connect(std::string token,
                                                                               std::optional<std::string> handle) const {
  // Without a handle the POST still carries a body, an empty object.
  json::Value body = json::Object(json::KeyOrder::Document);
  if (handle) {
    auto checked = live_handle(*handle);
    if (!checked) co_return std::unexpected(checked.error());
    body = endpoint::object(std::pair{"uniqueId", std::move(*checked)});
  }
  auto connect = endpoint::record<LiveConnect>(
      co_await call("POST", studio_path("/live/connect"), std::move(token), std::move(body)));
  // The page only ever gets a socket on the service's own host (or a test's own socket).
  const bool test_url =
      !test_live_socket_.empty() && connect && connect->url.starts_with(test_live_socket_ + "/");
  // A failed call skips this test and is returned with its own error below. The test socket counts
  // only when one is set, since an empty setting would otherwise reduce its prefix to "/".
  if (connect && !test_url && !connect->url.starts_with(live_socket_prefix())) co_return std::unexpected(bad_response());
  co_return connect;
}

// The request is the caller's own copy to change: handle and nickname are replaced in place, so
// to_value() must come after both steps.
boost::asio::awaitable<std::expected<LiveQueued, ApiError>> Api::live_generate(std::string token,
                                                                              LiveGenerate request) const {
  if (!tiktok_user_id_ok(request.tiktokUserId)) co_return std::unexpected(no_user_id());
  auto handle = live_handle(request.uniqueId);
  if (!handle) co_return std::unexpected(handle.error());
  request.uniqueId = std::move(*handle);
  // A nickname of blanks becomes absent and does not fail the request, unlike a bad handle.
  request.nickname = clean_nickname(request.nickname);
  co_return endpoint::record<LiveQueued>(
      co_await call("POST", studio_path("/live/generate"), std::move(token), request.to_value()));
}

}  // namespace api
