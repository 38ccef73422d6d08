/*
 * Fetches a speech key with one authenticated POST and turns the result, a failed request
 * included, into a `KeyOutcome`.
 */
#include "live_captions/http_key_fetch.hpp"

namespace live_captions {

HttpKeyFetch::HttpKeyFetch(std::shared_ptr<const KeyHttp> client, std::string_view base, std::string token)
    : client_(std::move(client)), url_(key::url(base)), token_(std::move(token)) {}

boost::asio::awaitable<KeyOutcome> HttpKeyFetch::fetch() {
  KeyHttpRequest request{url_,
                         {{"Authorization", "Bearer " + token_}, {"content-type", "application/json"}},
                         "{}",
                         key::kRequestLimit};
  const std::optional<KeyHttpReply> reply = co_await client_->post(std::move(request));
  if (!reply) co_return KeyOther{"network"};
  // A missing header and one that cannot be read both become no stated wait, which `classify`
  // passes on as it is.
  const auto wait = reply->retry_after ? key::retry_after(*reply->retry_after) : std::nullopt;
  co_return key::classify(reply->status, wait, reply->body);
}

}  // namespace live_captions
