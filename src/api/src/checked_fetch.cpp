/*
 * Fetches an address with GET and follows redirects itself, so that the caller's check sees each
 * hop before it is requested. One deadline covers the whole chain, and the caller's head callback
 * is wrapped to catch redirects first.
 */
#include "api/checked_fetch.hpp"

#include <chrono>

#include "api/url.hpp"

namespace api {
namespace {

http::Reply ended(http::Ending ending) { return http::Reply{ending, {}, {}}; }

}  // namespace

boost::asio::awaitable<http::Reply> fetch_checked(const http::Client& client, http::Request request,
                                                  AddressCheck allowed) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + request.time_limit.value_or(client.default_time_limit());
  auto address = url::parse(request.url);
  auto caller_on_head = std::move(request.on_head);
  request.method = "GET";
  request.follow_redirects = false;

  for (long redirects = 0;; ++redirects) {
    if (!address || (address->scheme != "http" && address->scheme != "https")) co_return ended(http::Ending::NoAnswer);
    // The string that is checked is the same one that is sent.
    request.url = address->request_target();
    if (!allowed(request.url)) co_return ended(http::Ending::Refused);
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (remaining.count() <= 0) co_return ended(http::Ending::NoAnswer);
    request.time_limit = remaining;

    std::optional<std::string> location;
    request.on_head = [&](const http::Head& head) {
      // A redirect status without a Location falls through to the caller's callback as an ordinary
      // answer.
      if (http::is_redirect(head.status)) {
        location = head.header("Location");
        if (location) return false;  // not ours to read; the next hop is
      }
      return !caller_on_head || caller_on_head(head);
    };
    http::Reply reply = co_await client.send(request);
    // Looked at before the ending, because returning false above makes the redirect's own reply
    // end as stopped.
    if (!location) co_return reply;
    // With a limit of 2, three requests may go out; a redirect in the third ends the fetch.
    if (redirects == http::kMaxRedirects) co_return ended(http::Ending::NoAnswer);
    address = url::parse(*location, &*address);
  }
}

}  // namespace api
