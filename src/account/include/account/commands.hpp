#pragma once
// The account's front-end commands: the account state, sign-out, and the two
// ways to sign in (an e-mailed code, or TikTok in the browser).
#include <optional>
#include <string>

#include <boost/asio/any_io_executor.hpp>

#include "account/services.hpp"
#include "account/tiktok.hpp"
#include "account/tokens.hpp"
#include "library/library.hpp"

namespace account {

// What every command works with: the studio state (its web API client, token
// store and sign-in slot), the studio's services, and the blocking pool on
// which the token store's calls run.
struct Context {
  library::Zovuzo& studio;
  Services& services;
  boost::asio::any_io_executor blocking;

  Tokens tokens() const { return Tokens(studio.token_store, blocking); }
};

// `account_status`: the state now; remote play and the account's features
// follow it.
Outcome<AccountStatus> account_status(Context context);

// `sign_out`: ends remote support and remote play, drops the account's scenes,
// stage and cached clips, tells the service (when a token is stored), forgets
// the unkeyed clips and clears the token. Only the keychain can make it fail,
// and the job watcher is woken either way.
Outcome<void> sign_out(Context context);

// `auth_start`: asks the service to e-mail a code to the trimmed address,
// registering the device first when no token is stored, and once more when the
// service refuses the token.
Outcome<void> auth_start(Context context, std::string email);

// `auth_verify`: signs the stored token in with the trimmed address and code;
// no stored token is "signed_out" with nothing sent.
Outcome<AccountStatus> auth_verify(Context context, std::string email, std::string code);

// `tiktok_sign_in`: the TikTok sign-in for "mode" ("signin", "replace", or
// linking for anything else); a newer sign-in or `tiktok_cancel` ends one that
// waits for its browser.
Outcome<AccountStatus> tiktok_sign_in(Context context, std::optional<std::string> mode, TiktokLimits limits = {});

// `tiktok_unlink`: unlinks the TikTok account; without a token "signed_out"
// with nothing sent.
Outcome<AccountStatus> tiktok_unlink(Context context);

}  // namespace account
