#pragma once
// The one road for every fetch whose caller checks where it may come from.
// It turns curl's own redirect following off and follows redirects itself:
// at most 10, to http or https only, each "Location" resolved against the
// address it came from with our URL parser. Every address, the first one
// included, is parsed once and its serialised form is both checked and
// requested; an address that fails the check is never contacted.
#include <functional>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "api/http.hpp"

namespace api {

// Whether a fetch may request this (serialised) address.
using AddressCheck = std::function<bool(std::string_view url)>;

// GET `request` (its method and redirect setting are overridden; its time
// limit covers all hops together). A refused address ends the fetch with
// `Ending::Refused`; an address that does not parse, a redirect to another
// scheme or an eleventh redirect end it with `Ending::NoAnswer`. Redirect
// answers never reach the request's callbacks.
boost::asio::awaitable<http::Reply> fetch_checked(const http::Client& client, http::Request request,
                                                  AddressCheck allowed);

}  // namespace api
