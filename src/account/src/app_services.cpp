/*
 * Passes the requests of the account steps on to the studio features that carry them out, reached
 * through the app reference. The two cache clean-ups also need the shared library state. Since the
 * app is held by reference, it must outlive this object.
 */
#include "account/app_services.hpp"

#include "camera_device/browser.hpp"
#include "help_app/help_app.hpp"
#include "remote/remote.hpp"
#include "scenes/store.hpp"
#include "show_out/allowed.hpp"
#include "shell/app.hpp"
#include "stage/stage.hpp"
#include "stagelink/follow.hpp"

namespace account {

void raise_main(shell::App& app) {
  auto main = app.window("main");
  if (!main) return;
  (void)main->show();
  (void)main->unminimize();
  (void)main->focus();
}

void AppServices::stagelink_follow(const AccountStatus& state) {
  stagelink::follow_later(app_, state.signed_in);
}

void AppServices::scenes_follow(const AccountStatus& state) {
  // Stays empty while signed out. Signed in, a missing e-mail or TikTok name becomes an empty
  // string, so an account known only by the TikTok name "sea" gives {"", "sea"}.
  std::optional<scenes::Account> signed_in;
  if (state.signed_in)
    signed_in = scenes::Account{state.email.value_or(""), state.tiktok ? state.tiktok->username.value_or("") : ""};
  scenes::follow(app_, signed_in);
}

void AppServices::scenes_sign_out() { scenes::sign_out(app_); }

void AppServices::show_out_allow(bool allowed) { show_out::allow(app_, allowed); }
void AppServices::show_out_sync() { show_out::sync(app_); }
void AppServices::help_end(std::string_view reason) { help_app::end(app_, reason); }
void AppServices::follow_remote(bool on) { remote::follow_remote(app_, on); }

void AppServices::stage_reset() {
  if (const auto stage = app_.try_state<stage::Stage>()) stage->reset();
}

void AppServices::forget_battles() { library::forget_battles(*studio_, library::clips_dir(app_)); }

void AppServices::forget_admin() { library::forget_admin(*studio_, library::clips_dir(app_)); }

std::expected<void, std::string> AppServices::open_in_browser(const std::string& url) {
  return app_.state_or_make<camera_device::BrowserOpeners>()->open(url);
}

// The qualified name is needed: inside the class a plain raise_main finds this member, which takes
// no argument.
void AppServices::raise_main() { account::raise_main(app_); }

}  // namespace account
