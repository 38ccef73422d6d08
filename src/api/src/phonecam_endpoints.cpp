// The studio API's phone-camera requests: ids are checked before anything is
// sent, and the join links the service gives must open its own phone page.
#include <algorithm>

#include "addresses/service.hpp"
#include "api/api.hpp"
#include "endpoint.hpp"

namespace api {
namespace {

using endpoint::object;
using endpoint::studio_path;

// Upper limit for the wait that phonecam_poll sends.
constexpr std::uint32_t kLongestWait = 25;

// Ends inside the fragment, so a link passes only if it opens this very page and has its text
// after "#t=".
std::string phone_page_prefix() { return std::string(addresses::kSiteOrigin) + "/studio/cam#t="; }

ApiError bad_session() { return ApiError::local("invalid_request", "bad session id"); }

// Passes errors through and tests a successful answer's session and join link. With asked_for
// empty any well-formed session will do, as for a new one; otherwise the answer must name exactly
// the session asked about.
template <typename Answer>
std::expected<Answer, ApiError> checked(std::expected<Answer, ApiError> answer, std::string_view asked_for = {}) {
  if (!answer) return answer;
  const bool session_ok = asked_for.empty() ? phonecam_records::valid_session(answer->sessionId) : answer->sessionId == asked_for;
  // Either mismatch turns the whole answer into the answer error, so no caller sees a record with
  // a foreign link.
  if (!session_ok || !answer->joinUrl.starts_with(phone_page_prefix())) return std::unexpected(bad_response());
  return answer;
}

// The session goes into the query as it is, without encoding, so callers must run valid_session
// first. More parameters can be added behind it with "&".
std::string with_session(std::string_view path, const std::string& session) {
  return studio_path("/phonecam" + std::string(path) + "?sessionId=" + session);
}

}  // namespace

// No session exists yet to compare with, so checked() gets no asked_for and tests only the form of
// the id.
boost::asio::awaitable<std::expected<phonecam_records::Session, ApiError>> Api::phonecam_start(std::string token,
                                                                                      std::uint32_t lane,
                                                                                      bool second) const {
  co_return checked(endpoint::record<phonecam_records::Session>(co_await call(
      "POST", studio_path("/phonecam/session"), std::move(token), phonecam_records::start_body(lane, second))));
}

// Success means the service accepted the request; any JSON in its answer is dropped.
boost::asio::awaitable<std::expected<void, ApiError>> Api::phonecam_stop(std::string token, std::string session) const {
  if (!phonecam_records::valid_session(session)) co_return std::unexpected(bad_session());
  co_return endpoint::ignored(co_await call("DELETE", with_session("/session", session), std::move(token), std::nullopt));
}

boost::asio::awaitable<std::expected<phonecam_records::Code, ApiError>> Api::phonecam_code(std::string token,
                                                                                  std::string session) const {
  if (!phonecam_records::valid_session(session)) co_return std::unexpected(bad_session());
  // The session is copied into the body, not moved, because checked() compares the answer with it
  // afterwards. An emptied string would also switch checked() to its looser rule.
  co_return checked(endpoint::record<phonecam_records::Code>(co_await call(
                        "POST", studio_path("/phonecam/code"), std::move(token), object(std::pair{"sessionId", session}))),
                    session);
}

boost::asio::awaitable<std::expected<phonecam_records::Poll, ApiError>> Api::phonecam_poll(std::string token,
                                                                                  std::string session,
                                                                                  std::uint64_t after,
                                                                                  std::uint32_t wait) const {
  if (!phonecam_records::valid_session(session)) co_return std::unexpected(bad_session());
  // A longer wait is shortened, not refused: 60 goes out as 25, 10 stays 10.
  const std::string path = with_session("/signal", session) + "&after=" + std::to_string(after) +
                           "&wait=" + std::to_string(std::min(wait, kLongestWait));
  co_return endpoint::record<phonecam_records::Poll>(co_await call("GET", path, std::move(token), std::nullopt));
}

boost::asio::awaitable<std::expected<void, ApiError>> Api::phonecam_send(std::string token, std::string session,
                                                                         json::Value message) const {
  if (!phonecam_records::valid_session(session)) co_return std::unexpected(bad_session());
  // What goes out is the message clean_msg returns, not the one passed in; a message it rejects
  // never reaches the service.
  auto cleaned = phonecam_records::clean_msg(message);
  if (!cleaned) co_return std::unexpected(ApiError::local("invalid_request", "bad signal message"));
  // Nothing reads the session after this point, so here it can be moved into the body.
  co_return endpoint::ignored(co_await call(
      "POST", studio_path("/phonecam/signal"), std::move(token),
      object(std::pair{"sessionId", json::Value(std::move(session))}, std::pair{"msg", std::move(*cleaned)})));
}

// Takes no id, so nothing is checked before the call; an answer that does not read as Pairings is
// the answer error.
boost::asio::awaitable<std::expected<phonecam_records::Pairings, ApiError>> Api::phonecam_pairings(std::string token) const {
  co_return endpoint::record<phonecam_records::Pairings>(
      co_await call("GET", studio_path("/phonecam/pairings"), std::move(token), std::nullopt));
}

boost::asio::awaitable<std::expected<void, ApiError>> Api::phonecam_forget(std::string token,
                                                                           std::string pairing) const {
  // Pairing ids follow the same rule as session ids, and the check must come first because the id
  // joins the path unencoded.
  if (!phonecam_records::valid_session(pairing)) co_return std::unexpected(ApiError::local("invalid_request", "bad pairing id"));
  co_return endpoint::ignored(co_await call("DELETE", studio_path("/phonecam/pairings?pairingId=" + pairing),
                                            std::move(token), std::nullopt));
}

}  // namespace api
