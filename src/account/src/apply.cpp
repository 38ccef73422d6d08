/*
 * Spreads one account state over the services, setting the show output's permission before the
 * sync that relies on it.
 */
#include "account/services.hpp"

namespace account {

void apply_account_state(Services& services, const AccountStatus& state) {
  services.stagelink_follow(state);
  services.scenes_follow(state);
  services.show_out_allow(state.signed_in && state.labs.stage);
  services.show_out_sync();
}

}  // namespace account
