/*
 * Carries out the account commands as coroutines that go from the token store to the web API and
 * then to the studio's services. A failed step ends its command with that error, so the features
 * follow a state only once it has been obtained. Signing out works the other way round and cleans
 * up before it looks at the token.
 */
#include "account/commands.hpp"

#include <boost/asio/this_coro.hpp>

#include "api/no_key.hpp"
#include "base/text.hpp"

namespace account {
namespace {

std::string trimmed(const std::string& text) { return std::string(base::trim_unicode(text)); }

bool for_sign_in(api::TiktokMode mode) { return mode == api::TiktokMode::SignIn || mode == api::TiktokMode::Replace; }

// The steps after every successful sign-in: remote play starts and the
// account's features follow the new state.
void signed_in(Services& services, const AccountStatus& state) {
  services.follow_remote(true);
  apply_account_state(services, state);
}

}  // namespace

Outcome<AccountStatus> account_status(Context context) {
  const Tokens tokens = context.tokens();
  auto state = co_await status(context.studio.api, tokens);
  if (!state) co_return state;
  // The state may well be signed out here, so the flag itself is passed on, and false stops remote
  // play.
  context.services.follow_remote(state->signed_in);
  apply_account_state(context.services, *state);
  co_return state;
}

Outcome<void> sign_out(Context context) {
  Services& services = context.services;
  // All the local clean-up comes before the first co_await, so it is done even when the token
  // store fails later.
  services.help_end("signout");
  services.follow_remote(false);
  services.scenes_sign_out();
  services.stage_reset();
  services.forget_battles();
  services.forget_admin();

  const Tokens tokens = context.tokens();
  std::expected<void, api::ApiError> outcome;
  // When the token cannot be read, nothing is sent or cleared and the read error becomes the
  // answer. Both branches still reach the notify below.
  if (auto stored = co_await tokens.get(); !stored) {
    outcome = std::unexpected(std::move(stored.error()));
  } else {
    // The service's answer does not matter: the token goes either way.
    if (*stored)
      (void)co_await context.studio.api.call("POST", std::string(api::kAccountPrefix) + "/auth/signout",
                                             std::move(**stored), std::nullopt);
    context.studio.api.no_keys()->forget();
    outcome = co_await tokens.clear();
  }
  context.studio.wake_up.notify();
  co_return outcome;
}

Outcome<void> auth_start(Context context, std::string email) {
  const Tokens tokens = context.tokens();
  const api::Api& api = context.studio.api;
  auto token = co_await install_token(api, tokens);
  if (!token) co_return std::unexpected(std::move(token.error()));
  auto sent = co_await api.email_start(std::move(*token), trimmed(email));
  // Only the code "signed_out" leads to a second try. Success and every other error go back as
  // they are, and the answer to the second try is final, so at most two requests for a code are
  // sent.
  if (sent || sent.error().code != "signed_out") co_return sent;
  // install_token would hand back the stored token the service has just refused, so a new
  // registration is forced.
  auto fresh = co_await register_device(api, tokens);
  if (!fresh) co_return std::unexpected(std::move(fresh.error()));
  co_return co_await api.email_start(std::move(*fresh), trimmed(email));
}

Outcome<AccountStatus> auth_verify(Context context, std::string email, std::string code) {
  const Tokens tokens = context.tokens();
  auto stored = co_await token(tokens);
  if (!stored) co_return std::unexpected(std::move(stored.error()));
  auto me = co_await context.studio.api.email_verify(std::move(*stored), trimmed(email), trimmed(code));
  if (!me) co_return std::unexpected(std::move(me.error()));
  const AccountStatus state = AccountStatus::signed_in_as(*me);
  signed_in(context.services, state);
  co_return state;
}

Outcome<AccountStatus> tiktok_sign_in(Context context, std::optional<std::string> mode_text, TiktokLimits limits) {
  const api::TiktokMode mode = api::tiktok_mode(mode_text);
  const auto executor = co_await boost::asio::this_coro::executor;
  auto [sender, cancel] = library::sign_in_channel(executor);
  // The sender must be in the slot before the wait begins, so that a cancel or a newer sign-in can
  // reach this one.
  context.studio.sign_in.put(std::move(sender));
  const Tokens tokens = context.tokens();
  auto state = co_await tiktok(context.studio.api, tokens, context.services, mode, cancel, limits);
  if (!state) co_return state;
  signed_in(context.services, *state);
  // Signing in or replacing may bring another account, so the cached battle videos go. Linking
  // keeps the account and its cache.
  if (for_sign_in(mode)) context.services.forget_battles();
  co_return state;
}

Outcome<AccountStatus> tiktok_unlink(Context context) {
  const Tokens tokens = context.tokens();
  auto stored = co_await token(tokens);
  if (!stored) co_return std::unexpected(std::move(stored.error()));
  if (auto unlinked = co_await context.studio.api.tiktok_unlink(std::move(*stored)); !unlinked)
    co_return std::unexpected(std::move(unlinked.error()));
  // The state is asked for anew because the features need the whole account view after the
  // unlinking. An error here returns before they are told.
  auto state = co_await status(context.studio.api, tokens);
  if (!state) co_return state;
  apply_account_state(context.services, *state);
  context.services.forget_battles();
  co_return state;
}

}  // namespace account
