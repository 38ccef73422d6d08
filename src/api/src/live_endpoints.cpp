// The studio API's live requests. Caller text that goes into a query is
// form-encoded, so a valid handle or id goes out byte for byte and no text
// can add query parameters of its own.
#include <fmt/format.h>

#include "api/api.hpp"
#include "endpoint.hpp"
#include "json/write_record.hpp"

namespace api {
namespace {

using endpoint::form_encode;
using endpoint::studio_path;

constexpr std::size_t kMostGifts = 50;

}  // namespace

boost::asio::awaitable<std::expected<std::vector<RecentGifter>, ApiError>> Api::recent_gifters(std::string token) const {
  co_return endpoint::member_record<std::vector<RecentGifter>>(
      co_await call("GET", studio_path("/live/recent-gifters"), std::move(token), std::nullopt), "gifters");
}

boost::asio::awaitable<std::expected<std::vector<LiveGift>, ApiError>> Api::live_gifts(
    std::string token, std::vector<std::uint64_t> ids) const {
  if (ids.empty() || ids.size() > kMostGifts)
    co_return std::unexpected(ApiError::local("invalid_ids", "Too many gifts at once."));
  const std::string path = studio_path(fmt::format("/live/gifts?ids={}", fmt::join(ids, ",")));
  co_return endpoint::member_record<std::vector<LiveGift>>(co_await call("GET", path, std::move(token), std::nullopt),
                                                           "gifts");
}

boost::asio::awaitable<std::expected<std::optional<Gifter>, ApiError>> Api::live_gifter(
    std::string token, std::string tiktok_user_id, std::optional<std::string> handle) const {
  std::string path = studio_path("/live/gifter?tiktokUserId=" + form_encode(tiktok_user_id));
  if (handle) path += "&uniqueId=" + form_encode(*handle);
  co_return endpoint::member_record<std::optional<Gifter>>(co_await call("GET", path, std::move(token), std::nullopt),
                                                           "gifter");
}

boost::asio::awaitable<std::expected<LiveStatus, ApiError>> Api::live_status(std::string token, std::string handle) const {
  co_return endpoint::record<LiveStatus>(
      co_await call("GET", studio_path("/live/status?uniqueId=" + form_encode(handle)), std::move(token), std::nullopt));
}

boost::asio::awaitable<std::expected<LiveConnect, ApiError>> Api::live_connect(std::string token,
                                                                               std::string handle) const {
  co_return endpoint::record<LiveConnect>(co_await call("POST", studio_path("/live/connect"), std::move(token),
                                                        endpoint::object(std::pair{"uniqueId", std::move(handle)})));
}

boost::asio::awaitable<std::expected<LiveQueued, ApiError>> Api::live_generate(std::string token,
                                                                              LiveGenerate request) const {
  co_return endpoint::record<LiveQueued>(
      co_await call("POST", studio_path("/live/generate"), std::move(token), request.to_value()));
}

}  // namespace api
