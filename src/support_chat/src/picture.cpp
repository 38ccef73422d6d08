#include "support_chat/picture.hpp"

#include "api/checked_fetch.hpp"
#include "support/checks.hpp"
#include "support/errors.hpp"
#include "support/photo_mime.hpp"

namespace support_chat {

using namespace support;  // the chat's records, checks and failures, which its commands build on

Outcome<std::vector<std::uint8_t>> support_image(api::Api api, std::string url, std::chrono::milliseconds limit) {
  if (!image_link_ok(url)) co_return std::unexpected(no_picture());
  api::http::Request request;
  request.url = std::move(url);
  request.time_limit = limit;
  request.byte_cap = kMaxPhotoBytes;
  request.on_head = [](const api::http::Head& head) { return head.status >= 200 && head.status <= 299; };
  api::AddressCheck every_hop = [](std::string_view hop) { return image_link_ok(hop); };
  const api::http::Reply reply = co_await api::fetch_checked(api.client(), std::move(request), std::move(every_hop));
  if (reply.ending != api::http::Ending::Complete) co_return std::unexpected(no_picture());
  std::vector<std::uint8_t> bytes(reply.body.begin(), reply.body.end());
  if (!photo_mime(bytes)) co_return std::unexpected(no_picture());
  co_return bytes;
}

}  // namespace support_chat