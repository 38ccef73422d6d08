/*
 * Reads, creates and clears the stored token and asks the service who it belongs to. A store
 * failure is always passed on and never taken for a missing token.
 */
#include "account/tokens.hpp"

namespace account {

Outcome<std::string> token(Tokens tokens) {
  auto stored = co_await tokens.get();
  if (!stored) co_return std::unexpected(std::move(stored.error()));
  if (!*stored) co_return std::unexpected(api::signed_out());
  co_return std::move(**stored);
}

Outcome<std::string> install_token(const api::Api& api, Tokens tokens) {
  auto stored = co_await tokens.get();
  if (!stored) co_return std::unexpected(std::move(stored.error()));
  if (*stored) co_return std::move(**stored);
  // Reached only when the store is empty; an existing token is returned without asking the service
  // about it.
  co_return co_await register_device(api, tokens);
}

Outcome<std::string> register_device(const api::Api& api, Tokens tokens) {
  auto registered = co_await api.register_device();
  if (!registered) co_return std::unexpected(std::move(registered.error()));
  // Stored before it is returned, replacing any earlier token; if storing fails, the new one is
  // not used.
  if (auto stored = co_await tokens.set(*registered); !stored) co_return std::unexpected(std::move(stored.error()));
  co_return std::move(*registered);
}

Outcome<AccountStatus> status(const api::Api& api, Tokens tokens) {
  auto stored = co_await tokens.get();
  if (!stored) co_return std::unexpected(std::move(stored.error()));
  if (!*stored) co_return AccountStatus{};
  auto reply = co_await api.call("GET", std::string(api::kAccountPrefix) + "/me", std::move(**stored), std::nullopt);
  if (!reply) {
    // Only "signed_out" clears the token. Other errors, such as a failed connection, keep it for
    // the next try.
    if (reply.error().code != "signed_out") co_return std::unexpected(std::move(reply.error()));
    if (auto cleared = co_await tokens.clear(); !cleared) co_return std::unexpected(std::move(cleared.error()));
    co_return AccountStatus{};
  }
  // A reply that account_view cannot read counts as signed out, but the token stays.
  if (auto me = api::account_view(*reply)) co_return AccountStatus::signed_in_as(*me);
  co_return AccountStatus{};
}

}  // namespace account
