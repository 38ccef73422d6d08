// Api::image: a picture into memory under a size limit, its type named from
// its first bytes.
#include <chrono>

#include "api/api.hpp"
#include "api/checked_fetch.hpp"

namespace api {
namespace {

constexpr std::chrono::seconds kPictureTimeLimit{15};

ApiError bad_picture_link() { return ApiError::local("bad_request", "That photo link is not valid."); }
ApiError no_picture() { return ApiError::local("network", "Could not load their photo. Choose one instead."); }

// The size test before the WebP branch keeps substr(8, 4) in range. Bytes 4 to 7 are skipped there
// because they hold the RIFF size, which differs per file.
std::optional<std::string> picture_type(std::string_view bytes) {
  if (bytes.size() >= 8 && bytes.starts_with("\x89PNG\r\n\x1A\n")) return "image/png";
  if (bytes.size() >= 3 && bytes.starts_with("\xFF\xD8\xFF")) return "image/jpeg";
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return "image/webp";
  return std::nullopt;
}

}  // namespace

boost::asio::awaitable<std::expected<Picture, ApiError>> Api::image(std::string url, UrlRule rule,
                                                                    std::uint64_t limit) const {
  // The slash after base_ matters: without it, a longer host name that merely begins with the same
  // text would match.
  AddressCheck allowed = [this, rule = std::move(rule)](std::string_view address) {
    return rule(address) || address.starts_with(base_ + "/");
  };
  // Tested before the request is built, and the same check then moves into fetch_checked.
  if (!allowed(url)) co_return std::unexpected(bad_picture_link());

  http::Request request;
  request.url = url;
  request.time_limit = kPictureTimeLimit;
  request.byte_cap = limit;
  request.on_head = [](const http::Head& head) { return head.status >= 200 && head.status <= 299; };
  http::Reply reply = co_await fetch_checked(client_, std::move(request), std::move(allowed));

  // A refused ending gets the same error as a link that failed the first check; other incomplete
  // endings count as a failed load.
  if (reply.ending == http::Ending::Refused) co_return std::unexpected(bad_picture_link());
  if (reply.ending != http::Ending::Complete) co_return std::unexpected(no_picture());
  std::string bytes = std::move(reply.body);
  // The type comes from the bytes alone, so a complete answer with an unknown signature is still
  // an error.
  auto type = picture_type(bytes);
  if (!type) co_return std::unexpected(no_picture());
  co_return Picture{std::move(bytes), std::move(*type)};
}

}  // namespace api
