#pragma once
// What the account's steps ask of the rest of the studio: the features that
// follow the account state, the clean-up at sign-out, and the browser and
// main window of a TikTok sign-in. The studio's own is AppServices
// (account/app_services.hpp); tests record the calls and their order.
#include <expected>
#include <string>
#include <string_view>

#include "account/status.hpp"

namespace account {

class Services {
 public:
  virtual ~Services() = default;

  // The show link runs while signed in (the labs switch "stage" does not
  // matter); it starts and stops on the blocking pool.
  virtual void stagelink_follow(const AccountStatus& state) = 0;
  // The scene store switches to the account's scenes (or the guest scenes).
  virtual void scenes_follow(const AccountStatus& state) = 0;
  // The show output's permission flag.
  virtual void show_out_allow(bool allowed) = 0;
  // The show output starts or stops after the permission changed.
  virtual void show_out_sync() = 0;

  // Ends a running remote-support session with this reason.
  virtual void help_end(std::string_view reason) = 0;
  // Remote play listens while signed in; also wakes the job watcher.
  virtual void follow_remote(bool on) = 0;
  // The scene store forgets the last account and shows the guest scenes.
  virtual void scenes_sign_out() = 0;
  // The stage document returns to its default, when the stage service runs.
  virtual void stage_reset() = 0;
  // Drop the cached battle videos, and the administrator clips.
  virtual void forget_battles() = 0;
  virtual void forget_admin() = 0;

  // Opens an https page in the user's browser; the failure's text.
  virtual std::expected<void, std::string> open_in_browser(const std::string& url) = 0;
  // Shows, un-minimises and focuses the main window.
  virtual void raise_main() = 0;
};

// Makes the features that depend on the account follow a new state, in this
// order: the show link, the scene store, the show output's permission (signed
// in with the labs switch "stage" on) and then the show output itself.
void apply_account_state(Services& services, const AccountStatus& state);

}  // namespace account
