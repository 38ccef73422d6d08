// The account API's requests: their bodies in the order the service reads
// them, and the checks on their answers.
#include "api/api.hpp"
#include "endpoint.hpp"

namespace api {
namespace {

using endpoint::ignored;
using endpoint::object;
using endpoint::Outcome;

// `path` must begin with "/" as the callers' do, since nothing is put between the prefix and it.
std::string account_path(std::string_view path) { return std::string(kAccountPrefix) + std::string(path); }

json::Value device_body() { return object(std::pair{"appVersion", "0.1.0"}, std::pair{"locale", "en"}); }

// The text member `key` of an answer's object, if it has one.
std::optional<std::string> text_member(const Outcome& outcome, std::string_view key) {
  // The first `*` takes the expected's value, so callers must have returned on an error before
  // this. The second optional may still be empty, when the answer had no readable JSON, and then
  // the result is none.
  const json::Object* top = *outcome ? (*outcome)->if_object() : nullptr;
  const json::Value* value = top ? top->find(key) : nullptr;
  if (!value || !value->if_string()) return std::nullopt;
  return *value->if_string();
}

// Shared by the two requests that end in an account. A failed call keeps its own error, while a
// successful one whose JSON `account_view` can't read becomes `bad_response()`, so a caller never
// gets a half-filled `Me`.
std::expected<Me, ApiError> me_from(Outcome outcome) {
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  if (auto me = account_view(*outcome)) return *me;
  return std::unexpected(bad_response());
}

}  // namespace

boost::asio::awaitable<std::expected<std::string, ApiError>> Api::register_device() const {
  // No token is passed, because this call is the one that obtains it.
  Outcome outcome =
      co_await call("POST", account_path("/device"), std::nullopt, device_body());
  if (!outcome) co_return std::unexpected(std::move(outcome.error()));
  auto token = text_member(outcome, "deviceToken");
  if (!token) co_return std::unexpected(bad_response());
  co_return std::move(*token);
}

// The strings are taken by value because the coroutine may be suspended while the request runs;
// its frame then owns them, whatever the caller does with its own.
boost::asio::awaitable<std::expected<void, ApiError>> Api::email_start(std::string token, std::string email) const {
  co_return ignored(co_await call("POST", account_path("/auth/email/start"), std::move(token),
                                  object(std::pair{"email", std::move(email)})));
}

boost::asio::awaitable<std::expected<Me, ApiError>> Api::email_verify(std::string token, std::string email,
                                                                      std::string code) const {
  co_return me_from(co_await call("POST", account_path("/auth/email/verify"), std::move(token),
                                  object(std::pair{"email", std::move(email)}, std::pair{"code", std::move(code)})));
}

boost::asio::awaitable<std::expected<std::string, ApiError>> Api::tiktok_start(std::string token,
                                                                               std::string challenge,
                                                                               std::string redirect,
                                                                               TiktokMode mode) const {
  // The body starts with the two members common to all modes, and the mode then adds at most one.
  // `Link` adds none, so it is told apart by the absence of "mode" and "replace".
  json::Value body = object(std::pair{"challenge", std::move(challenge)}, std::pair{"redirect", std::move(redirect)});
  if (mode == TiktokMode::SignIn) body.if_object()->set("mode", "signin");
  // A JSON true, not a text as "mode" is, and under its own key.
  if (mode == TiktokMode::Replace) body.if_object()->set("replace", true);
  Outcome outcome = co_await call("POST", account_path("/auth/tiktok/start"), std::move(token), std::move(body));
  if (!outcome) co_return std::unexpected(std::move(outcome.error()));
  auto url = text_member(outcome, "url");
  if (!url || !url->starts_with("https://")) co_return std::unexpected(bad_response());
  co_return std::move(*url);
}

boost::asio::awaitable<std::expected<Me, ApiError>> Api::tiktok_complete(std::string token, std::string code,
                                                                         std::string verifier) const {
  co_return me_from(co_await call("POST", account_path("/auth/tiktok/complete"), std::move(token),
                                  object(std::pair{"code", std::move(code)}, std::pair{"verifier", std::move(verifier)})));
}

boost::asio::awaitable<std::expected<void, ApiError>> Api::tiktok_unlink(std::string token) const {
  // The request carries an empty JSON object as its body, and a successful answer's content is not
  // looked at.
  co_return ignored(co_await call("POST", account_path("/auth/tiktok/unlink"), std::move(token), json::Object{}));
}

}  // namespace api
